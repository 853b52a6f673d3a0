/*
 * Plays an effect and a sound for an event, either at frame intervals or, with
 * FLAG_RECEIVE_DAMAGE, when an attack strikes. update counts frames and calls start, while
 * acceptsHit and onHit serve the hits. What was started is remembered as effect group ids and
 * channel serials, not pointers, because groups and channels can end on their own. preUpdate drops
 * the dead ones every eighth frame and pauses or resumes the sounds as the owner goes off or on.
 * The destructor kills and stops whatever is still listed.
 */
#include "event/cEvComFx.h"

#include <algorithm>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "combat/cAttack.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "flow/cStage.h"
#include "flow/sAction.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sTimer.h"

namespace {

// The in-game process holds back event effects and sounds while it moves between areas.
bool eventsHeld() {
    // Without an in-game process nothing is held back.
    const sAction* action = sAction::getAction();
    return action && (action->mScene.mSceneFlags & cStage::SCENE_MOVING) != 0;
}

// While the screen's colour fade is active, playSound fades its sound in as well.
bool colorFadeRunning() {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    return fade && fade->mFade.isActive();
}

// Null without an audio manager, for an unknown serial and for a channel that is no longer live;
// the callers drop the serial in each case.
Vx::cAudioChannel* liveChannel(Vx::sAudio* audio, int32_t serial) {
    Vx::cAudioChannel* channel = audio ? audio->findChannel(serial) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

// Where an attack strikes: its leading volume, facing away from it into the object.
void strikePoint(const cAttack& attack, const iBgObject* object, Vx::Vec3& position, Vx::Vec3& direction) {
    const auto& volumes = attack.getCollisions();
    position = volumes.empty() ? Vx::Vec3() : volumes.front()->mPosition;
    // Despite the name, this points from the strike position to the object's position: from
    // (0,0,0) to (0,3,4) it normalizes to (0,0.6,0.8).
    const Vx::Vec3 away = object ? object->mPosition - position : Vx::Vec3(1.0f, 0.0f, 0.0f);
    // The limit is on the squared length, so points closer than 1e-5 count as the same. They give
    // the x axis, as normalizing a zero vector has no usable result.
    direction = Vx::Vec3::lengthSq(away) > 1e-10f ? Vx::Vec3::normalize(away) : Vx::Vec3(1.0f, 0.0f, 0.0f);
}

bool isOne(const Vx::Vec3& v) {
    return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f;
}
bool isZero(const Vx::Vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

}  // namespace

std::unique_ptr<iEventComponent> cEvComFx::make(cEventObject& object) {
    return std::make_unique<cEvComFx>(&object);
}

cEvComFx::cEvComFx(cEventObject* object, std::string path) : iEventComponent(object) {
    if (!path.empty()) setPath(path);
}

// Takes the settings only. The group ids and channel serials stay with the original, since the
// destructor ends what is listed and a copy sharing them would cut off the original's effects and
// sounds.
cEvComFx::cEvComFx(const cEvComFx& other)
    : iEventComponent(other),
      mFlags(other.mFlags),
      mEffectInterval(other.mEffectInterval),
      mSoundInterval(other.mSoundInterval),
      mFxHash(other.mFxHash),
      mEffectScale(other.mEffectScale),
      mEffectIntensity(other.mEffectIntensity),
      mSoundVolume(other.mSoundVolume),
      mSoundPan(other.mSoundPan),
      mSoundSPan(other.mSoundSPan),
      mSoundPitch(other.mSoundPitch),
      mbSoundField(other.mbSoundField),
      mSoundDecay(other.mSoundDecay),
      mSoundVolumeCurve(other.mSoundVolumeCurve),
      mPositionOffset(other.mPositionOffset),
      mRotateOffset(other.mRotateOffset) {}

cEvComFx::~cEvComFx() {
    killEffects();
    stopSounds();
}

// Hash 0 means no effect: getResource then returns null, and spawnEffect and onHit skip the effect
// part.
void cEvComFx::setPath(const std::string& path) {
    mFxHash.mEffect = path.empty() ? 0 : Vx::hashString(path);
}

const Vx::cEftResChain* cEvComFx::getResource() const {
    const ::sEffect* effects = ::sEffect::get();
    return effects && mFxHash.mEffect != 0 ? effects->findResource(mFxHash.mEffect) : nullptr;
}

// Also prunes the list as it answers, and checkLive calls it for that alone. Without an effect
// manager the list is emptied.
bool cEvComFx::hasLiveEffect() {
    const Vx::sEffect* effects = Vx::sEffect::get();
    // Asked every eighth frame by every component: the manager answers without its lock.
    std::erase_if(mGroupIds, [effects](uint32_t id) { return !effects || !effects->hasGroup(id); });
    return !mGroupIds.empty();
}

// --- Frame work ---------------------------------------------------------------------------------

void cEvComFx::update(float dt) {
    // Work is done only when the counter reaches a new whole number. With a dt of 0.5 that is
    // every second update, so a slowed game does not start things twice for one frame.
    const int32_t previous = static_cast<int32_t>(mCounter);
    mCounter += dt;
    const int32_t now = static_cast<int32_t>(mCounter);
    if (now <= previous) return;
    // Hits are the trigger in this mode; the counter above still runs.
    if (mFlags & FLAG_RECEIVE_DAMAGE) return;
    // Interval 0 is a one-shot: previous is 0 only until the first whole frame has been counted.
    // An interval of 30 starts at frames 30, 60 and 90, and not at frame 1.
    const auto due = [&](uint8_t interval) { return interval == 0 ? previous == 0 : now % interval == 0; };
    const bool effectDue = due(mEffectInterval);
    const bool soundDue = due(mSoundInterval);
    if (effectDue || soundDue) start(effectDue, soundDue);
}

void cEvComFx::start(bool effect, bool sound) {
    // Most frames start nothing; only then is the process asked whether it holds events back.
    if (eventsHeld()) return;
    if (effect) spawnEffect();
    if (sound) playSound();
}

void cEvComFx::preUpdate() {
    // Once every eight frames, each event on its own phase.
    const Vx::sTimer* timer = Vx::sTimer::get();
    const uint64_t frame = timer ? timer->mFrameCount : 0;
    // The phase is cached and worked out again only when the component belongs to another event
    // object.
    if (mPhaseObject != mEventObject) [[unlikely]] {
        mPhaseObject = mEventObject;
        mPhase = static_cast<uint8_t>((mEventObject ? mEventObject->mUid : 0) & 7u);
    }
    // The low three bits must match: a uid of 13 has phase 5 and is checked on frames 5, 13 and
    // 21.
    if (((mPhase ^ static_cast<uint32_t>(frame)) & 7u) != 0) return;
    checkLive();
}

void cEvComFx::checkLive() {
    // Called for its pruning; the answer is not needed.
    hasLiveEffect();
    if (mSoundKeys.empty()) return;
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    if (!owner) return;
    // An inactive owner silences its sounds in any case, a culled one only with
    // FLAG_VISIBLE_SYNC_SOUND.
    const bool on = owner->isActive() &&
                    !((mFlags & FLAG_VISIBLE_SYNC_SOUND) && owner->hasState(iBgObject::STATE_CULLED));
    // Pause and resume go out on a change only, not at each check. All three branches drop dead
    // serials, because setMuted prunes its list too.
    if (mbMuted && on) {
        setMuted(false);
    } else if (!mbMuted && !on) {
        setMuted(true);
    } else {
        Vx::sAudio* audio = Vx::sAudio::get();
        std::erase_if(mSoundKeys, [audio](int32_t key) { return !liveChannel(audio, key); });
    }
}

void cEvComFx::setMuted(bool muted) {
    mbMuted = muted ? 1 : 0;
    Vx::sAudio* audio = Vx::sAudio::get();
    // The predicate does the work as well as the pruning: true drops a dead serial, false keeps a
    // channel after pausing or resuming it.
    std::erase_if(mSoundKeys, [audio, muted](int32_t key) {
        Vx::cAudioChannel* channel = liveChannel(audio, key);
        if (!channel) return true;
        // pause marks the channel as held and fades it to silence before it pauses; resume
        // only acts on a held channel and restarts a paused one from just above silence.
        if (muted) {
            channel->pause(kMuteFrames);
        } else {
            channel->resume(kMuteFrames);
        }
        return false;
    });
}

// --- Effects ------------------------------------------------------------------------------------

void cEvComFx::spawnEffect() {
    const Vx::cEftResChain* resource = getResource();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!resource || !effects) return;
    // Comes after the resource test, so a failed lookup leaves the running effect alone. Killing
    // first means that a repeating interval replaces its effect instead of piling up copies.
    killEffects();
    const Vx::cAttachment* at = mEventObject ? &mEventObject->mAttachment : nullptr;
    // The event's own attachment offset and the configured one add up. The new placement uses the
    // same target and joint matrices as the event, so both offsets are relative to the same frame.
    const Vx::Vec3 offset = (at ? at->getOffset() : Vx::Vec3()) + mPositionOffset;
    const Vx::cAttachmentRot place(at ? at->getTargetMatrix() : nullptr, at ? at->getJointMatrix() : nullptr,
                                   offset, mRotateOffset);
    Vx::cEftGroup* group = effects->spawn(resource, place);
    if (!group) return;
    group->mHeader.mScale = mEffectScale;
    group->mHeader.mIntensity[0] = mEffectIntensity.x;
    group->mHeader.mIntensity[1] = mEffectIntensity.y;
    group->mHeader.mIntensity[2] = mEffectIntensity.z;
    // Must come with listing the id below: the hook holds a pointer to this component, and
    // killEffects finds the groups to unhook through that list.
    bindVisibility(*group);
    mGroupIds.push_back(group->mId);
}

void cEvComFx::killEffects() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (uint32_t id : mGroupIds) {
            if (Vx::cEftGroup* group = effects->findGroup(id)) {
                // A killed group stays listed until the next frame; its hook must not reach
                // back into a component that is going away. The group found is killed at
                // once rather than looked up again by id.
                group->onFrame = nullptr;
                group->mOnFrameOwner = 0;
                group->kill();
            }
        }
    }
    // Cleared even without an effect manager, as the ids are of no use then.
    mGroupIds.clear();
}

// Asked by the hook that bindVisibility sets. Only events owned by a stage object can be hidden;
// then any one of the conditions below is enough.
bool cEvComFx::isEffectHidden() const {
    if (!mEventObject || mEventObject->mOwnerKind != cEventObject::OWNER_BG) return false;
    const iBgObject* owner = mEventObject->getBgObject();
    if (!owner) return false;
    if (owner->hasState(iBgObject::STATE_FORCED_OFF)) return true;
    if (owner->mpStage && (owner->mpStage->getStageState() & tBg::STATE_HIDDEN)) return true;
    // Without FLAG_VISIBLE_SYNC the effect stays visible while its owner is inactive or culled.
    if ((mFlags & FLAG_VISIBLE_SYNC) && (!owner->isActive() || owner->hasState(iBgObject::STATE_CULLED)))
        return true;
    const cEvComScript* script = mEventObject->mScript;
    // An event whose script has reached its limit hides its effect too.
    return script && (script->mFlags & cEvComScript::FLAG_LIMIT_REACHED);
}

void cEvComFx::bindVisibility(Vx::cEftGroup& group) const {
    if (!mEventObject || mEventObject->mOwnerKind != cEventObject::OWNER_BG) return;
    // Captures this, so the component must outlive the hook; the destructor ensures it through
    // killEffects. The hook only ever adds the hide request and never takes it back itself.
    group.onFrame = [this](Vx::cEftGroup* g) {
        if (isEffectHidden()) g->mRequest |= Vx::cEftGroup::REQUEST_HIDE;
    };
    group.mOnFrameOwner = reinterpret_cast<uint64_t>(this);
}

// --- Sounds -------------------------------------------------------------------------------------

void cEvComFx::applySoundSettings(Vx::cAudioChannel& channel, bool fadeIn) const {
    // With a fade-in the volume is approached over kFadeInFrames; otherwise it is set at once, and
    // 1.5 is limited to 1.
    if (fadeIn) {
        channel.setVolume(mSoundVolume, kFadeInFrames);
    } else if (channel.isLiveChannel()) {
        channel.setVolume(std::clamp(mSoundVolume, 0.0f, 1.0f), 0);
    }
    channel.setPan(mSoundPan, 0);
    channel.setBalance(std::clamp(mSoundSPan, -1.0f, 1.0f), 0);
    // The pitch is kept between 0.01 and 2, so a setting of 0 still gives a positive pitch.
    if (channel.isLiveChannel()) channel.setPitch(std::clamp(mSoundPitch, 0.01f, 2.0f));
}

void cEvComFx::placeSound(Vx::cAudioChannel& channel, const Vx::Vec3& point) const {
    // A decay of zero, almost zero or below means no falloff and is replaced by kNoDecay.
    const float decay = mSoundDecay < 1e-5f ? kNoDecay : mSoundDecay;
    // The attachment is built from the point alone, without a target, so the sound stays where it
    // started even if the event moves on.
    channel.setAttachment(Vx::cAttachment(point), decay, kMinDistance, 0);
    channel.setEmitterCurve(mSoundVolumeCurve);
}

void cEvComFx::playSound() {
    const int32_t id = mFxHash.findSound();
    ::sAudio* front = ::sAudio::get();
    // A negative id means that the reference names no sound to play.
    if (id < 0 || !front) return;
    // Read once and used for both the play flag and the volume, so that the two agree on whether
    // the channel fades in.
    const bool fadeIn = colorFadeRunning();
    uint32_t flags = 0;
    // Looping comes from the sound's own database entry, not from a setting of this component.
    const Vx::cAudioDatabase* entry = front->getPool(mFxHash.mPool).getEntry(static_cast<uint16_t>(id));
    if (entry && entry->mbLoop) flags |= kPlayLooped;
    if (fadeIn) flags |= kPlayFadeIn;
    Vx::cAudioChannel* channel = front->play(mFxHash.mPool, static_cast<uint16_t>(id), flags, 0);
    if (!channel) return;
    applySoundSettings(*channel, fadeIn);
    if (mbSoundField) {
        // The offset is turned into a world point through the event's attachment; without an event
        // it is taken as the point itself.
        const Vx::Vec3 point =
            mEventObject ? mEventObject->mAttachment.transformPoint(mPositionOffset) : mPositionOffset;
        placeSound(*channel, point);
    }
    mSoundKeys.push_back(channel->getSerial());
}

void cEvComFx::stopSounds() {
    if (Vx::sAudio* audio = Vx::sAudio::get()) {
        for (int32_t key : mSoundKeys) audio->stop(key, 0);
    }
    // The serials are forgotten even if there is no audio manager to stop them.
    mSoundKeys.clear();
}

// --- Hits ---------------------------------------------------------------------------------------

bool cEvComFx::acceptsHit(const cAttack& attack) {
    // The opposite of the test in update, so a component reacts either to time or to hits, never
    // to both.
    if (!(mFlags & FLAG_RECEIVE_DAMAGE)) return false;
    const cAttackData* data = attack.getCurrentData();
    // A continuing attack is refused. An attack without current data is accepted.
    return !(data && (data->AttackF & cAttackData::ATTACK_F_CONTINUE));
}

// Unlike spawnEffect this does not kill earlier groups, so the effects of several hits can
// overlap. The groups are listed for killEffects but get no visibility hook.
void cEvComFx::onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) {
    Vx::Vec3 position;
    Vx::Vec3 direction;
    strikePoint(attack, hit.mpObject, position, direction);
    const Vx::cEftResChain* resource = getResource();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (resource && effects) {
        if (Vx::cEftGroup* group = effects->spawnToward(resource, Vx::cAttachment(position), direction)) {
            group->mHeader.mScale = mEffectScale;
            group->mHeader.mIntensity[0] = mEffectIntensity.x;
            group->mHeader.mIntensity[1] = mEffectIntensity.y;
            group->mHeader.mIntensity[2] = mEffectIntensity.z;
            mGroupIds.push_back(group->mId);
        }
    }
    const int32_t id = mFxHash.findSound();
    ::sAudio* front = ::sAudio::get();
    if (id < 0 || !front) return;
    // Flags 0: a hit's sound is started neither looped nor faded in, whatever its database entry
    // says.
    Vx::cAudioChannel* channel = front->play(mFxHash.mPool, static_cast<uint16_t>(id), 0, 0);
    if (!channel) return;
    applySoundSettings(*channel, false);
    // A hit's sound is placed where it struck whatever the field setting says.
    placeSound(*channel, position);
    mSoundKeys.push_back(channel->getSerial());
}

// --- JSON ---------------------------------------------------------------------------------------

void cEvComFx::writeInternal(std::string& out, uint8_t indent) const {
    // Always written, as one text in the order effect, sound, pool: "12,34,1".
    Vx::jsonWriteString(out, "mFxHash",
                        std::to_string(mFxHash.mEffect) + "," + std::to_string(mFxHash.mSound) + "," +
                            std::to_string(static_cast<int32_t>(mFxHash.mPool)),
                        indent, ",");
    // From here on a member is written only if it differs from the value tested. These values must
    // stay equal to the members' defaults, because a key left out keeps what a fresh component
    // holds.
    if (mFlags != 0) Vx::jsonWriteString(out, "Flag", Vx::flagsToString(mFlags, kFlagNames, 3), indent, ",");
    if (mEffectInterval != 0)
        Vx::jsonWriteString(out, "mEffectInterval", std::to_string(mEffectInterval), indent, ",");
    if (mEffectScale != 1.0f) Vx::jsonWriteFloat(out, "mEffectScale", mEffectScale, indent, ",");
    if (!isOne(mEffectIntensity)) Vx::jsonWriteVec3(out, "mEffectIntensity", mEffectIntensity, indent, ",");
    if (mSoundInterval != 0)
        Vx::jsonWriteString(out, "mSoundInterval", std::to_string(mSoundInterval), indent, ",");
    if (mSoundVolume != 1.0f) Vx::jsonWriteFloat(out, "mSoundVolume", mSoundVolume, indent, ",");
    if (mSoundPan != 0.0f) Vx::jsonWriteFloat(out, "mSoundPan", mSoundPan, indent, ",");
    if (mSoundSPan != 0.0f) Vx::jsonWriteFloat(out, "mSoundSPan", mSoundSPan, indent, ",");
    if (mSoundPitch != 1.0f) Vx::jsonWriteFloat(out, "mSoundPitch", mSoundPitch, indent, ",");
    // Only the off state is written; the reader takes any number other than 0 as on.
    if (!mbSoundField) Vx::jsonWriteString(out, "mbSoundField", "0", indent, ",");
    if (mSoundDecay != 1000.0f) Vx::jsonWriteFloat(out, "mSoundDecay", mSoundDecay, indent, ",");
    if (mSoundVolumeCurve != 0)
        Vx::jsonWriteString(out, "mSoundVolumeCurve", std::to_string(mSoundVolumeCurve), indent, ",");
    if (!isZero(mPositionOffset)) Vx::jsonWriteVec3(out, "mPositionOffset", mPositionOffset, indent, ",");
    if (!isZero(mRotateOffset)) Vx::jsonWriteVec3(out, "mRotateOffset", mRotateOffset, indent, ",");
}

void cEvComFx::readInternalChild(const picojson::object& object) {
    std::string text;
    // Uses the same name table and count as the writer, so a new flag needs its name and the count
    // changed in both places.
    if (Vx::jsonGetString(text, object, "Flag"))
        mFlags = static_cast<uint8_t>(Vx::flagsFromString(text, kFlagNames, 3));
    // Written as text, stored by older tools as an array: the reference reader takes both.
    readFxRef(mFxHash, object, "mFxHash");
    // Shared by the integer members below; each is assigned only if its own key was read, so a
    // value left from an earlier key is not taken over. The intervals are stored as bytes and have
    // to stay within 0 to 255.
    int32_t value = 0;
    if (Vx::jsonGetS32(value, object, "mEffectInterval")) mEffectInterval = static_cast<uint8_t>(value);
    Vx::jsonGetFloat(mEffectScale, object, "mEffectScale");
    Vx::jsonGetVec3(mEffectIntensity, object, "mEffectIntensity");
    if (Vx::jsonGetS32(value, object, "mSoundInterval")) mSoundInterval = static_cast<uint8_t>(value);
    Vx::jsonGetFloat(mSoundVolume, object, "mSoundVolume");
    Vx::jsonGetFloat(mSoundPan, object, "mSoundPan");
    Vx::jsonGetFloat(mSoundSPan, object, "mSoundSPan");
    Vx::jsonGetFloat(mSoundPitch, object, "mSoundPitch");
    if (Vx::jsonGetS32(value, object, "mbSoundField")) mbSoundField = value != 0;
    Vx::jsonGetFloat(mSoundDecay, object, "mSoundDecay");
    if (Vx::jsonGetS32(value, object, "mSoundVolumeCurve")) mSoundVolumeCurve = static_cast<uint8_t>(value);
    Vx::jsonGetVec3(mPositionOffset, object, "mPositionOffset");
    Vx::jsonGetVec3(mRotateOffset, object, "mRotateOffset");
}
