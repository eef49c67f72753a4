#include "app/input/payload_checks.hpp"

#include <gtest/gtest.h>

#include "support/items.hpp"

namespace velmoria::app {
namespace {

using namespace velmoria::fixtures;

std::vector<std::string> kinds(const PayloadReport& report) {
    std::vector<std::string> out;
    for (const auto& w : report.refusals) out.push_back(w.kind);
    return out;
}

TEST(PayloadChecks, ContentStateSizeAsThePhoneCountsIt) {
    LoadedActivity activity;
    activity.state.items = {item(skiing, 1, 100)};
    auto small = checkPayload(activity, foundation::Date{0}, activity.state);
    // {"items":[{"kind":2,"roundId":1,"endsAt":100,"value":0,"target":10}]}
    EXPECT_EQ(small.contentStateBytes, 69u);
    EXPECT_TRUE(small.warnings.empty());

    // The scope's slashes count twice, as the phone escapes them.
    activity.state.items.clear();
    activity.state.monthlyScope = std::string(2040, '/');
    auto large = checkPayload(activity, foundation::Date{0}, activity.state);
    EXPECT_EQ(large.contentStateBytes, std::string(R"({"items":[],"monthlyScope":""})").size() + 4080);
    EXPECT_EQ(kinds(large), std::vector<std::string>{"contentStateTooLarge"});
}

}  // namespace
}  // namespace velmoria::app
