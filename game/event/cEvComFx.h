#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/cAttackData.h"
#include "event/iEventComponent.h"
#include "math/Vector.h"

namespace Vx {
class cAudioChannel;
class cEftGroup;
class cEftResChain;
}  // namespace Vx

// The effect and sound component: plays an effect and a sound at its event object, once when
// it starts or again at fixed frame intervals, or at the point where an attack strikes its
// stage object. The effects hide and the sounds fade out and pause while the stage object is
// off, and come back when it is on again.
class cEvComFx final : public iEventComponent {
public:
    enum : uint8_t {
        // The effect hides while its stage object is off or culled.
        FLAG_VISIBLE_SYNC = 1u << 0,
        // The sounds pause while the stage object is culled too.
        FLAG_VISIBLE_SYNC_SOUND = 1u << 1,
        // Plays only where attacks strike, never by time.
        FLAG_RECEIVE_DAMAGE = 1u << 2,
    };
    static constexpr const char* kFlagNames[3] = {"VisibleSync", "VisibleSyncSound", "ReceiveDamage"};
    // A sound started during a screen colour fade fades in over this many frames.
    static constexpr int32_t kFadeInFrames = 30;
    // Muting fades a sound out at one fifteenth per frame, then pauses it.
    static constexpr int32_t kMuteFrames = 15;
    // Below this decay a placed sound never fades with distance.
    static constexpr float kNoDecay = 3.4028235e38f;
    static constexpr float kMinDistance = 1.1754944e-38f;
    // Play flags: random start and no history for a looping sound, silent start for a fade-in.
    static constexpr uint32_t kPlayLooped = 0x1 | 0x4;
    static constexpr uint32_t kPlayFadeIn = 0x8;

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    // A path names the effect by its hash, as the stage data would.
    explicit cEvComFx(cEventObject* object, std::string path = {});
    // The groups are killed and the sounds stopped at once.
    ~cEvComFx() override;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComFx(*this));
    }
    uint8_t getType() const override { return TYPE_FX; }
    void preUpdate() override;
    void update(float dt) override;
    bool isHittable() const override { return (mFlags & FLAG_RECEIVE_DAMAGE) != 0; }
    bool acceptsHit(const cAttack& attack) override;
    void onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // Names the effect by the hash of the path.
    void setPath(const std::string& path);
    // The effect's resource in the game's effect list, or null.
    const Vx::cEftResChain* getResource() const;
    // Whether one of the groups started is still live; ended ones leave the list.
    bool hasLiveEffect();
    // Ends the groups started before, then starts the effect at the event object.
    void spawnEffect();
    // Kills every live group the component started.
    void killEffects();
    // Starts the sound at the event object with the component's volume, pans and pitch.
    void playSound();
    // Stops every sound the component started, at once.
    void stopSounds();
    // Fades every live sound out and pauses it, or brings paused ones back.
    void setMuted(bool muted);

    // Whether a group of this component hides this frame: only for a stage object's event.
    bool isEffectHidden() const;

    // The channel's volume, pans and pitch as the component sets them on a sound it starts.
    void applySoundSettings(Vx::cAudioChannel& channel, bool fadeIn) const;

    // The members read every frame come first, right after the base's, so that a frame
    // starting nothing reads a single cache line of the component's own.
    uint8_t mFlags = 0;
    uint8_t mEffectInterval = 0;
    uint8_t mSoundInterval = 0;
    // Run-time state: the mute state, frames counted, the groups and channel serials started.
    uint8_t mbMuted = 0;
    // The low three bits of the event object's uid (its frame phase in preUpdate), read once
    // for the object named by mPhaseObject: a frame compares pointers instead of reaching
    // into the event object, and an event object changed under the component is read anew.
    uint8_t mPhase = 0;
    float mCounter = 0.0f;
    const cEventObject* mPhaseObject = nullptr;
    std::vector<uint32_t> mGroupIds;
    std::vector<int32_t> mSoundKeys;

    FX_REF_T mFxHash;
    float mEffectScale = 1.0f;
    Vx::Vec3 mEffectIntensity{1.0f, 1.0f, 1.0f};
    float mSoundVolume = 1.0f;
    float mSoundPan = 0.0f;
    float mSoundSPan = 0.0f;
    float mSoundPitch = 1.0f;
    bool mbSoundField = true;
    float mSoundDecay = 1000.0f;
    uint8_t mSoundVolumeCurve = 0;
    Vx::Vec3 mPositionOffset;
    Vx::Vec3 mRotateOffset;

protected:
    // A copy takes the settings and starts with no groups, sounds or count.
    cEvComFx(const cEvComFx& other);

private:
    // The group's per-frame hook: the hide request while isEffectHidden.
    void bindVisibility(Vx::cEftGroup& group) const;
    // update's work on a frame where the effect or the sound is due, kept out of line so that
    // the frames between cost only the count.
    [[gnu::noinline]] void start(bool effect, bool sound);
    // preUpdate's work on the frames of the component's phase, kept out of line so that the
    // other seven frames cost only the phase test.
    [[gnu::noinline]] void checkLive();
    // Ties the channel to the point with the component's decay and volume curve.
    void placeSound(Vx::cAudioChannel& channel, const Vx::Vec3& point) const;
};
