#include "app/replay/push_sequence.hpp"

#include <algorithm>
#include <system_error>

#include "app/cli/iso_time.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/json/document.hpp"
#include "platform/json/integer_literal.hpp"

namespace velmoria::app {

namespace {

constexpr std::size_t kPushLimit = std::size_t{1} << 20;
constexpr std::size_t kSequenceLimit = std::size_t{16} << 20;

// "2026-12-18T09:00:00Z" or whole seconds since 1970.
std::optional<foundation::Date> timeValue(const json::Value& value) {
    if (value.type() == json::ValueType::string) return parseTime(value.string());
    if (value.type() == json::ValueType::number) {
        if (auto seconds = json::exactInt64(value.numberToken()))
            return foundation::Date::fromSeconds(*seconds);
    }
    return std::nullopt;
}

// A line of a sequence names its place by the line; a file, by line and column in it.
ReplayPush readPush(std::string source, std::string_view bytes, bool wholeFile) {
    ReplayPush push;
    push.source = std::move(source);
    auto payload = readPushPayload(bytes);
    if (payload.ok())
        push.payload = std::move(payload).value();
    else
        push.error = wholeFile ? decodingError(push.source, payload.error(), bytes, InputDocument::push)
                               : decodingError(push.source, payload.error());
    return push;
}

// A push file as read, or the error of reading it: the replay goes on either way.
ReplayPush readPushFile(const std::filesystem::path& path) {
    auto contents = foundation::readFileContents(path, kPushLimit);
    if (contents.ok()) return readPush(path.string(), contents.value(), true);
    ReplayPush push;
    push.source = path.string();
    push.error = fileError(path, contents.error());
    return push;
}

// Places a push without a scheduled time at its own timestamp; false when it has none.
bool placeByTimestamp(ReplayPush& push) {
    if (!push.payload || !push.payload->timestamp) return false;
    push.arrives = foundation::Date::fromSeconds(*push.payload->timestamp);
    return true;
}

InputError unplaced(const ReplayPush& push, const std::string& how) {
    if (push.error) return *push.error;
    return InputError{push.source, "dataCorrupted", "", "no arrival time: " + how, 0, 0, ""};
}

// Only plain names inside the folder: a schedule never reaches out of it.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::optional<PushSequence> readPushFolder(const std::filesystem::path& folder, std::string& problem) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        problem = folder.string() + ": not a folder";
        return std::nullopt;
    }
    PushSequence out;
    const std::filesystem::path scheduleFile = folder / "schedule.json";
    if (std::filesystem::exists(std::filesystem::symlink_status(scheduleFile, error))) {
        auto bytes = foundation::readFileContents(scheduleFile, kPushLimit);
        if (!bytes.ok()) {
            problem = scheduleFile.string() + ": " + bytes.error();
            return std::nullopt;
        }
        auto document = json::Document::parse(bytes.value());
        if (!document.ok()) {
            problem = decodingError(scheduleFile, document.error()).describe();
            return std::nullopt;
        }
        json::Value root = document.value().root();
        if (root.type() != json::ValueType::array) {
            problem = scheduleFile.string() + ": expected an array of {\"file\": ..., \"arrives\": TIME}";
            return std::nullopt;
        }
        bool ok = true;
        root.forEachElement([&](std::size_t i, json::Value entry) {
            if (!ok) return;
            std::string at = scheduleFile.string() + ": [" + std::to_string(i) + "]";
            auto file = entry.type() == json::ValueType::object ? entry.member("file") : std::nullopt;
            auto arrives = entry.type() == json::ValueType::object ? entry.member("arrives") : std::nullopt;
            if (!file || file->type() != json::ValueType::string) {
                problem = at + ".file: expected the name of a push file in " + folder.string();
                ok = false;
                return;
            }
            std::string name(file->string());
            if (!isPlainName(name)) {
                problem = at + ".file: \"" + name + "\" is not a file name inside " + folder.string();
                ok = false;
                return;
            }
            std::optional<foundation::Date> time = arrives ? timeValue(*arrives) : std::nullopt;
            if (!time) {
                problem =
                    at + ".arrives: expected a time such as \"2026-12-18T09:00:00Z\" or seconds since 1970";
                ok = false;
                return;
            }
            const std::filesystem::path path = folder / name;
            std::error_code missing;
            if (!std::filesystem::exists(std::filesystem::symlink_status(path, missing))) {
                problem = at + ".file: no file " + path.string();
                ok = false;
                return;
            }
            ReplayPush push = readPushFile(path);
            push.arrives = *time;
            out.pushes.push_back(std::move(push));
        });
        if (!ok) return std::nullopt;
        return out;
    }

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    if (error) {
        problem = folder.string() + ": " + error.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        ReplayPush push = readPushFile(path);
        if (placeByTimestamp(push))
            out.pushes.push_back(std::move(push));
        else
            out.unplaced.push_back(unplaced(push, "no aps.timestamp, and no pushes/schedule.json"));
    }
    return out;
}

std::optional<PushSequence> readPushLines(const std::filesystem::path& file, std::string& problem) {
    auto contents = foundation::readFileContents(file, kSequenceLimit);
    if (!contents.ok()) {
        problem = file.string() + ": " + contents.error();
        return std::nullopt;
    }
    PushSequence out;
    const std::string& text = contents.value();
    std::size_t lineNumber = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;

        std::string source = file.string() + ":" + std::to_string(lineNumber);
        ReplayPush push = readPush(source, line, false);
        // A syntax error is placed on the file's line; its column stays the line's own.
        if (push.error && push.error->kind == "syntaxError") {
            push.error->file = file.string();
            push.error->line = lineNumber;
        }
        std::optional<foundation::Date> arrives;
        bool badArrives = false;
        if (auto document = json::Document::parse(line); document.ok()) {
            json::Value root = document.value().root();
            if (root.type() == json::ValueType::object) {
                if (auto member = root.member("arrives")) {
                    arrives = timeValue(*member);
                    badArrives = !arrives;
                }
            }
        }
        if (badArrives) {
            out.unplaced.push_back(InputError{
                source, "dataCorrupted", "arrives",
                "expected a time such as \"2026-12-18T09:00:00Z\" or seconds since 1970", 0, 0, ""});
            continue;
        }
        if (arrives)
            push.arrives = *arrives;
        else if (!placeByTimestamp(push)) {
            out.unplaced.push_back(unplaced(push, "no arrives member and no aps.timestamp"));
            continue;
        }
        out.pushes.push_back(std::move(push));
    }
    return out;
}

}  // namespace velmoria::app
