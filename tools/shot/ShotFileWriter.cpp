/*
 * Builds the text of a shot file in one growing string. Each scope object closes its bracket when
 * it leaves its C++ block, so the order of destruction decides the nesting.
 */
#include "shot/ShotFileWriter.h"

#include "system/JsonWriter.h"

namespace yoha::tools {

std::string writeShotBlockKeys(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string lines;
    for (const auto& [key, value] : keys) Vx::jsonWriteString(lines, key.c_str(), value, 3, ",");
    Vx::jsonWriteEndMember(lines, 3);
    return lines;
}

std::string writeShotFile(const std::vector<ShotFileEntry>& shots, bool footer) {
    std::string out = "{\n";
    for (const ShotFileEntry& shot : shots) {
        Vx::cJsonWriteScope scope(out, shot.mName.c_str(), 1);
        for (const ShotFileBlock& block : shot.mBlocks) {
            Vx::cJsonWriteScope blockScope(out, block.mName.c_str(), 2);
            out += block.mLines;
        }
        Vx::jsonWriteEndMember(out, 2);
    }
    // The footer goes in with no comma after it. Without a footer the text ends in ",\n", and only
    // the comma is erased, so the newline stays before the closing brace.
    if (footer) {
        Vx::jsonWriteString(out, "_footer", "0", 1, "");
    } else if (out.size() >= 2 && out.compare(out.size() - 2, 2, ",\n") == 0) {
        out.erase(out.size() - 2, 1);  // the last shot closes the object
    }
    out += "}\n";
    return out;
}

}  // namespace yoha::tools
