// A stage task's load: "Param/Bg/Fuzz/Define.json", then ResourceList.json and BgObject.json of
// the same folder, split at the separator line "--next--"; a file the input does not reach is
// missing. The definition is read into a database, the task of its class is built, initialised
// twice, asked its queries, run through one start (which reads BgObject.json's "Filter" into
// the tone map, bloom, shadows and depth of field) and frame, killed and deleted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "file/sFile.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cToneMap.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "stage/cBgDatabase.h"
#include "stage/tBg.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"

namespace {

const char* const kFiles[] = {"Param/Bg/Fuzz/Define.json", "Param/Bg/Fuzz/ResourceList.json",
                              "Param/Bg/Fuzz/BgObject.json"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    yoha::fuzz::writeDataFiles(data, size, kFiles);
    Vx::sFile file(1);
    {
        Vx::sRenderer renderer;
        Vx::sShadow shadow;
        Vx::cToneMap toneMap;
        Vx::cDepthOfField dof;
        toneMap.regist();
        dof.regist();
        cBgDatabase database("Fuzz", "Fuzz");
        std::unique_ptr<tBg> stage(tBg::createByClass(database));
        stage->initialize();
        stage->initialize();
        (void)stage->findModel(Vx::hashPath("Model/Bg/A.zkmdl"), 1);
        (void)stage->findModelByName("A");
        (void)stage->findBgObject("A");
        (void)stage->getBgFlag(Vx::hashString("Lit"));
        (void)stage->getDayIlluminate();
        tBg::RAY_RESULT_T result;
        stage->castRayBetween(Vx::Vec3(0, 100, 0), Vx::Vec3(0, -100, 0), result);
        stage->start();
        stage->updateA();
        stage->updateB();
        stage->updateC();
        stage->draw();
        stage->kill();
    }
    file.waitIdle();
    return 0;
}
