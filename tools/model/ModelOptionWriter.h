#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes a model's option file (the model's path with the extension "json"): a root object
// whose "Options" array holds one object per option, every value a quoted text as the
// program's own files store them.
namespace yoha::tools {

struct MDL_OPTION_T {
    // "PointLight", "Effect" or "Audio"; empty leaves "TypeName" out.
    std::string type;
    // "AttachmentTransform"; empty leaves it out.
    std::string joint;
    std::optional<std::array<float, 3>> offset;    // "AttachmentOfs"
    std::optional<std::array<float, 3>> rotation;  // "AttachmentRot"
    // The kind's own members, name and text, in order.
    std::vector<std::pair<std::string, std::string>> values;
    // Members written with their JSON as given (not quoted), for files of the wrong shape.
    std::vector<std::pair<std::string, std::string>> rawValues;
};

// A point light pulsing its inner range from start to end over time frames (0: constant).
MDL_OPTION_T lightOption(float time, float rangeMinStart, float rangeMinEnd, const std::string& joint = {});
// An effect of that file spawned every interval frames (0: once).
MDL_OPTION_T effectOption(const std::string& path, uint32_t interval, const std::string& joint = {});
// A sound of that name hash played at intervals drawn from the range text ("60,60").
MDL_OPTION_T audioOption(uint32_t pathHash, const std::string& intervalRange, const std::string& joint = {});

std::string writeModelOptions(const std::vector<MDL_OPTION_T>& options);

}  // namespace yoha::tools
