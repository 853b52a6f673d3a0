/*
 * Builds attack files by appending to one string. `writeAttackFile` turns each entry's keys into
 * member lines and passes them to `writeAttackFileFromBlocks`, which wraps them in the attack and
 * block scopes, so both entry points share one layout.
 */
#include "attack/AttackFileWriter.h"

#include "system/JsonWriter.h"

namespace yoha::tools {

namespace {

void closeRoot(std::string& out, bool footer) {
    if (footer) {
        Vx::jsonWriteString(out, "_footer", "0", 1, "");
    } else if (out.size() >= 2 && out.compare(out.size() - 2, 2, ",\n") == 0) {
        // Removes only the comma and keeps the line break. With no attacks the text is still `{`
        // and a line break, so nothing is removed.
        out.erase(out.size() - 2, 1);  // the last attack closes the object
    }
    out += "}\n";
}

}  // namespace

std::string writeAttackFileFromBlocks(const std::vector<std::pair<std::string, std::string>>& blocks,
                                      bool footer) {
    std::string out = "{\n";
    for (const auto& [name, lines] : blocks) {
        Vx::cJsonWriteScope attack(out, name.c_str(), 1);
        {
            // The inner braces end the block's scope before the attack's own end member is
            // written.
            Vx::cJsonWriteScope block(out, "Attack", 2);
            out += lines;
        }
        Vx::jsonWriteEndMember(out, 2);
    }
    closeRoot(out, footer);
    return out;
}

std::string writeAttackFile(const std::vector<AttackFileEntry>& attacks, bool footer) {
    std::vector<std::pair<std::string, std::string>> blocks;
    for (const AttackFileEntry& attack : attacks) {
        std::string lines;
        for (const auto& [key, value] : attack.mKeys) Vx::jsonWriteString(lines, key.c_str(), value, 3, ",");
        Vx::jsonWriteEndMember(lines, 3);
        blocks.emplace_back(attack.mName, std::move(lines));
    }
    return writeAttackFileFromBlocks(blocks, footer);
}

}  // namespace yoha::tools
