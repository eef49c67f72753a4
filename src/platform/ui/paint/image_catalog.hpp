#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/resource_location.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/paint/image_asset.hpp"

namespace ui {

struct CatalogImage {
    std::string name{};
    std::shared_ptr<const ImageAsset> asset{};
    Size pixelSize{};  // the original's
    Size pointSize{};  // pixels divided by the assets' scale
};

// PNG assets by name from one directory: <dir>/<Name>.png, the original, and any <Name>@<W>x<H>.png, copies
// scaled to W x H pixels. A lookup reads only the original's header; pixels are decoded when first drawn,
// once, and shared. Thread-safe.
class ImageCatalog {
  public:
    explicit ImageCatalog(std::string directory = (foundation::resourceDirectory() / "assets").string(),
                          double assetScale = 3);

    // None for an unknown name, a name that is not a plain file name, or a file that is not a PNG.
    std::optional<CatalogImage> image(std::string_view name) const;
    // Why the last lookup of `name` found nothing (empty when it was found or never asked for).
    std::string problem(std::string_view name) const;

    const std::string& directory() const { return directory_; }
    // The names it keeps an answer for: at most kMaxEntries, and every image found, however many names
    // were asked for.
    std::size_t keptNames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return cache_.size();
    }
    double assetScale() const { return assetScale_; }

  private:
    struct Entry {
        std::once_flag read;
        std::optional<CatalogImage> image;
        std::string problem;
        std::atomic<bool> done{false};  // read: only then may it be forgotten
    };

  public:
    static constexpr std::size_t kMaxEntries = 1024;

  private:
    void read(std::string_view name, Entry& entry) const;
    // The scaled copies in the directory, by original name; listed once.
    const std::multimap<std::string, std::pair<ImageAsset::Variant, std::string>, std::less<>>& copies()
        const;

    std::string directory_{};
    double assetScale_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::shared_ptr<Entry>, std::less<>> cache_;
    mutable std::once_flag listed_;
    mutable std::multimap<std::string, std::pair<ImageAsset::Variant, std::string>, std::less<>> copies_;
};

}  // namespace ui
