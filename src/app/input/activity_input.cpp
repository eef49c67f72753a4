#include "app/input/activity_input.hpp"

#include <cstdlib>
#include <system_error>

#include "app/cli/iso_time.hpp"
#include "app/input/payload_members.hpp"
#include "app/input/push_payload.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/foundation/resource_location.hpp"
#include "platform/json/source_location.hpp"
#include "resolution/activity_companions.hpp"

namespace velmoria::app {

namespace {

constexpr std::size_t kInputLimit = std::size_t{16} << 20;

// Files are named as the user can open them: the folder as given, then the file.
std::string displayName(const ActivitySource&, const std::filesystem::path& file) {
    return file.string();
}

std::optional<std::string> readInput(const ActivitySource& source, const std::filesystem::path& file,
                                     std::vector<InputError>& errors) {
    auto contents = foundation::readFileContents(file, kInputLimit);
    if (!contents.ok()) {
        std::string message = contents.error();
        // Name where a link leads, so that a dangling or looping one is found.
        std::error_code error;
        if (std::filesystem::is_symlink(file, error)) {
            auto target = std::filesystem::read_symlink(file, error);
            if (!error) message += " (a symbolic link to " + target.string() + ")";
        }
        errors.push_back(fileError(displayName(source, file), message));
        return std::nullopt;
    }
    return contents.bytes;
}

// "2026-12-18T09:00:00Z" or whole seconds since 1970.
bool decodeTime(json::Input& input, foundation::Date& out) {
    std::optional<foundation::Date> time;
    switch (json::typeOf(input)) {
        case json::ValueType::string: {
            std::string text;
            if (!json::readString(input, text)) return false;
            time = parseTime(text);
            break;
        }
        case json::ValueType::number: {
            std::int64_t seconds = 0;
            if (!json::readInt64(input, seconds)) return false;
            time = foundation::Date::fromSeconds(seconds);
            break;
        }
        default:
            if (!json::skip(input)) return false;
            break;
    }
    if (!time) {
        return json::fail(input, json::dataCorrupted(json::pathOf(input),
                                                     "Expected a time such as "
                                                     "\"2026-12-18T09:00:00Z\" or whole "
                                                     "seconds since 1970."));
    }
    out = *time;
    return true;
}

struct ActivityFile {
    std::optional<std::string> id;
    std::optional<foundation::Date> now;

    static bool decode(json::Input& input, ActivityFile& out) {
        json::ObjectReader object(input);
        object.optional("id", out.id);
        object.optional("now", out.now, decodeTime);
        return object.read();
    }
};

json::Result<ActivityFile> decodeActivityFile(std::string_view bytes) {
    return json::decode<ActivityFile>(bytes);
}

// The folder's name: the last element of its real path, from its absolute, lexically normal path.
std::string folderName(const std::filesystem::path& absolute) {
    // A plain last element that is no link stays the last element of the real path whatever links
    // lie above it, so one lstat spares resolving the whole path.
    std::filesystem::path last = absolute;
    if (last.filename().empty() && last.has_relative_path()) last = last.parent_path();  // "act/"
    const std::filesystem::path element = last.filename();
    if (!element.empty() && element != "." && element != "..") {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(last, error);
        if (!error && status.type() != std::filesystem::file_type::symlink) return element.string();
    }
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    if (error) real = absolute;
    while (real.filename().empty() && real.has_parent_path() && real != real.root_path())
        real = real.parent_path();
    return real.filename().empty() ? std::string("activity") : real.filename().string();
}

}  // namespace

std::string InputError::describe() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line) + ":" + std::to_string(column);
    if (kind == "syntaxError") return out + ": syntax error: " + message;
    if (!path.empty()) out += ": " + path;
    out += ": " + message;
    if (!note.empty()) out += " (" + note + ")";
    return out;
}

InputError fileError(const std::filesystem::path& file, std::string message) {
    return InputError{file.string(), "fileError", "", std::move(message), 0, 0, ""};
}

InputError decodingError(const std::filesystem::path& file, const json::DecodingError& error) {
    return InputError{
        file.string(), json::toString(error.kind), error.path, error.message, error.line, error.column, ""};
}

InputError decodingError(const std::filesystem::path& file, const json::DecodingError& error,
                         std::string_view text, InputDocument document) {
    InputError out = decodingError(file, error);
    if (error.kind == json::DecodingErrorKind::syntaxError) return out;
    const json::SourceLocation at = json::locate(text, error.path);
    out.line = at.line;
    out.column = at.column;
    if (error.kind == json::DecodingErrorKind::keyNotFound && !at.exact)
        out.note = nearMissNote(text, document, error.path);
    return out;
}

std::filesystem::path resourceDirectory() {
    return foundation::resourceDirectory();
}

std::filesystem::path bundleInfoPath(const std::optional<std::filesystem::path>& explicitFile) {
    if (explicitFile) return *explicitFile;
    if (const char* env = std::getenv("VELMORIA_BUNDLE_INFO"); env && *env) return env;
    return resourceDirectory() / "Info.json";
}

std::optional<ActivitySource> ActivitySource::fromFolder(const std::filesystem::path& folder,
                                                         std::string& problem) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        problem = folder.string() + ": not a folder";
        return std::nullopt;
    }
    ActivitySource source;
    source.folder = folder;
    // Named by the folder itself, so that ".", "act/" and "../act" are all "act", and a link after
    // the folder it leads to.
    source.name = folderName(std::filesystem::absolute(folder, error).lexically_normal());
    source.attributesFile = folder / "attributes.json";
    // A link counts as there even when it leads nowhere: reading it then says what is wrong.
    auto present = [&](const char* name) {
        std::error_code ignored;
        return std::filesystem::symlink_status(folder / name, ignored).type() !=
               std::filesystem::file_type::not_found;
    };
    bool hasState = present("state.json");
    bool hasPush = present("push.json");
    if (hasState && hasPush) {
        problem = folder.string() + ": holds both state.json and push.json; keep one";
        return std::nullopt;
    }
    source.stateIsPush = hasPush;
    source.stateFile = folder / (hasPush ? "push.json" : "state.json");
    if (present("activity.json")) source.activityFile = folder / "activity.json";
    return source;
}

namespace {

// One input file's text, or why it could not be read.
struct InputText {
    std::optional<std::string> text;
    std::optional<InputError> readError;
};

InputText readText(const ActivitySource& source, const std::filesystem::path& file) {
    std::vector<InputError> errors;
    InputText out;
    out.text = readInput(source, file, errors);
    if (!errors.empty()) out.readError = std::move(errors.front());
    return out;
}

// The companion file given inline, in the platform's group container for this activity only.
void provideCompanions(const std::string& text, foundation::Platform& platform,
                       std::vector<InputError>& errors) {
    const char* const file = "companions";
    auto record = json::decode<VelmoriaActivityCompanions::Record>(text);
    if (!record.ok()) {
        errors.push_back(decodingError(file, record.error(), text, InputDocument::companions));
        return;
    }
    auto group = platform.bundle.objectForInfoDictionaryKey(VelmoriaActivityCompanions::groupKey);
    if (!group || group->type() != json::ValueType::string ||
        !platform.appGroups.provide(group->string(), VelmoriaActivityCompanions::fileName, text))
        errors.push_back(fileError(file, std::string("the bundle's Info names no application group (") +
                                             VelmoriaActivityCompanions::groupKey +
                                             "), so no companion file would be read"));
}

LoadOutcome decodeInputs(const ActivitySource& source, const InputText& attributesText,
                         const InputText& stateText, const std::optional<InputText>& activityText) {
    LoadOutcome outcome;
    LoadedActivity activity;

    auto bundleFile = bundleInfoPath(source.bundleInfo);
    auto bundle = foundation::Bundle::load(bundleFile);
    if (!bundle.ok()) {
        outcome.errors.push_back(decodingError(bundleFile, bundle.error()));
    } else {
        activity.platform.bundle = bundle.value();
    }

    // Without attributes, a start push carries them.
    const bool attributesFromPush = source.stateIsPush && !attributesText.text && !attributesText.readError;
    if (attributesText.readError) outcome.errors.push_back(*attributesText.readError);
    if (const auto& bytes = attributesText.text) {
        auto attributes = json::decode<VelmoriaActivityAttributes>(*bytes);
        activity.attributesJson = *bytes;
        activity.attributesText = *bytes;
        activity.attributesFile = displayName(source, source.attributesFile);
        if (attributes.ok())
            activity.attributes = std::move(attributes).value();
        else
            outcome.errors.push_back(decodingError(activity.attributesFile, attributes.error(), *bytes,
                                                   InputDocument::attributes));
    }
    if (stateText.readError) outcome.errors.push_back(*stateText.readError);
    if (!stateText.text) {
        // No state (or only the environment was asked for).
    } else if (!source.stateIsPush) {
        activity.stateText = *stateText.text;
        activity.stateFile = displayName(source, source.stateFile);
        auto state = json::decode<VelmoriaActivitySnapshot>(*stateText.text);
        if (state.ok()) {
            activity.state = std::move(state).value();
            activity.stateJson = *stateText.text;
        } else {
            outcome.errors.push_back(
                decodingError(activity.stateFile, state.error(), *stateText.text, InputDocument::state));
        }
    } else {
        const std::string file = displayName(source, source.stateFile);
        const std::string& text = *stateText.text;
        activity.stateText = text;
        activity.stateFile = file;
        auto push = readPushPayload(text);
        if (!push.ok()) {
            outcome.errors.push_back(decodingError(file, push.error(), text, InputDocument::push));
        } else {
            PushPayload& payload = push.value();
            if (attributesFromPush) {
                if (payload.event != PushEvent::start && source.attributesFile.empty()) {
                    outcome.errors.push_back(
                        InputError{file, "keyNotFound", "aps.attributes",
                                   "only a start push carries the activity's attributes; "
                                   "give --attributes FILE",
                                   0, 0, ""});
                } else if (payload.event != PushEvent::start) {
                    outcome.errors.push_back(fileError(source.attributesFile,
                                                       "missing: only a start push (aps.event \"start\") "
                                                       "carries the activity's attributes"));
                } else if (auto error = payload.startError()) {
                    outcome.errors.push_back(decodingError(file, *error, text, InputDocument::push));
                } else {
                    activity.attributes = std::move(*payload.attributes);
                    // The attributes decoded, so their encoding decodes to the same attributes.
                    activity.attributesJson = json::encode(activity.attributes);
                }
            }
            if (payload.stateError) {
                outcome.errors.push_back(decodingError(file, *payload.stateError, text, InputDocument::push));
            } else {
                // The phone's own measure of the state comes with the content state's checks.
                auto refusals = push_rules::payloadRefusals(payload, 0);
                activity.state = std::move(*payload.state);
                // The state decoded, so its encoding decodes to the same state.
                activity.stateJson = json::encode(activity.state);
                activity.push = PushEnvelope{payload.eventName,
                                             payload.timestamp,
                                             payload.staleDate,
                                             payload.dismissalDate,
                                             std::move(payload.warnings),
                                             std::move(refusals),
                                             text};
            }
        }
    }
    activity.id = source.name;
    if (activityText) {
        if (activityText->readError) outcome.errors.push_back(*activityText->readError);
        if (const auto& bytes = activityText->text) {
            auto file = decodeActivityFile(*bytes);
            if (file.ok()) {
                if (file.value().id) activity.id = *file.value().id;
                activity.now = file.value().now;
            } else {
                const std::filesystem::path name =
                    source.activityFile
                        ? *source.activityFile
                        : (source.folder ? *source.folder / "activity.json" : "activity.json");
                outcome.errors.push_back(
                    decodingError(displayName(source, name), file.error(), *bytes, InputDocument::other));
            }
        }
    }
    if (source.id) activity.id = *source.id;

    std::optional<std::filesystem::path> groups = source.appGroups;
    if (!groups) {
        if (const char* env = std::getenv("VELMORIA_APP_GROUPS"); env && *env) groups = env;
    }
    if (!groups && source.folder) groups = *source.folder / "app-groups";
    if (groups) activity.platform.appGroups = foundation::AppGroupContainers(*groups);
    if (source.companions && bundle.ok())
        provideCompanions(*source.companions, activity.platform, outcome.errors);

    if (outcome.errors.empty()) outcome.activity = std::move(activity);
    return outcome;
}

}  // namespace

LoadOutcome loadActivity(const ActivitySource& source) {
    std::optional<InputText> activityText;
    if (source.activityFile) activityText = readText(source, *source.activityFile);
    // A push with no attributes file beside it may be a start push, which carries them.
    std::error_code missing;
    const bool noAttributes = source.attributesFile.empty() ||
                              (source.stateIsPush && !std::filesystem::exists(std::filesystem::symlink_status(
                                                         source.attributesFile, missing)));
    InputText attributes = noAttributes ? InputText{} : readText(source, source.attributesFile);
    InputText state = source.stateFile.empty() ? InputText{} : readText(source, source.stateFile);
    return decodeInputs(source, attributes, state, activityText);
}

LoadOutcome decodeActivity(const ActivitySource& source, const ActivityTexts& texts) {
    std::optional<InputText> activityText;
    if (texts.activity) activityText = InputText{texts.activity, std::nullopt};
    // Empty attributes beside a push: a start push carries them.
    InputText attributes = texts.attributes.empty() && source.stateIsPush
                               ? InputText{}
                               : InputText{texts.attributes, std::nullopt};
    return decodeInputs(source, attributes, InputText{texts.state, std::nullopt}, activityText);
}

}  // namespace velmoria::app
