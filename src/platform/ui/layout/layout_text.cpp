#include "platform/ui/layout/layout_engine_internal.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string_view>

namespace ui::detail {

namespace {

constexpr std::size_t kNaturalsWithGlyphs = 256;
// Texts measured while a deferred child is built for a while are shared with the rest of the layout
// only up to this many, so that a long list keeps no measurement per element.
constexpr std::size_t kSharedNaturals = 4096;

bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.maxWidth == b.maxWidth && a.lineLimit == b.lineLimit &&
           a.minimumScaleFactor == b.minimumScaleFactor && a.alignment == b.alignment &&
           a.direction == b.direction;
}

}  // namespace

TextStyle Engine::textStyle(const Element* e, ProposedSize p) const {
    TextStyle style;
    style.font = e->env->font;
    if (p.width.isFinite()) style.maxWidth = *p.width.value();
    style.lineLimit = e->env->lineLimit;
    style.minimumScaleFactor = e->env->minimumScaleFactor;
    style.alignment = e->env->multilineTextAlignment;
    style.direction = e->env->layoutDirection;
    return style;
}

// Texts that say the same in the same style, like a title shown twice, share one shaping.
const TextLayout& Engine::naturalText(Element* e) {
    if (e->natural) return e->natural->layout;
    const TextStyle style = textStyle(e, ProposedSize::unspecified());
    // By text first: a strip of thousands of cells has thousands of texts, so no scan over them all.
    const auto found = naturalIndex_.find(std::string_view(e->string));
    for (std::size_t i = found == naturalIndex_.end() ? kNoNatural : found->second; i != kNoNatural;
         i = naturalKeys_[i].next) {
        if (sameStyle(naturalKeys_[i].style, style)) {
            e->natural = &naturals_[i];
            return e->natural->layout;
        }
    }
    const bool passing = arena_ != &own_;  // a deferred child, built for a while
    if (passing && naturals_.size() >= kSharedNaturals) {
        e->natural = &arena_->naturalTexts().emplace_back(NaturalText{shaped(e->string, style, false)});
        return e->natural->layout;
    }
    const std::size_t index = naturals_.size();
    const NaturalKey& key = naturalKeys_.emplace_back(NaturalKey{e->string, style, kNoNatural});
    if (auto [at, added] = naturalIndex_.try_emplace(std::string_view(key.text), index); !added) {
        naturalKeys_.back().next = at->second;
        at->second = index;
    }
    const bool glyphs = !passing && naturals_.size() < kNaturalsWithGlyphs;
    naturals_.push_back(NaturalText{shaped(e->string, style, glyphs), glyphs});
    e->natural = &naturals_.back();
    return e->natural->layout;
}

const TextLayout& Engine::drawnNaturalText(Element* e) {
    naturalText(e);
    if (!e->natural->glyphs) {
        e->natural->layout = shaped(e->string, textStyle(e, ProposedSize::unspecified()), true);
        e->natural->glyphs = true;
    }
    return e->natural->layout;
}

const TextLayout& Engine::ellipsisText(const TextStyle& style) {
    for (const auto& [key, layout] : ellipses_) {
        if (key.font == style.font && key.direction == style.direction && key.alignment == style.alignment) {
            return layout;
        }
    }
    ellipses_.emplace_back(style, shaped("\xE2\x80\xA6", style, false));
    return ellipses_.back().second;
}

TextLayout Engine::shaped(std::string_view text, const TextStyle& style, bool glyphs) const {
    return glyphs ? context_.textEngine->layout(text, style) : context_.textEngine->measure(text, style);
}

// Shaping is the dear part of a layout, so each text is shaped as seldom as its answers allow.
const TextLayout& Engine::measuredText(Element* e, ProposedSize p) {
    // Offered at least its natural width, a text is laid out exactly as if offered no limit.
    const TextLayout& natural = naturalText(e);
    if (!p.width.isFinite() || (*p.width.value() >= natural.size.width && !natural.partial)) return natural;
    for (const auto& [width, layout] : e->measured) {
        if (width == p.width) return *layout;
    }
    TextStyle style = textStyle(e, p);
    if (*p.width.value() == 0 && style.lineLimit == 1) {
        // Nothing fits in no width: what remains is the ellipsis at the least scale, the same for
        // every text of this font.
        TextStyle ellipsis = style;
        ellipsis.maxWidth.reset();
        ellipsis.lineLimit.reset();
        ellipsis.font.size *= std::clamp(style.minimumScaleFactor, 0.01, 1.0);
        e->measured.emplace_back(p.width, &ellipsisText(ellipsis));
    } else {
        std::deque<TextLayout>& measured = arena_->measuredTexts();
        measured.push_back(shaped(e->string, style, false));
        e->measured.emplace_back(p.width, &measured.back());
    }
    return *e->measured.back().second;
}

}  // namespace ui::detail
