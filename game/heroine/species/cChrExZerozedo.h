#pragma once
#include <picojson.h>

#include <string>

#include "character/iChrDatabaseEx.h"
#include "character/iChrEx.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"

// The geared figure: four gear joints turn at fixed rates and up to seven cloth joints swing;
// the swing fades out while it sits and back in when it stands.
class cChrExZerozedo : public iChrEx {
public:
    // The record's cloth swings and gear speeds.
    class cDatabaseEx : public iChrDatabaseEx {
    public:
        static constexpr size_t kClothCount = 7;
        // Frames of one standard gear turn when the record names none: one turn a second at
        // the default frame rate. The gear phase divides by it, so it must not stay 0.
        static constexpr float kDefaultStandardRotateSpeed = 60.0f;
        struct CLOTH_T {
            std::string mJointName;
            // Swing limits, in radians.
            Vx::cRangeValue<float> AngleRange;
            // Swing period in frames.
            float mRotateCycle = 0.0f;
        };

        // Reads the gear keys and "Clothes" of the "Ex" object. A "Clothes" that is not an
        // array of objects raises the JSON type error (std::runtime_error); elements past the
        // seventh are left out with a warning.
        void read(const picojson::object& ex);

        CLOTH_T mClothes[kClothCount];
        float mGear_RotateRate_Base = 1.0f;
        float mGear_RotateRate_Small = 1.0f;
        float mGear_RotateRate_Mid = 1.0f;
        float mGear_RotateRate_Large = 1.0f;
        float mGear_Standard_RotateSpeed = kDefaultStandardRotateSpeed;
    };

    // The fade of the swing, frames.
    static constexpr float kSwingFadeFrames = 60.0f;
    // At or below this many frames a standard turn would divide by (nearly) zero: the gears
    // stand still.
    static constexpr float kMinStandardRotateSpeed = 1e-5f;

    explicit cChrExZerozedo(tCharacter& owner);
    ~cChrExZerozedo() override;

    // Full swing, gear phase 0.
    void reset() override;
    void updateA() override;

    // The swing's amplitude factor, 0 to 1.
    Vx::cEasing<float> mSwing;
    // The standard gear angle in radians; grows without bound.
    float mGearPhase = 0.0f;
};
