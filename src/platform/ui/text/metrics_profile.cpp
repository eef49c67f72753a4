#include "platform/ui/text/metrics_profile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/foundation/file_contents.hpp"
#include "platform/json/document.hpp"

namespace ui {

namespace {

constexpr Font::Weight kWeights[] = {Font::Weight::regular, Font::Weight::medium, Font::Weight::semibold,
                                     Font::Weight::bold, Font::Weight::heavy};

// A member's number, NaN when it is missing or no number. (No optional<double>: g++ 12 sees those
// passed along in ternaries as maybe uninitialized.)
double number(const std::optional<json::Value>& v) {
    if (!v || v->type() != json::ValueType::number) return std::nan("");
    const std::string token(v->numberToken());
    char* end = nullptr;
    const double d = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() ? d : std::nan("");
}

std::optional<json::Value> at(const json::Value& v, std::string_view name) {
    if (v.type() != json::ValueType::object) return std::nullopt;
    return v.member(name);
}

}  // namespace

MetricsProfile::LoadResult MetricsProfile::parse(std::string_view text, const std::string& name) {
    auto document = json::Document::parse(text);
    if (!document.ok()) return {nullptr, name + ": " + document.error().describe()};
    const json::Value root = document.value().root();
    auto profile = std::make_shared<MetricsProfile>();
    for (Font::Design design : {Font::Design::standard, Font::Design::rounded}) {
        const std::string key = toString(design);
        const std::string where = name + ": designs." + key;
        auto designs = at(root, "designs");
        auto d = designs ? at(*designs, key) : std::nullopt;
        if (!d) return {nullptr, where + " is missing"};
        Design& out = profile->designs_[index(design)];

        const std::optional<json::Value> box = at(*d, "lineBox");
        const double em = box ? number(at(*box, "unitsPerEm")) : std::nan("");
        const double ascender = box ? number(at(*box, "ascender")) : std::nan("");
        const double descender = box ? number(at(*box, "descender")) : std::nan("");
        // Written so that NaN fails every test.
        if (!(em > 0) || !(ascender + descender > 0))
            return {nullptr, where + ".lineBox needs unitsPerEm, ascender and descender"};
        out.lineBox = {ascender / em, descender / em};

        const std::optional<json::Value> error = at(*d, "widthError");
        const double letters = error ? number(at(*error, "letters")) : std::nan("");
        const double digits = error ? number(at(*error, "digits")) : std::nan("");
        if (!(letters >= 0) || !(digits >= 0))
            return {nullptr, where + ".widthError needs letters and digits"};
        out.widthError = {letters, digits};

        auto standIn = at(*d, "standIn");
        auto tracking = standIn ? at(*standIn, "trackingPerMille") : std::nullopt;
        for (std::size_t w = 0; w < std::size(kWeights); ++w) {
            const std::string weight = toString(kWeights[w]);
            auto rows = tracking ? at(*tracking, weight) : std::nullopt;
            if (!rows || rows->type() != json::ValueType::array || rows->size() == 0)
                return {nullptr, where + ".standIn.trackingPerMille." + weight + " needs [size, value] rows"};
            Table& table = out.tracking[w];
            std::string problem;
            rows->forEachElement([&](std::size_t i, json::Value row) {
                const bool pair = row.type() == json::ValueType::array && row.size() == 2;
                const double size = pair ? number(row.element(0)) : std::nan("");
                const double value = pair ? number(row.element(1)) : std::nan("");
                if (!std::isfinite(size) || !std::isfinite(value) ||
                    (!table.sizes.empty() && size <= table.sizes.back())) {
                    if (problem.empty())
                        problem = "row " + std::to_string(i) + " is not [size, value] in rising sizes";
                    return;
                }
                table.sizes.push_back(size);
                table.perMille.push_back(value);
            });
            if (!problem.empty())
                return {nullptr, where + ".standIn.trackingPerMille." + weight + ": " + problem};
        }
    }
    return {std::move(profile), ""};
}

MetricsProfile::LoadResult MetricsProfile::load(const std::string& path) {
    const foundation::FileContents contents =
        foundation::readFileContents(path, foundation::kDefaultFileLimit);
    if (!contents.ok()) return {nullptr, "text metrics profile " + path + ": " + contents.error()};
    return parse(contents.bytes, path);
}

double MetricsProfile::trackingEm(Font::Design design, Font::Weight weight, double size) const {
    std::size_t w = 0;
    while (w + 1 < std::size(kWeights) && kWeights[w] != weight) ++w;
    const Table& t = designs_[index(design)].tracking[w];
    if (size <= t.sizes.front()) return t.perMille.front() / 1000;
    if (size >= t.sizes.back()) return t.perMille.back() / 1000;
    const auto upper = std::upper_bound(t.sizes.begin(), t.sizes.end(), size) - t.sizes.begin();
    const auto lower = upper - 1;
    const double f = (size - t.sizes[lower]) / (t.sizes[upper] - t.sizes[lower]);
    return (t.perMille[lower] + f * (t.perMille[upper] - t.perMille[lower])) / 1000;
}

int MetricsProfile::trackingUnits(Font::Design design, Font::Weight weight, int sizeUnits) const {
    return static_cast<int>(std::lround(trackingEm(design, weight, sizeUnits / 1024.0) * sizeUnits));
}

}  // namespace ui
