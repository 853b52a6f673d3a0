#pragma once
#include <picojson.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "math/cRangeValue.h"

// How a character kind's model is set up: which meshes each body variant shows, the eyes,
// mouth and look-at joints, the joints that idle by themselves and the foot wear the step
// sounds depend on. The three texts that place the model files are set by the kind's record.
class cChrDbModel {
public:
    static constexpr size_t kEyeAxisCount = 7;
    static constexpr const char* kEyeAxisNames[kEyeAxisCount] = {"X", "Y", "Z", "W", "X-", "Y-", "Z-"};
    static constexpr size_t kFootMaterialCount = 11;
    static constexpr const char* kFootMaterialNames[kFootMaterialCount] = {
        "Barefoot", "Waraji",  "Geta",  "Hoof",   "Fish", "Shell",
        "Robot",    "ExLight", "Light", "Middle", "Heavy"};
    static constexpr uint8_t kNone = 255;
    static constexpr float kDefaultNeckLimit = 1.0471976f;  // pi / 3

    struct VISIBLE_MESH_T {
        std::string mName;
        uint32_t mBodies = 0;  // bit n: body variant n
    };
    struct JOINT_T {
        std::string mName;
        Vx::Vec3 mOffset{0.0f, 0.0f, 0.0f};
    };
    struct LOOKAT_T {
        std::string mName;  // the neck joint; empty: no look-at
        Vx::Vec3 mOffset{0.0f, 0.0f, 0.0f};
        uint8_t mEyeAxis = kNone;
        float mNeckLimitAngle = kDefaultNeckLimit;  // radians
        std::string mEyeMaterialName;
        Vx::cRangeValue<Vx::Vec2> mEyeLimitUv{Vx::Vec2{-1.0f, -1.0f}, Vx::Vec2{1.0f, 1.0f}};
    };
    struct FOOT_WEAR_T {
        uint8_t mMaterial = 0;  // kNone: a name outside the table
        float mHeight = 0.0f;
        std::vector<std::string> mMeshNames;
    };

    cChrDbModel() = default;
    virtual ~cChrDbModel() = default;

    // Fills the lists and blocks from the "Model" element. A member of the wrong shape
    // raises the JSON type error (std::runtime_error).
    void read(const picojson::object& element);

    std::string mCategory;  // first folder below "Model/Character/"
    std::string mFolder;    // second folder
    std::string mName;
    std::vector<VISIBLE_MESH_T> mVisibleMeshes;
    std::vector<JOINT_T> mEyes;
    JOINT_T mMouth;
    LOOKAT_T mLookat;
    std::vector<std::string> mIdleJoints;
    std::vector<FOOT_WEAR_T> mFootWears;
    uint8_t mFootWearBare = kNone;
};
