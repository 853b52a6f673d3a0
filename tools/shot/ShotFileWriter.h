#pragma once
#include <string>
#include <utility>
#include <vector>

namespace yoha::tools {

// One block of a shot: its member name ("Basic", "Move", "Attack", "Draw", "Spread0", ...) and
// its member lines. Lines are taken as written, so a block's own writer output fits, and so
// does any text a fixture needs.
struct ShotFileBlock {
    std::string mName;
    std::string mLines;
};

// One shot of a shot file and its blocks in the order written.
struct ShotFileEntry {
    std::string mName;
    std::vector<ShotFileBlock> mBlocks;
};

// Member lines at depth 3 for keys and values, each line ending in ",", then "_e":0: the
// lines of a block given as text values.
std::string writeShotBlockKeys(const std::vector<std::pair<std::string, std::string>>& keys);

// A shot file (".shot") in the program's JSON text form: one member per shot,
//     "name":[{ "Basic":[{ <lines> }], "Move":[{ ... }], ..., "_e":0 }],
// then, when footer is set, "_footer" with the text "0".
std::string writeShotFile(const std::vector<ShotFileEntry>& shots, bool footer = true);

}  // namespace yoha::tools
