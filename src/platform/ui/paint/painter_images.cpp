#include "platform/ui/paint/painter_images.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ui::detail {

// Where a vector target (SVG) is drawn, the original goes in, its PNG file attached so that cairo embeds the
// file as it is instead of encoding the pixels again. On pixels, a copy made for the destination's size and
// placed on whole pixels is drawn unfiltered; otherwise the nearest larger copy is filtered into place.
std::string drawImage(cairo_t* cr, const cmd::DrawImage& c, bool vector, bool decode) {
    const ImageAsset* asset = c.image.get();
    if (asset == nullptr || asset->width() <= 0 || asset->height() <= 0) return {};
    if (c.destination.size.width <= 0 || c.destination.size.height <= 0) return {};
    double x = c.destination.minX(), y = c.destination.minY();
    double width = c.destination.size.width, height = c.destination.size.height;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool upright = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
    std::size_t variant = 0;
    bool copy = false;
    if (!vector && upright) {
        cairo_user_to_device(cr, &x, &y);
        cairo_user_to_device_distance(cr, &width, &height);
        variant = asset->choose(width, height);
        // Only on whole pixels: a copy half a pixel off would move the image's edges by that much.
        auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1.0 / 64; };
        copy = c.smooth && asset->matches(variant, width, height) && whole(x) && whole(y);
    }
    std::string error;
    const std::string* png = vector && !asset->png(variant).empty() ? &asset->png(variant) : nullptr;
    cairo_surface_t* surface = nullptr;
    int imageWidth = 0, imageHeight = 0;
    std::shared_ptr<const Bitmap> bitmap;
    if (png != nullptr && !decode) {
        // The SVG embeds the file as it is and never shows the pixels: drawn once, none are decoded, and the
        // surface that carries the file is left blank. (Drawn again and again, decoding once is cheaper: with
        // blank surfaces a warm SVG took 1.4 times as long.)
        imageWidth = asset->variants()[variant].width;
        imageHeight = asset->variants()[variant].height;
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, imageWidth, imageHeight);
    } else {
        bitmap = asset->pixels(variant, &error);
        if (!bitmap) return "image " + asset->name() + ": " + error;
        // An image decoded only for the bands it meets, drawn where it was not.
        if (bitmap->pixels.size() < static_cast<std::size_t>(bitmap->width) * bitmap->height)
            return "image " + asset->name() + ": its pixels are not there";
        imageWidth = bitmap->width;
        imageHeight = bitmap->height;
        // cairo only reads the pixels; the const_cast lends them without a copy.
        auto* pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap->pixels.data()));
        surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, bitmap->width,
                                                      bitmap->height, bitmap->width * 4);
    }
    if (png != nullptr) {
        // The asset outlives the surface: the display list holds it until the drawing is finished.
        cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_PNG,
                                    reinterpret_cast<const unsigned char*>(png->data()), png->size(), nullptr,
                                    nullptr);
    }
    cairo_save(cr);
    if (copy) {
        cairo_identity_matrix(cr);
        cairo_translate(cr, std::round(x), std::round(y));
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    } else {
        cairo_translate(cr, c.destination.minX(), c.destination.minY());
        cairo_scale(cr, c.destination.size.width / imageWidth, c.destination.size.height / imageHeight);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), c.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // Padding keeps the edges of a scaled image from fading into transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    }
    cairo_rectangle(cr, 0, 0, imageWidth, imageHeight);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
    return {};
}

}  // namespace ui::detail
