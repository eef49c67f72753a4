#include "platform/ui/paint/image_catalog.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace ui {

namespace {
// Names come from view code; anything that could leave the directory is refused.
bool plainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name != "." && name != ".." &&
           name.find('\0') == std::string_view::npos && name.find('@') == std::string_view::npos;
}

// "<Name>@<W>x<H>.png" to its parts; false for any other file name.
bool parseCopyName(std::string_view file, std::string_view& name, ImageAsset::Variant& size) {
    if (file.size() < 4 || file.substr(file.size() - 4) != ".png") return false;
    file.remove_suffix(4);
    const std::size_t at = file.rfind('@');
    const std::size_t x = file.rfind('x');
    if (at == std::string_view::npos || at == 0 || x == std::string_view::npos || x < at) return false;
    const std::string_view w = file.substr(at + 1, x - at - 1), h = file.substr(x + 1);
    auto number = [](std::string_view text, int& out) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size() && !text.empty() && out > 0 &&
               out <= 8192;
    };
    if (!number(w, size.width) || !number(h, size.height)) return false;
    name = file.substr(0, at);
    return true;
}
}  // namespace

ImageCatalog::ImageCatalog(std::string directory, double assetScale)
    : directory_(std::move(directory)), assetScale_(assetScale > 0 ? assetScale : 1) {}

std::optional<CatalogImage> ImageCatalog::image(std::string_view name) const {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(name);
        if (it == cache_.end()) {
            // Names come from payloads: past a bound, the names that found nothing are forgotten (a long-
            // running server meets ever new ones), while the images found stay.
            if (cache_.size() >= kMaxEntries) {
                for (auto at = cache_.begin(); at != cache_.end();) {
                    const Entry& e = *at->second;
                    at = e.done && !e.image ? cache_.erase(at) : std::next(at);
                }
            }
            it = cache_.emplace(std::string(name), std::make_shared<Entry>()).first;
        }
        entry = it->second;
    }
    std::call_once(entry->read, [&] {
        read(name, *entry);
        entry->done = true;
    });
    return entry->image;
}

const std::multimap<std::string, std::pair<ImageAsset::Variant, std::string>, std::less<>>&
ImageCatalog::copies() const {
    std::call_once(listed_, [&] {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string file = it->path().filename().string();
            std::string_view name;
            ImageAsset::Variant size;
            if (parseCopyName(file, name, size) && it->is_regular_file(ec))
                copies_.emplace(std::string(name), std::make_pair(size, it->path().string()));
        }
    });
    return copies_;
}

void ImageCatalog::read(std::string_view name, Entry& entry) const {
    if (!plainName(name)) {
        entry.problem = "not an asset name: \"" + std::string(name) + "\"";
        return;
    }
    const std::string path = (std::filesystem::path(directory_) / (std::string(name) + ".png")).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        entry.problem = "no asset " + std::string(name) + " (" + path + ")";
        return;
    }
    ImageAsset::Variant original;
    if (!readPngSize(path, original, entry.problem)) return;
    std::vector<ImageAsset::Variant> variants{original};
    std::vector<std::string> files{path};
    const auto [first, last] = copies().equal_range(name);
    std::vector<std::pair<ImageAsset::Variant, std::string>> found;
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    // Smallest first, so that a choice between copies is the same on every file system.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.first.width, a.first.height) < std::make_pair(b.first.width, b.first.height);
    });
    for (auto& [size, file] : found) {
        variants.push_back(size);
        files.push_back(std::move(file));
    }
    const Size pixels{static_cast<double>(original.width), static_cast<double>(original.height)};
    entry.image =
        CatalogImage{std::string(name),
                     std::make_shared<ImageAsset>(std::string(name), std::move(variants), std::move(files)),
                     pixels,
                     {pixels.width / assetScale_, pixels.height / assetScale_}};
}

std::string ImageCatalog::problem(std::string_view name) const {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(name);
        if (it == cache_.end()) return {};
        entry = it->second;
    }
    std::call_once(entry->read, [&] {
        read(name, *entry);
        entry->done = true;
    });
    return entry->problem;
}

}  // namespace ui
