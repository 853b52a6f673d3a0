#pragma once
#include <string>
#include <utility>
#include <vector>

namespace yoha::tools {

// One attack of an attack file: its name and the block's members as key and text, in the
// order written. Keys and values are written as given, so fixtures can hold any text.
struct AttackFileEntry {
    std::string mName;
    std::vector<std::pair<std::string, std::string>> mKeys;
};

// An attack file (".atk") in the program's JSON text form: one member per attack,
//     "name":[{ "Attack":[{ <keys>, "_e":0 }], "_e":0 }],
// then, when footer is set, "_footer" with the text "0".
std::string writeAttackFile(const std::vector<AttackFileEntry>& attacks, bool footer = true);

// The same around blocks already written as member lines (a block's own writer output,
// ending with its "_e" line).
std::string writeAttackFileFromBlocks(const std::vector<std::pair<std::string, std::string>>& blocks,
                                      bool footer = true);

}  // namespace yoha::tools
