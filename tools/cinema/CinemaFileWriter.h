#pragma once
#include <string>
#include <utility>
#include <vector>

#include "stage/StageFileWriter.h"

namespace yoha::tools {

// "Param/Cinema/Database.json": the "Demo" list of cut-scene names, in order.
std::string writeCinemaDatabase(const std::vector<std::string>& names);

// A cut-scene's "Define.json": the settings list ("-", one object per entry, each with the
// given keys such as "mBgDir" and "ExArchives"), the "Resource" list, then any further members
// as given (other shapes included).
struct CinemaDefineDesc {
    std::vector<StageKeys> mSettings;
    std::vector<std::string> mResources;
    std::vector<std::pair<std::string, StageJson>> mExtra;
};
std::string writeCinemaDefine(const CinemaDefineDesc& desc);

// A small sample, path (below the data root) and text: two cut-scenes, the first with two
// settings objects and extra archives, a model with an animation and three camera cuts.
std::vector<std::pair<std::string, std::string>> writeSampleCinemaFiles();

}  // namespace yoha::tools
