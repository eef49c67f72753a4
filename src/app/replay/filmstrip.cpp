#include "app/replay/filmstrip.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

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

ui::View label(const SheetRow& row) {
    using namespace ui;
    std::optional<View> note;
    if (!row.note.empty()) note = Text::verbatim(row.note).font(Font::system(11)).foregroundStyle(kGrey);
    return VStack({.alignment = HorizontalAlignment::leading, .spacing = 2},
                  Text::verbatim(row.time).font(Font::system(12, Font::Weight::semibold).monospacedDigit()),
                  Text::verbatim(row.event).font(Font::system(12)), note)
        .foregroundStyle(kInk);
}

std::string folderName(std::size_t index, std::size_t count, const ReplayFrame& frame) {
    char number[16];
    std::snprintf(number, sizeof number, count > 99 ? "%03zu" : "%02zu", index + 1);
    std::string stamp = formatTime(frame.at);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    std::string cause = toString(frame.cause);
    return std::string(number) + "-" + stamp + "-" + cause;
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

// One frame as the page shows it.
struct PageFrame {
    const ReplayFrame* frame;
    std::vector<std::pair<std::string, std::string>> images;  // title, data URI; empty URI: not shown
    std::vector<std::string> absent;                          // per image: why not shown
};

std::string page(const std::string& name, const ReplayResult& result, const std::vector<PageFrame>& frames) {
    // Slashes escaped: no "</script>" can close the script early.
    json::Writer w(true);
    w.beginArray();
    for (const auto& f : frames) {
        w.beginObject()
            .member("at", formatTime(f.frame->at))
            .member("event", f.frame->label)
            .member("note", noteFor(*f.frame))
            .member("warnings", f.frame->warnings);
        w.key("images").beginArray();
        for (std::size_t i = 0; i < f.images.size(); ++i) {
            w.beginObject()
                .member("title", f.images[i].first)
                .member("src", f.images[i].second)
                .member("absent", f.absent[i])
                .endObject();
        }
        w.endArray().endObject();
    }
    w.endArray();
    json::Writer events(true);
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
<div id="label"></div>
<div id="note"></div>
<ul id="warnings"></ul>
<div class="shots" id="shots"></div>
<h2>Events</h2>
<ol id="events"></ol>
<script>
const frames = )" + w.take() +
                       R"(;
const events = )" + events.take() +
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
    const ui::EnvironmentValues env =
        ui::EnvironmentValues::device(foundation::Locale::enUS(), foundation::TimeZone::utc(), {}, nullptr);
    constexpr double kPad = 12, kLabelWidth = 210, kGap = 12, kRowGap = 10, kAbsentHeight = 36;
    const double s = scale;

    double imageWidth = 0;
    for (const auto& row : rows) {
        if (row.image) imageWidth = std::max(imageWidth, row.image->width / s);
    }
    if (imageWidth == 0) imageWidth = 200;
    const double width = kPad + kLabelWidth + kGap + imageWidth + kPad;

    ui::DisplayList content;
    double y = kPad;
    auto heading = ui::layoutView(ui::Text::verbatim(title)
                                      .font(ui::Font::system(15, ui::Font::Weight::semibold))
                                      .foregroundStyle(kInk),
                                  ui::ProposedSize{ui::ProposedDimension::length(width - 2 * kPad),
                                                   ui::ProposedDimension::unspecified()},
                                  env, context, {kPad, y});
    content.append(ui::paintTree(heading.root));
    y += heading.root.frame.size.height + kRowGap;

    for (const auto& row : rows) {
        content.fill(ui::Path::rectangle(ui::Rect{{0, y - kRowGap / 2}, {width, 1}}),
                     ui::Color::rgb255(209, 209, 214));
        auto text = ui::layoutView(label(row),
                                   ui::ProposedSize{ui::ProposedDimension::length(kLabelWidth),
                                                    ui::ProposedDimension::unspecified()},
                                   env, context, {kPad, y});
        content.append(ui::paintTree(text.root));
        const double x = kPad + kLabelWidth + kGap;
        double height = kAbsentHeight;
        if (row.image) {
            ui::Size size{row.image->width / s, row.image->height / s};
            content.drawImage(row.image, ui::Rect{{x, y}, size}, false);
            height = size.height;
        } else {
            ui::Rect box{{x, y}, {imageWidth, kAbsentHeight}};
            content.fill(ui::Path::roundedRectangle(box, 10), ui::Color::rgb255(229, 229, 234));
            auto absent = ui::layoutView(
                ui::Text::verbatim(row.absent).font(ui::Font::system(12)).foregroundStyle(kGrey),
                ui::ProposedSize{ui::ProposedDimension::length(imageWidth - 20),
                                 ui::ProposedDimension::unspecified()},
                env, context, {x + 10, y + 10});
            content.append(ui::paintTree(absent.root));
        }
        y += std::max(height, text.root.frame.size.height) + kRowGap;
    }
    const ui::Size size{width, y + kPad - kRowGap};

    ui::DisplayList list;
    list.fill(ui::Path::rectangle(ui::Rect{{0, 0}, size}), ui::Color::rgb255(242, 242, 247));
    list.append(content);
    auto raster = ui::renderRaster(list, size, {.scale = s, .background = ui::Color::clear});
    if (!raster.error.empty()) {
        error = raster.error;
        return {};
    }
    auto png = ui::encodePng(raster.image);
    if (!png.error.empty()) {
        error = png.error;
        return {};
    }
    return png.bytes;
}

std::optional<std::string> writeFilmstrip(const RenderingService& service, const ActivitySource& source,
                                          const ReplayResult& result, const RenderSettings& settings,
                                          const std::string& replayJson, const std::filesystem::path& folder,
                                          std::vector<std::string>& frameFolders) {
    if (settings.format != ImageFormat::png) return std::string("a filmstrip is drawn in PNG");
    // The one writer of output folders: only a folder of ours is replaced, and only when all is written.
    StagedFolder staged(folder);
    if (staged.path().empty()) return staged.error();
    const Interruption interruption;

    RenderSettings at = settings;
    at.presentationThreads = usableCores();
    ActivitySource frameSource = source;
    frameSource.stateIsPush = false;

    std::vector<std::vector<SheetRow>> sheets(std::size(kKinds));
    std::vector<PageFrame> pages;
    frameFolders.clear();
    for (std::size_t i = 0; i < result.frames.size(); ++i) {
        if (Interruption::requested()) {
            return std::string("interrupted by ") + Interruption::signalName() + " after " +
                   std::to_string(i) + " of " + std::to_string(result.frames.size()) +
                   " frames; nothing written";
        }
        const ReplayFrame& frame = result.frames[i];
        const std::string name = folderName(i, result.frames.size(), frame);
        frameFolders.push_back((folder / name).string());
        std::vector<RenderedFile> extra = {{"frame.json", frameJson(frame, i, result)}};

        std::optional<PresentationSet> set;
        if (frame.showsLockScreen()) {
            const ReplayContent& content = result.contents[frame.content];
            at.now = frame.at;
            set = service.render(RenderRequest{
                frameSource,
                ActivityTexts{json::encode(content.attributes), json::encode(content.state), std::nullopt},
                at});
            if (!set->ok()) {
                std::string why = set->failure;
                for (const auto& e : set->errors) why += (why.empty() ? "" : "; ") + e.describe();
                return "frame " + std::to_string(i + 1) + ": " + why;
            }
            if (!stageRender(staged, name, *set, extra)) return staged.error();
        } else if (!staged.write(name + "/" + extra[0].name, extra[0].bytes)) {
            // Dismissed: the phone draws nothing, and the folder holds only what the frame was.
            return staged.error();
        }

        PageFrame pageFrame{&frame, {}, {}};
        for (std::size_t k = 0; k < std::size(kKinds); ++k) {
            const Kind& kind = kKinds[k];
            SheetRow row{formatTime(frame.at), shortLabel(frame.label), noteFor(frame), nullptr, {}};
            const RenderedFile* file = nullptr;
            if (set) {
                for (const auto& f : set->files) {
                    if (f.name == std::string(kind.stem) + ".png") file = &f;
                }
            }
            bool shown = kind.island ? frame.showsIsland() : frame.showsLockScreen();
            if (!frame.showsLockScreen())
                row.absent = "dismissed: nothing shown";
            else if (!shown)
                row.absent = "ended: not in the Dynamic Island";
            else if (!file)
                row.absent = "nothing selected: nothing shown";
            if (shown && file) {
                auto decoded = ui::decodePng(file->bytes);
                if (!decoded.bitmap) return "frame " + std::to_string(i + 1) + ": " + decoded.error;
                row.image = decoded.bitmap;
                pageFrame.images.push_back({kind.title, dataURI("image/png", file->bytes)});
            } else {
                pageFrame.images.push_back({kind.title, ""});
            }
            pageFrame.absent.push_back(row.absent);
            sheets[k].push_back(std::move(row));
        }
        pages.push_back(std::move(pageFrame));
    }

    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        std::string error;
        std::string png = drawSheet(source.name + ": " + kKinds[k].title, sheets[k], settings.scale, error);
        if (!error.empty()) return std::string(kKinds[k].stem) + " sheet: " + error;
        if (!staged.write(std::string("filmstrip-") + kKinds[k].stem + ".png", png)) return staged.error();
    }
    std::string html = page(source.name, result, pages);
    const std::string scaleLine =
        "<script>window.filmstripScale = " + std::to_string(settings.scale) + ";</script>\n";
    html.insert(html.find("<script>"), scaleLine);
    if (!staged.write("replay.html", html) || !staged.write("replay.json", replayJson) || !staged.commit())
        return staged.error().empty() ? "cannot write " + folder.string() : staged.error();
    return std::nullopt;
}

}  // namespace velmoria::app
