#pragma once

// The input of the whole-pipeline fuzzers: one activity as the command line reads it, in parts
// separated by a line "%%" (which no JSON text can hold, since JSON strings hold no raw newline):
//
//   settings line      now=1797584400 locale=en_US timeZone=UTC layoutDirection=ltr device=iphone-6.1 push
//   %%
//   activity.json      {"id":"act-1"}
//   %%
//   attributes.json
//   %%
//   state.json         (push.json when the settings say "push")
//   %%
//   monthly-companions.json in the group container (optional)
//
// The mutator changes one part at a time, so that the others stay valid while one is explored.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace velmoria::fuzzing {

inline constexpr std::string_view kSeparator = "\n%%\n";
enum Part : std::size_t { settingsPart, activityPart, attributesPart, statePart, companionsPart, partCount };

inline std::vector<std::string_view> splitParts(std::string_view input) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < partCount) {
        std::size_t at = input.find(kSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(input);
    return parts;
}

inline std::string joinParts(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += kSeparator;
        out += parts[i];
    }
    return out;
}

// One request decoded from the input: the settings as name/value words, and the texts.
struct ActivityParts {
    std::vector<std::pair<std::string, std::string>> settings;  // "push" has an empty value
    std::string activity, attributes, state;
    std::optional<std::string> companions;

    std::optional<std::string> setting(std::string_view name) const {
        for (const auto& [k, v] : settings) {
            if (k == name) return v;
        }
        return std::nullopt;
    }
    // The number after name=, if it is one.
    std::optional<double> number(std::string_view name) const {
        auto text = setting(name);
        if (!text || text->empty()) return std::nullopt;
        char* end = nullptr;
        double value = std::strtod(text->c_str(), &end);
        if (end != text->c_str() + text->size()) return std::nullopt;
        return value;
    }
};

// None when the input has too few parts to name attributes and a state.
inline std::optional<ActivityParts> readParts(std::string_view input) {
    auto parts = splitParts(input);
    if (parts.size() <= statePart) return std::nullopt;
    ActivityParts out;
    std::string_view line = parts[settingsPart];
    while (!line.empty()) {
        std::size_t space = line.find(' ');
        std::string_view word = line.substr(0, space);
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        if (word.empty()) continue;
        std::size_t eq = word.find('=');
        out.settings.emplace_back(std::string(word.substr(0, eq)), eq == std::string_view::npos
                                                                       ? std::string()
                                                                       : std::string(word.substr(eq + 1)));
    }
    out.activity = parts[activityPart];
    out.attributes = parts[attributesPart];
    out.state = parts[statePart];
    if (parts.size() > companionsPart) out.companions = std::string(parts[companionsPart]);
    return out;
}

// A group container of this process's own, holding the input's companion file when it has one.
class CompanionContainer {
  public:
    CompanionContainer()
        : root_(std::filesystem::temp_directory_path() / ("velmoria-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / kGroup);
    }
    ~CompanionContainer() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The root to give as app groups; the file is there exactly when `companions` is given.
    const std::filesystem::path& hold(const std::optional<std::string>& companions) {
        const auto file = root_ / kGroup / "monthly-companions.json";
        std::error_code ignored;
        if (!companions) {
            std::filesystem::remove(file, ignored);
            return root_;
        }
        const auto temporary = root_ / kGroup / ".monthly-companions.json.tmp";
        std::ofstream(temporary, std::ios::binary)
            .write(companions->data(), static_cast<std::streamsize>(companions->size()));
        std::filesystem::rename(temporary, file, ignored);
        return root_;
    }

  private:
    static constexpr const char* kGroup = "group.com.velmoria.game";  // the shipped bundle's group
    std::filesystem::path root_;
};

// Mutates one part in place (the state most often), leaving the others as they are.
inline size_t mutateOnePart(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    auto views = splitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (views.size() <= statePart) return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<std::string> parts(views.begin(), views.end());
    // Weights: settings 1, activity 1, attributes 3, state 8, companions 3.
    static constexpr std::size_t weights[] = {1, 1, 3, 8, 3};
    std::size_t total = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) total += weights[i];
    std::size_t pick = seed % total, which = 0;
    while (pick >= weights[which]) pick -= weights[which++];

    std::size_t others = size - parts[which].size() + (parts[which].empty() ? 1 : 0);
    if (others >= maxSize) return size;
    std::string& part = parts[which];
    std::size_t room = maxSize - others;
    if (part.empty()) part = " ";
    std::string buffer(part);
    buffer.resize(std::max(room, buffer.size()));
    std::size_t n = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(buffer.data()), part.size(), room);
    part.assign(buffer.data(), n);
    std::string joined = joinParts(parts);
    if (joined.size() > maxSize) return size;
    std::copy(joined.begin(), joined.end(), data);
    return joined.size();
}

// Takes one part from the other input, the rest from the first.
inline size_t crossOnePart(const uint8_t* data1, size_t size1, const uint8_t* data2, size_t size2,
                           uint8_t* out, size_t maxOutSize, unsigned seed) {
    auto first = splitParts(std::string_view(reinterpret_cast<const char*>(data1), size1));
    auto second = splitParts(std::string_view(reinterpret_cast<const char*>(data2), size2));
    std::vector<std::string> parts(first.begin(), first.end());
    std::size_t which = seed % partCount;
    if (which < second.size()) {
        if (which >= parts.size()) parts.resize(which + 1);
        parts[which] = std::string(second[which]);
    }
    std::string joined = joinParts(parts);
    if (joined.size() > maxOutSize) joined.resize(maxOutSize);
    std::copy(joined.begin(), joined.end(), out);
    return joined.size();
}

}  // namespace velmoria::fuzzing
