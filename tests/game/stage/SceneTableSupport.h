#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageLoadFixture.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "stage/cResourceCsvBgScene.h"
#include "state/cSpecDate.h"
#include "table/cCsvTableWriter.h"

namespace yoha::test {

using SceneRow = std::map<std::string, std::string>;

// Scene tables written by the table writer and read through the real file callback, with the
// scene's neighbours a stage would have made: one light group with a directional light, one
// fog group, the shadow, and a renderer with the colour-cinesco and god-ray filters. The
// calendar's time slots are set to fixed ranges (restored afterwards).
class SceneTableFixture : public StageLoadFixture {
protected:
    // Dawn, Sunrise, Morning, Afternoon, SunsetY, SunsetR, Dusk, Night.
    static constexpr float kSlots[8][2] = {{10, 30},   {30, 60},   {60, 120},  {120, 200},
                                           {200, 230}, {230, 250}, {250, 270}, {290, 350}};

    void SetUp() override {
        StageLoadFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvBgScene);
        for (int i = 0; i < 8; ++i) {
            mSavedSlots[i] = cSpecDate::sTimeRanges[i];
            cSpecDate::sTimeRanges[i] = Vx::cRangeValue<float>(kSlots[i][0], kSlots[i][1]);
        }
        mLights = std::make_unique<Vx::sLight>();
        auto group = std::make_unique<Vx::cLightGroup>();
        group->mDirectionalLights.push_back(std::make_unique<Vx::cDirectionalLight>());
        mLights->mGroups.push_back(std::move(group));
        mFogs = std::make_unique<Vx::sFog>();
        mFogs->addGroup(std::make_unique<Vx::cFogGroup>());
        mShadow = std::make_unique<Vx::sShadow>();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mCinesco = std::make_unique<Vx::cColorCinesco>();
        mGodRay = std::make_unique<Vx::cGodRay>();
        mCinesco->regist();
        mGodRay->regist();
    }
    void TearDown() override {
        if (mRenderer) {
            mRenderer->removeFilter(mCinesco.get());
            mRenderer->removeFilter(mGodRay.get());
        }
        mGodRay.reset();
        mCinesco.reset();
        mRenderer.reset();
        mShadow.reset();
        mFogs.reset();
        mLights.reset();
        for (int i = 0; i < 8; ++i) cSpecDate::sTimeRanges[i] = mSavedSlots[i];
        StageLoadFixture::TearDown();
    }

    static std::string writeTable(const std::vector<std::string>& header, const std::vector<SceneRow>& rows) {
        tools::cCsvTableWriter writer(header);
        for (const SceneRow& row : rows) writer.addRow(row);
        return writer.write();
    }
    // The table as the file manager builds it from the written bytes.
    const cResourceCsvBgScene& load(const std::vector<std::string>& header, const std::vector<SceneRow>& rows,
                                    const std::string& path = "Param/Bg/Field/Scene.csvbs") {
        resident(path, writeTable(header, rows));
        const Vx::cFileContents* entry = mFile->find(path);
        EXPECT_NE(entry, nullptr) << path;
        const auto* table = entry ? entry->getResource<cResourceCsvBgScene>() : nullptr;
        EXPECT_NE(table, nullptr) << path;
        return *table;
    }

    // The light columns the tests read back: a row whose value is v has directional colour
    // red v, fog A near 100 v and far 100 v + 50, height fog high 10 v and low 10 v - 5.
    static std::vector<std::string> lightHeader(std::vector<std::string> more = {}) {
        std::vector<std::string> header = {"Name",
                                           "Season",
                                           "Weather",
                                           "Time",
                                           "Light_HemiSky_R",
                                           "Light_Dir_R",
                                           "Fog_DistanceA_Near",
                                           "Fog_DistanceA_Far",
                                           "Fog_Height_High",
                                           "Fog_Height_Low"};
        header.insert(header.end(), more.begin(), more.end());
        return header;
    }
    static SceneRow lightRow(const std::string& name, const std::string& season, const std::string& weather,
                             const std::string& time, float v) {
        return {{"Name", name},
                {"Season", season},
                {"Weather", weather},
                {"Time", time},
                {"Light_HemiSky_R", "1"},
                {"Light_Dir_R", std::to_string(v)},
                {"Fog_DistanceA_Near", std::to_string(100 * v)},
                {"Fog_DistanceA_Far", std::to_string(100 * v + 50)},
                {"Fog_Height_High", std::to_string(10 * v)},
                {"Fog_Height_Low", std::to_string(10 * v - 5)}};
    }
    static SceneRow timeRow(const std::string& season, const std::string& weather, const std::string& time,
                            float v) {
        return lightRow("-", season, weather, time, v);
    }
    // The value v of the row the working row holds (its directional red).
    static float valueOf(const iRCBSRow& row) {
        return row.mpObjectSet ? row.mpObjectSet->mDirColor.r : -1.0f;
    }

    Vx::cLightGroup& lightGroup() const { return *mLights->mGroups.front(); }
    Vx::cDirectionalLight& sunLight() const {
        return static_cast<Vx::cDirectionalLight&>(*lightGroup().mDirectionalLights.front());
    }
    Vx::cFogGroup& fogGroup() const { return *mFogs->mGroups.front(); }

    Vx::cRangeValue<float> mSavedSlots[8];
    std::unique_ptr<Vx::sLight> mLights;
    std::unique_ptr<Vx::sFog> mFogs;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::cColorCinesco> mCinesco;
    std::unique_ptr<Vx::cGodRay> mGodRay;
};

}  // namespace yoha::test
