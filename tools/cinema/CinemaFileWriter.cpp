/*
 * Describes cut-scene files as StageJson trees and has writeStageJson turn them into text. The
 * sample function feeds both writers and returns paths with their texts, writing nothing to disk.
 */
#include "cinema/CinemaFileWriter.h"

namespace yoha::tools {

std::string writeCinemaDatabase(const std::vector<std::string>& names) {
    return writeStageJson(StageJson::object({{"Demo", StageJson::texts(names)}}));
}

std::string writeCinemaDefine(const CinemaDefineDesc& desc) {
    std::vector<StageJson> settings;
    for (const StageKeys& keys : desc.mSettings) settings.push_back(toObject(keys));
    // Held as a list of pairs so that the members are handed on in this order, with the extra ones
    // last.
    std::vector<std::pair<std::string, StageJson>> members = {
        {"-", StageJson::list(std::move(settings))}, {"Resource", StageJson::texts(desc.mResources)}};
    for (const auto& member : desc.mExtra) members.push_back(member);
    return writeStageJson(StageJson::object(std::move(members)));
}

std::vector<std::pair<std::string, std::string>> writeSampleCinemaFiles() {
    CinemaDefineDesc opening;
    opening.mSettings = {{{"mBgDir", "Home"}, {"ExArchives", "Ex/A.arc,,Ex/B.arc"}}, {{"mBgDir", "Village"}}};
    opening.mResources = {"Model/Cinema/Opening/Girl/Girl.zkmdl", "Model/Cinema/Opening/Girl/Walk.zkanm",
                          "Model/Cinema/Opening/Anm_Camera_Cut1.zkanm",
                          "Model/Cinema/Opening/Anm_Camera_Cut2.zkanm",
                          "Model/Cinema/Opening/Anm_Camera_Cut3.zkanm"};
    CinemaDefineDesc ending;
    ending.mSettings = {{{"mBgDir", "Sea"}}};
    ending.mResources = {"Model/Cinema/Ending/Anm_Camera_Cut1.zkanm"};
    // The names in the database are also the folder names of the Define.json paths, so renaming a
    // cut-scene means changing both. The first one's "ExArchives" has an empty item between its
    // two commas.
    return {{"Param/Cinema/Database.json", writeCinemaDatabase({"Opening", "Ending"})},
            {"Param/Cinema/Opening/Define.json", writeCinemaDefine(opening)},
            {"Param/Cinema/Ending/Define.json", writeCinemaDefine(ending)}};
}

}  // namespace yoha::tools
