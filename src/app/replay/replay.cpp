#include "app/replay/replay.hpp"

#include <algorithm>
#include <limits>

#include "app/cli/iso_time.hpp"
#include "platform/json/writer.hpp"

namespace velmoria::app {

namespace {

using foundation::Date;
using push_rules::Phase;

constexpr double kNever = std::numeric_limits<double>::infinity();

std::string describeArrival(const ReplayPush& push) {
    if (!push.payload) return "unreadable";
    const PushPayload& p = *push.payload;
    std::string text = p.eventName ? *p.eventName : std::string("no event");
    text += p.timestamp ? ", timestamp " + formatTime(Date::fromSeconds(*p.timestamp)) : ", no timestamp";
    return text;
}

class Replayer {
  public:
    explicit Replayer(const ReplayInput& input) : in_(input) {}

    ReplayResult run() {
        std::vector<const ReplayPush*> pushes;
        for (const auto& push : in_.pushes) pushes.push_back(&push);
        std::stable_sort(pushes.begin(), pushes.end(),
                         [](const ReplayPush* a, const ReplayPush* b) { return a->arrives < b->arrives; });

        bool startPending = in_.initialState && in_.attributes;
        std::size_t next = 0;
        Date t = in_.start;
        while (true) {
            double soonest = kNever;
            if (startPending) soonest = in_.start.secondsSince1970;
            if (next < pushes.size()) soonest = std::min(soonest, pushes[next]->arrives.secondsSince1970);
            if (activity_.phase == Phase::active) soonest = std::min(soonest, limitAt_.secondsSince1970);
            if (activity_.phase == Phase::ended) soonest = std::min(soonest, dismissAt_.secondsSince1970);
            if (visible()) {
                soonest = std::min(soonest, nextItemEnd(t));
                if (staleDate_ && !staleMarked_)
                    soonest = std::min(soonest, static_cast<double>(*staleDate_));
            }
            if (soonest == kNever || (in_.until && soonest > in_.until->secondsSince1970)) break;
            t = Date{soonest};

            if (startPending && in_.start <= t) {
                startPending = false;
                startInApp(t);
            }
            if (activity_.phase == Phase::active && limitAt_ <= t) endAtLimit(t);
            if (activity_.phase == Phase::ended && dismissAt_ <= t) dismiss(t);
            while (next < pushes.size() && pushes[next]->arrives <= t) receive(*pushes[next++], t);
            if (activity_.phase == Phase::ended && dismissAt_ <= t) dismiss(t);
            if (visible() && staleDate_ && !staleMarked_ && Date::fromSeconds(*staleDate_) <= t) markStale(t);
            if (visible()) checkSelection(t);
        }
        out_.end = in_.until ? *in_.until : t;
        return std::move(out_);
    }

  private:
    bool visible() const { return push_rules::showsOnLockScreen(activity_.phase); }

    double nextItemEnd(Date after) const {
        double soonest = kNever;
        for (const auto& item : resolved_.items) {
            double end = item.endDate().secondsSince1970;
            if (end > after.secondsSince1970) soonest = std::min(soonest, end);
        }
        return soonest;
    }

    std::size_t frame(Date at, ReplayEventKind cause, std::string label,
                      std::vector<std::string> warnings = {}) {
        ReplayFrame f;
        f.at = at;
        f.cause = cause;
        f.label = std::move(label);
        f.phase = activity_.phase;
        f.stale = staleMarked_;
        f.content = content_;
        f.selection = visible() ? summarize(resolved_, at) : SelectionSummary{at, {}, {}, {}, {}, {}};
        f.warnings = std::move(warnings);
        out_.frames.push_back(std::move(f));
        return out_.frames.size() - 1;
    }

    void note(Date at, ReplayEventKind kind, std::string source, std::string detail,
              std::optional<std::size_t> frame = std::nullopt) {
        out_.events.push_back({at, kind, std::move(source), std::move(detail), frame});
    }

    void show(Date at, const std::string& source, const VelmoriaActivityAttributes& attributes,
              const VelmoriaActivitySnapshot& state, std::optional<std::int64_t> staleDate) {
        out_.contents.push_back({source, attributes, state});
        content_ = out_.contents.size() - 1;
        resolved_ = in_.resolve ? in_.resolve(state, attributes) : state;
        staleDate_ = staleDate;
        staleMarked_ = staleDate && Date::fromSeconds(*staleDate) <= at;
    }

    void begin(Date at) {
        activity_.phase = Phase::active;
        activity_.startedAt = at;
        limitAt_ = push_rules::lifetimeEnd(at);
    }

    void startInApp(Date at) {
        // The app cannot start an activity whose content state is over the limit either.
        if (auto refusal =
                push_rules::contentStateRefusal(json::encode(*in_.initialState, true).size(), true)) {
            note(at, ReplayEventKind::dropped, in_.initialSource, refusal->reason);
            return;
        }
        begin(at);
        show(at, in_.initialSource, *in_.attributes, *in_.initialState, std::nullopt);
        auto f = frame(at, ReplayEventKind::started, "started");
        note(at, ReplayEventKind::started, in_.initialSource, "started in the app", f);
    }

    void end(Date at, std::optional<std::int64_t> dismissalDate) {
        activity_.phase = Phase::ended;
        dismissAt_ = push_rules::dismissalTime(at, dismissalDate);
    }

    void endAtLimit(Date at) {
        end(at, std::nullopt);
        auto f = frame(at, ReplayEventKind::lifetimeLimit, "eight-hour limit",
                       {"the Dynamic Island no longer shows the activity"});
        note(at, ReplayEventKind::lifetimeLimit, "",
             "the phone ends the activity eight hours after its start", f);
        note(at, ReplayEventKind::ended, "", "on the lock screen until " + formatTime(dismissAt_), f);
    }

    void dismiss(Date at) {
        activity_.phase = Phase::dismissed;
        auto f = frame(at, ReplayEventKind::dismissed, "dismissed");
        note(at, ReplayEventKind::dismissed, "", "the lock screen no longer shows the activity", f);
    }

    void markStale(Date at) {
        staleMarked_ = true;
        auto f = frame(at, ReplayEventKind::stale, "stale");
        note(at, ReplayEventKind::stale, out_.contents[content_].source,
             "stale date " + formatTime(Date::fromSeconds(*staleDate_)) +
                 " passed (no view of the extension changes)",
             f);
    }

    void checkSelection(Date at) {
        if (out_.frames.empty()) return;
        auto now = summarize(resolved_, at);
        if (now.sameSelection(out_.frames.back().selection)) return;
        auto f = frame(at, ReplayEventKind::selectionChanged, "selection");
        note(at, ReplayEventKind::selectionChanged, "", "main " + now.mainKey.value_or("none"), f);
    }

    void drop(Date at, const ReplayPush& push, const std::string& reason) {
        std::optional<std::size_t> f;
        // The phone keeps showing what it showed: a frame says so while there is anything to see.
        if (visible()) f = frame(at, ReplayEventKind::dropped, "dropped " + push.source, {reason});
        note(at, ReplayEventKind::dropped, push.source, reason, f);
    }

    void receive(const ReplayPush& push, Date at) {
        note(at, ReplayEventKind::arrived, push.source, describeArrival(push));
        if (!push.payload) {
            // The source is named once, in front of the event.
            std::string why = push.error ? push.error->describe() : std::string("unknown");
            if (why.rfind(push.source + ":", 0) == 0) why.erase(0, push.source.size() + 1);
            if (!why.empty() && why.front() == ' ') why.erase(0, 1);
            drop(at, push, "cannot be read: " + why);
            return;
        }
        const PushPayload& p = *push.payload;
        std::size_t bytes = p.state ? json::encode(*p.state, true).size() : 0;
        if (auto reason = push_rules::refusal(p, activity_, bytes)) {
            drop(at, push, *reason);
            return;
        }
        const PushEvent event = *p.event;
        if (event == PushEvent::start) begin(at);
        activity_.lastPushTimestamp = p.timestamp;
        const VelmoriaActivityAttributes& attributes =
            event == PushEvent::start ? *p.attributes : out_.contents[content_].attributes;
        show(at, push.source, attributes, *p.state, p.staleDate);
        if (event == PushEvent::end) end(at, p.dismissalDate);

        std::vector<std::string> warnings;
        for (const auto& w : p.warnings) warnings.push_back(w.detail);
        if (event == PushEvent::end) warnings.push_back("the Dynamic Island no longer shows the activity");
        auto f = frame(at, ReplayEventKind::applied, "applied " + push.source, std::move(warnings));
        note(at, ReplayEventKind::applied, push.source, std::string(toString(event)), f);
        if (event == PushEvent::start)
            note(at, ReplayEventKind::started, push.source, "started by the push", f);
        if (event == PushEvent::end)
            note(at, ReplayEventKind::ended, push.source,
                 "on the lock screen until " + formatTime(dismissAt_), f);
        if (staleMarked_) {
            note(at, ReplayEventKind::stale, push.source,
                 "stale date " + formatTime(Date::fromSeconds(*staleDate_)) + " has already passed", f);
        }
    }

    const ReplayInput& in_;
    ReplayResult out_;
    push_rules::ActivityState activity_;
    VelmoriaActivitySnapshot resolved_;
    std::optional<std::int64_t> staleDate_;
    bool staleMarked_ = false;
    std::size_t content_ = 0;
    Date limitAt_;
    Date dismissAt_;
};

}  // namespace

const char* toString(ReplayEventKind kind) {
    switch (kind) {
        case ReplayEventKind::started:
            return "started";
        case ReplayEventKind::arrived:
            return "arrived";
        case ReplayEventKind::applied:
            return "applied";
        case ReplayEventKind::dropped:
            return "dropped";
        case ReplayEventKind::ended:
            return "ended";
        case ReplayEventKind::lifetimeLimit:
            return "eightHourLimit";
        case ReplayEventKind::stale:
            return "stale";
        case ReplayEventKind::selectionChanged:
            return "selectionChanged";
        case ReplayEventKind::dismissed:
            return "dismissed";
    }
    return "event";
}

ReplayResult replay(const ReplayInput& input) {
    return Replayer(input).run();
}

}  // namespace velmoria::app
