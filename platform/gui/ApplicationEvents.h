// A component through which a form takes part in the application's hooks: messages,
// exceptions and idle time.
#pragma once

#include "Application.h"

#include <vector>

// While it exists, its handlers run with the application's: OnMessage sees the messages the
// application's hook sees (the newest component first, until one handles it), OnException
// takes exceptions the application's own OnException does not, OnIdle runs when the message
// loop is about to wait. The handlers may be changed at any time (a dialog sets OnMessage to
// none while it shows and puts it back when it closes).
class TApplicationEvents : public TComponent {
public:
    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;

    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TIdleEvent OnIdle;
};

// The components that exist, oldest first (for the application object).
std::vector<TApplicationEvents*> ApplicationEventsComponents();
// True while `events` exists (a handler may free a component).
bool IsApplicationEventsComponent(const TApplicationEvents* events);
