#include "platform/ui/paint/svg_ids.hpp"

#include <cstring>
#include <unordered_map>

namespace ui {

std::string renumberSurfaceIds(const std::string& svg) {
    static const char* const prefixes[] = {"surface", "source-", "image"};
    std::unordered_map<std::string, std::string> renamed;
    std::unordered_map<std::string, int> counts;
    std::string out;
    out.reserve(svg.size());
    std::size_t i = 0;
    while (i < svg.size()) {
        const std::size_t mark = svg.find_first_of("\"#", i);
        if (mark == std::string::npos) {
            out.append(svg, i, std::string::npos);
            break;
        }
        out.append(svg, i, mark + 1 - i);
        i = mark + 1;
        for (const char* prefix : prefixes) {
            const std::size_t n = std::strlen(prefix);
            if (svg.compare(i, n, prefix) != 0) continue;
            std::size_t j = i + n;
            while (j < svg.size() && svg[j] >= '0' && svg[j] <= '9') ++j;
            if (j == i + n) continue;
            const std::string token = svg.substr(i, j - i);
            auto it = renamed.find(token);
            if (it == renamed.end())
                it = renamed.emplace(token, prefix + std::to_string(++counts[prefix])).first;
            out += it->second;
            i = j;
            break;
        }
    }
    return out;
}

}  // namespace ui
