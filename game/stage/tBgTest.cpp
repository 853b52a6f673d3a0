/*
 * Builds a dungeon stage with a sea task whose ownership moves during its life. load creates the
 * sea and fills in its shader, textures and "Sea" values, start passes it to the scheduler, and
 * kill ends it through the plain pointer that stays behind. A missing shader is only a warning:
 * load still succeeds and the later steps find no sea to act on.
 */
#include "stage/tBgTest.h"

#include <string>

#include "file/cJsonUtil.h"
#include "graphics/ShaderFile.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "stage/tSea.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"
#include "system/sTask.h"

tBgTest::tBgTest(cBgDatabase& database) : tBgDungeon(database) {}

tBgTest::~tBgTest() = default;

bool tBgTest::load() {
    tBg::load();
    loadResourceList();
    applyBgObjectFromJson();

    mpSeaHeld.reset();
    mpSea = nullptr;
    std::shared_ptr<Zarnik::CShader> shader = Vx::ShaderFile::load(mSeaShaderPath, &tSea::getVertexFormats());
    if (!shader) {
        VX_WARNING("tBgTest::load: no sea program (%s); the stage has no sea", mSeaShaderPath.c_str());
        return true;
    }
    auto sea = std::make_unique<tSea>(this);
    sea->mHeight = 0.0f;
    sea->mShader = std::move(shader);
    const Vx::sTexture* textures = Vx::sTexture::get();
    const Zarnik::CViewBase** views[3] = {&sea->mpNormalMaps[0], &sea->mpNormalMaps[1], &sea->mpEnvSphere};
    for (size_t i = 0; i < 3; ++i)
        *views[i] = textures ? textures->getTextureView(Vx::sTexture::nameToId(kSeaTextures[i])) : nullptr;

    const std::string path = getDatabase().getDefinePath();
    const Vx::cJsonUtil held(path.c_str());
    if (const Vx::cResourceJson* json = held.getJson(); json && json->getRoot().is<picojson::object>()) {
        if (const picojson::value* block = Vx::jsonFind(json->getRoot().get<picojson::object>(), "Sea")) {
            const picojson::object* first = Vx::jsonFirstObject(*block, path.c_str(), "Sea");
            // Only the first object of the block is applied.
            if (first) sea->readJson(*first);
        }
    }
    mpSea = sea.get();
    mpSeaHeld = std::move(sea);
    return true;
}

void tBgTest::start() {
    tBgDungeon::start();
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        // release comes only after add has succeeded; if the scheduler refuses the task, or there
        // is none, the stage still owns the sea and frees it.
        if (mpSeaHeld && tasks->add(mpSeaHeld.get(), kTaskList)) mpSeaHeld.release();
    }
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->mClearColor = kClearColor;
}

void tBgTest::kill() {
    tBgDungeon::kill();
    if (mpSea) mpSea->kill();
    // Cleared so that getSea does not hand out a task that has been told to end.
    mpSea = nullptr;
}
