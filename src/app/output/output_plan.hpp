#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"

namespace velmoria::app {

// Where a render command puts each activity's results, decided before anything is written.
struct PlannedOutput {
    // Unique in the batch: two activities from folders of one name are "act" and "act-2".
    std::string name;
    std::filesystem::path out;
    std::optional<std::filesystem::path> golden;  // with --compare: the earlier images
};

struct OutputRequest {
    std::optional<std::filesystem::path> out;      // --out
    std::optional<std::filesystem::path> compare;  // --compare
    bool update = false;                           // --update: the earlier images are rewritten
};

struct OutputPlan {
    std::vector<PlannedOutput> outputs;  // one per source, in order
    std::string problem;                 // why nothing may be written; empty when all is well

    bool ok() const { return problem.empty(); }
};

// Gives every activity its own folder (DIR/<name> with several, --out itself with one, else
// out/<name>) and refuses the run when a folder it would replace is not ours, when it would
// write over or around an input, or when two writes would land in one folder. `otherInputs` are read
// besides the activities' own files (replay's pushes), and guarded as they are.
OutputPlan planOutputs(const std::vector<ActivitySource>& sources, const OutputRequest& request,
                       const std::vector<std::filesystem::path>& otherInputs = {});

}  // namespace velmoria::app
