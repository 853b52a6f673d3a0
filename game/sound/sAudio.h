#pragma once
#include <cstdint>
#include <vector>

#include "math/cEasing.h"
#include "system/Singleton.h"

// The game's audio front end. So far: the four category fades whose values become the
// framework audio's category volumes every frame.
class sAudio : public Vx::Singleton, public Vx::GlobalInstance<sAudio> {
public:
    static constexpr uint32_t kFadeCount = 4;

    struct FADE_T {
        bool mbActive = false;
        Vx::cEasing<float> mValue;
    };

    sAudio();
    ~sAudio() override = default;

    // Every active fade advances by dt and its value becomes the framework audio's volume of
    // category i.
    void updateFades(float dt);
    FADE_T& getFade(uint32_t index) { return mFades[index]; }

    // Reads the sound databases of the four pools and sets the pools up; once, on the thread
    // that loads the common resources. The pools come with the sound front end; until then
    // this only counts the calls.
    void loadDatabases();
    uint32_t mLoadDatabasesCount = 0;

    // Plays sound `sound` of sound pool `pool`. The pools play nothing yet: the requests
    // are recorded in mPlayed, in order.
    void play(uint32_t pool, uint32_t sound);
    struct PLAY_T {
        uint32_t mPool = 0;
        uint32_t mSound = 0;
        bool operator==(const PLAY_T&) const = default;
    };
    std::vector<PLAY_T> mPlayed;

private:
    FADE_T mFades[kFadeCount];
};
