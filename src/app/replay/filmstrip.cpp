#include "app/replay/filmstrip.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "app/cli/interruption.hpp"
#include "app/cli/iso_time.hpp"
#include "app/cli/markup_text.hpp"
#include "app/output/activity_renderer.hpp"
#include "app/output/staged_folder.hpp"
#include "app/rendering/batch_runner.hpp"
#include "platform/json/writer.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/paint/painter.hpp"
#include "platform/ui/render/paint_tree.hpp"
#include "platform/ui/stack.hpp"
#include "platform/ui/text.hpp"

namespace velmoria::app {

namespace {

using widget::PresentationKind;

struct Kind {
    PresentationKind kind;
    const char* stem;  // as render names the image
    const char* title;
    bool island;
};
const Kind kKinds[] = {
    {PresentationKind::lockScreen, "lock-screen", "Lock screen", false},
    {PresentationKind::compact, "island-compact", "Dynamic Island, compact", true},
    {PresentationKind::compactLeading, "island-compact-leading", "Dynamic Island, compact leading", true},
    {PresentationKind::compactTrailing, "island-compact-trailing", "Dynamic Island, compact trailing", true},
    {PresentationKind::minimal, "island-minimal", "Dynamic Island, minimal", true},
    {PresentationKind::expanded, "island-expanded", "Dynamic Island, expanded", true},
};

const ui::Color kInk = ui::Color::rgb255(28, 28, 30);
const ui::Color kGrey = ui::Color::rgb255(99, 99, 102);

// A label's texts stop at so many lines, so that a row is never taller than the tallest presentation
// and a sheet's height is known before anything is drawn.
constexpr int kEventLines = 2, kNoteLines = 5, kHeadingLines = 2;

// Frames per sheet: a sheet being drawn holds its frames' images decoded, so that many sheets drawn side
// by side must stay small; ten rows of the tallest presentation at 3x are a third of the painter's limit.
constexpr std::size_t kFramesPerSheet = 10;

// Digits enough for the largest number, at least two, so that the names sort in order.
std::string numbered(std::size_t number, std::size_t largest) {
    int width = 2;
    for (std::size_t n = largest; n >= 100; n /= 10) ++width;
    char text[32];
    std::snprintf(text, sizeof text, "%0*zu", width, number);
    return text;
}

ui::View label(const SheetRow& row) {
    using namespace ui;
    std::optional<View> note;
    if (!row.note.empty())
        note = Text::verbatim(row.note).font(Font::system(11)).foregroundStyle(kGrey).lineLimit(kNoteLines);
    return VStack({.alignment = HorizontalAlignment::leading, .spacing = 2},
                  Text::verbatim(row.time).font(Font::system(12, Font::Weight::semibold).monospacedDigit()),
                  Text::verbatim(row.event).font(Font::system(12)).lineLimit(kEventLines), note)
        .foregroundStyle(kInk);
}

ui::View heading(const std::string& title) {
    return ui::Text::verbatim(title)
        .font(ui::Font::system(15, ui::Font::Weight::semibold))
        .foregroundStyle(kInk)
        .lineLimit(kHeadingLines);
}

// The sheet's measures, in points.
constexpr double kPad = 12, kLabelWidth = 210, kGap = 12, kRowGap = 10, kAbsentHeight = 36;

const ui::EnvironmentValues& sheetEnvironment() {
    static const ui::EnvironmentValues env =
        ui::EnvironmentValues::device(foundation::Locale::enUS(), foundation::TimeZone::utc(), {}, nullptr);
    return env;
}

ui::ProposedSize widthOnly(double width) {
    return ui::ProposedSize{ui::ProposedDimension::length(width), ui::ProposedDimension::unspecified()};
}

std::string folderName(std::size_t index, std::size_t count, const ReplayFrame& frame) {
    std::string stamp = formatTime(frame.at);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    std::string cause = toString(frame.cause);
    return numbered(index + 1, count) + "-" + stamp + "-" + cause;
}

std::size_t sheetCount(std::size_t frames) {
    return std::max<std::size_t>(1, (frames + kFramesPerSheet - 1) / kFramesPerSheet);
}

// One sheet is filmstrip-lock-screen.png, as it always was; more are numbered in order.
std::string sheetName(const Kind& kind, std::size_t sheet, std::size_t sheets) {
    std::string name = std::string("filmstrip-") + kind.stem;
    if (sheets > 1) name += "-" + numbered(sheet + 1, sheets);
    return name + ".png";
}

std::string sheetTitle(const std::string& name, const Kind& kind, std::size_t sheet, std::size_t frames) {
    std::string title = name + ": " + kind.title;
    if (frames <= kFramesPerSheet) return title;
    const std::size_t first = sheet * kFramesPerSheet + 1;
    const std::size_t last = std::min(frames, first + kFramesPerSheet - 1);
    return title + ", frames " + std::to_string(first) + " to " + std::to_string(last) + " of " +
           std::to_string(frames);
}

// "dropped examples/x/pushes/03.json" as "dropped 03.json": the row has little room.
std::string shortLabel(const std::string& label) {
    auto space = label.find(' ');
    auto slash = label.rfind('/');
    if (space == std::string::npos || slash == std::string::npos || slash < space) return label;
    return label.substr(0, space + 1) + label.substr(slash + 1);
}

std::string noteFor(const ReplayFrame& frame) {
    std::string note;
    auto add = [&](const std::string& text) { note += (note.empty() ? "" : ", ") + text; };
    if (frame.cause == ReplayEventKind::dropped && !frame.warnings.empty()) add(frame.warnings.front());
    if (frame.phase == push_rules::Phase::ended) add("ended: lock screen only");
    if (frame.stale) add("stale");
    if (frame.showsLockScreen()) add("main " + frame.selection.mainKey.value_or("none"));
    return note;
}

std::string frameJson(const ReplayFrame& frame, std::size_t index, const ReplayResult& result) {
    json::Writer w;
    w.beginObject()
        .member("frame", static_cast<std::int64_t>(index + 1))
        .member("at", formatTime(frame.at))
        .member("event", frame.label)
        .member("stale", frame.stale)
        .member("lockScreen", frame.showsLockScreen())
        .member("dynamicIsland", frame.showsIsland())
        .member("content", result.contents[frame.content].source)
        .member("warnings", frame.warnings)
        .endObject();
    return w.take() + "\n";
}

// Why a frame's row of one kind shows no image, or empty when it shows one.
std::string absence(const ReplayFrame& frame, const Kind& kind, bool drawn) {
    if (!frame.showsLockScreen()) return "dismissed: nothing shown";
    if (kind.island && !frame.showsIsland()) return "ended: not in the Dynamic Island";
    if (!drawn) return "nothing selected: nothing shown";
    return {};
}

// The page refers to the frames' images and the sheets beside it instead of holding them, so that it
// stays small and quick to open however long the replay is.
std::string page(const std::string& name, const ReplayResult& result, const std::vector<std::string>& folders,
                 const std::vector<std::uint8_t>& drawnKinds, int scale) {
    const std::size_t sheets = sheetCount(result.frames.size());
    // Written for a script: no text in it can close the script or open a comment there.
    json::Writer w(json::forScript);
    w.beginArray();
    for (std::size_t i = 0; i < result.frames.size(); ++i) {
        const ReplayFrame& frame = result.frames[i];
        w.beginObject()
            .member("at", formatTime(frame.at))
            .member("event", frame.label)
            .member("note", noteFor(frame))
            .member("warnings", frame.warnings)
            .member("sheet", static_cast<std::int64_t>(i / kFramesPerSheet));
        w.key("images").beginArray();
        for (std::size_t k = 0; k < std::size(kKinds); ++k) {
            const std::string absent = absence(frame, kKinds[k], drawnKinds[i] & (1u << k));
            w.beginObject()
                .member("title", kKinds[k].title)
                .member("src", absent.empty() ? folders[i] + "/" + kKinds[k].stem + ".png" : "")
                .member("absent", absent)
                .endObject();
        }
        w.endArray().endObject();
    }
    w.endArray();
    json::Writer sheetList(json::forScript);
    sheetList.beginArray();
    for (const Kind& kind : kKinds) {
        std::vector<std::string> files;
        for (std::size_t p = 0; p < sheets; ++p) files.push_back(sheetName(kind, p, sheets));
        sheetList.beginObject().member("title", kind.title).member("files", files).endObject();
    }
    sheetList.endArray();
    json::Writer events(json::forScript);
    events.beginArray();
    for (const auto& e : result.events) {
        events.beginObject()
            .member("at", formatTime(e.at))
            .member("kind", std::string(toString(e.kind)))
            .member("text", (e.source.empty() ? std::string() : e.source + ": ") + e.detail);
        events.key("frame");
        if (e.frame)
            events.integer(static_cast<std::int64_t>(*e.frame));
        else
            events.null();
        events.endObject();
    }
    events.endArray();

    std::string html = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>replay: )" + escapeMarkup(name) +
                       R"(</title>
<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 24px; color: #1c1c1e; background: #f2f2f7; }
h1 { font-size: 20px; margin: 0 0 12px; }
.controls { display: flex; gap: 8px; align-items: center; margin-bottom: 12px; }
input[type=range] { flex: 1; }
#label { font-weight: 600; font-size: 16px; }
#note, .absent { color: #636366; }
.shots { display: flex; flex-wrap: wrap; gap: 16px; align-items: flex-start; margin: 12px 0; }
figure { margin: 0; }
figcaption { font-size: 12px; color: #636366; margin-bottom: 4px; }
.absent { border: 1px dashed #aeaeb2; border-radius: 12px; padding: 8px 12px; font-size: 12px; }
#warnings li { color: #a05a00; }
#events { font: 12px/1.6 ui-monospace, monospace; padding-left: 0; list-style: none; }
#events li { cursor: pointer; padding: 0 4px; }
#events li.current { background: #d1d1d6; }
#events .dropped { color: #c41e3a; }
#sheets { font-size: 12px; color: #636366; }
#sheets a { margin-right: 8px; }
</style>
</head>
<body>
<h1>replay: )" + escapeMarkup(name) +
                       R"(</h1>
<div class="controls">
<button id="prev" aria-label="previous frame">&#9664;</button>
<input id="slider" type="range" min="0" value="0" aria-label="frame">
<button id="next" aria-label="next frame">&#9654;</button>
<span id="position"></span>
</div>
<div id="sheets"></div>
<div id="label"></div>
<div id="note"></div>
<ul id="warnings"></ul>
<div class="shots" id="shots"></div>
<h2>Events</h2>
<ol id="events"></ol>
<script>
window.filmstripScale = )" +
                       std::to_string(scale) + R"(;
const frames = )" + w.take() +
                       R"(;
const events = )" + events.take() +
                       R"(;
const sheets = )" + sheetList.take() +
                       R"(;
const slider = document.getElementById("slider");
slider.max = String(frames.length - 1);
const list = document.getElementById("events");
events.forEach((e) => {
  const li = document.createElement("li");
  li.textContent = e.at + "  " + e.kind + "  " + e.text;
  li.className = e.kind;
  if (e.frame !== null) li.onclick = () => show(e.frame);
  li.dataset.frame = e.frame === null ? "" : String(e.frame);
  list.appendChild(li);
});
function show(i) {
  i = Math.max(0, Math.min(frames.length - 1, i));
  slider.value = String(i);
  const f = frames[i];
  document.getElementById("position").textContent = "frame " + (i + 1) + " of " + frames.length;
  document.getElementById("label").textContent = f.at + "  " + f.event;
  document.getElementById("note").textContent = f.note;
  const onSheet = document.getElementById("sheets");
  onSheet.replaceChildren(document.createTextNode("sheets of this frame: "), ...sheets.map((s) => {
    const a = document.createElement("a");
    a.href = s.files[f.sheet];
    a.textContent = s.title + (s.files.length > 1 ? " " + (f.sheet + 1) + "/" + s.files.length : "");
    return a;
  }));
  const warnings = document.getElementById("warnings");
  warnings.replaceChildren(...f.warnings.map((t) => { const li = document.createElement("li"); li.textContent = t; return li; }));
  const shots = document.getElementById("shots");
  shots.replaceChildren(...f.images.map((image) => {
    const figure = document.createElement("figure");
    const caption = document.createElement("figcaption");
    caption.textContent = image.title;
    figure.appendChild(caption);
    if (image.src) {
      const img = document.createElement("img");
      img.src = image.src;
      img.alt = image.title + " at " + f.at;
      img.onload = () => { img.width = img.naturalWidth / window.filmstripScale; };
      figure.appendChild(img);
    } else {
      const div = document.createElement("div");
      div.className = "absent";
      div.textContent = image.absent;
      figure.appendChild(div);
    }
    return figure;
  }));
  for (const li of list.children) li.classList.toggle("current", li.dataset.frame === String(i));
}
slider.oninput = () => show(Number(slider.value));
document.getElementById("prev").onclick = () => show(Number(slider.value) - 1);
document.getElementById("next").onclick = () => show(Number(slider.value) + 1);
document.addEventListener("keydown", (e) => {
  if (e.key === "ArrowLeft") show(Number(slider.value) - 1);
  if (e.key === "ArrowRight") show(Number(slider.value) + 1);
});
show(0);
</script>
</body>
</html>
)";
    return html;
}

}  // namespace

std::vector<std::string> filmstripFolders(const ReplayResult& result, const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < result.frames.size(); ++i)
        out.push_back((folder / folderName(i, result.frames.size(), result.frames[i])).string());
    return out;
}

std::string drawSheet(const std::string& title, const std::vector<SheetRow>& rows, int scale,
                      std::string& error) {
    const ui::LayoutContext& context = ui::LayoutContext::standard();
    const ui::EnvironmentValues& env = sheetEnvironment();
    const double s = scale;

    // Each image's pixels, filled in before the first band that meets it and dropped after the last.
    std::vector<std::shared_ptr<ui::Bitmap>> images(rows.size());
    double imageWidth = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].png.empty()) continue;
        images[r] = std::make_shared<ui::Bitmap>();
        if (!ui::pngSize(rows[r].png, images[r]->width, images[r]->height)) {
            error = "row " + std::to_string(r + 1) + ": not a PNG image";
            return {};
        }
        imageWidth = std::max(imageWidth, images[r]->width / s);
    }
    if (imageWidth == 0) imageWidth = 200;
    const double width = kPad + kLabelWidth + kGap + imageWidth + kPad;

    ui::DisplayList content;
    double y = kPad;
    auto head = ui::layoutView(heading(title), widthOnly(width - 2 * kPad), env, context, {kPad, y});
    content.append(ui::paintTree(head.root));
    y += head.root.frame.size.height + kRowGap;

    std::vector<double> imageTop(rows.size(), 0);  // in pixels
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const SheetRow& row = rows[r];
        content.fill(ui::Path::rectangle(ui::Rect{{0, y - kRowGap / 2}, {width, 1}}),
                     ui::Color::rgb255(209, 209, 214));
        auto text = ui::layoutView(label(row), widthOnly(kLabelWidth), env, context, {kPad, y});
        content.append(ui::paintTree(text.root));
        const double x = kPad + kLabelWidth + kGap;
        double height = kAbsentHeight;
        if (images[r]) {
            ui::Size size{images[r]->width / s, images[r]->height / s};
            content.drawImage(std::shared_ptr<const ui::Bitmap>(images[r]), ui::Rect{{x, y}, size}, false);
            imageTop[r] = y * s;
            height = size.height;
        } else {
            ui::Rect box{{x, y}, {imageWidth, kAbsentHeight}};
            content.fill(ui::Path::roundedRectangle(box, 10), ui::Color::rgb255(229, 229, 234));
            auto absent = ui::layoutView(
                ui::Text::verbatim(row.absent).font(ui::Font::system(12)).foregroundStyle(kGrey),
                widthOnly(imageWidth - 20), env, context, {x + 10, y + 10});
            content.append(ui::paintTree(absent.root));
        }
        y += std::max(height, text.root.frame.size.height) + kRowGap;
    }
    const ui::Size size{width, y + kPad - kRowGap};

    ui::DisplayList list;
    list.fill(ui::Path::rectangle(ui::Rect{{0, 0}, size}), ui::Color::rgb255(242, 242, 247));
    list.append(content);
    // Drawn and encoded a band at a time, so that a sheet's pixels are never held whole; its band and
    // stream are given back after it, since a thread's next image is a frame, far smaller.
    // The painter passes over an image outside the band it draws; a pixel more on each side is decoded.
    // The pixels of images passed go to the next image decoded: each fresh block of a few MB costs its
    // page faults again, and a sheet holds at most two at a time.
    std::vector<std::vector<std::uint32_t>> spare;
    auto beforeBand = [&](int first, int count) -> std::string {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ui::Bitmap* image = images[r].get();
            if (image == nullptr) continue;
            const double top = imageTop[r], bottom = imageTop[r] + image->height;
            if (bottom < first - 1) {
                if (!image->pixels.empty()) spare.push_back(std::move(image->pixels));
                image->pixels = {};
            } else if (top <= first + count + 1 && image->pixels.empty()) {
                ui::Bitmap decoded;
                if (!spare.empty()) {
                    decoded.pixels = std::move(spare.back());
                    spare.pop_back();
                }
                if (std::string why = ui::decodePng(rows[r].png, decoded); !why.empty())
                    return "row " + std::to_string(r + 1) + ": " + why;
                if (decoded.width != image->width || decoded.height != image->height)
                    return "row " + std::to_string(r + 1) + ": its image is not the size its header gives";
                image->pixels = std::move(decoded.pixels);
            }
        }
        return {};
    };
    auto png = ui::renderPng(
        list, size,
        {.scale = s, .background = ui::Color::clear, .reuseMemory = false, .beforeBand = beforeBand});
    if (!png.error.empty()) {
        error = png.error;
        return {};
    }
    return png.bytes;
}

namespace {

std::optional<std::string> sheetSizeProblem(const std::string& name, std::size_t frames,
                                            const widget::DeviceProfile& device, int scale) {
    const ui::LayoutContext& context = ui::LayoutContext::standard();
    // The tallest label: every text at its line limit.
    std::string words;
    for (int i = 0; i < 60; ++i) words += "Wwwwwww ";
    const SheetRow longest{"2026-12-18T09:00:00Z", words, words, {}, {}};
    const double labelHeight =
        ui::layoutView(label(longest), widthOnly(kLabelWidth), sheetEnvironment(), context, {0, 0})
            .root.frame.size.height;
    const double row = std::max({device.maxHeight, kAbsentHeight, labelHeight}) + kRowGap;
    const double imageWidth =
        std::max({device.lockScreenWidth, device.expandedWidth, device.compactIslandWidth, 200.0});
    const double width = kPad + kLabelWidth + kGap + imageWidth + kPad;
    for (const Kind& kind : kKinds) {
        const std::size_t sheets = sheetCount(frames);
        for (std::size_t p = 0; p < sheets; ++p) {
            const std::size_t rows = std::min(kFramesPerSheet, frames - p * kFramesPerSheet);
            const double head =
                ui::layoutView(heading(sheetTitle(name, kind, p, frames)), widthOnly(width - 2 * kPad),
                               sheetEnvironment(), context, {0, 0})
                    .root.frame.size.height;
            const double height = kPad + head + kRowGap + rows * row + kPad - kRowGap;
            if (std::ceil(height * scale) > ui::kMaxImageSide ||
                std::ceil(width * scale) > ui::kMaxImageSide) {
                return std::string(kind.stem) + " sheet: " + std::to_string(rows) + " frames at " +
                       std::to_string(scale) + "x may be up to " +
                       std::to_string(static_cast<long>(std::ceil(width * scale))) + "x" +
                       std::to_string(static_cast<long>(std::ceil(height * scale))) +
                       " pixels, more than an image may have (" + std::to_string(ui::kMaxImageSide) + ")";
            }
        }
    }
    return std::nullopt;
}

// The frames of one sheet, drawn by the batch in any order: their images wait here, encoded, until the
// last of them is done and the sheets of every kind can be drawn from them.
struct SheetPage {
    std::size_t left = 0;  // frames not yet done
    // Per frame of the page and kind: the image's PNG bytes, empty when there is none.
    std::vector<std::array<std::string, std::size(kKinds)>> images;
};

}  // namespace

std::optional<std::string> writeFilmstrip(const RenderingService& service, const ActivitySource& source,
                                          const ReplayResult& result, const RenderSettings& settings,
                                          const std::string& replayJson, const std::filesystem::path& folder,
                                          std::vector<std::string>& frameFolders) {
    if (settings.format != ImageFormat::png) return std::string("a filmstrip is drawn in PNG");
    const std::size_t frames = result.frames.size();
    // Found before anything is drawn: a long replay must not fail after drawing every frame.
    if (auto problem = sheetSizeProblem(source.name, frames, *settings.device, settings.scale))
        return problem;
    // The one writer of output folders: only a folder of ours is replaced, and only when all is written.
    StagedFolder staged(folder);
    if (staged.path().empty()) return staged.error();
    // No larger arenas for the workers, as a batch of renders takes: a sheet's images come and go in
    // large blocks, and the padding kept past them costs more memory than the mprotect calls cost time.
    const Interruption interruption;

    RenderSettings at = settings;
    // Frames are drawn side by side; the presentations of the last few go to the cores that run out of
    // frames.
    at.presentationThreads = usableCores();
    // Each frame gives its drawing memory back: a worker also draws sheets, and what every worker kept for
    // its next frame (about 1.5 MB each) was a tenth of the peak, for no time measured.
    at.reuseMemory = false;
    ActivitySource frameSource = source;
    frameSource.stateIsPush = false;

    std::vector<std::string> names;
    frameFolders.clear();
    for (std::size_t i = 0; i < frames; ++i) {
        names.push_back(folderName(i, frames, result.frames[i]));
        frameFolders.push_back((folder / names.back()).string());
    }
    const std::size_t sheets = sheetCount(frames);
    std::vector<SheetPage> pages(sheets);
    for (std::size_t p = 0; p < sheets; ++p) {
        pages[p].left = frames == 0 ? 0 : std::min(kFramesPerSheet, frames - p * kFramesPerSheet);
        pages[p].images.resize(pages[p].left);
    }
    std::vector<std::uint8_t> drawnKinds(frames, 0);  // per frame, a bit per kind that has an image
    std::mutex mutex;
    std::condition_variable pageDone;
    std::atomic<bool> failed{false};
    std::size_t framesDone = 0;
    // The failure of the earliest task: the tasks start in order and every task started finishes, so
    // it is the failure one thread drawing in turn would have met first.
    std::optional<std::pair<std::size_t, std::string>> failure;
    auto fail = [&](std::size_t task, std::string why) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure || task < failure->first) failure.emplace(task, std::move(why));
        failed = true;
    };

    // The tasks in order: a page's frames, then the sheets of the page before, whose frames are then
    // nearly always done, so that a sheet seldom waits and few pages' images are held at once.
    struct Task {
        std::size_t frame;  // a frame, or npos
        std::size_t page;
        std::size_t kind;
    };
    constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::vector<Task> tasks;
    for (std::size_t p = 0; p <= sheets; ++p) {
        if (p < sheets) {
            for (std::size_t i = p * kFramesPerSheet; i < std::min(frames, (p + 1) * kFramesPerSheet); ++i)
                tasks.push_back({i, p, 0});
        }
        if (p > 0) {
            for (std::size_t k = 0; k < std::size(kKinds); ++k) tasks.push_back({npos, p - 1, k});
        }
    }

    auto drawFrame = [&](std::size_t task, std::size_t i) {
        const ReplayFrame& frame = result.frames[i];
        std::vector<RenderedFile> extra = {{"frame.json", frameJson(frame, i, result)}};
        std::array<std::string, std::size(kKinds)> images;
        std::uint8_t drawn = 0;
        if (frame.showsLockScreen()) {
            const ReplayContent& content = result.contents[frame.content];
            RenderSettings now = at;
            now.now = frame.at;
            PresentationSet set = service.render(RenderRequest{
                frameSource,
                ActivityTexts{json::encode(content.attributes), json::encode(content.state), std::nullopt},
                now});
            if (!set.ok()) {
                std::string why = set.failure;
                for (const auto& e : set.errors) why += (why.empty() ? "" : "; ") + e.describe();
                return fail(task, "frame " + std::to_string(i + 1) + ": " + why);
            }
            if (!stageRender(staged, names[i], set, extra)) return fail(task, staged.error());
            for (std::size_t k = 0; k < std::size(kKinds); ++k) {
                const Kind& kind = kKinds[k];
                if (kind.island && !frame.showsIsland()) continue;
                for (auto& f : set.files) {
                    if (f.name != std::string(kind.stem) + ".png") continue;
                    images[k] = std::move(f.bytes);
                    drawn |= static_cast<std::uint8_t>(1u << k);
                }
            }
        } else if (!staged.write(names[i] + "/" + extra[0].name, extra[0].bytes)) {
            // Dismissed: the phone draws nothing, and the folder holds only what the frame was.
            return fail(task, staged.error());
        }
        std::lock_guard<std::mutex> lock(mutex);
        drawnKinds[i] = drawn;
        pages[i / kFramesPerSheet].images[i % kFramesPerSheet] = std::move(images);
    };

    auto drawPageSheet = [&](std::size_t task, std::size_t p, std::size_t k) {
        std::vector<std::string> encoded;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Every frame of the page was started before this task: they are being drawn, or done.
            pageDone.wait(lock, [&] { return pages[p].left == 0; });
            if (failed) return;
            for (auto& images : pages[p].images) encoded.push_back(std::move(images[k]));
        }
        const Kind& kind = kKinds[k];
        std::vector<SheetRow> rows;
        for (std::size_t r = 0; r < encoded.size(); ++r) {
            const std::size_t i = p * kFramesPerSheet + r;
            const ReplayFrame& frame = result.frames[i];
            const bool shown = !encoded[r].empty();
            rows.push_back(SheetRow{formatTime(frame.at), shortLabel(frame.label), noteFor(frame),
                                    std::move(encoded[r]), absence(frame, kind, shown)});
        }
        std::string error;
        std::string png = drawSheet(sheetTitle(source.name, kind, p, frames), rows, settings.scale, error);
        if (!error.empty()) return fail(task, std::string(kind.stem) + " sheet: " + error);
        if (!staged.write(sheetName(kind, p, sheets), png)) return fail(task, staged.error());
    };

    auto job = [&](std::size_t t) {
        const Task& task = tasks[t];
        if (task.frame == npos) return drawPageSheet(t, task.page, task.kind);
        // A frame counts as done however it ends, so that no sheet waits for it in vain.
        struct Done {
            std::mutex& mutex;
            std::condition_variable& pageDone;
            SheetPage& page;
            std::size_t& framesDone;
            ~Done() {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    --page.left;
                    ++framesDone;
                }
                pageDone.notify_all();
            }
        } done{mutex, pageDone, pages[task.page], framesDone};
        drawFrame(t, task.frame);
    };
    runBatch(
        tasks.size(), usableCores(), job, [](std::size_t) {},
        [&] { return failed || Interruption::requested(); });
    if (failure) return failure->second;
    if (Interruption::requested()) {
        return std::string("interrupted by ") + Interruption::signalName() + " after " +
               std::to_string(framesDone) + " of " + std::to_string(frames) + " frames; nothing written";
    }

    const std::string html = page(source.name, result, names, drawnKinds, settings.scale);
    if (!staged.write("replay.html", html) || !staged.write("replay.json", replayJson) || !staged.commit())
        return staged.error().empty() ? "cannot write " + folder.string() : staged.error();
    return std::nullopt;
}

}  // namespace velmoria::app
