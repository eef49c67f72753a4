#include "app/input/payload_checks.hpp"

#include <gtest/gtest.h>

#include "support/items.hpp"

namespace velmoria::app {
namespace {

using namespace velmoria::fixtures;

std::vector<std::string> kinds(const PayloadReport& report) {
    std::vector<std::string> out;
    for (const auto& w : report.warnings) out.push_back(w.kind);
    return out;
}

TEST(PayloadChecks, ContentStateSizeAsThePhoneCountsIt) {
    LoadedActivity activity;
    activity.state.items = {item(skiing, 1, 100)};
    auto small = checkPayload(activity, foundation::Date{0});
    // {"items":[{"kind":2,"roundId":1,"endsAt":100,"value":0,"target":10}]}
    EXPECT_EQ(small.contentStateBytes, 69u);
    EXPECT_TRUE(small.warnings.empty());

    // The scope's slashes count twice, as the phone escapes them.
    activity.state.items.clear();
    activity.state.monthlyScope = std::string(2040, '/');
    auto large = checkPayload(activity, foundation::Date{0});
    EXPECT_EQ(large.contentStateBytes, std::string(R"({"items":[],"monthlyScope":""})").size() + 4080);
    EXPECT_EQ(kinds(large), std::vector<std::string>{"contentStateTooLarge"});
}

// g++ 12 at -O2 takes the optional<string> of the later cases for uninitialised when the array
// is destroyed (a known false positive of its -Wmaybe-uninitialized with std::optional).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(PayloadChecks, PushEnvelope) {
    struct {
        PushEnvelope push;
        std::vector<std::string> expected;
    } cases[] = {
        {{"update", 90, std::nullopt, std::nullopt, {}}, {}},
        {{std::nullopt, 90, std::nullopt, std::nullopt, {}}, {"missingEvent"}},
        {{"refresh", std::nullopt, std::nullopt, std::nullopt, {}}, {"unknownEvent", "missingTimestamp"}},
        {{"end", 90, 100, 101, {}}, {"staleDatePassed"}},
        {{"end", 90, 101, 99, {}}, {"dismissalDatePassed"}},
    };
    for (const auto& c : cases) {
        LoadedActivity activity;
        activity.push = c.push;
        EXPECT_EQ(kinds(checkPayload(activity, foundation::Date{100})), c.expected);
    }
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

}  // namespace
}  // namespace velmoria::app
