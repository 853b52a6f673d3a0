#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <picojson.h>

#include "math/Vector.h"
#include "math/cRangeValue.h"

// The settings a stage gives one camera component, from an element of its "CameraData"
// list. Absent keys keep the defaults below, which are also what a component made without
// a block uses.
class iCameraComponentData {
public:
    enum : uint8_t { KIND_FIX = 0, KIND_SIDE = 1, KIND_BEHIND = 2, KIND_WORLD_MAP = 3, KIND_HANASAKA = 4 };

    // Virtual: the stage database deletes its blocks through the base.
    virtual ~iCameraComponentData() = default;

    // The block named by the element's "Name" ("Fix", "Side", "Behind", "WorldMap",
    // "Hanasaka") with its keys read, or null for any other name. A key whose value is not
    // text keeps its default, logged with file (the definition file it came from).
    static std::unique_ptr<iCameraComponentData> create(const picojson::object& object,
                                                        const std::string& file = std::string());

    virtual uint8_t getKind() const = 0;
    virtual void readJson(const picojson::object& object) = 0;

protected:
    // Whether a key is present as text or a number; another shape is logged and skipped.
    bool has(const picojson::object& object, const char* key) const;

private:
    std::string mFile;
};

class cCameraComponentFixData : public iCameraComponentData {
public:
    uint8_t getKind() const override { return KIND_FIX; }
    void readJson(const picojson::object& object) override;

    Vx::Vec3 mPosition{0.0f, 0.0f, -1000.0f};
    Vx::Vec3 mLookat{0.0f, 0.0f, 0.0f};
    float mFov = 39.5f;
    float mTwist = 0.0f;
    float mPanRate = 0.1f;
};

// Angles are kept in radians: the file gives degrees.
class cCameraComponentSideData : public iCameraComponentData {
public:
    uint8_t getKind() const override { return KIND_SIDE; }
    void readJson(const picojson::object& object) override;

    float mStandard_OffsetHeight = 180.0f;
    float mStandard_OffsetFront = -70.0f;
    float mStandard_OffsetDepth = -1200.0f;
    float mStandard_VelocityRate = 1.0f;
    Vx::Vec2 mStandard_VelocityAngle{0.20943952f, 0.034906585f};
    float mDown_OffsetHeight = 0.0f;
    float mDown_OffsetAngleY = 0.10471976f;
    Vx::Vec2 mEnemy_OffsetAngle{0.08726646f, -0.04363323f};
    float mEnemy_OffsetDepth = -950.0f;
};

// mDefaultAngleV stays in degrees; the component converts it.
class cCameraComponentBehindData : public iCameraComponentData {
public:
    uint8_t getKind() const override { return KIND_BEHIND; }
    void readJson(const picojson::object& object) override;

    Vx::Vec3 mLookatOffset{0.0f, 135.0f, 0.0f};
    float mFov = 50.0f;
    float mDistance = 350.0f;
    float mDefaultAngleV = -4.0f;
};

class cCameraComponentWorldMapData : public iCameraComponentData {
public:
    uint8_t getKind() const override { return KIND_WORLD_MAP; }
    void readJson(const picojson::object& object) override;

    float mZoomLength = 400.0f;
    Vx::cRangeValue<float> mLookAngle{80.0f, 45.0f};
    float mFov = 60.0f;
};

class cCameraComponentHanasakaData : public iCameraComponentData {
public:
    uint8_t getKind() const override { return KIND_HANASAKA; }
    void readJson(const picojson::object& object) override;

    Vx::cRangeValue<Vx::Vec3> mLookat{Vx::Vec3(0.0f, 440.0f, 0.0f), Vx::Vec3(0.0f, 440.0f, 0.0f)};
    Vx::Vec2 mHeightLow{0.0f, 0.0f};
    Vx::Vec2 mHeightHigh{0.0f, 0.0f};
    float mDepth = -1000.0f;
    Vx::cRangeValue<float> mFov{40.0f, 60.0f};
    Vx::cRangeValue<float> mZoomRange{300.0f, 1000.0f};
};
