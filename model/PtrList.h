// Growable lists of item pointers that may own their items, and their sorted form with a lazy
// heap sort and a search that returns the whole run of equal items.
#pragma once

#include <climits>
#include <cstdint>
#include <algorithm>
#include <new>
#include <utility>

// A list of pointers to T. When OwnsItems is set, removing, clearing and destroying the list
// delete the items. The storage grows linearly by GrowBy slots and is kept by Clear, so a
// list that is refilled allocates again only when it outgrows its earlier size.
template <typename T>
class typPtrList {
public:
    // Slots added when the storage is full; 0 stands for 1024 and is replaced by it on growth.
    std::int32_t GrowBy = 1024;
    // Whether the list deletes the items it removes.
    bool OwnsItems = true;
    // Whether the items are known to stand in the list's key order (sorted lists only).
    bool Sorted = false;

    typPtrList() = default;
    // A list that owns its items or only refers to them.
    explicit typPtrList(bool ownsItems) : OwnsItems(ownsItems) {}
    typPtrList(const typPtrList&) = delete;
    typPtrList& operator=(const typPtrList&) = delete;
    // Clears the list (deleting owned items) and frees the storage.
    ~typPtrList()
    {
        Clear();
        delete[] items_;
    }

    // Number of slots in use.
    std::int32_t GetCount() const { return count_; }
    // Number of slots allocated.
    std::int32_t GetCapacity() const { return capacity_; }
    // The item at an index, or nullptr outside 0 .. GetCount() - 1.
    T* GetItem(std::int32_t index) const
    {
        return index >= 0 && index < count_ ? items_[index] : nullptr;
    }
    // Same as GetItem.
    T* operator[](std::int32_t index) const { return GetItem(index); }
    // Raw slot at an index below GetCapacity(), including the unused null slots.
    T* GetSlot(std::int32_t index) const
    {
        return index >= 0 && index < capacity_ ? items_[index] : nullptr;
    }
    // Exchanges the items, the storage and the settings with another list; nothing is allocated.
    void Swap(typPtrList& other) noexcept
    {
        std::swap(GrowBy, other.GrowBy);
        std::swap(OwnsItems, other.OwnsItems);
        std::swap(Sorted, other.Sorted);
        std::swap(items_, other.items_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
    }
    // Iteration over the used slots, in list order (a slot may be null after Delete(i, false)).
    T* const* begin() const { return items_; }
    // End of the used slots.
    T* const* end() const { return items_ + count_; }

    // Appends an item and returns its index; a null item gives -1 and changes nothing.
    std::int32_t Add(T* item, bool clearSorted = true)
    {
        if (!item)
            return -1;
        GrowIfFull();
        items_[count_] = item;
        if (clearSorted)
            Sorted = false;
        return count_++;
    }

    // Inserts an item before the one at index (index == GetCount() appends).
    // Returns 1 when stored, 0 for a null item, -1 for an index below 0 or above GetCount().
    std::int32_t Insert(std::int32_t index, T* item, bool clearSorted = true)
    {
        if (index < 0 || index > count_)
            return -1;
        // A null item is refused wherever it would go: a hole inside the list would only be
        // dropped again by the next EnsureSorted.
        if (!item)
            return 0;
        GrowIfFull();
        std::copy_backward(items_ + index, items_ + count_, items_ + count_ + 1);
        items_[index] = item;
        ++count_;
        if (clearSorted)
            Sorted = false;
        return 1;
    }

    // Removes the item at index, deleting it when the list owns it. With compact the later items
    // move down and Sorted keeps its value; without, the slot stays empty and Sorted is cleared.
    // False for an index outside the list.
    bool Delete(std::int32_t index, bool compact = true)
    {
        if (index < 0 || index >= count_)
            return false;
        T* item = items_[index];
        items_[index] = nullptr;
        if (item && OwnsItems)
            delete item;
        if (compact) {
            std::copy(items_ + index + 1, items_ + count_, items_ + index);
            items_[--count_] = nullptr;
        } else {
            Sorted = false;
        }
        return true;
    }

    // Empties the list, deleting owned items; the storage, GrowBy and Sorted are kept.
    void Clear()
    {
        for (std::int32_t i = 0; i < count_; ++i) {
            T* item = items_[i];
            items_[i] = nullptr;
            if (item && OwnsItems)
                delete item;
        }
        count_ = 0;
    }

protected:
    // Makes room for one more slot; on failure the list is unchanged (apart from GrowBy).
    void GrowIfFull()
    {
        if (capacity_ > count_)
            return;
        if (GrowBy <= 0)
            GrowBy = 1024;
        if (capacity_ > INT32_MAX - GrowBy)
            throw std::bad_alloc();
        const std::int32_t newCapacity = capacity_ + GrowBy;
        T** grown = new T*[static_cast<std::size_t>(newCapacity)]();
        std::copy(items_, items_ + capacity_, grown);
        delete[] items_;
        items_ = grown;
        capacity_ = newCapacity;
    }

    // Drops null slots below GetCount(), keeping the order of the items.
    void DropEmptySlots()
    {
        std::int32_t kept = 0;
        for (std::int32_t i = 0; i < count_; ++i) {
            if (items_[i])
                items_[kept++] = items_[i];
        }
        for (std::int32_t i = kept; i < count_; ++i)
            items_[i] = nullptr;
        count_ = kept;
    }

    T** items_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
};

// The order of a sorted list, as a policy: Precedes(a, b) when a stands before b in the list,
// Equals(a, b) when their keys are equal. The default asks the item type itself.
template <typename T>
struct typItemOrder {
    static bool Precedes(const T& a, const T& b) { return T::Precedes(a, b); }
    static bool Equals(const T& a, const T& b) { return T::Equals(a, b); }
};

// A list with a key order: sorted lazily before the first search after items were appended,
// searched by bisection. Which of several equal items a search meets first depends on the
// exact steps of the heap sort, so they must not be changed.
template <typename T, typename Order = typItemOrder<T>>
class typSortedPtrList : public typPtrList<T> {
    using Base = typPtrList<T>;

public:
    using Base::Base;

    // Heap sort of the used slots into the list's order; Sorted is left alone.
    void Sort()
    {
        const std::int32_t n = this->count_;
        if (n < 2)
            return;
        T** a = this->items_;
        for (std::int32_t i = n / 2 - 1; i >= 0; --i)
            SiftDown(a[i], i, n);
        for (std::int32_t m = n; m >= 2; --m) {
            T* x = a[m - 1];
            a[m - 1] = a[0];
            if (m == 2) {
                a[0] = x;
                break;
            }
            SiftDown(x, 0, m - 1);
        }
    }

    // When not sorted: drops empty slots, sorts and marks the list sorted.
    void EnsureSorted()
    {
        if (this->Sorted)
            return;
        this->DropEmptySlots();
        Sort();
        this->Sorted = true;
    }

    // Bisects the list (which must be in order) for key. Found: first and last span the whole
    // run of equal items. Not found: first is the last item before the key (-1 for none) and
    // last the insertion point. An empty list gives false and leaves first and last alone.
    bool FindRange(const T* key, std::int32_t& first, std::int32_t& last) const
    {
        const std::int32_t n = this->count_;
        if (n <= 0)
            return false;
        T* const* a = this->items_;
        std::int32_t lo = 0;
        std::int32_t hi = n - 1;
        while (lo <= hi) {
            const std::int32_t mid = lo + (hi - lo) / 2;
            if (Order::Precedes(*a[mid], *key)) {
                lo = mid + 1;
            } else if (Order::Equals(*a[mid], *key)) {
                first = mid;
                while (first >= 1 && Order::Equals(*a[first - 1], *key))
                    --first;
                last = mid;
                while (last < n - 1 && Order::Equals(*a[last + 1], *key))
                    ++last;
                return true;
            } else {
                hi = mid - 1;
            }
        }
        first = hi;
        last = lo;
        return false;
    }

    // Inserts an item at its place in the order, before the items equal to it.
    // Returns 1 (0 when it was stored in an empty list), -1 for a null item in an empty list.
    std::int32_t AddSorted(T* item)
    {
        EnsureSorted();
        if (this->count_ == 0) {
            if (!item)
                return -1;
            return this->Add(item, false) == 0 ? 0 : -1;
        }
        if (!item)
            return 0;
        std::int32_t first = 0;
        std::int32_t last = 0;
        const bool found = FindRange(item, first, last);
        return this->Insert(found ? first : last, item, false);
    }

private:
    // Moves x down from slot h within the first s slots while it precedes the later-ordered
    // child; of two equal children the left one is taken.
    void SiftDown(T* x, std::int32_t h, std::int32_t s)
    {
        T** a = this->items_;
        std::int32_t c = 2 * h + 1;
        while (c < s) {
            if (c + 1 < s && Order::Precedes(*a[c], *a[c + 1]))
                ++c;
            if (!Order::Precedes(*x, *a[c]))
                break;
            a[h] = a[c];
            h = c;
            c = 2 * h + 1;
        }
        a[h] = x;
    }
};
