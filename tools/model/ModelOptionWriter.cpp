/*
 * Writes a model's option list as tab-indented JSON text. lightOption, effectOption and
 * audioOption fill an MDL_OPTION_T with the member names and number texts of one kind, and
 * writeModelOptions turns a list of them into the file's text. It does not check types, names or
 * duplicates, so a hand-built option is written as it stands.
 */
#include "ModelOptionWriter.h"

#include <cstdio>

#include "system/JsonWriter.h"
#include "system/StringUtil.h"

namespace yoha::tools {

namespace {

std::string vec3Text(const std::array<float, 3>& v) {
    return Vx::vec3ToString(v[0], v[1], v[2]);
}

}  // namespace

MDL_OPTION_T lightOption(float time, float rangeMinStart, float rangeMinEnd, const std::string& joint) {
    MDL_OPTION_T option;
    option.type = "PointLight";
    option.joint = joint;
    option.values = {{"Time", Vx::floatToString(time)},
                     {"RangeMinS", Vx::floatToString(rangeMinStart)},
                     {"RangeMinE", Vx::floatToString(rangeMinEnd)}};
    return option;
}

MDL_OPTION_T effectOption(const std::string& path, uint32_t interval, const std::string& joint) {
    MDL_OPTION_T option;
    option.type = "Effect";
    option.joint = joint;
    option.values = {{"mPath", path}, {"mInterval", std::to_string(interval)}};
    return option;
}

MDL_OPTION_T audioOption(uint32_t pathHash, const std::string& intervalRange, const std::string& joint) {
    // "0x", eight digits and the NUL take 11 bytes, so the buffer has room for any 32-bit hash;
    // 0x2A becomes 0x0000002A.
    char hash[16];
    std::snprintf(hash, sizeof(hash), "0x%08X", pathHash);
    MDL_OPTION_T option;
    option.type = "Audio";
    option.joint = joint;
    option.values = {{"mPathHash", hash}, {"mIntervalRange", intervalRange}};
    return option;
}

std::string writeModelOptions(const std::vector<MDL_OPTION_T>& options) {
    std::string out = "{\n\t\"Options\":[\n";
    for (size_t i = 0; i < options.size(); ++i) {
        const MDL_OPTION_T& option = options[i];
        // Gathered first, since which members are present varies and the last one must go without
        // a comma.
        std::vector<std::string> lines;
        const auto quoted = [&lines](const std::string& name, const std::string& text) {
            lines.push_back("\"" + Vx::jsonEscape(name) + "\"\t: \"" + Vx::jsonEscape(text) + "\"");
        };
        if (!option.type.empty()) quoted("TypeName", option.type);
        if (!option.joint.empty()) quoted("AttachmentTransform", option.joint);
        if (option.offset) quoted("AttachmentOfs", vec3Text(*option.offset));
        if (option.rotation) quoted("AttachmentRot", vec3Text(*option.rotation));
        for (const auto& [name, text] : option.values) quoted(name, text);
        // The name is escaped but the value goes in as given, so text that is not JSON makes the
        // whole file invalid.
        for (const auto& [name, json] : option.rawValues)
            lines.push_back("\"" + Vx::jsonEscape(name) + "\"\t: " + json);
        out += "\t\t{\n";
        for (size_t k = 0; k < lines.size(); ++k) {
            out += "\t\t\t" + lines[k] + (k + 1 < lines.size() ? ",\n" : "\n");
        }
        out += i + 1 < options.size() ? "\t\t},\n" : "\t\t}\n";
    }
    out += "\t]\n}\n";
    return out;
}

}  // namespace yoha::tools
