#include "stage/cBgScene.h"

#include "event/sCinema.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

}  // namespace

cBgScene::~cBgScene() = default;

void cBgScene::update() {
    ++mUpdateCount;
    for (const std::unique_ptr<iBgWeather>& weather : mWeathers) weather->update();
}

cBgSceneParam* cBgScene::addSceneParam(const std::string& path) {
    Vx::sFile* files = Vx::sFile::get();
    Vx::cFileContents* entry = files ? files->find(path) : nullptr;
    const auto* table = entry ? entry->getResource<cResourceCsvBgScene>() : nullptr;
    if (!table) {
        VX_WARNING("cBgScene::addSceneParam: %s is not loaded", path.c_str());
        return nullptr;
    }
    // One more reference on the entry: the table lives as long as the parameter.
    const int32_t handle = files->read(Vx::cPath(path.c_str()));
    mSceneParams.push_back(std::make_unique<cBgSceneParam>(handle, *table));
    return mSceneParams.back().get();
}

cBgSceneParam* cBgScene::findMainParam() const {
    for (const std::unique_ptr<cBgSceneParam>& param : mSceneParams) {
        if (param->mbMain) return param.get();
    }
    return nullptr;
}

bool cBgScene::needsApply() const {
    if (mSceneParams.empty()) return false;
    if (mRefreshMode == REFRESH_ALWAYS || mRefreshMode == REFRESH_NEXT) return true;
    if (!mpStage || mpStage->getFrameCount() < kFreeApplyFrames) return true;
    for (const std::unique_ptr<cBgSceneParam>& param : mSceneParams) {
        if (param->isFading()) return true;
    }
    if (mOverwrite.mbChanged) return true;
    const cSpecDate* date = currentDate();
    const sCinema* cinema = sCinema::get();
    return date && !date->isClockStill() && !(cinema && cinema->isPlaying());
}

void cBgScene::applyParams() {
    if (!needsApply()) return;
    Vx::Vec3 sun{0.0f, 0.0f, 0.0f};
    const cSpecDate* date = currentDate();
    if (date && mpStage && mpStage->getDatabase().hasStageFlag(cBgDatabase::FLAG_DIR_LIGHT_SUN)) {
        sun = date->mSunDirection;
        if (sun.y < 0.0f) sun = {-sun.x, -sun.y, -sun.z};
    }
    for (const std::unique_ptr<cBgSceneParam>& param : mSceneParams) param->update(mpStage, sun);
    mOverwrite.apply();
    if (mRefreshMode == REFRESH_NEXT) mRefreshMode = REFRESH_NONE;
    ++mApplyCount;
}

void cBgScene::setOverrideTime(uint8_t season, uint8_t weather, uint8_t slot) {
    if (cBgSceneParam* main = findMainParam()) main->setOverrideTime(season, weather, slot);
}

void cBgScene::setExRow(const std::string& to, float frames) {
    cBgSceneParam* main = findMainParam();
    if (main && main->setExRow(Vx::hashString(to), frames)) mRefreshMode = REFRESH_NEXT;
}

void cBgScene::setExRows(const std::string& from, const std::string& to, float frames) {
    cBgSceneParam* main = findMainParam();
    if (main && main->setExRows(Vx::hashString(from), Vx::hashString(to), frames))
        mRefreshMode = REFRESH_NEXT;
}
