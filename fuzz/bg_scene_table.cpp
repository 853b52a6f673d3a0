// Scene tables: the bytes as one ".csvbs" file read through the file manager's scene callback,
// then rows picked by season, weather and sun angle and by the names of its extra rows,
// blended, and applied to stand-in light and fog groups, the shadow and a renderer holding
// the colour-cinesco and god-ray filters.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "file/cPath.h"
#include "file/sFile.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "stage/cResourceCsvBgScene.h"
#include "state/cSpecDate.h"
#include "support/FuzzSupport.h"

namespace {

constexpr const char* kPath = "Param/Bg/Fuzz/Scene.csvbs";

struct STAND_INS_T {
    STAND_INS_T() {
        files.addReadCallback(new cFileReadCbCsvBgScene);
        auto group = std::make_unique<Vx::cLightGroup>();
        group->mDirectionalLights.push_back(std::make_unique<Vx::cDirectionalLight>());
        lights.mGroups.push_back(std::move(group));
        fogs.addGroup(std::make_unique<Vx::cFogGroup>());
        cinesco.regist();
        godRay.regist();
        // The slots leave gaps, such as 270 to 290. Of the sun angles exercise uses, 20 lies in
        // the first slot, 280 in that gap, and 0 and 355 outside them all.
        const float slots[8][2] = {{10, 30},   {30, 60},   {60, 120},  {120, 200},
                                   {200, 230}, {230, 250}, {250, 270}, {290, 350}};
        for (int i = 0; i < 8; ++i)
            cSpecDate::sTimeRanges[i] = Vx::cRangeValue<float>(slots[i][0], slots[i][1]);
    }

    Vx::sFile files{1};
    Vx::sLight lights;
    Vx::sFog fogs;
    Vx::sShadow shadow;
    Vx::sRenderer renderer;
    Vx::cColorCinesco cinesco;
    Vx::cGodRay godRay;
};

void exercise(const cResourceCsvBgScene& table) {
    const cResourceCsvBgScene::RowList& rows = table.getRowList();
    // front and back below need at least one row.
    if (rows.empty()) return;
    // Picks and blends write into clones, so the table's own rows stay as read.
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*rows.front());
    std::unique_ptr<iRCBSRow> other = iRCBSRow::clone(*rows.back());
    for (uint8_t season : {0, 2, 0xFF}) {
        for (uint8_t weather : {0, 3}) {
            for (float sun : {0.0f, 20.0f, 280.0f, 355.0f}) {
                cResourceCsvBgScene::pickTimeRow(rows, *work, season, weather, sun);
            }
        }
    }
    // Each pick goes from the previous extra row's name to the current one: extra rows A and B
    // give the pairs 0, A and then A, B.
    uint32_t previous = 0;
    for (const std::unique_ptr<iRCBSRow>& row : rows) {
        if (row->getKind() != iRCBSRow::KIND_EX) continue;
        const uint32_t hash = static_cast<const cRCBSRowEx&>(*row).mNameHash;
        cResourceCsvBgScene::pickExRows(rows, *other, previous, hash, 0.5f);
        previous = hash;
    }
    // Blends accumulate in work, while other is overwritten each time and ends as a copy of the
    // last row.
    for (const std::unique_ptr<iRCBSRow>& row : rows) {
        work->blend(*row, 0.375f);
        other->copyFrom(*row);
    }
    work->blend(*other, 1.0f);
    work->apply({0.0f, 0.0f, 0.0f}, nullptr);
    work->apply({0.25f, -0.5f, 0.75f}, nullptr);
    rows.back()->apply({0.0f, 0.0f, 0.0f}, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    // Built on the first call, after the temp folder is entered, and never deleted.
    static STAND_INS_T* standIns = new STAND_INS_T;
    yoha::fuzz::writeDataFile(kPath, data, size);
    Vx::sFile::READ_PARAM_T sync;
    // The entry is looked up straight after the read, with no waitIdle between.
    sync.mSync = 1;
    const int32_t handle = standIns->files.read(Vx::cPath(kPath), sync);
    if (handle >= 0) {
        if (const Vx::cFileContents* entry = standIns->files.findByHandle(handle)) {
            if (const auto* table = entry->getResource<cResourceCsvBgScene>()) exercise(*table);
        }
        // Released only after exercise, which uses the table held by the entry.
        standIns->files.release(handle);
    }
    return 0;
}
