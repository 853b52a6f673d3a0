#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrSpeak.h"
#include "character/tYorune.h"
#include "farming/cSpecTanboInakabu.h"
#include "farming/iSpecTanboLive.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

class cChrAbilityContents;
class tBgHomeOut;
class tTanbo;

// The heroine in her farming outfits. So far what the soilwork steps ask of her: the paddy she
// stands in, the stone and weed she targets, her work position number and what her hands do
// there, her animation frame, the show-information request, where she works in the paddy's
// coordinates, and her speech queue.
class tYoruneFarm : public tYorune {
public:
    // Word 1 (mActFlag): she asks to see the work's information overlay.
    static constexpr uint32_t ACT_FLAG_SHOW_INFO = 0x800;

    // Accessory slots of the work tools.
    static constexpr uint32_t kToolHoe = 9;
    static constexpr uint32_t kToolSeedlingsL = 12;
    static constexpr uint32_t kToolSeedlingsR = 13;
    static constexpr uint32_t kToolSickle = 14;
    static constexpr uint32_t kToolBundle = 15;
    static constexpr uint32_t kToolManure = 21;
    // How near a work target must lie (paddy units); rice hills count at exactly this far.
    static constexpr float kTargetReach = 100.0f;
    // The field's edge and its corner cuts, in paddy units.
    static constexpr float kFieldEdge = 485.0f;
    static constexpr float kCornerStart = 420.0f;
    static constexpr float kCornerFarX = 460.0f;
    static constexpr float kCornerNearZ = -455.0f;
    // Ground kinds of the paddy's foot sounds: flooded, wet.
    static constexpr uint8_t kGroundFlooded = 8;
    static constexpr uint8_t kGroundWet = 7;
    static constexpr float kFloodedLevel = 0.2f;
    static constexpr float kWetLevel = 0.03f;
    static constexpr float kWetDryness = 0.333f;
    // mUserFlag bits of the farm work.
    static constexpr uint32_t USER_FLAG_SOILWORK_MOVE = 1u << 7;
    static constexpr uint32_t USER_FLAG_SOILWORK_SKILL_ENABLE = 1u << 9;
    static constexpr uint32_t USER_FLAG_STONE_REMOVE = 1u << 11;
    static constexpr uint32_t USER_FLAG_JYOSOU = 1u << 12;

    explicit tYoruneFarm(const cChrDatabase* database = nullptr);
    ~tYoruneFarm() override;

    // --- Task and character slots.
    void updateA() override;
    void kill() override;
    void reset(uint8_t arg) override;
    void resetMoveLimits() override;
    void postUpdate() override;
    void clearFrameRequests() override;
    // No ledge while she carries the manure bucket.
    bool canGrabLedge() const override;
    void moveHook() override;

    // --- The frame's rules, each on its own.
    // The tools in her hands for the act.
    void updateWorkTools();
    // The paddy she stands in, the hills near her and the act's target.
    void updateWorkTargets();
    // Seedlings in hand go back to the inventory; a carried bundle is put down as a pile.
    void leavePaddy();
    // Keeps a paddy-local point inside the field and off its two cut corners.
    static Vx::Vec3 clampToField(const Vx::Vec3& local);
    // The foot-sound ground kind a paddy gives by its water level and dryness; the current
    // kind when it is neither flooded nor wet.
    static uint8_t groundKindFor(float waterLevel, float dryness, uint8_t current);
    // The soil work speed rule of an ability container bound to her: her act's speed skill
    // as the speed buff (at least 1); false ends the container (no act).
    bool updateSoilworkSpeed(cChrAbilityContents& contents);
    // The skill that speeds up her current act; null for none.
    const char* getSoilworkSpeedSkill() const;
    // The skill of the tool in use for the paddy's step of that type: skillA for toolA,
    // skillB for toolB, null for another tool or no step.
    const char* toolSkill(uint8_t type, uint8_t toolA, const char* skillA, uint8_t toolB,
                          const char* skillB) const;
    // The rice hill of mFrontHills[i], or null.
    const cSpecTanboInakabu* getFrontHill(size_t index) const;
    int16_t getTargetRack() const { return mTargetRack; }
    uint32_t getActValue(uint32_t key) const;
    // The paddy of the current stage when it is a paddy stage, else null.
    static tTanbo* getCurrentPaddy();
    // Puts the carried bundle on the rack she targets when it takes it.
    void hangBundle();
    // The debug lines: the player's, then the three soil phases.
    std::vector<std::string> getFarmDebugLines() const;
    // Her ground contact point, or her position while the probe finds no ground.
    Vx::Vec3 getGroundPoint() const;
    // The harvest markers follow the hills in reach.
    void updateHarvestMarkers();

    // The character as the farming heroine in a normal state: her record's name is "Yorune"
    // and her mode (low four bits of the mode byte) is 1 or 3; null otherwise.
    static tYoruneFarm* asFarmHeroine(tCharacter* character);
    // The player character as the farming heroine in a normal state, or null.
    static tYoruneFarm* findFarmHeroine();

    // Her position plus a world offset, in the coordinates of the paddy she stands in
    // (through the inverse of its world matrix); three NaNs outside a paddy.
    Vx::Vec3 getWorkPosition(const Vx::Vec3& offset) const;
    bool isShowInfoRequested() const { return (getFlagWord(1) & ACT_FLAG_SHOW_INFO) != 0; }

    cChrSpeak& getSpeak() { return *mSpeak; }
    const cChrSpeak& getSpeak() const { return *mSpeak; }

    // The paddy whose field holds her this frame; not owned.
    tTanbo* mPaddy = nullptr;
    // The nearest stone while tilling, -1 none.
    int16_t mTargetStone = -1;
    // The numbered spot she works at (the fixed-spot steps compare it frame to frame).
    uint8_t mWorkPosition = 0;
    // What her hands do at a work spot: 0 nothing, 1 stirring or treading, 2 pouring.
    uint8_t mWorkInput = 0;
    // The living thing she reaches for while weeding: its population (0-11 in the soil's
    // order, -1 none) and the plant of it.
    int8_t mTargetWeedKind = -1;
    int16_t mTargetWeed = -1;
    // The frame her main animation shows; 0 without a model or player.
    float getAnimationFrame() const;
    // The world matrix of the rice hill she works on: the hill's own matrix through her
    // paddy's world matrix; the identity outside a paddy or without a valid target hill.
    Vx::Matrix getWorkTargetMatrix() const;

    // Objects hung on her (a jar in her hands, the rice she holds to the thresher): the kind
    // tells what it is, the flag byte whether it is in use, the model shows it.
    struct ATTACHED_T {
        uint8_t mKind = 0;
        uint8_t mFlag = 0;
        std::shared_ptr<Vx::cModel> mModel;
    };
    std::vector<ATTACHED_T> mAttached;
    // The first attached object of the kind, or null.
    const ATTACHED_T* findAttached(uint8_t kind) const {
        for (const ATTACHED_T& entry : mAttached)
            if (entry.mKind == kind) return &entry;
        return nullptr;
    }
    // The object she holds: the first attached object in use, or null.
    const ATTACHED_T* getHeldObject() const {
        for (const ATTACHED_T& entry : mAttached)
            if (entry.mFlag != 0) return &entry;
        return nullptr;
    }

    // The rice hill she works on, an index into the soil's hills; -1 none.
    int16_t mTargetHill = -1;
    int16_t getTargetHill() const { return mTargetHill; }
    // Work phase 0-2 as the scripts set it; 255 (none) for another index.
    uint8_t getWorkPhase(uint8_t index) const { return index < 3 ? mSoilPhase[index] : uint8_t{255}; }

    // The act the tools were last set up for; 255 none.
    uint8_t mLastAct = 255;
    // Values scripts read by key; emptied at every act change.
    std::map<uint32_t, uint32_t> mActValues;
    // The rice hills within reach, nearest first, and the same by the angle off her facing.
    std::vector<int16_t> mNearHills;
    std::vector<int16_t> mFrontHills;
    // The nearest rice bundle lying in the field while hanging; -1 none.
    int16_t mTargetSheaf = -1;
    // She may call the manure guide (near the paddy's centre, free, in a plain act).
    uint8_t mNearCenter = 0;
    // The work phases the scripts set; 255 none. The first drives the seed-selection motion.
    uint8_t mSoilPhase[3] = {255, 255, 255};
    // She carries the manure bucket.
    uint8_t mCarryManure = 0;
    // The harvest's range effect and its markers over the hills in reach.
    uint32_t mRangeEffect = 0;
    struct TARGET_EFFECT_T {
        int16_t mHill = -1;
        uint32_t mEffect = 0;
    };
    std::vector<TARGET_EFFECT_T> mTargetEffects;

    // --- the harvest and the racks ---

    // Word 7 (mUserFlag) bit 13, HasagakeCarry: she carries a bundle to the racks.
    static constexpr uint32_t USER_FLAG_HASAGAKE_CARRY = 1u << 13;
    bool isCarryingBundle() const { return (getFlagWord(7) & USER_FLAG_HASAGAKE_CARRY) != 0; }
    // Lets go of the carried bundle when the rack she targets has room on the current stage's
    // paddy; nothing without a targeted rack, such a paddy or such a rack.
    void releaseRack();

    // A point her sickle's swing reached: where (it follows what it hit), the rice hill there
    // (-1 when the swing did not say) and whether a cut has taken it already.
    struct SICKLE_HIT_T {
        Vx::cAttachment mPoint;
        int16_t mHill = -1;
        bool mbUsed = false;
    };
    std::vector<SICKLE_HIT_T> mSickleHits;
    // The drying rack she targets, by its number; -1 none.
    int16_t mTargetRack = -1;
    // The bundle of the field she has picked up to carry to a rack, an index into the soil's
    // bundles; -1 none.
    int16_t mCarriedBundle = -1;
    // The weed plant she reaches for (mTargetWeedKind, mTargetWeed) when both name one of the
    // current paddy's plants; null otherwise.
    const cSpecTanboLiveWeed::PLANT_T* getWorkCell() const;
};
