/*
 * Holds the settings of a shot as separate blocks for its basics, movement, drawing, spreading,
 * script, physics and debris. Each block builds on iInternalData, carries its defaults beside its
 * fields and overrides readJson and writeJson. The missile, beam and laser blocks extend the
 * movement block, and the model block extends the draw block. Because values equal to the defaults
 * can be left out of the text, the defaults given here are part of the format: changing one
 * changes what existing texts mean.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "combat/cAttackData.h"
#include "combat/iInternalData.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "particle/cModelColorFadeData.h"

// The parameter blocks of a named shot (see cResourceShotElem). Every key is optional when
// read; a block writes only what differs from its defaults, apart from the members that
// name or close it.

class cShotDataBasic : public iInternalData {
public:
    // The numbers index kTypeNames, so they start at 0 and have no gaps. 255 stays clear of them
    // as the mark for no type.
    enum : uint8_t { TYPE_VULCAN = 0, TYPE_MISSILE, TYPE_BEAM, TYPE_LASER, TYPE_OPTION, TYPE_SHIELD };
    static constexpr uint8_t kTypeNone = 255;
    // Bit n belongs to entry n of kFlagNames, as FLAG_PIERCE at bit 9 does to "Pierce" at index 9.
    // A flag added here without a name would be masked out when the block is written.
    enum : uint32_t {
        FLAG_MOVE_3D = 1u << 0,
        FLAG_MOVED_MATRIX = 1u << 1,
        FLAG_NO_UPDATE_TARGET = 1u << 2,
        FLAG_FLOOR_FIX = 1u << 3,
        FLAG_WALL_FIX = 1u << 4,
        FLAG_MOVE_GROUND = 1u << 5,
        FLAG_FIELD_DISABLE = 1u << 6,
        FLAG_CLIP_DISABLE = 1u << 7,
        FLAG_POWER0_ATTACK = 1u << 8,
        FLAG_PIERCE = 1u << 9,
        FLAG_FINISH_PIERCE = 1u << 10,
        FLAG_DAMAGE_ALL_TEAM = 1u << 11,
        FLAG_RECEIVE_DAMAGE = 1u << 12,
        FLAG_END_ANM_CHANGE = 1u << 13,
        FLAG_END_PLAYER_PLANE = 1u << 14,
        FLAG_END_EFFECT_FADE = 1u << 15,
        FLAG_END_EFFECT_DETACH_ONLY = 1u << 16,
        FLAG_COORD_SOUND_DECAY_X2 = 1u << 17,
        FLAG_SINGLE = 1u << 18,
    };
    // The read and write helpers take the number of names from these sizes, so an entry added to a
    // table needs the size changed here as well.
    static const char* const kTypeNames[6];
    static const char* const kFlagNames[19];

    explicit cShotDataBasic(iInternalDataOwner* owner = nullptr) : iInternalData(owner) {}
    const char* getTypeName() const override { return "Basic"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataBasic& o) const;

    uint32_t Flag = 0;
    uint8_t Type = kTypeNone;
    int16_t mLife = 60;
    int16_t mLifeRandom = -1;
    uint8_t mHpMax = 0;
    FX_REF_T mFxMuzzle;
    FX_REF_T mFxCoord;
    FX_REF_T mFxEnd;
    Vx::Vec2 mForceBegin{0.0f, 0.0f};
    Vx::Vec2 mForceEnd{0.0f, 0.0f};
};

class cShotDataMove : public iInternalData {
public:
    // One hit sphere of "Collisions".
    struct COLLISION_T {
        float mRadius = 10.0f;
        Vx::Vec3 mOffset{0.0f, 0.0f, 0.0f};
        float mRadiusAdd = 0.0f;
        // Comparing two Collisions vectors needs this; they are matched element by element, in
        // order.
        bool operator==(const COLLISION_T& o) const {
            return mRadius == o.mRadius && mOffset == o.mOffset && mRadiusAdd == o.mRadiusAdd;
        }
    };
    // Spheres this small are left out of the written text.
    static constexpr float kMinWrittenRadius = 0.00001f;

    // A new block holds one default sphere until it is read.
    explicit cShotDataMove(iInternalDataOwner* owner = nullptr);
    // The missile, beam and laser blocks do not override this, so the name alone does not tell the
    // kinds of movement block apart.
    const char* getTypeName() const override { return "Move"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataMove& o) const;
    // The largest mRadius of the list, 0 for none.
    void updateMaxRadius();
    // Returns the stored value without looking at the list.
    float getMaxRadius() const { return mMaxRadius; }

    float mSpeed = 5.0f;
    float mAccel = 0.0f;
    int16_t mShiftAccelTime = 0;
    float mShiftAccel = 0.0f;
    Vx::cRangeValue<float> mLimitSpeed{-1000.0f, 1000.0f};
    float mRise = 0.0f;
    float mGravity = 0.0f;
    uint8_t mAimAngle = 0;
    Vx::cRangeValue<float> mAngleOffset{0.0f, 0.0f};
    std::vector<COLLISION_T> Collisions;
    Vx::Vec3 mBoundingCenter{0.0f, 0.0f, 0.0f};
    Vx::Vec2 mBoundingSize{0.0f, 0.0f};
    uint8_t mFieldHitCount = 1;
    float mFieldReflect = 0.0f;
    float mAttackSpeed = 0.0f;

protected:
    // The keys every movement block shares.
    void writeMoveLines(std::string& out, uint8_t depth) const;
    // The readJson of each movement block calls this, and each writeJson calls writeMoveLines, so
    // a new shared key needs a line in both.
    void readMoveKeys(const picojson::object& object);

    // Derived from Collisions, which is public: code that edits the list has to call
    // updateMaxRadius afterwards. Reading does so itself, and the preset fits the one default
    // sphere.
    float mMaxRadius = 10.0f;
};

class cShotDataMoveMissile : public cShotDataMove {
public:
    // The ids must run without a gap from kItemHomingTurn to kItemAllroundHomingEnd, because
    // addDebugMenu loops over that span.
    static constexpr uint32_t kItemHomingTurn = 0xA663E9E3u;
    static constexpr uint32_t kItemHomingAngle = 0xA663E9E4u;
    static constexpr uint32_t kItemStrongHomingRadius = 0xA663E9E5u;
    static constexpr uint32_t kItemHomingTimeBegin = 0xA663E9E6u;
    static constexpr uint32_t kItemHomingTimeEnd = 0xA663E9E7u;
    static constexpr uint32_t kItemAllroundHomingBegin = 0xA663E9E8u;
    static constexpr uint32_t kItemAllroundHomingEnd = 0xA663E9E9u;

    using cShotDataMove::cShotDataMove;
    void addDebugMenu(std::vector<uint32_t>& items) override;
    bool applyDebugEdit(uint32_t item, int32_t step) override;
    std::string getDebugValueText(uint32_t item) const override;
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataMoveMissile& o) const;

    float mHomingTurn = 0.1f;
    // Debug edits hold this within 0 to 180. A number from the text is just cut to eight bits.
    uint8_t mHomingAngle = 45;
    float mStrongHomingRadius = 0.0f;
    int16_t mHomingTimeBegin = 0;
    int16_t mHomingTimeEnd = -1;
    int16_t mAllroundHomingBegin = 30;
    int16_t mAllroundHomingEnd = 60;
};

// Adds one length, open to debug edits, to the movement block. The inherited constructor also
// gives it the default sphere.
class cShotDataMoveBeam : public cShotDataMove {
public:
    static constexpr uint32_t kItemCollisionLength = 0x66261D58u;

    using cShotDataMove::cShotDataMove;
    void addDebugMenu(std::vector<uint32_t>& items) override;
    bool applyDebugEdit(uint32_t item, int32_t step) override;
    std::string getDebugValueText(uint32_t item) const override;
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;

    float mCollisionLength = 10.0f;
};

// Built like the beam block, but its length starts at 0 and debug edits cannot take it below that.
class cShotDataMoveLaser : public cShotDataMove {
public:
    static constexpr uint32_t kItemLengthMax = 0xE3E2995Cu;

    using cShotDataMove::cShotDataMove;
    void addDebugMenu(std::vector<uint32_t>& items) override;
    bool applyDebugEdit(uint32_t item, int32_t step) override;
    std::string getDebugValueText(uint32_t item) const override;
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;

    float mLengthMax = 0.0f;
};

class cShotDataDraw : public iInternalData {
public:
    enum : uint8_t { TYPE_RECT = 0, TYPE_MODEL = 1, TYPE_LASER = 2 };
    static constexpr uint8_t kTypeNone = 255;
    static const char* const kTypeNames[3];
    // The Draw table's number of the text, 255 for any other.
    static uint8_t typeFromName(const std::string& name);

    explicit cShotDataDraw(iInternalDataOwner* owner = nullptr, uint8_t type = kTypeNone)
        : iInternalData(owner), Type(type) {}
    // The model block returns this name too, as it does not override the method.
    const char* getTypeName() const override { return "Draw"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    // The eighth slot; nothing to do.
    virtual void onDrawSetup() {}

    // Needs no initialiser, because the constructor sets it: to none unless a type is passed.
    uint8_t Type;

protected:
    // Meant as the last call of a derived writeJson, since the line it adds has no comma.
    void writeType(std::string& out, uint8_t depth) const;
};

class cShotDataDrawModel : public cShotDataDraw {
public:
    // Starts as TYPE_MODEL, but a read replaces that with whatever type the text names.
    explicit cShotDataDrawModel(iInternalDataOwner* owner = nullptr) : cShotDataDraw(owner, TYPE_MODEL) {}
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataDrawModel& o) const;

    std::string mPath;
    bool mbPathRelative = true;
    Vx::Vec3 mTranslate{0.0f, 0.0f, 0.0f};
    Vx::Vec3 mRotate{0.0f, 0.0f, 0.0f};
    Vx::Vec3 mScale{1.0f, 1.0f, 1.0f};
    uint8_t mRandomRotate = 0;
    Vx::Vec3 mAddRotate{0.0f, 0.0f, 0.0f};
    // Brings its own test for defaults, so the writer asks it instead of comparing with a new
    // block.
    cModelColorFadeData ColorFade;
};

// The SpreadF table, shared by spread and debris blocks.
extern const char* const kShotSpreadFNames[9];

class cShotDataSpread : public iInternalData {
public:
    // Bit n is entry n of kShotSpreadFNames. The debris block has no enum of its own, and these
    // bits apply to its SpreadF as well.
    enum : uint32_t {
        SPREAD_F_TIME_LOOP = 1u << 0,
        SPREAD_F_TIME_END = 1u << 1,
        SPREAD_F_HIT_END = 1u << 2,
        SPREAD_F_FIELD_END = 1u << 3,
        SPREAD_F_SOUSAI_END = 1u << 4,
        SPREAD_F_PLAYER_PLANE = 1u << 5,
        SPREAD_F_RADIUS_HORIZON = 1u << 6,
        SPREAD_F_SOUSAI_OWNER = 1u << 7,
        SPREAD_F_SCREEN_IN = 1u << 8,
    };
    static const char* const kDirTypeNames[7];

    // The block's number (0 or 1) is kept in the base's flag byte.
    explicit cShotDataSpread(iInternalDataOwner* owner = nullptr, uint8_t number = 0) : iInternalData(owner) {
        // Set in the body because mFlag belongs to the base and cannot appear in this class's
        // initialiser list.
        mFlag = number;
    }
    const char* getTypeName() const override { return "Spread"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataSpread& o) const;

    uint32_t SpreadF = 0;
    std::string mResourceName;
    // Held in eight bits, so 256 in the text would become 0.
    uint8_t mGenerate = 1;
    int16_t mTime = 1;
    float mRadius = 0.0f;
    uint8_t mRadiusRandom = 0;
    uint8_t DirType = 0;
    Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
    int16_t mAngle = 0;
    float mAngleAdd = 0.0f;
    uint8_t mAngleRandom = 0;
    // The default is 3, not 0, so an axis of 0 does appear in the written text.
    uint8_t mAttachAxis = 3;
    Vx::Vec3 mAttachOffset{0.0f, 0.0f, 0.0f};
    FX_REF_T mFxBegin;
};

// Carries a single path, which is written whether or not it is empty.
class cShotDataScript : public iInternalData {
public:
    explicit cShotDataScript(iInternalDataOwner* owner = nullptr) : iInternalData(owner) {}
    const char* getTypeName() const override { return "Script"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;

    std::string mPath;
};

class cShotDataPhysics : public iInternalData {
public:
    static constexpr uint8_t TYPE_ROCK = 0;
    // Stands for every type name other than "Rock", so such a name is not kept and is written back
    // empty.
    static constexpr uint8_t kTypeNone = 255;

    explicit cShotDataPhysics(iInternalDataOwner* owner = nullptr) : iInternalData(owner) {}
    const char* getTypeName() const override { return "Physics"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataPhysics& o) const;

    // Starts as a rock, where the basic block starts with no type. A text without "Type" therefore
    // describes a rock when read into a new block.
    uint8_t Type = TYPE_ROCK;
    Vx::Vec3 mSize{25.0f, 25.0f, 25.0f};
    float mRestitution = 0.0f;
    float mFriction = 0.5f;
    float mMass = 10.0f;
    float mGravity = -980.0f;
    float mDampingLinear = 0.0f;
    float mDampingAngle = 0.0f;
    uint8_t mEnableAxis = 7;
};

// Describes pieces by ranges for count, radius, force and scale. The block just stores both bounds
// of each; no value is picked from them here.
class cShotDataDebris : public iInternalData {
public:
    explicit cShotDataDebris(iInternalDataOwner* owner = nullptr) : iInternalData(owner) {}
    const char* getTypeName() const override { return "Debris"; }
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object) override;
    bool operator==(const cShotDataDebris& o) const;

    uint32_t SpreadF = 0;
    std::string mPath;
    bool mbPathRelative = true;
    Vx::Vec3 mSize{25.0f, 25.0f, 25.0f};
    float mMass = 10.0f;
    // The bounds are eight bits wide, so neither can exceed 255.
    Vx::cRangeValue<uint8_t> mSpawnCount{8, 12};
    Vx::Vec3 mSpawnPosition{0.0f, 0.0f, 0.0f};
    Vx::cRangeValue<float> mSpawnRadius{25.0f, 50.0f};
    Vx::cRangeValue<float> mSpawnForce{5000.0f, 15000.0f};
    float mSpawnTorqueScale = 1.0f;
    Vx::cRangeValue<float> mSpawnScale{1.0f, 1.0f};
    int16_t mEraseTime = 0;
    bool mbNoClipSide = false;
};
