#include "app/output/output_plan.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "app/output/staged_folder.hpp"

namespace velmoria::app {

namespace {

namespace fs = std::filesystem;

// Whether `inner` is `outer` or lies inside it; both resolved.
bool within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

struct Input {
    fs::path resolved;
    std::string shown;
    bool tree = false;  // nothing may be written inside it either (app-groups/)
};

// Resolved paths with their places in the order given, so that a batch of many folders finds which one
// a folder holds or lies in without trying every pair.
class PathIndex {
  public:
    void add(const fs::path& resolved, std::size_t place, bool tree) {
        sorted_.push_back({resolved, place});
        if (tree) {
            auto [it, fresh] = trees_.emplace(resolved, place);
            if (!fresh) it->second = std::min(it->second, place);
        }
    }
    void done() { std::sort(sorted_.begin(), sorted_.end()); }

    // The first path, in the order given, that is `folder` or lies inside it. Paths compare element by
    // element, so the ones that start with all of folder's elements follow it in a row.
    std::optional<std::size_t> firstWithin(const fs::path& folder) const {
        std::optional<std::size_t> first;
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), Entry{folder, 0});
        for (; it != sorted_.end() && within(it->path, folder); ++it)
            if (!first || it->place < *first) first = it->place;
        return first;
    }
    // The first tree path, in the order given, that is `folder` or holds it.
    std::optional<std::size_t> firstHolding(const fs::path& folder) const {
        std::optional<std::size_t> first;
        for (fs::path at = folder;; at = at.parent_path()) {
            auto it = trees_.find(at);
            if (it != trees_.end() && (!first || it->second < *first)) first = it->second;
            if (!at.has_relative_path()) break;
        }
        return first;
    }

  private:
    struct Entry {
        fs::path path;
        std::size_t place;
        bool operator<(const Entry& other) const {
            const int order = path.compare(other.path);
            return order != 0 ? order < 0 : place < other.place;
        }
    };
    std::vector<Entry> sorted_;
    std::map<fs::path, std::size_t> trees_;
};

// resolvedPath for many paths that share folders: each folder is resolved once, and a name in it that is no
// link costs one look at the name, not a walk of every folder above it.
class Resolver {
  public:
    fs::path operator()(const fs::path& path) {
        std::error_code error;
        const fs::path absolute = tidyPath(fs::absolute(path.empty() ? fs::path(".") : path, error));
        const fs::path name = absolute.filename();
        if (error || !absolute.has_relative_path() || name.empty() || name == "." || name == "..")
            return resolvedPath(path);
        const fs::file_type type = fs::symlink_status(absolute, error).type();
        if (type == fs::file_type::symlink || (error && type != fs::file_type::not_found))
            return resolvedPath(path);
        auto [it, fresh] = folders_.try_emplace(absolute.parent_path());
        if (fresh) it->second = resolvedPath(it->first);
        return it->second / name;
    }

  private:
    std::map<fs::path, fs::path> folders_;
};

std::vector<Input> inputsOf(const ActivitySource& source, Resolver& resolve) {
    std::vector<Input> inputs;
    auto add = [&](const fs::path& path, bool tree) {
        if (!path.empty()) inputs.push_back({resolve(path), tidyPath(path).string(), tree});
    };
    // New folders inside an activity's folder are fine (render . writes ./out/...); the folder
    // itself and its files are not.
    if (source.folder) add(*source.folder, false);
    add(source.attributesFile, true);
    add(source.stateFile, true);
    if (source.activityFile) add(*source.activityFile, true);
    if (source.appGroups)
        add(*source.appGroups, true);
    else if (source.folder)
        add(*source.folder / "app-groups", true);
    if (source.bundleInfo) add(*source.bundleInfo, true);
    return inputs;
}

// Names taken by the first activity of each name keep it; the others get the first free "-2", "-3", ...
std::vector<std::string> uniqueNames(const std::vector<ActivitySource>& sources) {
    std::set<std::string> taken;
    for (const auto& source : sources) taken.insert(source.name);
    std::set<std::string> used;
    std::vector<std::string> names;
    for (const auto& source : sources) {
        std::string name = source.name;
        if (used.count(name)) {
            for (int n = 2;; ++n) {
                name = source.name + "-" + std::to_string(n);
                if (!taken.count(name) && !used.count(name)) break;
            }
        }
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

}  // namespace

OutputPlan planOutputs(const std::vector<ActivitySource>& sources, const OutputRequest& request,
                       const std::vector<fs::path>& otherInputs) {
    OutputPlan plan;
    const bool many = sources.size() > 1;
    auto names = uniqueNames(sources);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        PlannedOutput output;
        output.name = names[i];
        if (request.out)
            output.out = many ? tidyPath(*request.out) / output.name : tidyPath(*request.out);
        else
            output.out = fs::path("out") / output.name;
        if (request.compare) output.golden = tidyPath(*request.compare) / output.name;
        plan.outputs.push_back(std::move(output));
    }

    // With several activities --out is the folder that holds theirs: it must be one.
    if (many && request.out) {
        std::error_code error;
        auto type = fs::status(*request.out, error).type();
        if (type != fs::file_type::not_found && type != fs::file_type::directory) {
            plan.problem = "--out " + tidyPath(*request.out).string() + " is not a folder";
            return plan;
        }
    }
    Resolver resolve;
    std::vector<Input> inputs;
    for (const auto& source : sources) {
        auto more = inputsOf(source, resolve);
        inputs.insert(inputs.end(), more.begin(), more.end());
    }
    for (const auto& path : otherInputs)
        if (!path.empty()) inputs.push_back({resolve(path), tidyPath(path).string(), true});
    // Every folder this run replaces, with what names it; only --update rewrites earlier images.
    struct Written {
        fs::path folder;
        std::string what;
        bool update = false;
        fs::path resolved{};
    };
    std::vector<Written> written;
    std::vector<std::pair<fs::path, std::string>> goldens;  // resolved, and as shown
    for (const auto& output : plan.outputs) {
        written.push_back({output.out, "--out " + output.out.string()});
        if (output.golden) goldens.emplace_back(resolve(*output.golden), output.golden->string());
        if (output.golden && request.update)
            written.push_back({*output.golden, "--compare --update " + output.golden->string(), true});
    }
    PathIndex inputIndex;
    for (std::size_t i = 0; i < inputs.size(); ++i) inputIndex.add(inputs[i].resolved, i, inputs[i].tree);
    inputIndex.done();
    std::map<fs::path, std::string> seen;
    for (auto& [folder, what, update, resolved] : written) {
        resolved = resolve(folder);
        // The first input that the folder holds or lies in names the refusal; an input it holds first.
        const auto held = inputIndex.firstWithin(resolved);
        const auto holding = inputIndex.firstHolding(resolved);
        if (held && (!holding || *held <= *holding)) {
            const Input& input = inputs[*held];
            plan.problem = what + (input.resolved == resolved ? " is the input " : " holds the input ") +
                           input.shown + "; refusing to write over inputs";
            return plan;
        }
        if (holding) {
            plan.problem =
                what + " lies inside the input " + inputs[*holding].shown + "; refusing to write there";
            return plan;
        }
        auto [it, fresh] = seen.emplace(resolved, what);
        if (!fresh) {
            plan.problem = what + " is the same folder as " + it->second + "; give them apart";
            return plan;
        }
        if (auto problem = replaceProblem(folder)) {
            plan.problem = *problem;
            return plan;
        }
    }
    // Compared without --update, the earlier images are read, never rewritten by --out.
    PathIndex goldenIndex;
    for (std::size_t i = 0; i < goldens.size(); ++i) goldenIndex.add(goldens[i].first, i, true);
    goldenIndex.done();
    for (const auto& [folder, what, update, resolved] : written) {
        if (update) continue;
        const auto held = goldenIndex.firstWithin(resolved);
        const auto holding = goldenIndex.firstHolding(resolved);
        if (held || holding) {
            const std::size_t first = held && holding ? std::min(*held, *holding) : held ? *held : *holding;
            const auto& [golden, shown] = goldens[first];
            const char* how = golden == resolved         ? " is"
                              : within(golden, resolved) ? " holds"
                                                         : " lies inside";
            plan.problem =
                what + how + " the earlier images " + shown + " of --compare; only --update rewrites them";
            return plan;
        }
    }
    return plan;
}

}  // namespace velmoria::app
