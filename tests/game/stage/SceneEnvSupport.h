#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "game/sound/PlayedSounds.h"
#include "game/stage/SceneTableSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/cColorGradient.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cToneMap.h"
#include "particle/sEffect.h"
#include "stage/cBgScene.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace yoha::test {

// What a stage's scene environment meets at start: the scene-table neighbours, the tone-map,
// colour-grading and depth-of-field filters, the game's effect manager, and the sound engine on
// the null output with pool 0 filled up to the ambient and rain sounds. The calendar is the
// fixture's (its hour picks day or night when the scene recomputes the sun).
class SceneEnvFixture : public SceneTableFixture {
protected:
    static constexpr float kDayHour = 12.0f;
    static constexpr float kNightHour = 0.0f;

    void SetUp() override {
        SceneTableFixture::SetUp();
        mToneMap = std::make_unique<Vx::cToneMap>();
        mGradient = std::make_unique<Vx::cColorGradient>();
        mDof = std::make_unique<Vx::cDepthOfField>();
        for (Vx::iFilter* filter : filters()) filter->regist();
        mEffects = std::make_unique<sEffect>();
        mSounds = std::make_unique<PlayedSounds>(903);
        mDate = mSpec->getDate();
        mDate->mDate.mMonth = 0;
        mDate->mClimates[0].mWeather = cSpecDate::WEATHER_SUN;
        mDate->mClimates[1].mWeather = cSpecDate::WEATHER_SUN;
        mDate->mWeatherBlend = 1.0f;
        mDate->mWindCurrent = Vx::Vec3(0.0f, 0.0f, 0.0f);
        setHour(kDayHour);
    }
    void TearDown() override {
        mSounds.reset();
        mEffects.reset();
        for (Vx::iFilter* filter : filters()) mRenderer->removeFilter(filter);
        mDof.reset();
        mGradient.reset();
        mToneMap.reset();
        SceneTableFixture::TearDown();
    }
    std::vector<Vx::iFilter*> filters() const { return {mToneMap.get(), mGradient.get(), mDof.get()}; }

    void setHour(float hour) {
        mDate->mDate.mTime = hour;
        mDate->updateSun();
    }
    bool isDay() const { return mDate->isDaytime(); }
    void setPlayerLight(bool lit) {
        cSpecCharacter* player = mSpec->getCharacter();
        player->mFlags = lit ? (player->mFlags | cSpecCharacter::FLAG_ILLUMINATE)
                             : (player->mFlags & ~cSpecCharacter::FLAG_ILLUMINATE);
    }
    // The calendar's weather, shown at once.
    void setWeather(uint8_t weather) {
        mDate->mClimates[0].mWeather = weather;
        mDate->mClimates[1].mWeather = weather;
        mDate->mForceWeather = 255;
    }

    // A stage of its own database (not read from files) with the given ambient group.
    std::unique_ptr<tBg> makeBareStage(const std::string& name, uint8_t envSound = 0) {
        mDatabases.push_back(makeStageDatabase(name));
        cBgDatabase& database = *mDatabases.back();
        database.mStage = name;
        database.mEnvSound = envSound;
        database.mFolder = std::string("Param/Bg/") + name;
        return std::make_unique<tBg>(database);
    }

    // The live engine channel of the key, or null.
    Vx::cAudioChannel* channel(int32_t key) const { return mSounds->engine->findChannel(key); }
    // The pool 0 sounds playing now (ended channels wait in the engine's list until its update).
    std::vector<uint16_t> played() const {
        std::vector<uint16_t> ids;
        for (const Vx::cAudioChannel* live : mSounds->engine->getChannels()) {
            if (live->isLiveChannel() && live->getPool() == &mSounds->front->getPool(0))
                ids.push_back(live->getSoundId());
        }
        return ids;
    }

    std::unique_ptr<Vx::cToneMap> mToneMap;
    std::unique_ptr<Vx::cColorGradient> mGradient;
    std::unique_ptr<Vx::cDepthOfField> mDof;
    std::unique_ptr<sEffect> mEffects;
    std::unique_ptr<PlayedSounds> mSounds;
    std::vector<std::unique_ptr<cBgDatabase>> mDatabases;
    cSpecDate* mDate = nullptr;
};

}  // namespace yoha::test
