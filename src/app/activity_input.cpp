#include "app/activity_input.hpp"

#include <cstdlib>
#include <system_error>

#include "app/iso_time.hpp"
#include "app/push_payload.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/foundation/resource_location.hpp"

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
        errors.push_back(fileError(displayName(source, file), contents.error()));
        return std::nullopt;
    }
    return contents.bytes;
}

json::Result<VelmoriaActivitySnapshot> decodePush(std::string_view bytes, PushEnvelope& envelope) {
    JSON_TRY(payload, json::decode<PushPayload>(bytes));
    envelope = std::move(payload.aps.envelope);
    return std::move(payload.aps.state);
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

}  // namespace

std::string InputError::describe() const {
    if (kind == "syntaxError") {
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) +
               ": syntax error: " + message;
    }
    if (path.empty()) return file + ": " + message;
    return file + ": " + path + ": " + message;
}

InputError fileError(const std::filesystem::path& file, std::string message) {
    return InputError{file.string(), "fileError", "", std::move(message), 0, 0};
}

InputError decodingError(const std::filesystem::path& file, const json::DecodingError& error) {
    return InputError{file.string(), json::toString(error.kind), error.path, error.message, error.line,
                      error.column};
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
    source.name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    source.attributesFile = folder / "attributes.json";
    bool hasState = std::filesystem::exists(folder / "state.json", error);
    bool hasPush = std::filesystem::exists(folder / "push.json", error);
    if (hasState && hasPush) {
        problem = folder.string() + ": holds both state.json and push.json; keep one";
        return std::nullopt;
    }
    source.stateIsPush = hasPush;
    source.stateFile = folder / (hasPush ? "push.json" : "state.json");
    if (std::filesystem::exists(folder / "activity.json", error))
        source.activityFile = folder / "activity.json";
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

    if (attributesText.readError) outcome.errors.push_back(*attributesText.readError);
    if (const auto& bytes = attributesText.text) {
        auto attributes = json::decode<VelmoriaActivityAttributes>(*bytes);
        activity.attributesJson = *bytes;
        if (attributes.ok())
            activity.attributes = std::move(attributes).value();
        else
            outcome.errors.push_back(
                decodingError(displayName(source, source.attributesFile), attributes.error()));
    }
    if (stateText.readError) outcome.errors.push_back(*stateText.readError);
    if (const auto& bytes = stateText.text) {
        PushEnvelope envelope;
        auto state = source.stateIsPush ? decodePush(*bytes, envelope)
                                        : json::decode<VelmoriaActivitySnapshot>(*bytes);
        if (state.ok()) {
            activity.state = std::move(state).value();
            // The state decoded, so its encoding decodes to the same state.
            activity.stateJson = source.stateIsPush ? json::encode(activity.state) : *bytes;
            if (source.stateIsPush) activity.push = envelope;
        } else {
            outcome.errors.push_back(decodingError(displayName(source, source.stateFile), state.error()));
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
                outcome.errors.push_back(decodingError(displayName(source, name), file.error()));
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

    if (outcome.errors.empty()) outcome.activity = std::move(activity);
    return outcome;
}

}  // namespace

LoadOutcome loadActivity(const ActivitySource& source) {
    std::optional<InputText> activityText;
    if (source.activityFile) activityText = readText(source, *source.activityFile);
    return decodeInputs(source, readText(source, source.attributesFile), readText(source, source.stateFile),
                        activityText);
}

LoadOutcome decodeActivity(const ActivitySource& source, const ActivityTexts& texts) {
    std::optional<InputText> activityText;
    if (texts.activity) activityText = InputText{texts.activity, std::nullopt};
    return decodeInputs(source, InputText{texts.attributes, std::nullopt},
                        InputText{texts.state, std::nullopt}, activityText);
}

}  // namespace velmoria::app
