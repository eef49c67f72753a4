/*
 * Serves the activity preview over HTTP with libmicrohttpd: the page's assets, a JSON API that
 * lists, shows, renders, replays and saves activity folders, and a stream of change events. `bind`
 * must come first, as it opens the socket and starts the folder watcher; `run` then serves until
 * `stop`. The library calls `receive` repeatedly per request, which gathers the body and passes it
 * to `finish`, then `handle`, which checks where the request comes from and picks a handler that
 * fills an `Answer`. Watcher changes reach open pages through `Events`, whose mutex guards the
 * streams shared by the library's, watcher's and keep-alive threads.
 */
#include "app/serve/preview_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "app/check/activity_check.hpp"
#include "app/cli/iso_time.hpp"
#include "app/input/command_support.hpp"
#include "app/output/atomic_file.hpp"
#include "app/replay/replay_session.hpp"
#include "app/serve/folder_watcher.hpp"
#include "app/serve/served_file.hpp"
#include "app/serve/web_assets.hpp"
#include "app/timeline/timeline.hpp"
#include "platform/json/document.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

// A request as the handlers see it: its method, its path (decoded), its headers and its whole body, and
// the addresses at both ends.
struct PreviewServer::Request {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string client;  // the peer's address
    std::string local;   // the address the peer reached, as a URL host ("127.0.0.1", "[::1]")
    // Holds iterators into `path`, filled by the route match in `handle`. `path` must not change
    // or move while the groups are in use.
    std::smatch matches;

    // Names are compared without regard to case, as HTTP requires, and the first match wins. The
    // pointer leads into `headers`, so it lasts only while that vector is unchanged. Null means
    // the header was not sent, which callers keep apart from an empty value.
    const std::string* header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            // The sizes must agree before `std::equal` runs, since it takes the second range to be
            // as long as the first. The casts to unsigned char keep bytes above 127 within what
            // `tolower` accepts.
            if (key.size() == name.size() &&
                std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                }))
                return &value;
        }
        return nullptr;
    }
};

struct PreviewServer::Answer {
    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, `finish` ignores `status`, `body` and `contentType` and opens a stream with status
    // 200; only `headers` are still sent.
    bool stream = false;  // answered by an event stream instead
};

// A request while it arrives.
struct PreviewServer::Pending {
    Request request;
    // Keeps the later calls for the same request from queueing a second answer.
    bool refused = false;  // answered before its body was read
};

namespace {

const char* const kJson = "application/json; charset=utf-8";

// Replaces status, body and type but leaves the headers, so a handler may add its own, such as
// ETag, before or after this call.
void answer(PreviewServer::Answer& response, int status, const std::string& body) {
    response.status = status;
    response.body = body;
    response.contentType = kJson;
}

// Gives errors the same JSON shape, {"ok":false,"error":"..."}, which the page can read whatever
// the status.
void refuse(PreviewServer::Answer& response, int status, const std::string& message) {
    json::Writer w;
    w.beginObject().member("ok", false).member("error", message).endObject();
    answer(response, status, w.str());
}

// "host:port", "[v6]:port" or "host" into its parts; the port is 0 when absent, -1 when malformed.
std::pair<std::string, int> splitHost(const std::string& text) {
    std::string host = text;
    std::string port;
    // A bracketed IPv6 address has colons of its own, so the port is looked for only after the
    // bracket. "[::1]:8080" gives host "[::1]", brackets kept, and port 8080; "[::1]x" is
    // malformed.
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
    // At most five digits are let through, so `stoi` sees 99999 at most and cannot overflow. Signs
    // and blanks are refused too. A number above 65535 still comes back as it is and then fails
    // the comparison with the bound port.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return {"", -1};
    return {host, std::stoi(port)};
}

// The IPv6 form has its brackets because `splitHost` keeps them.
bool isLoopbackName(const std::string& host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// An address as a URL writes it.
std::string urlHost(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
        return text;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
            return text;
        }
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return std::string("[") + text + "]";
    }
    // Another address family gives an empty text; `allowedHost` and `allowedOrigin` test for that
    // before comparing with it.
    return {};
}

// A file's text with its version: size, modification time and inode, which a save (a rename) or an
// editor's write changes.
struct VersionedText {
    std::string text;
    std::string version;
};

std::string versionOf(const struct stat& st) {
    // Four numbers of up to 16 hex digits, three separators and two quotes make 69 characters, so
    // 80 hold the longest version. The quotes are part of the version: it goes out as an ETag and
    // comes back in If-Match unchanged.
    char out[80];
    std::snprintf(out, sizeof out, "\"%llx-%llx.%lx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                  static_cast<unsigned long long>(st.st_ino));
    return out;
}

// The version of the file now; empty when there is none.
std::string currentVersion(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return versionOf(st);
}

// Read through one descriptor, so that the version is that of the bytes read. Null past `limit` bytes
// (`tooLong` set) or when unreadable.
std::optional<VersionedText> readVersioned(const std::filesystem::path& file, std::size_t limit,
                                           bool* tooLong) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<VersionedText> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // The size is tested before anything is allocated, so a huge file costs no memory.
        // `tooLong` is only ever set to true here; the caller must start it at false.
        if (static_cast<std::uint64_t>(st.st_size) > limit) {
            if (tooLong) *tooLong = true;
        } else {
            VersionedText read{std::string(static_cast<std::size_t>(st.st_size), '\0'), versionOf(st)};
            std::size_t got = 0;
            // `read` may return fewer bytes than asked for, so the loop goes on until the size
            // seen by `fstat` is reached. An interrupted call is tried again; an error or an early
            // end stops the loop, and the text is then cut to what arrived.
            while (got < read.text.size()) {
                ssize_t n = ::read(fd, read.text.data() + got, read.text.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            read.text.resize(got);
            out = std::move(read);
        }
    }
    ::close(fd);
    return out;
}

struct Texts {
    std::optional<VersionedText> attributes, state, activity;
    std::string stateName;  // state.json or push.json
    bool stateTooLong = false;
};

// Each text is null on its own when its file is missing or unreadable, so the page can still show
// the others. Only the state reports being too long, since `showActivity` answers that case with a
// message of its own.
Texts readTexts(const ActivitySource& source) {
    Texts out;
    out.attributes = readVersioned(source.attributesFile, kMaxRequestBody, nullptr);
    out.state = readVersioned(source.stateFile, kMaxServedState, &out.stateTooLong);
    if (source.activityFile) out.activity = readVersioned(*source.activityFile, kMaxRequestBody, nullptr);
    out.stateName = source.stateFile.filename().string();
    return out;
}

// The instants at which the selection changes, from `from` to the last item's end.
void writeTimeline(json::Writer& w, const LoadOutcome& loaded, foundation::Date from) {
    w.key("timeline");
    // An activity that did not load has no timeline; null is written so that the "timeline" member
    // is present in either case.
    if (!loaded.activity) {
        w.null();
        return;
    }
    const LoadedActivity& activity = *loaded.activity;
    // Works on a copy of the platform with its clock fixed at `from`, so the loaded activity keeps
    // its own clock.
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
            // The number's own characters are written, not a converted value, so long or precise
            // numbers come out digit for digit.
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
    // An absent member and an explicit null both count as not given, without a problem. A wrong
    // type also returns nothing but sets `problem`; success never clears it, so a caller can read
    // several members in a row and test `problem` once at the end.
    if (!value || value->isNull()) return std::nullopt;
    if (value->type() != json::ValueType::string) {
        problem = std::string(name) + ": give a string";
        return std::nullopt;
    }
    return std::string(value->string());
}

}  // namespace

// The change events for /api/events. One watcher thread hands each change to every open stream; a stream
// waiting for one holds no thread (its connection is set aside until there is something to send).
struct PreviewServer::Events {
    struct Stream {
        MHD_Connection* connection = nullptr;
        std::string client;
        // Event text not yet handed to the library. `read` takes it from the front, `send` adds to
        // the back.
        std::string pending;
        // True from the moment `read` sets the connection aside until `wake` resumes it. Both
        // happen under `mutex`, so each suspension is matched by one resume.
        bool suspended = false;
        // Once set, the next `read` ends the stream and whatever is still pending is dropped. The
        // stream stays in the list until the library frees its response.
        bool ending = false;
        void* owner = nullptr;  // the Events
    };
    // Guards the list, `closed` and the text and flags of each listed stream. `remove` takes it
    // before a stream is deleted, so a pointer found in the list under this lock is still alive.
    std::mutex mutex;
    std::list<Stream*> streams;  // oldest first
    bool closed = false;
    std::condition_variable changed;  // for the keep-alive thread and stop()
    std::thread keepAlive;

    // Under `mutex`: the stream sends what it has.
    static void wake(Stream& s) {
        // A stream that is not suspended needs no call: the library will ask `read` again by
        // itself and find the new text or flag there.
        if (!s.suspended) return;
        s.suspended = false;
        MHD_resume_connection(s.connection);
    }
    // The limit is tested before the text is added, so a buffer may pass 262144 bytes by one
    // event; the next event then marks the stream as ending. Waking it in either case matters,
    // because a suspended stream would otherwise never read its text or its end.
    void send(const std::string& text) {
        std::lock_guard lock(mutex);
        for (Stream* s : streams) {
            // A reader that takes nothing in a minute of changes is let go rather than buffered for.
            if (s->pending.size() > 256 * 1024)
                s->ending = true;
            else
                s->pending += text;
            wake(*s);
        }
    }
    // The blank line closes the event, so a browser delivers it at once. `data` must be a single
    // line, since a newline inside would begin another field.
    void publish(const std::string& data) { send("event: change\ndata: " + data + "\n\n"); }
    void add(Stream* stream) {
        std::lock_guard lock(mutex);
        std::size_t mine = 0;
        // Streams already ending are not counted, as they have been given up but may still be
        // listed.
        for (Stream* s : streams) mine += s->client == stream->client && !s->ending;
        // Ends the client's oldest streams until there is room for the new one. With
        // `kStreamsPerClient` streams open, `mine` equals the limit, so exactly one is ended and
        // `mine` drops below it. A page that reloads often thus gets its newest stream and loses
        // the stale ones.
        for (auto it = streams.begin(); mine >= kStreamsPerClient && it != streams.end(); ++it) {
            if ((*it)->client != stream->client || (*it)->ending) continue;
            (*it)->ending = true;
            wake(**it);
            --mine;
        }
        streams.push_back(stream);
    }
    // Runs from the response's free callback, when the library has finished with the stream. The
    // notification lets `close` see the list become empty.
    void remove(Stream* stream) {
        std::lock_guard lock(mutex);
        streams.remove(stream);
        changed.notify_all();
    }
    // What the library reads from a stream: what is pending, or nothing yet (the connection is set
    // aside), or the end.
    ssize_t read(Stream& s, char* buffer, std::size_t most) {
        std::lock_guard lock(mutex);
        // Tested before the pending text, so that closing is not held up by unsent events. A
        // stream added after `close` also ends at its first read.
        if (closed || s.ending) return MHD_CONTENT_READER_END_OF_STREAM;
        if (s.pending.empty()) {
            // Suspending goes with returning 0: with 0 alone the library would keep asking and
            // spin. The lock is held throughout, so an event published at this moment comes either
            // before the emptiness test or after the flag is set, and cannot be missed.
            s.suspended = true;
            MHD_suspend_connection(s.connection);
            return 0;
        }
        // The library offers a buffer of limited size, so a longer text goes out in pieces. With
        // 5000 bytes pending and room for 4096, this call sends 4096 and the next one 904.
        const std::size_t n = std::min(most, s.pending.size());
        std::memcpy(buffer, s.pending.data(), n);
        s.pending.erase(0, n);
        return static_cast<ssize_t>(n);
    }
    void start() {
        keepAlive = std::thread([this] {
            std::unique_lock lock(mutex);
            while (!closed) {
                // The wait returns true only when `closed` is set, which ends the thread; a
                // timeout returns false and goes on to the keep-alive. Calls to `remove` notify
                // the same condition but leave the predicate false, so they do not cut the
                // interval short.
                if (changed.wait_for(lock, std::chrono::seconds(kStreamKeepAlive), [&] { return closed; }))
                    break;
                // A comment finds the streams whose reader has gone: writing to them fails.
                for (Stream* s : streams) {
                    // A stream with text waiting needs no comment added, since sending that text
                    // tests the connection just as well.
                    if (s->pending.empty()) s->pending = ": keep-alive\n\n";
                    wake(*s);
                }
            }
        });
    }
    // Ends every stream and waits (a moment at most) for the library to let them go.
    void close() {
        std::unique_lock lock(mutex);
        closed = true;
        // Suspended streams have to be resumed to reach `read`, which then returns the end. The
        // library also requires that no connection is left suspended when the daemon is stopped.
        for (Stream* s : streams) wake(*s);
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(2), [&] { return streams.empty(); });
        // The keep-alive thread must take the mutex again to leave its wait, so joining it with
        // the lock held would deadlock.
        lock.unlock();
        if (keepAlive.joinable()) keepAlive.join();
    }
};

PreviewServer::PreviewServer(const RenderingService& service, std::vector<ServedFolder> folders)
    : service_(service), folders_(std::move(folders)), events_(std::make_shared<Events>()) {}

PreviewServer::~PreviewServer() {
    // Waits for a running `run` to finish before any member goes away. The socket is closed here
    // only if the library never took it over, since `run` sets it to -1 after stopping the daemon.
    stop();
    if (listenSocket_ >= 0) ::close(listenSocket_);
}

namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

enum MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                          const char*, const char* upload, std::size_t* uploadSize, void** state) {
    // The library keeps one pointer per request, null at the first call. It is passed on by
    // reference so that `receive` can store its `Pending` there for the later calls. Returning
    // MHD_NO closes the connection.
    auto*& pending = reinterpret_cast<PreviewServer::Pending*&>(*state);
    return static_cast<PreviewServer*>(self)->receive(connection, url, method, upload, uploadSize, pending)
               ? MHD_YES
               : MHD_NO;
}

void onCompleted(void*, MHD_Connection*, void** state, enum MHD_RequestTerminationCode) {
    // Called when a request ends, whether answered or broken off, so this is where its `Pending`
    // is freed. The pointer may be null, which `delete` accepts.
    delete static_cast<PreviewServer::Pending*>(*state);
    *state = nullptr;
}

enum MHD_Result collectHeader(void* request, enum MHD_ValueKind, const char* key, const char* value) {
    static_cast<PreviewServer::Request*>(request)->headers.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

bool queue(MHD_Connection* connection, PreviewServer::Answer& a) {
    // The body goes to the library as it is, not copied: a render's answer is half a megabyte.
    auto* body = new std::string(std::move(a.body));
    // From here the library owns the string and frees it through the callback after sending. Only
    // when no response could be made does the string have to be deleted by hand.
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), [](void* kept) { delete static_cast<std::string*>(kept); }, body);
    if (response == nullptr) {
        delete body;
        return false;
    }
    if (!a.contentType.empty()) MHD_add_response_header(response, "Content-Type", a.contentType.c_str());
    for (const auto& [key, value] : a.headers) MHD_add_response_header(response, key.c_str(), value.c_str());
    const bool ok = MHD_queue_response(connection, static_cast<unsigned>(a.status), response) == MHD_YES;
    // Gives up this function's own reference. A queued response holds another until it is sent; if
    // queueing failed, this frees the response and its body.
    MHD_destroy_response(response);
    return ok;
}

// Added to every answer, errors and streams included. "nosniff" holds the browser to the declared
// type, and "no-store" makes it ask again, since the files may change on disk between two
// requests.
void commonHeaders(PreviewServer::Answer& a) {
    a.headers.emplace_back("X-Content-Type-Options", "nosniff");
    a.headers.emplace_back("Cache-Control", "no-store");
}

}  // namespace

bool PreviewServer::receive(MHD_Connection* connection, const char* url, const char* method,
                            const char* upload, std::size_t* uploadSize, Pending*& pending) {
    // The first call for a request brings the headers only. The next ones bring the body in
    // pieces, and a last call with an upload size of 0 marks its end, which is when the request is
    // handled.
    if (pending == nullptr) {
        pending = new Pending;
        Request& r = pending->request;
        r.method = method;
        r.path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &r);
        if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            r.client = urlHost(info->client_addr);
        if (const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
            // The accepted socket's own address, not the listening one: a server bound to all
            // addresses learns only here which of them the client used. If the call fails, `local`
            // stays empty and matches no host.
            sockaddr_storage local{};
            socklen_t size = sizeof local;
            if (::getsockname(info->connect_fd, reinterpret_cast<sockaddr*>(&local), &size) == 0)
                r.local = urlHost(reinterpret_cast<sockaddr*>(&local));
        }
        const std::string* length = r.header("Content-Length");
        // More than 12 characters are refused by length alone, before parsing; 12 digits are far
        // within 64 bits. This is the one point where a body too large can still get a proper
        // answer, because none of it has been read.
        if (length &&
            (length->size() > 12 || std::strtoull(length->c_str(), nullptr, 10) > kMaxRequestBody)) {
            pending->refused = true;
            Answer a;
            refuse(a, 413, "the request body is larger than " + std::to_string(kMaxRequestBody) + " bytes");
            commonHeaders(a);
            return queue(connection, a);
        }
        return true;
    }
    if (*uploadSize > 0) {
        // Counted as it arrives: a chunked body has no length to refuse it by beforehand, and once its
        // body is under way the library takes no answer, so the connection is closed.
        if (pending->request.body.size() + *uploadSize > kMaxRequestBody) return false;
        // The upload buffer belongs to the library and holds only this piece, so it is copied.
        // Setting the size to 0 afterwards reports the piece as fully taken; otherwise the library
        // would offer the rest again.
        pending->request.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return true;
    }
    if (pending->refused) return true;
    return finish(connection, *pending);
}

bool PreviewServer::finish(MHD_Connection* connection, Pending& pending) {
    Request& request = pending.request;
    Answer a;
    try {
        handle(request, a);
    } catch (const std::exception& e) {
        // Starts afresh, so that no header, type or stream flag set before the exception ends up
        // in the error answer.
        a = Answer{};
        refuse(a, 500, std::string("internal error: ") + e.what());
    }
    commonHeaders(a);
    if (!a.stream) return queue(connection, a);

    auto* stream = new Events::Stream;
    stream->connection = connection;
    stream->client = request.client;
    // The first text tells the browser to reconnect after 1000 milliseconds if the stream breaks.
    // The comment line gives the client something to receive at once, before any change happens.
    stream->pending = "retry: 1000\n: connected\n\n";
    auto* events = events_.get();
    // The size is unknown because the stream has no set end. The first callback is asked for
    // bytes, the second runs once when the response is freed, and takes the stream out of the list
    // before deleting it.
    MHD_Response* response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, 4096,
        [](void* s, std::uint64_t, char* buffer, std::size_t most) -> ssize_t {
            auto* stream = static_cast<Events::Stream*>(s);
            return static_cast<Events*>(stream->owner)->read(*stream, buffer, most);
        },
        stream,
        [](void* s) {
            auto* stream = static_cast<Events::Stream*>(s);
            static_cast<Events*>(stream->owner)->remove(stream);
            delete stream;
        });
    if (response == nullptr) {
        delete stream;
        return false;
    }
    // Both callbacks reach `Events` through this pointer, so it is set before the response can be
    // read or destroyed.
    stream->owner = events;
    MHD_add_response_header(response, "Content-Type", "text/event-stream");
    for (const auto& [key, value] : a.headers) MHD_add_response_header(response, key.c_str(), value.c_str());
    // Added before queueing, so that no change falls between the two and the free callback finds
    // the stream in the list. If queueing fails, destroying the response runs that callback, so
    // the stream must not be deleted here as well.
    events->add(stream);
    const bool ok = MHD_queue_response(connection, 200, response) == MHD_YES;
    MHD_destroy_response(response);
    return ok;
}

void PreviewServer::handle(const Request& request, Answer& response) {
    if (!allowedHost(request))
        return refuse(response, 403, "refused: the Host header names neither this server nor localhost");
    const bool reads = request.method == "GET" || request.method == "HEAD";
    // An event stream is opened by a script, and a foreign page's script sends its own origin.
    if ((!reads || request.path == "/api/events") && !allowedOrigin(request))
        return refuse(response, 403,
                      "refused: a request that changes state must come from this server's page");

    // Matches the whole path, so "/api/activities/x/replay" does not match the shorter pattern for
    // one activity, and the order of the routes does not matter. HEAD is taken wherever GET is. A
    // match leaves its groups in `request.matches` for the handler.
    auto route = [&](const char* method, const char* pattern) {
        if (request.method != method && !(std::strcmp(method, "GET") == 0 && request.method == "HEAD"))
            return false;
        // Compiling a regex is slow, so each worker thread keeps its own compiled set; being per
        // thread, it needs no lock.
        static thread_local std::map<std::string, std::regex> compiled;
        auto it = compiled.find(pattern);
        if (it == compiled.end()) it = compiled.emplace(pattern, std::regex(pattern)).first;
        return std::regex_match(request.path, const_cast<Request&>(request).matches, it->second);
    };
    // Has already written the 404 when it returns null, so callers simply stop.
    auto folderOf = [&](const Request& r) -> const ServedFolder* {
        const ServedFolder* folder = find(r.matches[1]);
        if (!folder) refuse(response, 404, "no activity \"" + std::string(r.matches[1]) + "\" is served");
        return folder;
    };

    if (request.method == "GET" || request.method == "HEAD") {
        for (const auto& asset : webAssets()) {
            // Assets are found by exact path in a fixed list, so a request path is never turned
            // into a file name here. "/" stands for "/index.html".
            if (request.path != asset.path && !(asset.path == "/index.html" && request.path == "/")) continue;
            response.headers.emplace_back("Content-Security-Policy",
                                          "default-src 'self'; img-src 'self' data:; connect-src 'self'; "
                                          "frame-ancestors 'none'");
            response.body = std::string(asset.bytes);
            response.contentType = std::string(asset.contentType);
            return;
        }
    }
    if (route("GET", "/api/activities")) return listActivities(response);
    if (route("GET", "/api/activities/([^/]+)")) {
        if (const ServedFolder* folder = folderOf(request)) showActivity(*folder, response);
        return;
    }
    if (route("GET", "/api/activities/([^/]+)/replay")) {
        if (const ServedFolder* folder = folderOf(request)) showReplay(*folder, response);
        return;
    }
    if (route("POST", "/api/render")) return render(request, response);
    // The second group may contain slashes, so that files under pushes/ can be named:
    // "/api/activities/a/files/pushes/b.json" gives "a" and "pushes/b.json". `saveFile` has the
    // name checked by `servedFile`.
    if (route("PUT", "/api/activities/([^/]+)/files/(.+)")) {
        if (const ServedFolder* folder = folderOf(request))
            saveFile(*folder, request.matches[2], request, response);
        return;
    }
    if (route("GET", "/api/events")) {
        response.stream = true;
        return;
    }
    refuse(response, 404, "nothing at " + request.method + " " + request.path);
}

// The Host header must name the server as bound, or the address the client reached, or a loopback name:
// a DNS-rebinding page names its own domain.
bool PreviewServer::allowedHost(const Request& request) const {
    const std::string* given = request.header("Host");
    if (!given) return false;
    auto [host, port] = splitHost(*given);
    // A Host without a port gives 0 and is accepted; a port that is given must be the one listened
    // on, and a malformed one is -1.
    if (port < 0 || (port != 0 && port != port_)) return false;
    // An IPv6 `host_` is kept without brackets, as given to `bind`, while the header has them;
    // hence the second comparison with brackets added.
    return isLoopbackName(host) || host == host_ || "[" + host_ + "]" == host ||
           (!request.local.empty() && host == request.local);
}

// Browsers send Origin with every request that changes state; tools such as curl send none. The origin
// must be this server as the page reached it: its port, and its bound host, the address the connection
// reached or a loopback name (with --host 0.0.0.0, not any address at all).
bool PreviewServer::allowedOrigin(const Request& request) const {
    const std::string* given = request.header("Origin");
    if (!given) return true;
    const std::string scheme = "http://";
    // An https origin, or the word "null" that browsers send for a page without a usable origin,
    // fails here.
    if (!startsWith(*given, scheme)) return false;
    auto [host, port] = splitHost(given->substr(scheme.size()));
    if (port != port_) return false;
    return isLoopbackName(host) || host == host_ || "[" + host_ + "]" == host ||
           (!request.local.empty() && host == request.local);
}

const ServedFolder* PreviewServer::find(const std::string& id) const {
    for (const auto& folder : folders_) {
        if (folder.id == id) return &folder;
    }
    return nullptr;
}

// Returns nothing on success, or the message to show. Call it once, before `run`, which returns at
// once without a listening socket.
std::optional<std::string> PreviewServer::bind(const std::string& host, int port) {
    host_ = host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const std::string failed = "cannot listen on " + host + ":" + std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return failed + ": no such address";
    std::string why = "no address";
    // A name may resolve to several addresses, such as one of each family; the first that can be
    // bound and listened on is used and the rest are left alone. `why` keeps the last bind or
    // listen failure for the message.
    for (addrinfo* a = found; a != nullptr && listenSocket_ < 0; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Lets a restarted server bind again while connections of the one before still linger on
        // the port.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1024) == 0) {
            listenSocket_ = fd;
            v6_ = a->ai_family == AF_INET6;
        } else {
            // The message is taken before `close`, which may change `errno`.
            why = std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listenSocket_ < 0) return failed + ": " + why;
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&bound), &size);
    // Asks the socket for its port rather than using the argument, because port 0 lets the system
    // choose one. `url` and the host checks need the real number.
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    // Connections take descriptors, not threads: let the process have as many as it may.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    // Each folder, and its pushes/ when it has one, as "pushes/NAME" changes.
    std::vector<std::filesystem::path> paths;
    // Runs parallel to `paths`: the watcher reports an index, and entry i here names the activity
    // and prefix for path i. Every push to one must have its push to the other, or changes would
    // be reported for the wrong activity. It is shared so that the callback keeps it alive.
    auto watched = std::make_shared<std::vector<std::pair<std::string, std::string>>>();  // id, prefix
    for (const auto& folder : folders_) {
        paths.push_back(folder.folder);
        watched->emplace_back(folder.id, "");
        // Done before the server takes requests, so no save of its own is under way. Read-only
        // folders are watched but nothing is removed from them.
        if (!folder.readOnly) removeStaleTemporaries(folder.folder, kActivityFiles);
        const std::filesystem::path pushes = folder.folder / "pushes";
        struct stat st {};
        // `lstat` does not follow links, so a pushes that is a symbolic link is not watched, and
        // neither is one that is a file.
        if (::lstat(pushes.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        paths.push_back(pushes);
        watched->emplace_back(folder.id, "pushes/");
        if (folder.readOnly) continue;
        std::set<std::string> names;
        // With the error code, a directory that cannot be opened gives an empty set of names
        // instead of an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(pushes, error))
            if (entry.path().extension() == ".json") names.insert(entry.path().filename().string());
        removeStaleTemporaries(pushes, names);
    }
    auto events = events_;
    watcher_ =
        std::make_unique<FolderWatcher>(paths, [events, watched](std::size_t i, const std::string& file) {
            const auto& [id, prefix] = (*watched)[i];
            // In the folder itself only the known activity files count. In pushes/ any visible
            // file ending in ".json" does; a name of five characters or fewer cannot have anything
            // before the ending, and the size test also keeps the subtraction from wrapping.
            if (prefix.empty() ? !kActivityFiles.count(file)
                               : file.size() <= 5 || file.front() == '.' ||
                                     file.compare(file.size() - 5, 5, ".json") != 0)
                return;
            // A change to b.json in the pushes/ of activity a is sent as
            // {"activity":"a","file":"pushes/b.json"}, the same name the save route takes.
            json::Writer w;
            w.beginObject().member("activity", id).member("file", prefix + file).endObject();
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
    {
        std::lock_guard lock(runMutex_);
        // A `stop` that came first is honoured: the server then never starts. Testing and setting
        // `running_` under one lock means `stop` either sees it running and waits, or prevents it.
        if (stopRequested_ || listenSocket_ < 0) return;
        running_ = true;
    }
    // Requests are handled on a pool of threads, each waiting on its share of the connections; an
    // event stream, an idle or a slow connection holds none of them.
    const unsigned workers = std::max(8u, std::thread::hardware_concurrency());
    // Suspending must be allowed when the daemon starts, as event streams depend on it. The IPv6
    // flag has to agree with the family of the socket that `bind` opened.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (v6_) flags |= MHD_USE_IPv6;
    events_->start();
    // The port argument is 0 because the listening socket is handed over ready. The options are
    // variable arguments, so each value must have exactly the type the library reads; that is why
    // the memory limit is cast to `size_t`.
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_LISTEN_SOCKET,
                               listenSocket_, MHD_OPTION_THREAD_POOL_SIZE, workers,
                               MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeout, MHD_OPTION_CONNECTION_LIMIT,
                               kConnectionsInAll, MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerClient,
                               MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(64 * 1024),
                               MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, this, MHD_OPTION_END);
    std::unique_lock lock(runMutex_);
    // If the daemon failed to start there is nothing to wait for, and the steps below still end
    // the keep-alive thread and clear `running_`.
    if (daemon_ != nullptr) runChanged_.wait(lock, [&] { return stopRequested_; });
    lock.unlock();
    // Must come before the daemon is stopped, since it resumes the suspended streams. It runs
    // without `runMutex_`, as it may wait up to two seconds.
    events_->close();
    if (daemon_ != nullptr) {
        // No MHD_quiesce_daemon: libmicrohttpd 0.9.75 takes the listening socket out of its epoll sets
        // while the connection cap is reached, and quiescing then aborts the process ("Failed to remove
        // listen FD from epoll set"). Stopping closes the listening socket instead.
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
        // The library has closed the socket, so the destructor must not close that number again;
        // it may belong to another file by then.
        listenSocket_ = -1;
    }
    lock.lock();
    // Cleared last, because it releases `stop` and with it the destructor. Nothing of the server
    // may be used after the lock is let go.
    running_ = false;
    runChanged_.notify_all();
}

// May be called before, during or after `run`, and more than once. It returns only when `run` is
// done, so it must not be called from a request handler: `run` would wait for that handler's
// thread while the handler waits for `run`.
void PreviewServer::stop() {
    std::unique_lock lock(runMutex_);
    stopRequested_ = true;
    runChanged_.notify_all();
    runChanged_.wait(lock, [&] { return !running_; });
}

void PreviewServer::listActivities(Answer& response) const {
    json::Writer w;
    w.beginObject().member("ok", true).key("activities").beginArray();
    for (const auto& folder : folders_) {
        std::string problem;
        auto source = ActivitySource::fromFolder(folder.folder, problem);
        ActivityCheck check;
        // A folder that does not open is still listed, with "ok" false. `check` then keeps its
        // default value, which is why the member below tests `source` as well.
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

void PreviewServer::showActivity(const ServedFolder& folder, Answer& response) const {
    std::string problem;
    auto source = ActivitySource::fromFolder(folder.folder, problem);
    if (!source) return refuse(response, 409, problem);
    Texts texts = readTexts(*source);
    if (texts.stateTooLong)
        return refuse(
            response, 413,
            source->stateFile.string() + " is larger than " + std::to_string(kMaxServedState / 1024) +
                " KB; the phone refuses a content state past 4 KB, so the preview does not open it");
    // Loading may fail while the raw texts were read. The answer then still carries the files with
    // the problems in "check", so that the page can show what is to be mended.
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
    if (texts.attributes) w.member("attributes.json", texts.attributes->text);
    if (texts.state) w.member(texts.stateName, texts.state->text);
    if (texts.activity) w.member("activity.json", texts.activity->text);
    w.endObject();
    // What a save sends back in If-Match, so that a change made meanwhile is not saved over unseen.
    w.key("versions").beginObject();
    if (texts.attributes) w.member("attributes.json", texts.attributes->version);
    if (texts.state) w.member(texts.stateName, texts.state->version);
    if (texts.activity) w.member("activity.json", texts.activity->version);
    w.endObject();
    w.key("check");
    writeCheck(w, check);
    // `start` is empty only when the activity did not load, and then `writeTimeline` writes null
    // without using the date.
    writeTimeline(w, loaded, start.value_or(foundation::Date{}));
    w.endObject();
    answer(response, 200, w.str());
}

void PreviewServer::showReplay(const ServedFolder& folder, Answer& response) const {
    ReplaySource source;
    source.folder = folder.folder;
    ReplayOpening opening = openReplay(source);
    // The schedule comes along even when it fails to read, so that the page can show it to be mended.
    json::Writer schedule;
    const std::filesystem::path scheduleFile = folder.folder / "pushes" / "schedule.json";
    // A schedule that is missing, unreadable or past the limit becomes null. The object is written
    // once here and put as raw JSON into whichever answer follows.
    if (auto text = readVersioned(scheduleFile, kMaxServedState, nullptr))
        schedule.beginObject()
            .member("name", std::string("pushes/schedule.json"))
            .member("file", scheduleFile.string())
            .member("text", text->text)
            .member("version", text->version)
            .endObject();
    else
        schedule.null();
    if (!opening.session) {
        std::string problem;
        for (const auto& p : opening.problems) problem += (problem.empty() ? "" : "\n") + p;
        json::Writer w;
        w.beginObject()
            .member("ok", false)
            .member("error", problem)
            .member("pushesFolder", (folder.folder / "pushes").string())
            .key("schedule")
            .raw(schedule.str());
        w.endObject();
        return answer(response, opening.status == 2 ? 404 : 409, w.str());
    }
    // The replay is finished JSON placed inside a larger object, so its trailing newlines are
    // taken off first.
    std::string replay = replayJson(*opening.session, {}, true);
    while (!replay.empty() && replay.back() == '\n') replay.pop_back();
    // Each push's own text and version, so that the page can show and save the push of the frame in view.
    json::Writer w;
    w.beginObject()
        .member("ok", true)
        .member("pushesFolder", (folder.folder / "pushes").string())
        .key("replay")
        .raw(replay);
    std::vector<std::pair<std::string, VersionedText>> pushes;
    for (const auto& e : opening.session->result.events) {
        // Only pushes that arrived from a file have a text to show. Several events can come from
        // the same file: arrivals from a, b and a again list a and b once each, in order of first
        // arrival.
        if (e.kind != ReplayEventKind::arrived || e.source.empty()) continue;
        if (std::any_of(pushes.begin(), pushes.end(), [&](const auto& p) { return p.first == e.source; }))
            continue;
        // A file that can no longer be read, or is past the limit, is left out of both "pushes"
        // and "versions", so the two members hold the same paths.
        if (auto text = readVersioned(e.source, kMaxServedState, nullptr))
            pushes.emplace_back(e.source, std::move(*text));
    }
    w.key("pushes").beginObject();
    for (const auto& [path, text] : pushes) w.member(path, text.text);
    w.endObject().key("versions").beginObject();
    for (const auto& [path, text] : pushes) w.member(path, text.version);
    w.endObject().key("schedule").raw(schedule.str());
    // The pushes that do not read, or have no time to arrive at, with their lines.
    std::vector<InputError> errors = opening.session->unreadable;
    errors.insert(errors.end(), opening.session->unplaced.begin(), opening.session->unplaced.end());
    writeErrors(w, errors);
    w.endObject();
    answer(response, 200, w.str());
}

void PreviewServer::render(const Request& request, Answer& response) const {
    auto parsed = json::Document::parse(request.body);
    if (!parsed.ok())
        return refuse(response, 400, "the request body is no JSON: " + parsed.error().describe());
    const json::Value body = parsed.value().root();
    if (body.type() != json::ValueType::object)
        return refuse(response, 400, "the request body must be an object");

    std::string problem;
    RenderRequest job;
    std::optional<std::string> companions;
    // Limits the threads one render may use, since several requests can render at once on the
    // worker pool.
    job.settings.presentationThreads = kPresentationThreadsPerRequest;
    auto activity = stringMember(body, "activity", problem);
    auto attributes = stringMember(body, "attributes", problem);
    auto state = stringMember(body, "state", problem);
    auto push = stringMember(body, "push", problem);
    auto activityFile = stringMember(body, "activityFile", problem);
    auto page = stringMember(body, "page", problem);
    if (!problem.empty()) return refuse(response, 400, problem);
    if (page && page->size() > kMaxPageId)
        return refuse(
            response, 400,
            "page: at most " + std::to_string(kMaxPageId) + " characters, to tell the page's requests");
    if (auto given = body.member("companions"); given && !given->isNull()) {
        if (given->type() == json::ValueType::string) {
            companions = std::string(given->string());
        } else if (given->type() == json::ValueType::object) {
            // Written back to text so that both forms take the same way from here on.
            json::Writer w;
            writeValue(w, *given);
            companions = w.take();
        } else {
            return refuse(response, 400,
                          "companions: give the companion file as an object or as its JSON text");
        }
    }

    // Only picks the text to measure. Giving both state and push is refused further down.
    const std::string* stateText = state ? &*state : push ? &*push : nullptr;
    if (stateText && stateText->size() > kMaxServedState)
        return refuse(
            response, 413,
            std::string(state ? "state" : "push") + " is larger than " +
                std::to_string(kMaxServedState / 1024) +
                " KB; the phone refuses a content state past 4 KB, so the preview does not draw it");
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
    // Texts in the request take the place of the folder's files, so that unsaved edits can be
    // drawn. Accepted are push alone or with attributes, and state with attributes. Both or
    // neither of state and push makes the two sides equal and is refused, so attributes alone is
    // not enough. A request without an activity must always bring texts.
    if (givenTexts || !folder) {
        // A start push carries its attributes, as it does for render.
        if (state.has_value() == push.has_value() || (state && !attributes))
            return refuse(response, 400,
                          "give \"attributes\" with \"state\", or \"push\" (a start push carries its "
                          "attributes)");
        job.source.stateIsPush = push.has_value();
        const char* stateName = push ? "push.json" : "state.json";
        job.source.stateFile = folder ? folder->folder / stateName : std::filesystem::path(stateName);
        // Drops the folder's own activity file, so that the given texts are not mixed with one
        // from disk; it is named again only if the request brings its text.
        job.source.activityFile.reset();
        if (activityFile)
            job.source.activityFile = folder ? folder->folder / "activity.json" : "activity.json";
        // Exactly one of push and state is present after the test above, so dereferencing the
        // other branch cannot happen.
        job.texts = ActivityTexts{attributes.value_or(""), push ? *push : *state, activityFile};
    }

    if (auto now = body.member("now"); now && !now->isNull()) {
        if (now->type() == json::ValueType::string) {
            job.settings.now = parseTime(now->string());
        } else if (now->type() == json::ValueType::number) {
            std::string token(now->numberToken());
            // Whole seconds only: "1700000000" passes, "1.5" and "1e9" do not. Up to 18 characters
            // always fit in 64 bits, so `stoll` cannot overflow. A token refused here leaves `now`
            // unset and gets the message below.
            if (token.find_first_not_of("-0123456789") == std::string::npos && token.size() < 19)
                job.settings.now = foundation::Date::fromSeconds(std::stoll(token));
        }
        if (!job.settings.now)
            return refuse(response, 400, "now: give ISO 8601 with a zone or seconds since 1970");
    }
    // Numbers are taken as their written text, so "scale": 2 and "scale": "2" mean the same.
    // `setRenderSetting` judges the values, and the first error ends the request.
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

    // A page's answers reuse the images whose drawing did not change since its last one.
    if (page) job.memory = pages_.of(*page + '\n' + activity.value_or(""));
    PresentationSet set = service_.render(job);
    // Errors in the activity are an answer the page displays, so the status is 200; a failure of
    // the rendering itself is a 500.
    if (!set.errors.empty()) {
        // As check --json reports the same failure.
        ActivityCheck check;
        check.errors = set.errors;
        json::Writer w;
        writeCheck(w, check);
        return answer(response, 200, w.str());
    }
    if (!set.failure.empty()) return refuse(response, 500, set.failure);

    // The timeline needs the activity itself, so it is decoded again, from the request's texts if
    // they were given and otherwise from the folder, to match what was drawn.
    LoadOutcome loaded = job.texts ? decodeActivity(job.source, *job.texts) : loadActivity(job.source);
    foundation::Date from = loaded.activity && loaded.activity->now ? *loaded.activity->now : set.now;
    PresentationsJsonOptions options;
    options.inlineImages = true;
    options.leading = [](json::Writer& w) { w.member("ok", true); };
    // Both hooks write into the same top-level object as the presentations. They capture local
    // variables by reference, which is sound because `presentationsJson` is called within this
    // function.
    options.trailing = [&](json::Writer& w) { writeTimeline(w, loaded, from); };
    answer(response, 200, presentationsJson(set, options));
}

void PreviewServer::saveFile(const ServedFolder& folder, const std::string& name, const Request& request,
                             Answer& response) {
    ServedFileRefusal refusal;
    // The name comes from the URL, so it is checked before anything else uses it. The path written
    // below is the one returned here, never one built from the name.
    auto chosen = servedFile(folder.folder, name, refusal);
    if (!chosen) return refuse(response, refusal.status, refusal.reason);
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
    // A push or the schedule is read as the state files are: one far past the phone's limit is refused.
    if (chosen->inPushes && request.body.size() > kMaxServedState)
        return refuse(response, 413,
                      name + " is larger than " + std::to_string(kMaxServedState / 1024) +
                          " KB; the phone refuses a push past 4 KB, so the preview does not save it");
    const std::filesystem::path& file = chosen->path;
    // Held from the version check to the new version's reading. Without it, two pages that loaded
    // the same version could both pass the check and the second would overwrite the first; now the
    // second finds a changed version and gets the conflict.
    std::lock_guard saving(saving_);
    // A save names the version it was edited from; a file changed since (by an editor, or by a save from
    // another page) is not saved over: the answer carries the file as it is now, for the page to show.
    if (const std::string* wanted = request.header("If-Match")) {
        const std::string now = currentVersion(file);
        // "*" asks only that the file exists. Otherwise the versions must be the same text; a
        // missing file has an empty version and so matches no quoted one. A request without
        // If-Match skips the check and saves.
        const bool matches = *wanted == "*" ? !now.empty() : *wanted == now;
        if (!matches) {
            auto current = readVersioned(file, kMaxRequestBody, nullptr);
            json::Writer w;
            w.beginObject()
                .member("ok", false)
                .member("conflict", true)
                .member("error", name + " changed on disk since it was loaded");
            writeNullableString(w, "current",
                                current ? std::optional<std::string>(current->text) : std::nullopt);
            writeNullableString(w, "version",
                                current ? std::optional<std::string>(current->version) : std::nullopt);
            w.endObject();
            answer(response, 409, w.str());
            // The answer carries the current version both in its body and as ETag, so the page can
            // save over the file deliberately by sending that version back.
            if (current) response.headers.emplace_back("ETag", current->version);
            return;
        }
    }
    if (auto error = replaceFileAtomically(file, request.body)) return refuse(response, 500, *error);
    // Read while the lock is still held, so no other save through this server can come between.
    // The page sends this version with its next save.
    const std::string version = currentVersion(file);
    json::Writer w;
    w.beginObject().member("ok", true).member("file", file.string()).member("version", version).endObject();
    answer(response, 200, w.str());
    response.headers.emplace_back("ETag", version);
}

}  // namespace velmoria::app
