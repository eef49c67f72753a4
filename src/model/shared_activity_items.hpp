#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "model/activity_item.hpp"

namespace velmoria {

// A list of items that the components of one strip share instead of copying: each component keeps its
// value, and a state may hold tens of thousands of items. Never changed once made.
class SharedActivityItems {
  public:
    using Items = std::vector<VelmoriaActivityItem>;

    SharedActivityItems() : items_(std::make_shared<const Items>()) {}
    SharedActivityItems(Items items) : items_(std::make_shared<const Items>(std::move(items))) {}
    SharedActivityItems(std::initializer_list<VelmoriaActivityItem> items)
        : SharedActivityItems(Items(items)) {}

    const Items& vector() const { return *items_; }
    operator const Items&() const { return *items_; }
    // For what outlives this value, such as the closures of a lazily built list.
    const std::shared_ptr<const Items>& shared() const { return items_; }

    Items::const_iterator begin() const { return items_->begin(); }
    Items::const_iterator end() const { return items_->end(); }
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const VelmoriaActivityItem& front() const { return items_->front(); }
    const VelmoriaActivityItem& operator[](std::size_t i) const { return (*items_)[i]; }

    // By the items, as a plain list compares.
    friend bool operator==(const SharedActivityItems& a, const SharedActivityItems& b) {
        return a.vector() == b.vector();
    }
    friend bool operator==(const SharedActivityItems& a, const Items& b) { return a.vector() == b; }

  private:
    std::shared_ptr<const Items> items_;
};

}  // namespace velmoria
