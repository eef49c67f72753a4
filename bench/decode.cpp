// Decoding a realistic content state against simdjson On-Demand reading the same members from
// the same bytes (the floor), and the whole of check's core per request.
#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <string>

#include "model/activity_attributes.hpp"
#include "resolution/item_selection.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace {

std::string item(int kind, int round, long long ends, const std::string& payload = "") {
    return R"({"kind": )" + std::to_string(kind) + R"(, "roundId": )" + std::to_string(round) +
           R"(, "endsAt": )" + std::to_string(ends) + R"(, "value": 3, "target": 10)" + payload + "}";
}

const std::string kMonthly =
    R"(, "monthly": {"scope": "ranking.eu.2026-12", "month": "2026-12", "season": 3, "rank": 7, "score": 48210, "previousRank": 6, "previousScore": 50100, "nextRank": 8, "nextScore": 46970, "updatedAt": 1797583800})";
const std::string kConstruction =
    R"(, "construction": {"scope": "home.restoration.1", "chapter": 1, "template": 146, "completed": 12, "total": 40, "stars": 7, "nextCost": 10, "nextTask": "Patch the roof tiles"})";

// About 2 KB: the shapes a busy activity carries, payloads included.
const std::string& contentState() {
    static const std::string text = [] {
        std::string s = R"({"items": [)";
        s += item(3, 5, 1797586800) + ",\n";
        s += item(2, 12, 1797588309) + ",\n";
        s += item(4, 202612, 1798707600, kMonthly) + ",\n";
        s += item(5, 3, 1797757200, kConstruction) + ",\n";
        s += item(2, 13, 1797599999) + ",\n";
        s += item(3, 6, 1797600000) + ",\n";
        s += item(4, 202611, 1798707600, kMonthly) + ",\n";
        s += item(2, 14, 1797610000) + ",\n";
        s += item(3, 7, 1797620000);
        s +=
            R"(], "monthlyScope": "ranking.eu.2026-12", "monthlyStatus": 1, "earlyConstructionBlocked": false, "constructionScope": "home.restoration.1", "monthlyObservedAt": 1797584340, "rankPush": false})";
        return s;
    }();
    return text;
}

const std::string kAttributes =
    R"({"game": "velmoria", "rankBinding": {"scope": "ranking.eu.2026-12", "month": "2026-12", "season": 3, "companionEnds": [1797588309, 1797598800]}, "initialCompanions": [{"kind": 2, "roundId": 11, "endsAt": 1797588309, "value": 1, "target": 10}]})";

// Each benchmark's pass is a function of its own, so that tools/count-decode can count the
// instructions of one call under callgrind.
[[gnu::noinline]] void decodeOnce(const std::string& text) {
    auto decoded = json::decode<velmoria::VelmoriaActivitySnapshot>(text);
    benchmark::DoNotOptimize(decoded);
}

void Decode(benchmark::State& state) {
    const std::string& text = contentState();
    for (auto _ : state) decodeOnce(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(Decode);

// The floor: On-Demand reads every member our decoder reads, with no validation of the rest.
[[gnu::noinline]] void onDemandOnce(simdjson::ondemand::parser& parser, simdjson::padded_string& padded) {
    int64_t sum = 0;
    auto doc = parser.iterate(padded);
    for (auto element : doc["items"].get_array()) {
        simdjson::ondemand::object o = element.get_object();
        for (auto field : o) {
            std::string_view key = field.unescaped_key();
            auto value = field.value();
            if (key == "monthly" || key == "construction") {
                for (auto member : value.get_object()) {
                    auto v = member.value();
                    if (v.type() == simdjson::ondemand::json_type::string)
                        sum += std::string_view(v.get_string()).size();
                    else
                        sum += int64_t(v.get_int64());
                }
            } else {
                sum += int64_t(value.get_int64());
            }
        }
    }
    sum += std::string_view(doc["monthlyScope"].get_string()).size();
    sum += int64_t(doc["monthlyStatus"].get_int64());
    sum += bool(doc["earlyConstructionBlocked"].get_bool());
    sum += std::string_view(doc["constructionScope"].get_string()).size();
    sum += int64_t(doc["monthlyObservedAt"].get_int64());
    sum += bool(doc["rankPush"].get_bool());
    benchmark::DoNotOptimize(sum);
}

void OnDemandFloor(benchmark::State& state) {
    const std::string& text = contentState();
    simdjson::padded_string padded(text);
    simdjson::ondemand::parser parser;
    for (auto _ : state) onDemandOnce(parser, padded);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(OnDemandFloor);

// check's core for one request: decode attributes and state, resolve, select.
[[gnu::noinline]] void checkCoreOnce(const std::string& text) {
    auto attributes = json::decode<velmoria::VelmoriaActivityAttributes>(kAttributes);
    auto snapshot = json::decode<velmoria::VelmoriaActivitySnapshot>(text);
    // As check does: the decoded state is resolved and selected from without copies.
    auto resolved = velmoria::resolveSnapshot(std::move(snapshot.value()), "act-1", attributes.value());
    auto key = velmoria::primaryKey(resolved);
    auto selected = velmoria::selectVisible(foundation::Date{1797584400}, key, std::move(resolved));
    benchmark::DoNotOptimize(selected);
}

void CheckCore(benchmark::State& state) {
    const std::string& text = contentState();
    for (auto _ : state) checkCoreOnce(text);
}
BENCHMARK(CheckCore);

}  // namespace

namespace {
void DomParseOnly(benchmark::State& state) {
    const std::string& text = contentState();
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    for (auto _ : state) {
        simdjson::dom::element doc;
        auto error = parser.parse(padded).get(doc);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(DomParseOnly);
}  // namespace
BENCHMARK_MAIN();
