#include "app/input/push_payload.hpp"

#include <gtest/gtest.h>

#include "support/document_cases.hpp"

namespace velmoria::app {
namespace {

// Shaped as the platform's documentation shows a push-to-start payload.
const char* const kStartPush = R"({"aps": {
        "timestamp": 1797584400,
        "event": "start",
        "content-state": {"items": [{"kind": 2, "roundId": 12, "endsAt": 1797588309, "value": 3, "target": 10}]},
        "attributes-type": "VelmoriaActivityAttributes",
        "attributes": {"game": "velmoria"},
        "alert": {
            "title": {"loc-key": "%@ has started!", "loc-args": ["Skiing race"]},
            "body": {"loc-key": "Reach %@ gates", "loc-args": ["10"]},
            "sound": "chime.aiff"
        },
        "relevance-score": 0.75,
        "stale-date": 1797588309,
        "dismissal-date": 1797590000
    }})";

std::string startPush(const std::string& replace, const std::string& with) {
    std::string text = kStartPush;
    if (!replace.empty()) {
        auto at = text.find(replace);
        EXPECT_NE(at, std::string::npos) << replace;
        if (at != std::string::npos) text.replace(at, replace.size(), with);
    }
    return text;
}

std::vector<std::string> warningKinds(const PushPayload& p) {
    std::vector<std::string> out;
    for (const auto& w : p.warnings) out.push_back(w.kind);
    return out;
}

struct StartCase {
    const char* replace;
    const char* with;
    std::vector<std::string> warnings;
    const char* startErrorPath;  // "" when it starts
};
const StartCase kStartCases[] = {
    {"", "", {}, ""},
    {R"("VelmoriaActivityAttributes")", R"("AdventureAttributes")", {}, "aps.attributes-type"},
    {R"("attributes-type": "VelmoriaActivityAttributes",)", "", {}, "aps.attributes-type"},
    {R"("attributes": {"game": "velmoria"},)", "", {}, "aps.attributes"},
    {R"("game": "velmoria")", R"("game": 5)", {}, "aps.attributes.game"},
    {R"("game": "velmoria")",
     R"("game": "v", "rankBinding": {"scope": "s", "month": "m", "season": 1})",
     {},
     "aps.attributes.rankBinding.companionEnds"},
    {R"("sound": "chime.aiff")", R"("sound": 7)", {"malformedAlert"}, ""},
    {R"("loc-args": ["10"])", R"("loc-args": [10])", {"malformedAlert"}, ""},
    {R"({"loc-key": "%@ has started!", "loc-args": ["Skiing race"]})", R"("Skiing race")", {}, ""},
    {R"({"loc-key": "%@ has started!", "loc-args": ["Skiing race"]})", "12", {"malformedAlert"}, ""},
    {R"("relevance-score": 0.75)", R"("relevance-score": "high")", {"malformedRelevanceScore"}, ""},
    {R"("stale-date": 1797588309)", R"("stale-date": "2026-12-18T10:05:09Z")", {"malformedStaleDate"}, ""},
    {R"("dismissal-date": 1797590000)", R"("dismissal-date": 1797590000.5)", {"malformedDismissalDate"}, ""},
    {R"("dismissal-date": 1797590000)", R"("dismissal-date": 1.79759e9)", {}, ""},
};

struct UnreadableCase {
    const char* text;
    const char* path;  // of the error; "" for a syntax error
    json::DecodingErrorKind kind;
};
const UnreadableCase kUnreadableCases[] = {
    {R"({"aps": )", "", json::DecodingErrorKind::syntaxError},
    {R"({"apns": {}})", "aps", json::DecodingErrorKind::keyNotFound},
    {R"({"aps": []})", "aps", json::DecodingErrorKind::typeMismatch},
    {R"({"aps": {"event": "update", "timestamp": "soon"}})", "aps.timestamp",
     json::DecodingErrorKind::typeMismatch},
    {R"({"aps": {"event": 2, "timestamp": 1}})", "aps.event", json::DecodingErrorKind::typeMismatch},
};
const char* const kRefreshWithBadState =
    R"({"aps": {"event": "refresh", "timestamp": 1, "content-state": {"items": 3}}})";

std::vector<std::string> pushTexts() {
    std::vector<std::string> texts;
    for (const auto& c : kStartCases) {
        std::string text = kStartPush;
        if (auto at = text.find(c.replace); *c.replace && at != std::string::npos)
            text.replace(at, std::string(c.replace).size(), c.with);
        texts.push_back(text);
    }
    for (const auto& c : kUnreadableCases) texts.push_back(c.text);
    texts.push_back(kRefreshWithBadState);
    return texts;
}
const fixtures::DocumentCases kPushDocuments("push", "PushPayload", pushTexts());

TEST(PushPayload, StartPushAndItsOptionalMembers) {
    for (const auto& c : kStartCases) {
        auto read = readPushPayload(startPush(c.replace, c.with));
        ASSERT_TRUE(read.ok()) << c.with << ": " << read.error().describe();
        const PushPayload& p = read.value();
        EXPECT_EQ(p.event, PushEvent::start);
        EXPECT_EQ(warningKinds(p), c.warnings) << c.with;
        auto error = p.startError();
        EXPECT_EQ(error ? error->path : std::string(), c.startErrorPath) << c.with;
        EXPECT_TRUE(p.state.has_value()) << c.with;
    }
    auto plain = readPushPayload(startPush("", "")).value();
    EXPECT_EQ(plain.staleDate, 1797588309);
    EXPECT_EQ(plain.dismissalDate, 1797590000);
    EXPECT_EQ(plain.attributes->game, "velmoria");
    auto rounded = readPushPayload(startPush(R"("stale-date": 1797588309)", R"("stale-date": 4.5)")).value();
    EXPECT_FALSE(rounded.staleDate.has_value());
}

TEST(PushPayload, WhatMakesAPushUnreadable) {
    for (const auto& c : kUnreadableCases) {
        auto read = readPushPayload(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error().path, c.path) << c.text;
        EXPECT_EQ(read.error().kind, c.kind) << c.text;
    }
    // An unknown event or a bad content state leaves the envelope readable.
    auto refresh = readPushPayload(kRefreshWithBadState);
    ASSERT_TRUE(refresh.ok());
    EXPECT_EQ(refresh.value().eventName, "refresh");
    EXPECT_FALSE(refresh.value().event.has_value());
    ASSERT_TRUE(refresh.value().stateError.has_value());
    EXPECT_EQ(refresh.value().stateError->path, "aps.content-state.items");
}

}  // namespace
}  // namespace velmoria::app
