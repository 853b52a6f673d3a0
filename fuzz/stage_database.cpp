// The stage database: "Param/Bg/Database.json", the definition of the stage in the folder
// "Param/Bg/Fuzz" (Define.json, then its GetItem.json and ResourceList.json) and the enemy
// levels, one after another, split at the separator line "--next--"; a file the input does not
// reach is missing. GetItem.json and the enemy levels are made resident first, as the common
// archives leave them. The stage manager sets up; then every stage is read twice, its extra
// resources loaded, its queries asked, a task made and killed, and its resources freed. The
// definition's "Tanbo" block is read by a paddy field task, its "Soil" block by a soil, its
// "Water" and "WaterHigh" blocks by a flat water surface. The set-up also reads the
// gathering-point records of the database's "Model" member.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "event/cEvComMaterialSource.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "stage/tSoil.h"
#include "stage/tTanbo.h"
#include "stage/tWaterFlat.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"

namespace {

const char* const kFiles[] = {sBg::kDatabasePath, "Param/Bg/Fuzz/Define.json", "Param/Bg/Fuzz/GetItem.json",
                              "Param/Bg/Fuzz/ResourceList.json", sBg::kEnemyLevelPath};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    yoha::fuzz::writeDataFiles(data, size, kFiles);
    Vx::sFile file(1);
    {
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        const int32_t items = file.read(Vx::cPath(kFiles[2]), sync);
        const int32_t levels = file.read(Vx::cPath(kFiles[4]), sync);
        sBg stages;
        stages.setup();
        {
            // The paddy's "Tanbo" block of the same definition, as the village stage reads it.
            tTanbo paddy(tTanbo::KIND_PADDY);
            paddy.readParamJson(kFiles[1]);
            tTanbo::sMaterials = {};
            // The soil's "Soil" block of the same definition.
            tSoil soil;
            soil.readParamJson(kFiles[1]);
            // The paddy water's two blocks, one over the other, and its quad.
            tWaterFlat water(nullptr, {});
            water.readJsonFile(kFiles[1], "Water");
            water.readJsonFile(kFiles[1], "WaterHigh");
            water.updateA();
        }
        for (const uint32_t hash : stages.getDatabaseHashes()) {
            cBgDatabase* stage = stages.getDatabase(hash);
            stage->readResource();
            stage->readResource();
            stage->loadExResources();
            (void)stage->getEnemyLevel();
            (void)stage->getPlaceName(-1);
            (void)stage->findLocatorByName("-Entry");
            (void)stage->getSeason(cBgDatabase::SEASON_SUMMER);
            stage->readSeasonArchives(cBgDatabase::SEASON_WINTER, 1);
            if (tBg* task = stages.createTask(stage->mName)) {
                stages.addTask(task);
                (void)stages.getCurrentDatabase();
                stage->freeResource();
                stage->freeResource();
                delete task;
            }
        }
        stages.killTasks();
        file.waitIdle();
        file.release(items);
        file.release(levels);
    }
    sBg::getResourceExTable().clear();
    cEvComMaterialSource::releaseDatabase();
    file.waitIdle();
    return 0;
}
