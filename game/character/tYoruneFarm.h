#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "character/cChrSpeak.h"
#include "character/tYorune.h"
#include "farming/iSpecTanboLive.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

class tTanbo;

// The heroine in her farming outfits. So far what the soilwork steps ask of her: the paddy she
// stands in, the stone and weed she targets, her work position number and what her hands do
// there, her animation frame, the show-information request, where she works in the paddy's
// coordinates, and her speech queue.
class tYoruneFarm : public tYorune {
public:
    // Word 1 (mActFlag): she asks to see the work's information overlay.
    static constexpr uint32_t ACT_FLAG_SHOW_INFO = 0x800;

    explicit tYoruneFarm(const cChrDatabase* database = nullptr);
    ~tYoruneFarm() override = default;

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
