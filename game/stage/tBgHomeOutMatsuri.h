#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <picojson.h>

#include "stage/tBgHomeOut.h"

class iBgObject;

// The village outdoors on festival days: the village plus paper lanterns that bob up and down
// and turn slowly, each on its own phase.
class tBgHomeOutMatsuri : public tBgHomeOut {
public:
    static constexpr uint8_t kLanternModelCount = 10;
    static const std::array<const char*, kLanternModelCount> kLanternModels;
    // Below this a move or rotate time gives no motion on its axis.
    static constexpr float kMinMotionTime = 1e-5f;

    // The motion every festival stage of the run shares; the stage definition's "Lantern"
    // block replaces it and the values stay for the next festival load.
    struct LANTERN_MOTION_T {
        float mMoveTime = 480.0f;
        float mMoveLength = 100.0f;
        float mRotateTime = 1200.0f;
    };
    struct LANTERN_T {
        iBgObject* mpObject = nullptr;
        float mBaseHeight = 0.0f;
        float mPhase = 0.0f;
    };

    using tBgHomeOut::tBgHomeOut;
    ~tBgHomeOutMatsuri() override;

    bool load() override;
    void updateA() override;

    static LANTERN_MOTION_T& getLanternMotion();
    // Takes the "Lantern" block of a definition document; a document, member or element of
    // the wrong shape is logged with the file's name and changes nothing.
    static void readLanternBlock(const picojson::value& root, const char* file);
    static bool isLanternModel(uint32_t pathHash);

    // The height offset and the yaw in degrees of a lantern at a phase.
    static float lanternHeight(float phase);
    static float lanternYaw(float phase);

    std::vector<LANTERN_T>& getLanterns() { return mLanterns; }

private:
    void moveLantern(LANTERN_T& lantern) const;

    std::vector<LANTERN_T> mLanterns;
};
