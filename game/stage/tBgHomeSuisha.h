#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "stage/tBgHome.h"

class cBgModel;
class iBgObject;

// The scene at the water wheel and its mill: the wheel model turns, mills while the paddy's
// hulling runs on the water-wheel mill, knocks its pestles in time with the milling animation,
// and keeps its ambient sounds until the stage goes.
class tBgHomeSuisha : public tBgHome {
public:
    static constexpr const char* kWheelName = "Suisha";
    static constexpr const char* kAnimations[2] = {"Model/Bg/Mura/Naka/Naka_Suisya/Anm_Normal.zkanm",
                                                   "Model/Bg/Mura/Naka/Naka_Suisya/Anm_Seimai.zkanm"};
    static constexpr int32_t kMillAnimation = 1;
    // The paddy's hulling step and the water-wheel mill as its tool.
    static constexpr uint8_t kHullingStep = 10;
    static constexpr uint8_t kMillTool = 11;
    static constexpr float kAnimationBlend = 6.0f;
    static constexpr float kAnimationSpeed = 0.6f;
    struct SOUND_T {
        uint16_t mSound;
        Vx::Vec3 mPoint;
    };
    static constexpr SOUND_T kWheelSound{1333, {82.0f, 24.0f, 89.0f}};
    static constexpr SOUND_T kMillSound{973, {-180.0f, 116.0f, 0.0f}};
    static constexpr float kSoundDistance = 800.0f;
    static constexpr int32_t kSoundFade = 30;
    static constexpr uint32_t kSilentStart = 8;
    // The pestles: where each knocks and the milling animation's frames at which it does.
    struct PESTLE_T {
        Vx::Vec3 mPoint;
        float mMarks[4];
    };
    static constexpr PESTLE_T kPestles[2] = {{{-216.0f, 0.0f, 4.0f}, {113.0f, 264.0f, 419.0f, 562.0f}},
                                             {{-216.0f, 0.0f, 90.0f}, {38.0f, 184.0f, 332.0f, 479.0f}}};
    static constexpr uint16_t kPestleSound = 1330;

    using tBgHome::tBgHome;
    ~tBgHomeSuisha() override;

    bool load() override;
    void start() override;
    void updateA() override;
    void kill() override;

    // Whether the paddy's hulling step is open on the water-wheel mill.
    static bool isMilling();
    // The wheel turns with its plain animation again and its sound stops at once (the key is
    // cleared).
    void stopWheel();
    // The marks of a pestle passed going from frame `from` to frame `to` (none when the
    // animation wrapped back).
    static bool passesMark(const PESTLE_T& pestle, float from, float to);

    iBgObject* getWheel() const { return mpWheel; }
    cBgModel* getWheelModel() const { return mpWheelModel; }
    int32_t getWheelChannel() const { return mWheelChannel; }
    int32_t getMillChannel() const { return mMillChannel; }

private:
    int32_t startSound(const SOUND_T& sound);

    int32_t mWheelChannel = 0;
    int32_t mMillChannel = 0;
    iBgObject* mpWheel = nullptr;
    cBgModel* mpWheelModel = nullptr;
    float mPrevFrame = 0.0f;
};
