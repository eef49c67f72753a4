#include "app/check/schema_command.hpp"

#include <iostream>

#include "app/cli/arguments.hpp"
#include "app/input/command_support.hpp"
#include "app/input/push_payload.hpp"
#include "model/activity_attributes.hpp"
#include "model/activity_snapshot.hpp"
#include "platform/json/schema.hpp"
#include "resolution/activity_companions.hpp"

namespace velmoria::app {

namespace {

// What the decoder holds to that JSON Schema cannot express.
constexpr const char* kCommonRules =
    " Members with other names are ignored. Integers are signed 64-bit; a number written with a "
    "fraction or an exponent counts when it is whole (2.0, 7e0). Not said by this schema: (1) the text "
    "must be strict JSON in UTF-8 (RFC 8259), which a schema does not judge; (2) of repeated member "
    "names the first counts, whereas most validators' parsers keep the last.";

std::string describe(const char* what, const char* extra = "") {
    return std::string(what) + kCommonRules + extra;
}

constexpr const char* kBase = "https://velmoria.invalid/live-activity/";

}  // namespace

std::optional<std::string> payloadSchema(const std::string& document) {
    using json::SchemaBuilder;
    if (document == "attributes")
        return SchemaBuilder::document<VelmoriaActivityAttributes>(
            std::string(kBase) + "attributes.json", describe("The attributes of a Velmoria Live Activity."));
    if (document == "content-state")
        return SchemaBuilder::document<VelmoriaActivitySnapshot>(
            std::string(kBase) + "content-state.json",
            describe("The content state of a Velmoria Live Activity; elements of items whose kind names no "
                     "kind are skipped."));
    if (document == "push")
        return pushPayloadSchema(
            std::string(kBase) + "push.json",
            describe(
                "An APNs payload for a Velmoria Live Activity; aps.content-state is the content state.",
                " (3) The phone refuses a content state of more than 4096 bytes as it encodes it (slashes "
                "escaped), and APNs a payload of more than 4096 bytes."));
    if (document == "companions")
        return SchemaBuilder::document<VelmoriaActivityCompanions::Record>(
            std::string(kBase) + "companions.json",
            describe("The companion file monthly-companions.json.",
                     " (3) A file larger than 1 MiB is not read and counts as unreadable."));
    return std::nullopt;
}

int runSchema(const std::vector<std::string>& args) {
    Arguments arguments;
    if (auto status = readArguments("schema", args, arguments)) return *status;
    if (arguments.positional().size() != 1) {
        std::cerr
            << "velmoria-live schema: give one document: attributes, content-state, push or companions\n";
        return 2;
    }
    auto schema = payloadSchema(arguments.positional().front());
    if (!schema) {
        std::cerr << "velmoria-live schema: unknown document '" << arguments.positional().front()
                  << "': give attributes, content-state, push or companions\n";
        return 2;
    }
    std::cout << json::pretty(*schema) << "\n";
    return 0;
}

}  // namespace velmoria::app
