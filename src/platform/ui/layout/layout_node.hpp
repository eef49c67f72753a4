#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/font.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/paint/image_asset.hpp"
#include "platform/ui/shape.hpp"
#include "platform/ui/shape_style.hpp"
#include "platform/ui/text/text_engine.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

// What a laid-out node is; modifiers that place or paint become nodes of their own.
enum class LayoutKind {
    empty,
    text,
    image,
    symbol,
    shape,
    color,
    linearGradient,
    spacer,
    stack,
    geometryReader,
    component,
    frame,
    padding,
    aspectRatio,
    decoration,  // background or overlay: the content plus the attached views
    clip,
    mask,
    rotation,
};

// Why a node sits in its parent: the parent's content, or a view attached to it.
enum class ChildRole { content, background, overlay, mask };

struct LaidOutText {
    std::string string;  // resolved: keys looked up, dates and timers formatted
    TextLayout layout;   // with glyph runs, positions relative to the text's frame
    Font font;           // before any shrinking
    ShapeStyle style = Color::black;
    std::optional<int> lineLimit;
    double minimumScaleFactor = 1;
};

struct LaidOutImage {
    ImageSource source = ImageSource::asset;
    std::string name;
    bool resizable = false;
    bool found = false;                       // in the catalog, or a known symbol
    std::shared_ptr<const ImageAsset> asset;  // the asset, its pixels decoded when drawn
    ShapeStyle style = Color::black;          // symbols are painted in the foreground style
};

// A shape, a colour or a gradient painted over the node's frame.
struct LaidOutShape {
    Shape shape;
    ShapePaint paint = ShapePaint::fill;
    ShapeStyle style = Color::black;
    StrokeStyle strokeStyle;
};

struct LaidOutClip {
    Shape shape;
    bool antialiased = false;
};

struct LayoutNode {
    LayoutKind kind = LayoutKind::empty;
    ChildRole role = ChildRole::content;
    std::string name;  // "HStack", "Text", "frame", or a component's name
    View source;       // the base view, or the modified view of a modifier node, for the dump
    Rect frame;        // absolute, in points
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;

    std::optional<LaidOutText> text;
    std::optional<LaidOutImage> image;
    std::optional<LaidOutShape> shape;
    std::optional<LaidOutClip> clip;
    double rotation = 0;  // radians, about rotationAnchor (absolute)
    Point rotationAnchor;

    std::vector<LayoutNode> children;  // in drawing order; a mask comes last
};

// One text, as the host reports it.
struct TextRecord {
    std::string path;   // the enclosing components, outermost first, joined by " > "
    std::string text;   // what the text says
    std::string shown;  // what is drawn: the text, or its cut form, without control characters
    double scale = 1;   // the factor its font was shrunk by
    bool truncated = false;
    Font font;
    double minimumScaleFactor = 1;
    std::optional<int> lineLimit;
    ShapeStyle style = Color::black;
    Rect frame;
    std::vector<std::string> missingCharacters;  // that no face can draw
    std::string face;                            // the file of the face it was drawn with
    // Offered a width: what it had to spare on one line at its own size (below 0: how far short it was
    // before it shrank, wrapped or was cut), and how far off the widths it was measured with may be, as
    // a fraction of its width (0: the phone's own faces).
    std::optional<double> offeredWidth;
    std::optional<double> room;
    double widthError = 0;
    bool mostlyDigits = false;  // the error is the one of the design's digits
};

struct NameRecord {
    std::string path;
    std::string name;
};

// A child of a stack that lies wholly outside what the presentation can show, and so was neither laid
// out nor drawn: what it holds, for the host to count as cut off.
struct SkippedContent {
    std::string path;                // the enclosing components, outermost first, joined by " > "
    Rect frame;                      // where it would have been
    std::size_t elements = 0;        // the texts, images and shapes in it
    std::vector<std::string> texts;  // what its texts say, in tree order
};

// What the layout noticed, so that the host can warn.
struct LayoutRecords {
    std::vector<TextRecord> texts;          // every text, in tree order
    std::vector<TextRecord> shrinks;        // texts drawn smaller than their font
    std::vector<TextRecord> cuts;           // texts cut at the tail
    std::vector<TextRecord> missingGlyphs;  // texts with characters no face can draw
    std::vector<TextRecord> controls;       // texts with control characters, which are not drawn
    std::vector<NameRecord> missingImages;
    std::vector<NameRecord> unknownSymbols;
    std::vector<SkippedContent> skipped;  // stack children wholly outside the visible area
};

struct LayoutResult {
    LayoutNode root;
    LayoutRecords records;
};

}  // namespace ui
