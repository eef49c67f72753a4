#include "app/input/push_payload.hpp"

#include <cstdlib>

#include "platform/json/decoder.hpp"
#include "platform/json/document.hpp"
#include "platform/json/integer_literal.hpp"
#include "platform/json/schema.hpp"

namespace velmoria::app {

namespace {

// The members that decide what the push is; a wrong type here makes the push unreadable.
struct ApsEnvelope {
    std::optional<std::string> event;
    std::optional<std::int64_t> timestamp;
    std::optional<std::string> attributesType;

    static constexpr const char* schemaName = "PushEnvelope.aps";
    static constexpr const char* schemaDescription = "What decides what the push is.";
    template <class Members>
    static void members(Members& m, ApsEnvelope& out) {
        m.optional("event", out.event, "start, update or end; another event is read but applies nothing.");
        m.optional("timestamp", out.timestamp,
                   "When the push was sent, in seconds since 1970; the phone drops pushes without one.");
        m.optional("attributes-type", out.attributesType,
                   "A start push names the attributes type, VelmoriaActivityAttributes.");
    }
    static bool decode(json::Input& input, ApsEnvelope& out) { return json::decodeMembers(input, out); }
};

struct EnvelopeRoot {
    ApsEnvelope aps;

    static constexpr const char* schemaName = "PushEnvelope";
    static constexpr const char* schemaDescription = "A push as far as it must be readable at all.";
    template <class Members>
    static void members(Members& m, EnvelopeRoot& out) {
        m.required("aps", out.aps, "The APNs dictionary.");
    }
    static bool decode(json::Input& input, EnvelopeRoot& out) { return json::decodeMembers(input, out); }
};

// {"aps": {"content-state": ...}}, so that errors carry the path the sender sees.
struct StateRoot {
    struct Aps {
        VelmoriaActivitySnapshot state;

        static constexpr const char* schemaName = "PushState.aps";
        static constexpr const char* schemaDescription = "The APNs dictionary's content state.";
        template <class Members>
        static void members(Members& m, Aps& out) {
            m.required("content-state", out.state, "The activity's content state.");
        }
        static bool decode(json::Input& input, Aps& out) { return json::decodeMembers(input, out); }
    } aps;

    static constexpr const char* schemaName = "PushState";
    static constexpr const char* schemaDescription = "A push's content state.";
    template <class Members>
    static void members(Members& m, StateRoot& out) {
        m.required("aps", out.aps, "The APNs dictionary.");
    }
    static bool decode(json::Input& input, StateRoot& out) { return json::decodeMembers(input, out); }
};

struct AttributesRoot {
    struct Aps {
        VelmoriaActivityAttributes attributes;

        static constexpr const char* schemaName = "PushAttributes.aps";
        static constexpr const char* schemaDescription = "The APNs dictionary's attributes.";
        template <class Members>
        static void members(Members& m, Aps& out) {
            m.required("attributes", out.attributes, "The attributes of the activity the push starts.");
        }
        static bool decode(json::Input& input, Aps& out) { return json::decodeMembers(input, out); }
    } aps;

    static constexpr const char* schemaName = "PushAttributes";
    static constexpr const char* schemaDescription = "A start push's attributes.";
    template <class Members>
    static void members(Members& m, AttributesRoot& out) {
        m.required("aps", out.aps, "The APNs dictionary.");
    }
    static bool decode(json::Input& input, AttributesRoot& out) { return json::decodeMembers(input, out); }
};

// Any value: a member whose own shape the push's checks judge, or APNs' and not the extension's.
struct AnyValue {};

// Every member of "aps" that the phone or APNs reads, for telling the ones it passes over.
struct ApsMembers {
    std::optional<std::string> event, attributesType;
    std::optional<std::int64_t> timestamp;
    std::optional<VelmoriaActivitySnapshot> state;
    std::optional<VelmoriaActivityAttributes> attributes;
    std::optional<AnyValue> alert, relevanceScore, staleDate, dismissalDate, sound, badge, contentAvailable,
        mutableContent, threadId, category, interruptionLevel, targetContentId, filterCriteria,
        inputPushToken, inputPushChannel;

    static constexpr const char* schemaName = "ApsMembers";
    template <class Members>
    static void members(Members& m, ApsMembers& out) {
        m.optional("event", out.event, "");
        m.optional("timestamp", out.timestamp, "");
        m.optional("content-state", out.state, "");
        m.optional("attributes-type", out.attributesType, "");
        m.optional("attributes", out.attributes, "");
        m.optional("stale-date", out.staleDate, "");
        m.optional("dismissal-date", out.dismissalDate, "");
        m.optional("alert", out.alert, "");
        m.optional("relevance-score", out.relevanceScore, "");
        m.optional("sound", out.sound, "");
        m.optional("badge", out.badge, "");
        m.optional("content-available", out.contentAvailable, "");
        m.optional("mutable-content", out.mutableContent, "");
        m.optional("thread-id", out.threadId, "");
        m.optional("category", out.category, "");
        m.optional("interruption-level", out.interruptionLevel, "");
        m.optional("target-content-id", out.targetContentId, "");
        m.optional("filter-criteria", out.filterCriteria, "");
        m.optional("input-push-token", out.inputPushToken, "");
        m.optional("input-push-channel", out.inputPushChannel, "");
    }
};

// Bytes of the text without the white space between its tokens: the least a sender can send.
std::size_t compactSize(std::string_view text) {
    std::size_t size = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            ++size;
            if (c == '\\' && i + 1 < text.size()) {
                ++size;
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            ++size;
            inString = c == '"';
        }
    }
    return size;
}

std::optional<PushEvent> eventNamed(const std::string& name) {
    if (name == "start") return PushEvent::start;
    if (name == "update") return PushEvent::update;
    if (name == "end") return PushEvent::end;
    return std::nullopt;
}

std::optional<std::int64_t> integer(const json::Value& value) {
    if (value.type() != json::ValueType::number) return std::nullopt;
    return json::exactInt64(value.numberToken());
}

// A title or body: a string, or {"loc-key": "...", "loc-args": ["...", ...]}.
bool isAlertText(const json::Value& value) {
    if (value.type() == json::ValueType::string) return true;
    if (value.type() != json::ValueType::object) return false;
    auto key = value.member("loc-key");
    if (!key || key->type() != json::ValueType::string) return false;
    if (auto args = value.member("loc-args")) {
        if (args->type() != json::ValueType::array) return false;
        bool strings = true;
        args->forEachElement([&](std::size_t, json::Value arg) {
            strings = strings && arg.type() == json::ValueType::string;
        });
        return strings;
    }
    return true;
}

void checkAlert(const json::Value& alert, std::vector<PushWarning>& warnings) {
    auto warn = [&](std::string detail) { warnings.push_back({"malformedAlert", std::move(detail)}); };
    if (alert.type() != json::ValueType::object) {
        warn("aps.alert is " + std::string(json::toString(alert.type())) +
             "; a Live Activity alert is an object with title, body and sound");
        return;
    }
    for (const char* name : {"title", "body"}) {
        auto text = alert.member(name);
        if (text && !isAlertText(*text)) {
            warn(std::string("aps.alert.") + name +
                 " is neither a string nor {\"loc-key\": string, \"loc-args\": [strings]}");
        }
    }
    if (auto sound = alert.member("sound")) {
        if (sound->type() != json::ValueType::string && sound->type() != json::ValueType::object)
            warn("aps.alert.sound is neither a sound file's name nor a sound object");
    }
}

void checkShapes(const json::Value& aps, PushPayload& out) {
    if (auto alert = aps.member("alert")) checkAlert(*alert, out.warnings);
    if (auto score = aps.member("relevance-score")) {
        if (score->type() != json::ValueType::number) {
            out.warnings.push_back({"malformedRelevanceScore", "aps.relevance-score is not a number"});
        } else {
            const double value = std::strtod(std::string(score->numberToken()).c_str(), nullptr);
            if (!(value >= 0 && value <= kRelevanceScoreMax))
                out.warnings.push_back(
                    {"relevanceScoreOutOfRange",
                     "aps.relevance-score " + std::string(score->numberToken()) + " lies outside 0 to 100"});
        }
    }
    struct Date {
        const char* name;
        const char* kind;
        std::optional<std::int64_t>& slot;
    } dates[] = {{"stale-date", "malformedStaleDate", out.staleDate},
                 {"dismissal-date", "malformedDismissalDate", out.dismissalDate}};
    for (auto& date : dates) {
        auto value = aps.member(date.name);
        if (!value || value->isNull()) continue;
        date.slot = integer(*value);
        if (!date.slot) {
            out.warnings.push_back({date.kind, std::string("aps.") + date.name +
                                                   " is not whole seconds since 1970; the phone ignores it"});
        }
    }
}

}  // namespace

const char* toString(PushEvent event) {
    switch (event) {
        case PushEvent::start:
            return "start";
        case PushEvent::update:
            return "update";
        case PushEvent::end:
            return "end";
    }
    return "update";
}

std::optional<json::DecodingError> PushPayload::startError() const {
    if (!attributesType) {
        return json::DecodingError{json::DecodingErrorKind::keyNotFound, "aps.attributes-type",
                                   "No value associated with key \"attributes-type\": a start push "
                                   "names its attributes type"};
    }
    if (*attributesType != kAttributesType) {
        return json::DecodingError{json::DecodingErrorKind::dataCorrupted, "aps.attributes-type",
                                   "\"" + *attributesType + "\" is not this extension's attributes type \"" +
                                       std::string(kAttributesType) + "\"; the phone would start nothing"};
    }
    return attributesError;
}

json::Result<PushPayload> readPushPayload(std::string_view bytes) {
    JSON_TRY(envelope, json::decode<EnvelopeRoot>(bytes));
    PushPayload out;
    out.bytes = compactSize(bytes);
    out.eventName = envelope.aps.event;
    if (out.eventName) out.event = eventNamed(*out.eventName);
    out.timestamp = envelope.aps.timestamp;
    out.attributesType = envelope.aps.attributesType;

    // The text parsed above, so this parse succeeds; the optional members are only looked at.
    auto document = json::Document::parse(bytes);
    if (document.ok()) {
        if (auto aps = document.value().root().member("aps")) checkShapes(*aps, out);
    }

    auto state = json::decode<StateRoot>(bytes);
    if (state.ok())
        out.state = std::move(state.value().aps.state);
    else
        out.stateError = state.error();
    if (out.event == PushEvent::start) {
        auto attributes = json::decode<AttributesRoot>(bytes);
        if (attributes.ok())
            out.attributes = std::move(attributes.value().aps.attributes);
        else
            out.attributesError = attributes.error();
    }
    return out;
}

std::vector<json::UnknownMember> unknownPushMembers(const json::Value& root) {
    if (root.type() != json::ValueType::object) return {};
    auto aps = root.member("aps");
    if (!aps) return {};
    return json::unknownMembers<ApsMembers>(*aps, "aps");
}

std::string pushPayloadSchema(std::string_view id, std::string_view description) {
    // The three readings of readPushPayload; a start push must also name its attributes type.
    auto root = [](json::SchemaBuilder& schema) {
        json::Writer& w = schema.writer();
        w.beginObject().key("allOf").beginArray();
        schema.schemaOf<EnvelopeRoot>();
        schema.schemaOf<StateRoot>();
        // The phone drops a push without a timestamp or with another event, although it reads the rest.
        w.beginObject().key("properties").beginObject().key("aps");
        w.beginObject().key("required").beginArray().string("event").string("timestamp").endArray();
        w.key("properties").beginObject().key("event").beginObject().key("enum").beginArray();
        for (auto event : {PushEvent::start, PushEvent::update, PushEvent::end}) w.string(toString(event));
        w.endArray().endObject().endObject().endObject();
        w.endObject().endObject();
        w.beginObject().key("if");
        w.beginObject().key("properties").beginObject().key("aps");
        w.beginObject().key("properties").beginObject().key("event");
        w.beginObject().member("const", toString(PushEvent::start)).endObject();
        w.endObject().key("required").beginArray().string("event").endArray().endObject();
        w.endObject().endObject();
        w.key("then").beginObject().key("allOf").beginArray();
        schema.schemaOf<AttributesRoot>();
        w.beginObject().key("properties").beginObject().key("aps");
        w.beginObject().key("properties").beginObject().key("attributes-type");
        w.beginObject().member("const", kAttributesType).endObject();
        w.endObject().key("required").beginArray().string("attributes-type").endArray().endObject();
        w.endObject().endObject();
        w.endArray().endObject();
        w.endObject();
        w.endArray().endObject();
    };
    return json::SchemaBuilder::document(id, "PushPayload", description, root);
}

}  // namespace velmoria::app
