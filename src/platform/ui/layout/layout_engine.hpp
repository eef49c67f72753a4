#pragma once

#include "platform/ui/environment.hpp"
#include "platform/ui/job_runner.hpp"
#include "platform/ui/layout/layout_node.hpp"
#include "platform/ui/layout/proposed_size.hpp"
#include "platform/ui/paint/image_catalog.hpp"
#include "platform/ui/text/text_engine.hpp"
#include "platform/ui/view.hpp"

namespace ui {

// What a layout measures with: the text engine and the asset catalog.
struct LayoutContext {
    const TextEngine* textEngine = nullptr;
    const ImageCatalog* images = nullptr;
    // Set, the elements of a long list are measured a part of the list at a time on each thread.
    JobRunner runJobs;

    // The shipped fonts and assets, loaded on first use.
    static const LayoutContext& standard();
};

// Lays the view out for the proposal, its top-leading corner at origin. The tree's frames are absolute;
// the records list every text, each shrink and cut, and the images and symbols that could not be found.
LayoutResult layoutView(const View& view, ProposedSize proposal, const EnvironmentValues& environment,
                        const LayoutContext& context = LayoutContext::standard(), Point origin = {});

// Lays the view out for the proposal that `choose` makes from the size it answers for `probe`, as a
// host does that sizes a presentation from its content. Both passes share one measurement of each text.
LayoutResult layoutView(const View& view, ProposedSize probe, const std::function<ProposedSize(Size)>& choose,
                        const EnvironmentValues& environment,
                        const LayoutContext& context = LayoutContext::standard(), Point origin = {});

// The size the view answers for the proposal, without placing anything.
Size sizeThatFits(const View& view, ProposedSize proposal, const EnvironmentValues& environment,
                  const LayoutContext& context = LayoutContext::standard());

// What the last layout on this thread kept until it was done, for tests of what a layout costs: the
// elements built for good, and the children of long ForEach lists kept only as what they stand for.
struct LayoutKept {
    std::size_t elements = 0;
    std::size_t deferred = 0;
    std::size_t deferredBuilds = 0;  // times a stand-in's element was built, for good or for a while
};
LayoutKept lastLayoutKeptOnThisThread();

// SwiftUI's spacing between two views of a stack when it is given none, and a Spacer's least length.
// A stack given no spacing puts none beside a Spacer: its least length is the gap (docs/layout.md).
inline constexpr double kDefaultStackSpacing = 8;
inline constexpr double kDefaultSpacerMinLength = 8;
// The length shapes, colours, gradients and geometry readers take along an axis proposed nothing.
inline constexpr double kDefaultFlexibleLength = 10;

}  // namespace ui
