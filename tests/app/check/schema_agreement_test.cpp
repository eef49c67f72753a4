#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/input/push_payload.hpp"
#include "app/input/push_rules.hpp"
#include "model/activity_attributes.hpp"
#include "model/activity_snapshot.hpp"
#include "platform/json/writer.hpp"
#include "resolution/activity_companions.hpp"
#include "support/document_cases.hpp"
#include "support/run_program.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;

template <class T>
std::string verdictOf(const std::string& text) {
    auto result = json::decode<T>(text);
    if (result.ok()) return "ok";
    return result.error().kind == json::DecodingErrorKind::syntaxError ? "syntax" : "fails";
}

std::string decoderVerdict(const std::string& document, const std::string& text) {
    if (document == "content-state") return verdictOf<VelmoriaActivitySnapshot>(text);
    if (document == "attributes") return verdictOf<VelmoriaActivityAttributes>(text);
    if (document == "companions") return verdictOf<VelmoriaActivityCompanions::Record>(text);
    if (document == "push") {
        // As check reads a push that carries the state (and for a start push, the attributes).
        auto push = app::readPushPayload(text);
        if (!push.ok()) return push.error().kind == json::DecodingErrorKind::syntaxError ? "syntax" : "fails";
        const auto& p = push.value();
        if (p.stateError || (p.event == app::PushEvent::start && p.startError())) return "fails";
        // The phone drops a push without a timestamp or with another event; the schema says so too.
        return app::push_rules::envelopeRefusal(p) ? "fails" : "ok";
    }
    ADD_FAILURE() << "no decoder for " << document;
    return "";
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
    std::string source, document, text, verdict;
};

// Where check --json names the files that fail: before the warnings and lints, which name files too.
std::string failuresOf(const std::string& output) {
    return output.substr(0, output.find("\"warnings\":"));
}

// The example folders' files, with check's verdict: a file fails when check names it.
std::vector<Case> exampleCases() {
    std::vector<Case> cases;
    std::vector<fs::path> folders{fs::path(VELMORIA_SOURCE_DIR) / "src/resources/example"};
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORIA_SOURCE_DIR) / "examples"))
        if (entry.is_directory()) folders.push_back(entry.path());
    for (const auto& folder : folders) {
        auto run = fixtures::runProgram("check '" + folder.string() + "' --json");
        EXPECT_TRUE(run.status == 0 || run.status == 1) << folder << ": " << run.output;
        for (const auto& [name, document] : {std::pair{"attributes.json", "attributes"},
                                             {"state.json", "content-state"},
                                             {"push.json", "push"}}) {
            auto file = folder / name;
            if (!fs::exists(file)) continue;
            bool named =
                failuresOf(run.output).find("\"file\":\"" + file.string() + "\"") != std::string::npos;
            cases.push_back({file.string(), document, slurp(file), named ? "fails" : "ok"});
        }
        // A replay's pushes, each checked with the folder's attributes.
        if (fs::exists(folder / "pushes")) {
            for (const auto& entry : fs::directory_iterator(folder / "pushes")) {
                if (entry.path().extension() != ".json" || entry.path().filename() == "schedule.json")
                    continue;
                auto check =
                    fixtures::runProgram("check --attributes '" + (folder / "attributes.json").string() +
                                         "' --push '" + entry.path().string() + "' --json");
                bool named = failuresOf(check.output).find("\"file\":\"" + entry.path().string() + "\"") !=
                             std::string::npos;
                cases.push_back({entry.path().string(), "push", slurp(entry.path()), named ? "fails" : "ok"});
            }
        }
        if (!fs::exists(folder / "app-groups")) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder / "app-groups")) {
            if (entry.path().filename() != VelmoriaActivityCompanions::fileName) continue;
            auto check = fixtures::runProgram("check --companions '" + entry.path().string() + "' --json");
            cases.push_back({entry.path().string(), "companions", slurp(entry.path()),
                             check.status == 0 ? "ok" : "fails"});
        }
    }
    return cases;
}

// The decoding tables of the test suite; an item is tried inside a state and as a companion.
std::vector<Case> tableCases() {
    std::vector<Case> cases;
    auto add = [&](const std::string& source, const std::string& document, const std::string& text) {
        cases.push_back({source, document, text, decoderVerdict(document, text)});
    };
    for (const auto& c : fixtures::documentCases()) {
        if (c.document == "item") {
            add(c.source, "content-state", R"({"items": [)" + c.text + "]}");
            add(c.source, "attributes", R"({"game": "g", "initialCompanions": [)" + c.text + "]}");
        } else {
            add(c.source, c.document, c.text);
        }
    }
    return cases;
}

TEST(SchemaAgreement, SchemasJudgeEveryExampleAndDecodingCaseAsTheDecoderDoes) {
    fs::path dir = fs::temp_directory_path() /
                   ("velmoria-schema-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* document : {"attributes", "content-state", "push", "companions"}) {
        auto run = fixtures::runProgram(std::string("schema ") + document);
        ASSERT_EQ(run.status, 0) << document;
        std::ofstream(dir / (std::string(document) + ".json")) << run.output;
    }
    auto cases = exampleCases();
    auto tables = tableCases();
    ASSERT_FALSE(tables.empty()) << "no decoding tables registered";
    cases.insert(cases.end(), tables.begin(), tables.end());
    {
        std::ofstream out(dir / "cases.jsonl");
        for (const auto& c : cases) {
            json::Writer w;
            w.beginObject()
                .member("source", c.source)
                .member("document", c.document)
                .member("text", c.text)
                .member("verdict", c.verdict)
                .endObject();
            out << w.str() << "\n";
        }
    }
    std::string command = "python3 '" + std::string(VELMORIA_SOURCE_DIR) +
                          "/tests/support/validate_schema_cases.py' '" + dir.string() + "' '" +
                          (dir / "cases.jsonl").string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    std::cout << output;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmoria
