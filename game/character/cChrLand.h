#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "math/Vector.h"

class tCharacter;
struct CHR_FOOT_REQUEST_T;

// A character's footing: the effects and sounds of its foot events, picked by the ground
// under it and the foot wear it has on, and (as an object) a foot tracker that notices one
// foot of the player touching down, so water and soil can react to the step.
class cChrLand {
public:
    static constexpr uint32_t kMaterialCount = 11;
    static constexpr uint32_t kGroundCount = 6;
    static constexpr uint32_t kEventCount = 8;
    static constexpr uint32_t kVariantCount = 2;
    static constexpr uint32_t kEffectSlots = 4;
    enum GROUND : uint8_t { GROUND_DIRT, GROUND_STONE, GROUND_WOOD, GROUND_GRASS, GROUND_MUD, GROUND_WATER };
    enum EVENT : uint8_t {
        EVENT_WALK,
        EVENT_TAKEON,
        EVENT_JUMP,
        EVENT_DOWN,
        EVENT_BOUND,
        EVENT_BOUNDS,
        EVENT_STYLISH,
        EVENT_RUSH
    };
    static constexpr const char* kPath = "Param/Game/FootSound.csvfs";
    // Water this deep over the ground is "Water"; shallower it is "Mud".
    static constexpr float kDeepWater = 10.0f;
    // A point further than this share of the character's height from its centre is too far
    // from the ground for effects.
    static constexpr float kNearHeightRate = 0.6f;
    // The tracker: a foot rises at this height and touches down again at the lower one.
    static constexpr float kRaisedHeight = 10.0f;
    static constexpr float kDownHeight = 3.0f;

    struct MATERIAL_SCALE_T {
        float mEffect;
        float mSoundDistance;
    };
    static const MATERIAL_SCALE_T kMaterialScales[kMaterialCount];
    struct EVENT_PARAM_T {
        float mPitchMin;
        float mPitchMax;
        float mSoundDistance;
    };
    static const EVENT_PARAM_T kEventParams[kEventCount];
    // Effect list names by [ground][event][variant]; null: none.
    static const char* const kEffectNames[kGroundCount][kEventCount][kVariantCount];

    // The level of the water the character stands in (true), or false when it stands in none.
    // The water surfaces answer through this; by default the character's effect receiver of
    // this frame counts when it is a water surface, at the height of its plane.
    using WaterQuery = std::function<bool(const tCharacter& character, float* level)>;
    static void setWaterQuery(WaterQuery query);
    static bool findWaterLevel(const tCharacter& character, float* level);

    // Fills the process-wide step sound table from the loaded foot sound table; called once
    // when the character database is set up. Sounds the sound map lacks are logged and stay
    // silent.
    static void setupStaticData();
    // The sound index of a cell of the table, -1 for none.
    static int16_t getFootSound(uint32_t material, uint32_t ground, uint32_t event, uint32_t variant);
    // The ground kind under the character; a point without target is moved onto the water.
    static uint8_t findGround(const tCharacter& character, Vx::Vec3* point = nullptr);
    // Plays the effects and sounds of the character's foot request.
    static void spawnFx(CHR_FOOT_REQUEST_T& request);

    cChrLand(tCharacter* owner, std::string jointName, const Vx::Vec3& offset);
    virtual ~cChrLand() = default;
    // Once a frame by the owner: follows the foot and sends one effect hit per touch-down.
    void update();

    tCharacter* mpOwner;
    uint8_t mState = 0;  // 0 down, 1 raised
    std::string mJointName;
    Vx::Vec3 mOffset;
    int32_t mJoint = -1;  // cached joint index, -1 until found
    float mHeight = 0.0f;
};
