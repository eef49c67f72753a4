#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/view.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

// One view per element of the data, each identified by the text that id gives for it. The views are
// made on demand from a copy of the data, each time one is needed, and not kept: a long list costs
// what is looked at of it. `id` and `content` are therefore called later, perhaps many times, and
// must capture by value.
template <class Data, class Id, class Content>
View ForEach(const Data& data, Id id, Content content) {
    using Element = typename std::iterator_traits<decltype(std::begin(data))>::value_type;
    auto elements = std::make_shared<const std::vector<Element>>(std::begin(data), std::end(data));
    return View(std::make_shared<const ViewNode>(ViewNode{ForEachNode{
        elements->size(),
        [elements, id](std::size_t i) { return std::string(id((*elements)[i])); },
        [elements, content](std::size_t i) { return View(content((*elements)[i])); },
    }}));
}

}  // namespace ui
