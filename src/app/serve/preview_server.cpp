#include "app/serve/preview_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "app/check/activity_check.hpp"
#include "app/cli/iso_time.hpp"
#include "app/input/command_support.hpp"
#include "app/output/atomic_file.hpp"
#include "app/replay/replay_session.hpp"
#include "app/serve/folder_watcher.hpp"
#include "app/serve/web_assets.hpp"
#include "app/timeline/timeline.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/json/document.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

// With a charset, httplib leaves the answer uncompressed: brotli at its default quality costs far
// more than the render for the megabyte of inline images, and loopback needs no compression.
const char* const kJson = "application/json; charset=utf-8";

// The files of an activity folder that the page may read and write; nothing else is served.
const std::set<std::string> kKnownFiles = {"attributes.json", "state.json", "push.json", "activity.json"};

void answer(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    response.set_content(body, kJson);
}

void refuse(httplib::Response& response, int status, const std::string& message) {
    json::Writer w;
    w.beginObject().member("ok", false).member("error", message).endObject();
    answer(response, status, w.str());
}

// "host:port", "[v6]:port" or "host" into its parts; the port is 0 when absent, -1 when malformed.
std::pair<std::string, int> splitHost(const std::string& text) {
    std::string host = text;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find(']');
        if (close == std::string::npos) return {"", -1};
        host = text.substr(0, close + 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return {"", -1};
            port = text.substr(close + 2);
        }
    } else if (auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (port.empty()) return {host, 0};
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return {"", -1};
    return {host, std::stoi(port)};
}

bool isLoopbackName(const std::string& host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool isIpLiteral(const std::string& host) {
    if (!host.empty() && host.front() == '[') return true;
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

struct Texts {
    std::optional<std::string> attributes, state, activity;
    std::string stateName;  // state.json or push.json
};

Texts readTexts(const ActivitySource& source) {
    Texts out;
    auto read = [](const std::filesystem::path& file) -> std::optional<std::string> {
        auto contents = foundation::readFileContents(file, kMaxRequestBody);
        if (!contents.ok()) return std::nullopt;
        return contents.bytes;
    };
    out.attributes = read(source.attributesFile);
    out.state = read(source.stateFile);
    if (source.activityFile) out.activity = read(*source.activityFile);
    out.stateName = source.stateFile.filename().string();
    return out;
}

// The instants at which the selection changes, from `from` to the last item's end.
void writeTimeline(json::Writer& w, const LoadOutcome& loaded, foundation::Date from) {
    w.key("timeline");
    if (!loaded.activity) {
        w.null();
        return;
    }
    const LoadedActivity& activity = *loaded.activity;
    foundation::Platform platform = activity.platform;
    platform.clock = foundation::Clock::fixed(from);
    foundation::PlatformScope scope(platform);
    auto resolved = resolveSnapshot(activity.state, activity.id, activity.attributes);
    foundation::Date to = lastEnd(resolved, from);
    w.beginObject().member("from", formatTime(from)).member("to", formatTime(to));
    w.key("instants").beginArray();
    for (const auto& s : selectionTimeline(resolved, from, to)) {
        w.beginObject().member("at", formatTime(s.at));
        writeNullableString(w, "main", s.mainKey);
        w.member("others", s.otherKeys);
        writeNullableString(w, "lockScreenURL", s.lockScreenURL);
        writeNullableString(w, "dynamicIslandURL", s.dynamicIslandURL);
        w.endObject();
    }
    w.endArray().endObject();
}

// A parsed value written out again: an object given inline is decoded as the text it stands for.
void writeValue(json::Writer& w, const json::Value& value) {
    switch (value.type()) {
        case json::ValueType::null:
            w.null();
            break;
        case json::ValueType::boolean:
            w.boolean(value.boolean());
            break;
        case json::ValueType::number:
            w.raw(value.numberToken());
            break;
        case json::ValueType::string:
            w.string(value.string());
            break;
        case json::ValueType::array:
            w.beginArray();
            value.forEachElement([&](std::size_t, const json::Value& element) { writeValue(w, element); });
            w.endArray();
            break;
        case json::ValueType::object:
            w.beginObject();
            value.forEachMember([&](std::string_view name, const json::Value& member) {
                w.key(name);
                writeValue(w, member);
            });
            w.endObject();
            break;
    }
}

std::optional<std::string> stringMember(const json::Value& object, const char* name, std::string& problem) {
    auto value = object.member(name);
    if (!value || value->isNull()) return std::nullopt;
    if (value->type() != json::ValueType::string) {
        problem = std::string(name) + ": give a string";
        return std::nullopt;
    }
    return std::string(value->string());
}

}  // namespace

// The change events for /api/events: a numbered log that waiting streams read from.
struct PreviewServer::Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::uint64_t, std::string>> log;
    std::uint64_t next = 1;
    bool closed = false;

    void publish(std::string data) {
        {
            std::lock_guard lock(mutex);
            log.emplace_back(next++, std::move(data));
            if (log.size() > 64) log.pop_front();
        }
        changed.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
    }
};

PreviewServer::PreviewServer(const RenderingService& service, std::vector<ServedFolder> folders)
    : service_(service),
      folders_(std::move(folders)),
      server_(std::make_unique<httplib::Server>()),
      events_(std::make_shared<Events>()) {
    auto& s = *server_;
    const unsigned workers = std::max(8u, std::thread::hardware_concurrency());
    s.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    s.set_payload_max_length(kMaxRequestBody);
    // Without it, Nagle's algorithm and delayed acknowledgements hold each answer back ~40 ms.
    s.set_tcp_nodelay(true);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.set_keep_alive_timeout(2);
    s.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            std::string message = "internal error";
            try {
                if (error) std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message += std::string(": ") + e.what();
            } catch (...) {
            }
            refuse(response, 500, message);
        });
    s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (!allowedHost(request)) {
            refuse(response, 403, "refused: the Host header names neither this server nor localhost");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.method != "GET" && request.method != "HEAD" && !allowedOrigin(request)) {
            refuse(response, 403, "refused: a request that changes state must come from this server's page");
            return httplib::Server::HandlerResponse::Handled;
        }
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Cache-Control", "no-store");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    for (const auto& asset : webAssets()) {
        auto serveAsset = [&asset](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Security-Policy",
                                "default-src 'self'; img-src 'self' data:; connect-src 'self'; "
                                "frame-ancestors 'none'");
            response.set_content(std::string(asset.bytes), std::string(asset.contentType));
        };
        s.Get(std::string(asset.path), serveAsset);
        if (asset.path == "/index.html") s.Get("/", serveAsset);
    }
    s.Get("/api/activities",
          [this](const httplib::Request&, httplib::Response& response) { listActivities(response); });
    s.Get(R"(/api/activities/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        const ServedFolder* folder = find(request.matches[1]);
        if (!folder)
            return refuse(response, 404, "no activity \"" + std::string(request.matches[1]) + "\" is served");
        showActivity(*folder, response);
    });
    s.Get(R"(/api/activities/([^/]+)/replay)", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
        const ServedFolder* folder = find(request.matches[1]);
        if (!folder)
            return refuse(response, 404, "no activity \"" + std::string(request.matches[1]) + "\" is served");
        showReplay(*folder, response);
    });
    s.Post("/api/render", [this](const httplib::Request& request, httplib::Response& response) {
        render(request, response);
    });
    s.Put(R"(/api/activities/([^/]+)/files/(.+))", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
        const ServedFolder* folder = find(request.matches[1]);
        if (!folder)
            return refuse(response, 404, "no activity \"" + std::string(request.matches[1]) + "\" is served");
        saveFile(*folder, request.matches[2], request, response);
    });
    s.Get("/api/events",
          [this](const httplib::Request&, httplib::Response& response) { streamEvents(response); });
}

PreviewServer::~PreviewServer() {
    stop();
}

bool PreviewServer::allowedHost(const httplib::Request& request) const {
    if (!request.has_header("Host")) return false;
    auto [host, port] = splitHost(request.get_header_value("Host"));
    if (port < 0 || (port != 0 && port != port_)) return false;
    if (isLoopbackName(host) || host == host_ || "[" + host_ + "]" == host) return true;
    // Bound to every address, the machine is reached by any of its addresses; a rebinding attack
    // needs a name, never a literal address.
    return (host_ == "0.0.0.0" || host_ == "::") && isIpLiteral(host);
}

bool PreviewServer::allowedOrigin(const httplib::Request& request) const {
    // Browsers send Origin with every request that changes state; tools such as curl send none.
    if (!request.has_header("Origin")) return true;
    std::string origin = request.get_header_value("Origin");
    const std::string scheme = "http://";
    if (origin.compare(0, scheme.size(), scheme) != 0) return false;
    auto [host, port] = splitHost(origin.substr(scheme.size()));
    if (port != port_) return false;
    if (isLoopbackName(host) || host == host_ || "[" + host_ + "]" == host) return true;
    return (host_ == "0.0.0.0" || host_ == "::") && isIpLiteral(host);
}

const ServedFolder* PreviewServer::find(const std::string& id) const {
    for (const auto& folder : folders_) {
        if (folder.id == id) return &folder;
    }
    return nullptr;
}

std::optional<std::string> PreviewServer::bind(const std::string& host, int port) {
    host_ = host;
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
    } else {
        port_ = server_->bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) {
        port_ = 0;
        return "cannot listen on " + host + ":" + std::to_string(port);
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& folder : folders_) paths.push_back(folder.folder);
    auto events = events_;
    auto ids = std::make_shared<std::vector<std::string>>();
    for (const auto& folder : folders_) ids->push_back(folder.id);
    watcher_ = std::make_unique<FolderWatcher>(paths, [events, ids](std::size_t i, const std::string& file) {
        if (!kKnownFiles.count(file)) return;
        json::Writer w;
        w.beginObject().member("activity", (*ids)[i]).member("file", file).endObject();
        events->publish(w.take());
    });
    if (!watcher_->error().empty()) return watcher_->error();
    return std::nullopt;
}

std::string PreviewServer::url() const {
    bool v6 = host_.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + "/";
}

void PreviewServer::run() {
    running_ = true;
    if (!stopRequested_) server_->listen_after_bind();
    running_ = false;
}

void PreviewServer::stop() {
    stopRequested_ = true;
    events_->close();
    // A stop that comes while run() is still starting waits until the server listens: stopped
    // earlier, the server would not know it and would listen on.
    while (running_) {
        if (server_->is_running()) {
            server_->stop();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PreviewServer::listActivities(httplib::Response& response) const {
    json::Writer w;
    w.beginObject().member("ok", true).key("activities").beginArray();
    for (const auto& folder : folders_) {
        std::string problem;
        auto source = ActivitySource::fromFolder(folder.folder, problem);
        ActivityCheck check;
        if (source) check = checkActivity(*source, std::nullopt);
        w.beginObject()
            .member("id", folder.id)
            .member("folder", folder.folder.string())
            .member("readOnly", folder.readOnly)
            .member("ok", source && check.ok());
        w.endObject();
    }
    w.endArray().endObject();
    answer(response, 200, w.str());
}

void PreviewServer::showActivity(const ServedFolder& folder, httplib::Response& response) const {
    std::string problem;
    auto source = ActivitySource::fromFolder(folder.folder, problem);
    if (!source) return refuse(response, 409, problem);
    Texts texts = readTexts(*source);
    LoadOutcome loaded = loadActivity(*source);
    std::optional<foundation::Date> start;
    if (loaded.activity) start = clockFor(std::nullopt, *loaded.activity).now();
    ActivityCheck check = checkActivity(*source, start);

    json::Writer w;
    w.beginObject()
        .member("ok", true)
        .member("id", folder.id)
        .member("folder", folder.folder.string())
        .member("readOnly", folder.readOnly)
        .member("stateFile", texts.stateName)
        .member("replay", std::filesystem::is_directory(folder.folder / "pushes"));
    w.key("files").beginObject();
    if (texts.attributes) w.member("attributes.json", *texts.attributes);
    if (texts.state) w.member(texts.stateName, *texts.state);
    if (texts.activity) w.member("activity.json", *texts.activity);
    w.endObject();
    w.key("check");
    writeCheck(w, check);
    writeTimeline(w, loaded, start.value_or(foundation::Date{}));
    w.endObject();
    answer(response, 200, w.str());
}

void PreviewServer::showReplay(const ServedFolder& folder, httplib::Response& response) const {
    ReplaySource source;
    source.folder = folder.folder;
    ReplayOpening opening = openReplay(source);
    if (!opening.session) {
        std::string problem;
        for (const auto& p : opening.problems) problem += (problem.empty() ? "" : "\n") + p;
        return refuse(response, opening.status == 2 ? 404 : 409, problem);
    }
    std::string replay = replayJson(*opening.session, {}, true);
    while (!replay.empty() && replay.back() == '\n') replay.pop_back();
    answer(response, 200, R"({"ok":true,"replay":)" + replay + "}");
}

void PreviewServer::render(const httplib::Request& request, httplib::Response& response) const {
    auto parsed = json::Document::parse(request.body);
    if (!parsed.ok())
        return refuse(response, 400, "the request body is no JSON: " + parsed.error().describe());
    const json::Value body = parsed.value().root();
    if (body.type() != json::ValueType::object)
        return refuse(response, 400, "the request body must be an object");

    std::string problem;
    RenderRequest job;
    std::optional<std::string> companions;
    job.settings.presentationThreads = kPresentationThreadsPerRequest;
    auto activity = stringMember(body, "activity", problem);
    auto attributes = stringMember(body, "attributes", problem);
    auto state = stringMember(body, "state", problem);
    auto push = stringMember(body, "push", problem);
    auto activityFile = stringMember(body, "activityFile", problem);
    if (!problem.empty()) return refuse(response, 400, problem);
    if (auto given = body.member("companions"); given && !given->isNull()) {
        if (given->type() == json::ValueType::string) {
            companions = std::string(given->string());
        } else if (given->type() == json::ValueType::object) {
            json::Writer w;
            writeValue(w, *given);
            companions = w.take();
        } else {
            return refuse(response, 400,
                          "companions: give the companion file as an object or as its JSON text");
        }
    }

    const ServedFolder* folder = activity ? find(*activity) : nullptr;
    if (activity && !folder) return refuse(response, 404, "no activity \"" + *activity + "\" is served");
    const bool givenTexts = attributes || state || push || activityFile;
    if (folder) {
        auto source = ActivitySource::fromFolder(folder->folder, problem);
        if (!source) return refuse(response, 409, problem);
        job.source = *source;
    } else {
        job.source.name = "request";
        job.source.attributesFile = "attributes.json";
    }
    job.source.companions = companions;
    if (givenTexts || !folder) {
        if (!attributes || state.has_value() == push.has_value())
            return refuse(response, 400, "give \"attributes\" with one of \"state\" or \"push\"");
        job.source.stateIsPush = push.has_value();
        const char* stateName = push ? "push.json" : "state.json";
        job.source.stateFile = folder ? folder->folder / stateName : std::filesystem::path(stateName);
        job.source.activityFile.reset();
        if (activityFile)
            job.source.activityFile = folder ? folder->folder / "activity.json" : "activity.json";
        job.texts = ActivityTexts{*attributes, push ? *push : *state, activityFile};
    }

    if (auto now = body.member("now"); now && !now->isNull()) {
        if (now->type() == json::ValueType::string) {
            job.settings.now = parseTime(now->string());
        } else if (now->type() == json::ValueType::number) {
            std::string token(now->numberToken());
            if (token.find_first_not_of("-0123456789") == std::string::npos && token.size() < 19)
                job.settings.now = foundation::Date::fromSeconds(std::stoll(token));
        }
        if (!job.settings.now)
            return refuse(response, 400, "now: give ISO 8601 with a zone or seconds since 1970");
    }
    for (const char* name : {"device", "scale", "locale", "timeZone", "layoutDirection", "format"}) {
        auto value = body.member(name);
        if (!value || value->isNull()) continue;
        std::string text;
        if (value->type() == json::ValueType::string)
            text = value->string();
        else if (value->type() == json::ValueType::number)
            text = value->numberToken();
        else
            return refuse(response, 400, std::string(name) + ": give a string");
        if (auto error = setRenderSetting(name, text, job.settings)) return refuse(response, 400, *error);
    }

    PresentationSet set = service_.render(job);
    if (!set.errors.empty()) {
        // As check --json reports the same failure.
        ActivityCheck check;
        check.errors = set.errors;
        json::Writer w;
        writeCheck(w, check);
        return answer(response, 200, w.str());
    }
    if (!set.failure.empty()) return refuse(response, 500, set.failure);

    LoadOutcome loaded = job.texts ? decodeActivity(job.source, *job.texts) : loadActivity(job.source);
    foundation::Date from = loaded.activity && loaded.activity->now ? *loaded.activity->now : set.now;
    PresentationsJsonOptions options;
    options.inlineImages = true;
    options.leading = [](json::Writer& w) { w.member("ok", true); };
    options.trailing = [&](json::Writer& w) { writeTimeline(w, loaded, from); };
    answer(response, 200, presentationsJson(set, options));
}

void PreviewServer::saveFile(const ServedFolder& folder, const std::string& name,
                             const httplib::Request& request, httplib::Response& response) const {
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return refuse(response, 400, "\"" + name + "\": a file name, without / or ..");
    if (!kKnownFiles.count(name))
        return refuse(response, 403,
                      "\"" + name +
                          "\" is not one of the activity's files (attributes.json, state.json or push.json, "
                          "activity.json)");
    if (folder.readOnly)
        return refuse(response, 403, folder.id + " is the built-in example, which is never written");
    std::string problem;
    auto source = ActivitySource::fromFolder(folder.folder, problem);
    if (!source) return refuse(response, 409, problem);
    // One state file per folder: saving the other kind would leave both.
    if ((name == "state.json" || name == "push.json") && source->stateFile.filename() != name)
        return refuse(
            response, 409,
            folder.folder.string() + " holds " + source->stateFile.filename().string() + ", not " + name);
    // The rename would put a regular file in the link's place and the user's link would be lost;
    // writing through it could reach outside the served folder.
    const std::filesystem::path file = folder.folder / name;
    std::error_code linkError;
    if (std::filesystem::is_symlink(file, linkError)) {
        auto target = std::filesystem::read_symlink(file, linkError);
        return refuse(response, 409,
                      file.string() + " is a symbolic link" + (linkError ? "" : " to " + target.string()) +
                          "; it is not saved over, as the link would be replaced: edit the file it leads to");
    }
    if (auto error = replaceFileAtomically(file, request.body)) return refuse(response, 500, *error);
    json::Writer w;
    w.beginObject().member("ok", true).member("file", (folder.folder / name).string()).endObject();
    answer(response, 200, w.str());
}

void PreviewServer::streamEvents(httplib::Response& response) {
    auto events = events_;
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(events->mutex);
        seen = events->next - 1;
    }
    auto first = std::make_shared<bool>(true);
    response.set_chunked_content_provider(
        "text/event-stream", [events, seen, first](std::size_t, httplib::DataSink& sink) mutable {
            if (*first) {
                *first = false;
                const std::string hello = "retry: 1000\n: connected\n\n";
                return sink.write(hello.data(), hello.size());
            }
            std::string out;
            {
                std::unique_lock lock(events->mutex);
                events->changed.wait_for(lock, std::chrono::seconds(15), [&] {
                    return events->closed || (!events->log.empty() && events->log.back().first > seen);
                });
                if (events->closed) return false;
                for (const auto& [n, data] : events->log) {
                    if (n > seen) out += "event: change\ndata: " + data + "\n\n";
                }
                if (!events->log.empty()) seen = std::max(seen, events->log.back().first);
            }
            if (out.empty()) out = ": keep-alive\n\n";
            return sink.write(out.data(), out.size());
        });
}

}  // namespace velmoria::app
