// Numbered messages between controls: sent ones are handled at once, posted ones wait in the
// application's event queue and are handled on the GUI thread.
#pragma once

#include "Messages.h"

#include <functional>

class TControl;

// Queues a message for the control's WndProc; safe from any thread. The message is handled on
// the GUI thread once the running event handler returns, and dropped when the control is freed
// first. False when it cannot be queued (no receiver, no application object).
bool PostMessage(TControl* receiver, UINT msg, WPARAM wParam, LPARAM lParam);
// Hands a message to the control's WndProc and returns its result. From a thread other than the
// GUI thread it waits until the GUI thread has handled it (0 when the control is freed first).
LRESULT SendMessage(TControl* receiver, UINT msg, WPARAM wParam, LPARAM lParam);
// Handles pending messages and events on the GUI thread; elsewhere (a worker thread, which has
// no message queue of its own) does nothing. Works with or without the application object.
void ProcessPendingMessages();
// True on the thread that runs the application's event loop.
bool IsGuiThread();
// Handles messages on the GUI thread, waiting for each, for as long as the condition holds (it is
// asked after every event); a window shown modelessly is waited for this way.
void WaitForMessagesWhile(const std::function<bool()>& condition);

// Called by TControl's destructor: no message reaches the control afterwards.
void ForgetMessageReceiver(TControl* receiver);
