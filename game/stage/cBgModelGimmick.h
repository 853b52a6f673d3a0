#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "stage/cBgModel.h"

namespace Zarnik {
struct JOINT_INSTANCE_T;
}

// A stage model with extra animations: create registers the animation files the stage
// database relates to its path.
class cBgModelWithAnimation : public cBgModel {
public:
    using cBgModel::cBgModel;
    uint8_t getKind() const override { return KIND_ANIMATION; }
};

// The sky dome: its "Rotate_Sky" joint turns with the sun, its cloud materials scroll with
// the wind, and before drawing it places the light-shaft filter's light on the sun. Any of
// these parts that the model lacks only loses its own effect.
class cBgModelSkydome : public cBgModel {
public:
    static constexpr uint32_t kTopClouds = 3;
    static constexpr uint32_t kHorizonClouds = 4;
    static const char* const kTopCloudNames[kTopClouds];
    static const char* const kHorizonCloudNames[kHorizonClouds];
    static constexpr float kSunDistance = 100000.0f;

    struct MATERIAL_SLOT_T {
        int32_t mIndex = -1;
        float mAuthored = 0.0f;  // the material's first UV-scroll time as loaded
    };

    cBgModelSkydome(tBg* stage, std::string path, std::shared_ptr<Vx::cModel> model);
    uint8_t getKind() const override { return KIND_SKYDOME; }
    void update(float step) override;
    void preDraw() override { updateLightShaft(); }
    void updateLightShaft();
    // The material's index by name and its authored first UV-scroll time; -1 when absent.
    MATERIAL_SLOT_T findMaterialSlot(const char* name) const;

    // -1 without the sky joint.
    int32_t mSkyOffsetId = -1;
    std::array<MATERIAL_SLOT_T, kTopClouds> mTopClouds;
    std::array<MATERIAL_SLOT_T, kHorizonClouds> mHorizonClouds;
    float mHorizonFactor = 1.0f;
    float mSunScreen[2];
    // The scale the object puts into the model's matrix (the model object takes its own).
    Vx::Vec3 mScale{1.0f, 1.0f, 1.0f};

private:
    // The sky offset's stored record, or null.
    const Vx::cModel::TRANSFORM_OFFSET_T* findSkyOffset() const;
};

// A gate door that opens when struck from its open side and only knocks otherwise.
class iBgModelGate : public cBgModel {
public:
    static constexpr uint16_t kKnockSound = 1342;
    static constexpr float kSoundDistance = 1000.0f;
    static constexpr int32_t kShakeFrames = 50;

    using cBgModel::cBgModel;
    void onHit(iBgObject& object, const STRIKER_T* striker, const CONTACT_T* contact) override;
    virtual void open(iBgObject& object);
    virtual uint16_t getOpenSound() const = 0;
    // Whether the striker is a character standing on the side the door's negative local X
    // axis faces.
    bool isOpenSide(const iBgObject& object, const STRIKER_T* striker) const;
    bool isOpen() const { return mbOpen != 0; }

    uint8_t mbOpen = 0;
    // The last sound started and the knock pitch picked (0 before any).
    uint16_t mLastSound = 0;
    float mLastPitch = 0.0f;
};

class cBgModelGateKabuki : public iBgModelGate {
public:
    static constexpr const char* kOpenAnimation = "Model/Bg/Kin/L05_GateKabuki/Anm_Open.zkanm";
    using iBgModelGate::iBgModelGate;
    uint8_t getKind() const override { return KIND_GATE_KABUKI; }
    uint16_t getOpenSound() const override { return 1343; }
};

class cBgModelGateYagura : public iBgModelGate {
public:
    static constexpr const char* kOpenAnimation = "Model/Bg/Kin/L05_GateYagura/Anm_Open.zkanm";
    using iBgModelGate::iBgModelGate;
    uint8_t getKind() const override { return KIND_GATE_YAGURA; }
    uint16_t getOpenSound() const override { return 1344; }
};

// The spring mushroom: its three "Mush" parts wobble when struck and settle by 5 % a frame.
class cBgModelGimSpring : public cBgModel {
public:
    static constexpr uint16_t kBoundSound = 1362;
    static constexpr float kSoundDistance = 1000.0f;

    using cBgModel::cBgModel;
    uint8_t getKind() const override { return KIND_GIM_SPRING; }
    void update(float step) override;
    void onEventHit(iBgObject& object, const Vx::Vec3& eventPosition, const Vx::Vec3& contact,
                    const Vx::Vec3& direction) override;
    void onHit(iBgObject& object, const STRIKER_T* striker, const CONTACT_T* contact) override;
    void startWobble(const Vx::Vec3& contact, const Vx::Vec3& direction);

    std::array<Zarnik::JOINT_INSTANCE_T*, 3> mParts{};
    float mAmplitude = 0.0f;
    Vx::Vec3 mAxis{0.0f, 0.0f, 1.0f};
    float mPhase = 0.0f;
};
