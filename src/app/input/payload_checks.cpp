#include "app/input/payload_checks.hpp"

#include <algorithm>

#include "app/cli/iso_time.hpp"
#include "app/input/payload_members.hpp"
#include "platform/json/document.hpp"
#include "platform/json/integer_literal.hpp"
#include "platform/json/source_locator.hpp"
#include "platform/json/writer.hpp"
#include "resolution/item_selection.hpp"

namespace velmoria::app {

namespace {

constexpr double kYear = 365.0 * 24 * 3600;

// The members of one input text, found by path.
struct Text {
    Text(std::string file, std::string_view text, std::string prefix)
        : file(std::move(file)), text(text), prefix(std::move(prefix)), locator(text) {}

    std::string file;
    std::string_view text;
    std::string prefix;  // where the content state sits: "aps.content-state." in a push
    // A lint may fall on every item: each is found without walking the text again.
    mutable json::SourceLocator locator;

    PayloadFinding at(std::string kind, std::string detail, const std::string& path) const {
        PayloadFinding f{std::move(kind), std::move(detail), file, path, 0, 0};
        if (!text.empty() && !path.empty()) {
            auto where = locator.locate(path);
            f.line = where.line;
            f.column = where.column;
        }
        return f;
    }
};

void unknownMemberLints(const Text& text, InputDocument document, std::vector<PayloadFinding>& out) {
    if (text.text.empty()) return;
    for (const auto& unknown : unknownMembers(text.text, document)) {
        const std::string name = unknown.path.substr(unknown.path.find_last_of('.') + 1);
        std::string detail = "\"" + name + "\" is no member the phone reads; it passes over it";
        if (auto near = nearMiss(name, unknown.known)) detail += "; did you mean `" + *near + "`?";
        out.push_back(text.at("unknownMember", detail, unknown.path));
    }
}

// The array index of each decoded item: elements of no kind are skipped by decoding, and listed.
std::vector<std::size_t> itemIndices(const Text& text, std::vector<PayloadFinding>& lints) {
    std::vector<std::size_t> out;
    auto document = json::Document::parse(text.text);
    if (!document.ok()) return out;
    std::optional<json::Value> state = document.value().root();
    if (!text.prefix.empty()) {
        auto aps = state->member("aps");
        state = aps ? aps->member("content-state") : std::nullopt;
    }
    auto items = state ? state->member("items") : std::nullopt;
    if (!items || items->type() != json::ValueType::array) return out;
    items->forEachElement([&](std::size_t i, const json::Value& element) {
        auto kind = element.member("kind");
        if (!kind || kind->type() != json::ValueType::number) return;
        auto raw = json::exactInt64(kind->numberToken());
        if (raw && kindFromRawValue(*raw)) {
            out.push_back(i);
            return;
        }
        const std::string path = text.prefix + "items[" + std::to_string(i) + "]";
        lints.push_back(text.at("notShown",
                                "kind " + std::string(kind->numberToken()) +
                                    " names no kind (2 to 5); the phone skips the element",
                                path + ".kind"));
    });
    return out;
}

void timeLint(const Text& text, const std::string& path, std::int64_t seconds, foundation::Date now,
              std::vector<PayloadFinding>& out) {
    const double at = static_cast<double>(seconds);
    // Seconds past the year 5138 are milliseconds of an ordinary date more likely than a date.
    if (at > 1e11 && at / 1000 < 4102444800.0) {
        out.push_back(text.at("timeInMilliseconds",
                              std::to_string(seconds) + " reads as " +
                                  formatTime(foundation::Date::fromSeconds(seconds)) +
                                  "; as milliseconds it is " + formatTime(foundation::Date{at / 1000}) +
                                  ": times are whole seconds since 1970",
                              path));
    } else if (at - now.secondsSince1970 > kYear) {
        out.push_back(text.at("timeFarAhead",
                              formatTime(foundation::Date::fromSeconds(seconds)) +
                                  " is more than a year after now (" + formatTime(now) + ")",
                              path));
    }
}

// Why selection passes over an item whose payload cannot be shown; empty when it can.
std::string notDisplayable(const VelmoriaActivityItem& item) {
    if (item.kind == VelmoriaActivityKind::monthlyRanking) {
        if (!item.monthly) return "a monthly-ranking item without `monthly` is never shown";
        const auto& m = *item.monthly;
        if (m.rank < 1 || m.rank > 100)
            return "its monthly rank " + std::to_string(m.rank) + " lies outside 1 to 100";
        if (m.season < 1) return "its monthly season " + std::to_string(m.season) + " is below 1";
        if (m.scope.empty()) return "its monthly scope is empty";
    }
    if (item.kind == VelmoriaActivityKind::earlyConstruction) {
        if (!item.construction) return "an early-construction item without `construction` is never shown";
        if (!isDisplayable(item))
            return "its construction cannot be shown (chapter 1 or 2, template, total and "
                   "nextCost at least 1, completed from 0 to below total, a scope)";
    }
    return "";
}

// `indices` and `kindLints` as itemIndices found them.
void hiddenItemLints(const Text& text, const LoadedActivity& activity,
                     const VelmoriaActivitySnapshot& resolved, foundation::Date now,
                     const std::vector<std::size_t>& indices, std::vector<PayloadFinding> kindLints,
                     std::vector<PayloadFinding>& lints) {
    for (auto& lint : kindLints) lints.push_back(std::move(lint));
    const bool rankPush = activity.state.rankPush == true;
    auto pathOf = [&](std::size_t stateIndex) {
        if (stateIndex >= indices.size()) return std::string();
        return text.prefix + "items[" + std::to_string(indices[stateIndex]) + "]";
    };
    // Which resolved item each state item became; a rank push keeps at most its monthly item.
    std::vector<std::optional<std::size_t>> resolvedIndex(activity.state.items.size());
    for (std::size_t i = 0; i < activity.state.items.size(); ++i) {
        if (!rankPush) {
            if (i < resolved.items.size()) resolvedIndex[i] = i;
        } else if (!resolved.items.empty() &&
                   resolved.items.back().kind == VelmoriaActivityKind::monthlyRanking &&
                   resolved.items.back() == activity.state.items[i] &&
                   !std::any_of(resolvedIndex.begin(), resolvedIndex.end(),
                                [](auto& r) { return r.has_value(); })) {
            resolvedIndex[i] = resolved.items.size() - 1;
        }
    }
    auto selected = selectVisible(now, primaryKey(resolved), resolved);
    const bool constructionOnly = resolved.earlyConstructionBlocked.value_or(
        std::any_of(resolved.items.begin(), resolved.items.end(), [&](const VelmoriaActivityItem& item) {
            return item.kind == VelmoriaActivityKind::earlyConstruction && item.endDate() > now &&
                   isDisplayable(item);
        }));
    std::size_t monthlyShown = 0;
    for (std::size_t s = 0; s < selected.items.size(); ++s) {
        if (s > 0 && selected.items[s].kind == VelmoriaActivityKind::monthlyRanking) ++monthlyShown;
    }
    // Resolved items from a companion file or the attributes have no path of the state's.
    auto reasonFor = [&](const VelmoriaActivityItem& item) -> std::string {
        if (!(item.endDate() > now))
            return "it ended at " + formatTime(item.endDate()) + ", not after now (" + formatTime(now) + ")";
        if (auto why = notDisplayable(item); !why.empty()) return why;
        if (constructionOnly && item.kind != VelmoriaActivityKind::earlyConstruction)
            return resolved.earlyConstructionBlocked
                       ? "earlyConstructionBlocked is true: only an early-construction item shows"
                       : "an active early-construction item shows alone";
        if (constructionOnly) return "only the first active early-construction item shows";
        if (item.kind == VelmoriaActivityKind::earlyConstruction)
            return "earlyConstructionBlocked is false: early-construction items never show";
        return "";
    };
    std::vector<bool> accounted(resolved.items.size(), false);
    for (std::size_t i = 0; i < activity.state.items.size(); ++i) {
        const auto& item = activity.state.items[i];
        const std::string path = pathOf(i);
        if (!resolvedIndex[i]) {
            lints.push_back(text.at("notShown",
                                    item.itemKey() +
                                        " is not shown: a rank push shows its companions and one "
                                        "monthly item that matches the rank binding, not this",
                                    path));
            continue;
        }
        accounted[*resolvedIndex[i]] = true;
        if (std::find(selected.items.begin(), selected.items.end(), item) != selected.items.end()) continue;
        if (auto why = reasonFor(item); !why.empty())
            lints.push_back(text.at("notShown", item.itemKey() + " is not shown: " + why, path));
    }
    for (std::size_t r = 0; r < resolved.items.size(); ++r) {
        const auto& item = resolved.items[r];
        if (accounted[r] ||
            std::find(selected.items.begin(), selected.items.end(), item) != selected.items.end())
            continue;
        if (auto why = reasonFor(item); !why.empty())
            lints.push_back(PayloadFinding{
                "notShown", "companion " + item.itemKey() + " is not shown: " + why, "", "", 0, 0});
    }
    // The strip lifts out one monthly item; a second one among the others is drawn nowhere.
    bool seenMonthly = false;
    for (std::size_t s = 1; s < selected.items.size() && monthlyShown > 1; ++s) {
        const auto& item = selected.items[s];
        if (item.kind != VelmoriaActivityKind::monthlyRanking) continue;
        if (!seenMonthly) {
            seenMonthly = true;
            continue;
        }
        std::string path;
        for (std::size_t i = 0; i < activity.state.items.size(); ++i)
            if (resolvedIndex[i] && activity.state.items[i] == item) path = pathOf(i);
        lints.push_back(text.at("notShown",
                                item.itemKey() + " is not shown: the strip shows only the first monthly item "
                                                 "among the others",
                                path));
    }
}

}  // namespace

InputError asInputError(const PayloadFinding& f) {
    // "aps.event \"updat\" is ..." is shown after its path already.
    std::string message = f.detail;
    if (!f.path.empty() && message.rfind(f.path + " ", 0) == 0) {
        message.erase(0, f.path.size() + 1);
        if (message.rfind("is ", 0) == 0) message.erase(0, 3);
    }
    return InputError{f.file, f.kind, f.path, message, f.line, f.column, ""};
}

PayloadReport checkPayload(const LoadedActivity& activity, foundation::Date now,
                           const VelmoriaActivitySnapshot& resolved) {
    PayloadReport report;
    const bool isPush = activity.push.has_value();
    const Text state{activity.stateFile, activity.stateText, isPush ? "aps.content-state." : ""};
    const Text attributes{activity.attributesFile, activity.attributesText, ""};
    // Measured as the phone's encoder writes it, slashes escaped.
    report.contentStateBytes = json::encode(activity.state, true).size();
    if (auto refusal = push_rules::contentStateRefusal(report.contentStateBytes, !isPush)) {
        std::string path = isPush ? "aps.content-state" : "";
        report.refusals.push_back(state.at(refusal->kind, refusal->reason, path));
    }
    if (isPush) {
        const PushEnvelope& push = *activity.push;
        for (const auto& refusal : push.refusals)
            report.refusals.push_back(state.at(refusal.kind, refusal.reason, refusal.path));
        for (const auto& warning : push.shapeWarnings) {
            // "aps.alert.title is ..." names its member first.
            std::string path = warning.detail.substr(0, warning.detail.find(' '));
            report.warnings.push_back(
                state.at(warning.kind, warning.detail, path.rfind("aps.", 0) == 0 ? path : ""));
        }
        auto passed = [&](const char* name, const std::optional<std::int64_t>& at, const char* kind) {
            if (at && foundation::Date::fromSeconds(*at) <= now) {
                report.warnings.push_back(state.at(kind,
                                                   std::string("aps.") + name + " " +
                                                       formatTime(foundation::Date::fromSeconds(*at)) +
                                                       " has passed at " + formatTime(now),
                                                   std::string("aps.") + name));
            }
        };
        passed("stale-date", push.staleDate, "staleDatePassed");
        passed("dismissal-date", push.dismissalDate, "dismissalDatePassed");
        if (push.timestamp) timeLint(state, "aps.timestamp", *push.timestamp, now, report.lints);
        if (push.staleDate) timeLint(state, "aps.stale-date", *push.staleDate, now, report.lints);
        if (push.dismissalDate) timeLint(state, "aps.dismissal-date", *push.dismissalDate, now, report.lints);
    }

    unknownMemberLints(attributes, InputDocument::attributes, report.lints);
    unknownMemberLints(state, isPush ? InputDocument::push : InputDocument::state, report.lints);
    // Parsed once: the lints of elements of no kind join the other hidden items' below.
    std::vector<PayloadFinding> kindLints;
    std::vector<std::size_t> indices =
        state.text.empty() ? std::vector<std::size_t>{} : itemIndices(state, kindLints);
    for (std::size_t i = 0; i < activity.state.items.size(); ++i) {
        const auto& item = activity.state.items[i];
        const std::string path =
            state.prefix + "items[" + std::to_string(i < indices.size() ? indices[i] : i) + "]";
        timeLint(state, path + ".endsAt", item.endsAt, now, report.lints);
        if (item.monthly)
            timeLint(state, path + ".monthly.updatedAt", item.monthly->updatedAt, now, report.lints);
    }
    if (activity.state.monthlyObservedAt)
        timeLint(state, state.prefix + "monthlyObservedAt", *activity.state.monthlyObservedAt, now,
                 report.lints);
    hiddenItemLints(state, activity, resolved, now, indices, std::move(kindLints), report.lints);
    // An element of no kind is skipped whole: its members are no one's.
    std::vector<std::string> skipped;
    for (const auto& lint : report.lints) {
        if (lint.kind == "notShown" && lint.path.size() > 5 &&
            lint.path.compare(lint.path.size() - 5, 5, ".kind") == 0)
            skipped.push_back(lint.path.substr(0, lint.path.size() - 4));
    }
    std::erase_if(report.lints, [&](const PayloadFinding& lint) {
        return lint.kind == "unknownMember" &&
               std::any_of(skipped.begin(), skipped.end(),
                           [&](const std::string& s) { return lint.path.rfind(s, 0) == 0; });
    });
    return report;
}

}  // namespace velmoria::app
