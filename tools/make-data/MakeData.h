#pragma once
#include <filesystem>
#include <string>

namespace yoha::tools {

// The stamp a made folder carries; a folder without it was not made here.
inline constexpr const char* kDataStampName = ".yoha-data";

// Makes the data folder out from the source tree src:
//   X.vxs.txt   -> X.vxs   (the script assembler)
//   X.eft.json  -> X.eft   (the effect file's record form)
//   X.zktex.png -> X.zktex (an RGBA8 texture)
//   X.zktex.json -> X.zktex (an RGBA8 texture of one colour, or a disc on a ground:
//                    {"size": [W, H], "color": [R, G, B, A], "disc": [R, G, B, A]})
//   X.table.json -> X     (a table in the converted CSV dialect, by cCsvTableWriter)
//   X.col.json   -> X.col (a collision grid: {"cell", "plane", "models": [descriptions]},
//                    each mesh of the listed model descriptions one owner)
//   X.zkmdl.json -> X.zkmdl, X.zkanm.json -> X.zkanm (yoha-mdl's descriptions; a model's
//                    "grid" and "boxes" shapes expanded first, see MeshShapes.h)
//   X.fnt.json   -> X.fnt and its page X_0.zktex (a HUD font drawn from the debug font's glyph
//                    table: {"scale": 1-16}, see font/GlyphTableFont.h)
//   any other file is copied;
//   a folder X.arc becomes the archive X.arc of its converted files.
// Files are visited in byte order of their paths and nothing of the moment (times, owners)
// goes in, so one tree always gives the same bytes. Leaves the stamp file in out. Throws
// ToolError naming the file when a conversion fails.
void makeDataFolder(const std::filesystem::path& src, const std::filesystem::path& out);

// Whether out may be (re)made: it is missing, carries the stamp, or holds nothing but the
// build's own System.arc.
bool isMadeDataFolder(const std::filesystem::path& out);

}  // namespace yoha::tools
