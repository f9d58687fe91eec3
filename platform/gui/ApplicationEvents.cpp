/*
 * Keeps one process-wide list of the living components: the constructor appends and the destructor
 * removes, so the list stays in order of creation.
 */
#include "ApplicationEvents.h"

#include <algorithm>

namespace {

std::vector<TApplicationEvents*>& components()
{
    static std::vector<TApplicationEvents*> all;
    return all;
}

} // namespace

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner)
{
    components().push_back(this);
}

TApplicationEvents::~TApplicationEvents()
{
    auto& all = components();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<TApplicationEvents*> ApplicationEventsComponents()
{
    return components();
}

bool IsApplicationEventsComponent(const TApplicationEvents* events)
{
    // The pointer is only compared, not followed, so it may point to a component already freed.
    const auto& all = components();
    return std::find(all.begin(), all.end(), events) != all.end();
}
