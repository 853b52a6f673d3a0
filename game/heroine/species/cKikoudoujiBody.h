#pragma once
#include <cstdint>
#include <vector>

#include "math/Vector.h"
#include "math/cEasing.h"
#include "stage/cBgDatabase.h"

class cChrAccessory;
class cChrExKikoudouji;
class tCharacter;
namespace Vx {
class cAudioChannel;
class cEftGroup;
}  // namespace Vx

// What one variant of the three-bodied boss carries besides the shared frame: effects and
// sounds bound to its jewel or mirror (the accessory of slot 7), kept by id so that the
// body can end them without holding pointers the managers delete.
class iKikoudoujiBody {
public:
    // The accessory slot of the jewel or mirror the effects and sounds follow.
    static constexpr uint32_t kAccessorySlot = 7;
    static constexpr int32_t kSoundFadeFrames = 15;
    static constexpr float kSoundDistance = 1000.0f;
    static constexpr float kSoundDoppler = 3.0f;
    static constexpr float kRepositionDistance = 500.0f;
    // The stage locators of the two sides reposition mode 0 chooses between.
    static constexpr uint32_t kRepositionLocators[2] = {0xD5479F9Eu, 0x935FCFF3u};

    explicit iKikoudoujiBody(cChrExKikoudouji& owner);
    virtual ~iKikoudoujiBody();
    iKikoudoujiBody(const iKikoudoujiBody&) = delete;
    iKikoudoujiBody& operator=(const iKikoudoujiBody&) = delete;

    virtual void reset();
    // Drops the ids of effects and sounds that have ended.
    virtual void updateA();
    virtual void updateB() {}
    virtual void draw() {}

    // With fade the effects are detached and faded and the sounds faded out over 15 frames;
    // without, both end at once. The lists keep their ids until updateA finds them gone.
    void stopAll(bool fade);
    // The effect of the name bound to the accessory's model at the local point; null without
    // the accessory, its model or the effect.
    Vx::cEftGroup* spawnEffect(const char* name, const Vx::Vec3& offset);
    // The sound of pool 0 following the accessory's model at the local point; null when
    // nothing plays.
    Vx::cAudioChannel* playSound(uint16_t index, const Vx::Vec3& offset);
    // Moves the boss to the far side of the fight: the farther of the stage's two side
    // locators, else 500 beyond its target, else 500 to a random side; facing back inward.
    void reposition();

    // The current stage's locator of the name hash, or null (also without a stage).
    static const cBgDatabase::LOCATOR_T* findStageLocator(uint32_t nameHash);

    tCharacter& getBoss() const;
    // The boss's accessory of slot 7, or null.
    cChrAccessory* findAccessory() const;

    cChrExKikoudouji& mOwner;
    std::vector<uint32_t> mEffects;
    // Sound channel serials.
    std::vector<uint32_t> mSounds;
};

// The jewel: flies the accessory along a path of world points the script lays down, on a
// uniform quadratic B-spline.
class cKikoudoujiBodyMagatama : public iKikoudoujiBody {
public:
    // Where the jewel rests on its joint, and the most path points the script may lay.
    static constexpr float kRestOffset = 5.0f;
    static constexpr size_t kMaxPathPoints = 256;

    explicit cKikoudoujiBodyMagatama(cChrExKikoudouji& owner);
    ~cKikoudoujiBodyMagatama() override;

    void reset() override;
    void updateA() override;

    // The path and its time emptied; the jewel back on its joint at rest.
    void clearPath();
    // A new path from the jewel's rest point (or from the end of the last path) over the
    // frames along the curve; further points are appended.
    void startPath(int32_t frames, uint8_t curveKind, float curveParam);
    // The offset in the boss's own frame appended as a world point; false (logged) past the
    // path's room.
    bool addPathPoint(const Vx::Vec3& offset);
    // The point of the path at progress a in [0, 1]; the path must hold two points or more.
    static Vx::Vec3 evaluatePath(const std::vector<Vx::Vec3>& path, float a);

    Vx::cEasing<float> mPathProgress;
    std::vector<Vx::Vec3> mPath;

private:
    void stepPath();
};
