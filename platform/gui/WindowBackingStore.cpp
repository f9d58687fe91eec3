#include "WindowBackingStore.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void MapWindowBackingStore(QWidget* window)
{
#ifdef MADV_POPULATE_WRITE
    if (!window || !window->isWindow() || !window->isVisible())
        return;
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    // The first paint sizes the picture as the window is sized; sized here, it is not made again.
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage* image = static_cast<const QImage*>(device);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t end = begin + static_cast<std::uintptr_t>(image->sizeInBytes());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    // Only whole pages of the picture; a kernel without the request leaves it to the paint.
    if (page > 0 && end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)window;
#endif
}
