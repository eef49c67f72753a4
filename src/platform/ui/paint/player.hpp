#pragma once

// Internal to the painter: what plays a display list onto a cairo context. Its clips and groups (opacity,
// masks) are in painter_groups.cpp.

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/paint/display_list.hpp"
#include "platform/ui/paint/group_buffer.hpp"
#include "platform/ui/paint/painter_fills.hpp"
#include "platform/ui/paint/painter_glyphs.hpp"
#include "platform/ui/paint/painter_images.hpp"
#include "platform/ui/paint/path.hpp"

namespace ui::detail {

// Plays commands onto a context; the list must already be validated.
class Player {
  public:
    Player(cairo_t* cr, bool vector, bool keepScratch)
        : cr_(cr), vector_(vector), keepScratch_(keepScratch), ownGroups_(!vector && keepScratch) {}
    ~Player() {
        for (cairo_pattern_t* p : contents_) cairo_pattern_destroy(p);
        while (!groups_.empty() || !popped_.empty()) endGroup();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void play(const DisplayList& list) {
        const std::vector<Command>& commands = list.commands();
        commands_ = &commands;
        for (next_ = 0; next_ < commands.size();) {
            const Command& c = commands[next_++];
            std::visit([this](const auto& command) { run(command); }, c);
        }
    }

  private:
    void run(const cmd::FillPath& c) {
        addPath(cr_, c.path);
        cairo_set_fill_rule(cr_,
                            c.rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        if (fillsByPixels(cr_, c.paint)) {
            fillGradientByPixels(cr_, std::get<GradientPaint>(c.paint), keepScratch_);
            return;
        }
        setSource(cr_, c.paint);
        cairo_fill(cr_);
    }
    void run(const cmd::StrokePath& c) {
        addPath(cr_, c.path);
        setStroke(cr_, c.style);
        setSource(cr_, c.paint);
        cairo_stroke(cr_);
    }
    void run(const cmd::DrawGlyphs& c) {
        const bool curved =
            std::any_of(clips_.begin(), clips_.end(), [](const ClipEntry& e) { return e.curved; });
        drawGlyphs(cr_, c, !clips_.empty(), curved);
    }
    void run(const cmd::DrawImage& c) {
        // Off the surface (another band's rows) it would change no pixel; its pixels may not even be there.
        if (!vector_ && outsideClip(c.destination)) return;
        std::string problem = drawImage(cr_, c, vector_, keepScratch_);
        if (error_.empty()) error_ = std::move(problem);
    }
    void run(const cmd::PushClip& c);
    void run(const cmd::PopClip&);
    void run(const cmd::PushTransform& c) {
        cairo_save(cr_);
        cairo_matrix_t m{c.transform.a, c.transform.b,  c.transform.c,
                         c.transform.d, c.transform.tx, c.transform.ty};
        cairo_transform(cr_, &m);
    }
    void run(const cmd::PopTransform&) { cairo_restore(cr_); }
    void run(const cmd::BeginOpacity& c);
    void run(const cmd::EndOpacity&);
    void run(const cmd::BeginMask&);
    void run(const cmd::BeginMaskShape&);
    void run(const cmd::EndMask&);

    bool outsideClip(const Rect& r) const {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
        return r.maxX() <= x1 || r.minX() >= x2 || r.maxY() <= y1 || r.minY() >= y2;
    }
    bool alphaMask() const;
    void pushGroup(bool alphaOnly = false);
    cairo_pattern_t* popGroup();
    void endGroup();

    struct ClipEntry {
        const Path* path;
        cairo_matrix_t matrix;
        bool antialias;
        bool curved;
    };
    static void layClip(cairo_t* cr, const ClipEntry& clip);
    void releaseGroups(cairo_pattern_t* mask, cairo_pattern_t* content);

  public:
    const std::string& error() const { return error_; }
    cairo_status_t groupStatus() const { return groupError_; }

  private:
    cairo_t* cr_;
    bool vector_;
    bool keepScratch_;
    // Groups in pooled buffers where the thread draws more images; a single image (its peak RSS is
    // measured) and vector targets keep cairo's own.
    bool ownGroups_;
    std::string error_;
    std::vector<cairo_pattern_t*> contents_;
    std::vector<double> opacities_;
    struct OwnGroup {
        cairo_t* parent;
        cairo_t* cr;
        cairo_surface_t* surface;
        GroupBuffer pixels;
    };
    const std::vector<Command>* commands_ = nullptr;  // the list being played, and the next command in it
    std::size_t next_ = 0;
    std::vector<OwnGroup> groups_;  // open, innermost last
    std::vector<OwnGroup> popped_;  // popped and still a source or mask
    std::vector<ClipEntry> clips_;  // in effect, outermost first
    cairo_status_t groupError_ = CAIRO_STATUS_SUCCESS;
};

}  // namespace ui::detail
