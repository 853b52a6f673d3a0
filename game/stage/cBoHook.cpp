/*
 * Holds what a stage object's hook does: its action kind, an optional turn position and an
 * optional hold that affects the character using it. A hold starts with begin, which places an
 * effect and a looping or single sound at the owner's position and then calls the kind's onStart;
 * onHold applies the kind's work, and stop lets effect and sound fade. Recover feeds a buff on the
 * character, while DayIlluminate charges the stage's lamp. Hooks and holds also read, write and
 * copy their settings, without the running effect or sound.
 */
#include "stage/cBoHook.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrAbility.h"
#include "character/iChrLife.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/iBgComponent.h"
#include "stage/iBgObject.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sTimer.h"

namespace {

// One NaN component is enough for the vector to count as not set.
bool isSetVec3(const Vx::Vec3& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

}  // namespace

// --- holds ---

const char* const iBoHookHold::kKindNames[KIND_COUNT] = {"Recover", "DayIlluminate"};

// A hold destroyed while in use still releases its effect and sound through this call.
iBoHookHold::~iBoHookHold() {
    stop();
}

// An unknown kind gives null, which callers have to test before using the result.
std::unique_ptr<iBoHookHold> iBoHookHold::create(uint8_t kind, cBoHook* hook) {
    switch (kind) {
        case KIND_RECOVER:
            return std::make_unique<cBoHookHoldRecover>(hook);
        case KIND_DAY_ILLUMINATE:
            return std::make_unique<cBoHookHoldDayIlluminate>(hook);
        default:
            return nullptr;
    }
}

uint8_t iBoHookHold::kindFromName(const std::string& name) {
    for (uint8_t i = 0; i < KIND_COUNT; ++i) {
        if (name == kKindNames[i]) return i;
    }
    // create answers this kind with null, so an unknown type name ends up as no hold.
    return KIND_NONE;
}

// The path is hashed once, at the first call, and the value is kept from then on.
uint32_t iBoHookHold::getEffectHash() const {
    static const uint32_t kHash = Vx::hashString(kEffectPath);
    return kHash;
}

// Effect and sound are each optional: if one can't be started its id stays 0, and onStart still
// runs. Call stop before beginning again, since new ids overwrite the old ones and the earlier
// effect and sound could no longer be reached.
void iBoHookHold::begin(tCharacter& character) {
    const iBgObject* object = mpHook ? mpHook->mpOwner : nullptr;
    const Vx::Vec3 p = object ? object->mPosition : Vx::Vec3();
    if (const uint32_t hash = getEffectHash()) {
        const ::sEffect* resources = ::sEffect::get();
        Vx::sEffect* effects = Vx::sEffect::get();
        const Vx::cEftResChain* resource = resources ? resources->findResource(hash) : nullptr;
        if (effects && resource) {
            // The id is kept instead of the pointer, because the group may be gone by the time
            // stop looks for it.
            if (Vx::cEftGroup* group = effects->spawn(resource, Vx::cAttachmentRot(p, Vx::Vec3())))
                mEffectId = group->mId;
        }
    }
    const int32_t sound = getSoundNumber();
    // A negative number means the hold has no sound.
    if (sound >= 0) {
        ::sAudio* audio = ::sAudio::get();
        if (Vx::cAudioChannel* channel = audio ? audio->play(0, static_cast<uint16_t>(sound)) : nullptr) {
            channel->setAttachment(Vx::cAttachment(p), kSoundDistance, FLT_MIN, 0);
            mSoundKey = channel->getSerial();
        }
    }
    onStart(character);
}

// Effect and sound may have ended by themselves, so both are looked up again first. They are
// detached and then faded, not cut off.
void iBoHookHold::stop() {
    if (mEffectId != 0) {
        Vx::sEffect* effects = Vx::sEffect::get();
        if (Vx::cEftGroup* group = effects ? effects->findGroup(mEffectId) : nullptr) {
            group->detach();
            group->fadeOut();
        }
    }
    if (mSoundKey != 0) {
        Vx::sAudio* audio = Vx::sAudio::get();
        Vx::cAudioChannel* channel = audio ? audio->findChannel(mSoundKey) : nullptr;
        if (channel && channel->isLiveChannel()) {
            channel->detach();
            channel->stop(kSoundFadeFrames);
        }
    }
    // Clearing the ids makes a second stop, such as the destructor's, do nothing.
    mEffectId = 0;
    mSoundKey = 0;
}

// Spreads the whole life over the seconds of the level; levels above 2 use the entry for 2. If
// that entry were 10 seconds, 1200 life at 60 frames a second would give 2 a frame. A rate of 0
// gives 0 instead of a division by zero.
float cBoHookHoldRecover::recoverPerFrame(uint8_t level, float maxLife, float frameRate) {
    const float seconds = kSeconds[std::min<uint8_t>(level, 2)];
    return frameRate > 0.0f ? maxLife / (frameRate * seconds) : 0.0f;
}

// A hold of another kind fails the cast and changes nothing.
void cBoHookHoldRecover::copyFrom(const iBoHookHold& other) {
    if (const auto* recover = dynamic_cast<const cBoHookHoldRecover*>(&other)) {
        mLevel = recover->mLevel;
        mbHungry = recover->mbHungry;
    }
}

void cBoHookHoldRecover::writeJson(std::string& out, uint8_t depth) const {
    Vx::jsonWriteU8(out, "mLevel", mLevel, depth, ",");
    // Written as the text "1" or "0"; the comma behind it is needed because the hook's writer adds
    // "Type" next.
    Vx::jsonWriteString(out, "mbHungry", mbHungry ? "1" : "0", depth, ",");
}

void cBoHookHoldRecover::readJson(const picojson::object& object) {
    uint32_t level = mLevel;
    if (Vx::jsonGetU32(level, object, "mLevel")) mLevel = static_cast<uint8_t>(level);
    Vx::jsonGetBool(mbHungry, object, "mbHungry");
}

// Works only on ability contents the character already has; it doesn't add them.
void cBoHookHoldRecover::onHold(tCharacter& character) {
    if (!character.mAbility) return;
    cChrAbilityContents* contents = character.mAbility->getContentsByName(kAbilityName);
    if (!contents) return;
    // Set back to the full lifetime on each call, so the contents run down only after the holding
    // stops.
    contents->mRemaining = kLifetime;
    const iChrLife* life = character.getMainLife();
    const Vx::sTimer* timer = Vx::sTimer::get();
    const float rate = timer ? static_cast<float>(timer->mBaseFps) : 60.0f;
    const float value = recoverPerFrame(mLevel, life ? static_cast<float>(life->getHpMax()) : 0.0f, rate);
    // The amount is recomputed each time, so a change of maximum life takes effect at once. If the
    // first buff isn't a float buff, nothing is written.
    if (auto* buff = dynamic_cast<cChrBuff<float>*>(contents->getBuff(0))) buff->mValue = value;
}

void cBoHookHoldDayIlluminate::copyFrom(const iBoHookHold& other) {
    if (const auto* day = dynamic_cast<const cBoHookHoldDayIlluminate*>(&other)) {
        mLife = day->mLife;
        mChargeTime = day->mChargeTime;
    }
}

void cBoHookHoldDayIlluminate::writeJson(std::string& out, uint8_t depth) const {
    Vx::jsonWriteU16(out, "mLife", mLife, depth, ",");
    Vx::jsonWriteU16(out, "mChargeTime", mChargeTime, depth, ",");
}

void cBoHookHoldDayIlluminate::readJson(const picojson::object& object) {
    uint32_t value = 0;
    if (Vx::jsonGetU32(value, object, "mLife")) mLife = static_cast<uint16_t>(value);
    if (Vx::jsonGetU32(value, object, "mChargeTime")) mChargeTime = static_cast<uint16_t>(value);
}

namespace {

// Null at any step along hook, object and stage gives null, and the hold then does nothing.
cBgComDayIlluminate* dayIlluminateOf(const cBoHook* hook) {
    const iBgObject* object = hook ? hook->mpOwner : nullptr;
    return object && object->mpStage ? object->mpStage->getDayIlluminate() : nullptr;
}

}  // namespace

void cBoHookHoldDayIlluminate::onStart(tCharacter& character) {
    (void)character;
    // The lamp's maximum is set before charging begins, to the same mLife that charge uses as its
    // ceiling.
    if (cBgComDayIlluminate* lamp = dayIlluminateOf(mpHook)) lamp->mLifeMax = static_cast<float>(mLife);
}

// With mLife 600 and mChargeTime 120 the lamp gains 5 per unit of delta: from 100 with a delta of
// 2 it reaches 110, and from 598 it stops at 600. A charge time of 0 fills it at once, which also
// avoids dividing by zero.
float cBoHookHoldDayIlluminate::charge(float current, float delta) const {
    const float life = static_cast<float>(mLife);
    if (mChargeTime == 0) return life;
    return std::min(life, life / static_cast<float>(mChargeTime) * delta + current);
}

void cBoHookHoldDayIlluminate::onHold(tCharacter& character) {
    if (cBgComDayIlluminate* lamp = dayIlluminateOf(mpHook))
        lamp->mLife = charge(lamp->mLife, character.getFrameDelta());
}

// --- hook ---

const char* const cBoHook::kActionNames[3] = {"Lerp", "Hold", "Swing"};

cBoHook::cBoHook() {
    // NaN marks the turn position as not set, so every real position, the origin included, remains
    // usable.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mTurnPosition = Vx::Vec3(nan, nan, nan);
}

cBoHook::cBoHook(const cBoHook& other)
    : Vx::Object(other), mAction(other.mAction), mTurnPosition(other.mTurnPosition) {
    if (other.mpHold) {
        // The copy gets a hold of its own that points to this hook. copyFrom takes over only the
        // settings, so the new hold doesn't share or stop the other's effect and sound.
        mpHold = iBoHookHold::create(other.mpHold->getKind(), this);
        if (mpHold) mpHold->copyFrom(*other.mpHold);
    }
}

cBoHook::~cBoHook() = default;

uint8_t cBoHook::actionKindFromName(std::string_view name) {
    for (uint8_t i = 0; i < 3; ++i) {
        if (name == kActionNames[i]) return i;
    }
    return ACTION_OTHER;
}

bool cBoHook::hasTurnPosition() const {
    return isSetVec3(mTurnPosition);
}

void cBoHook::readJson(const picojson::object& object) {
    std::string action;
    // Without the key the text stays empty and the action becomes ACTION_OTHER, whereas an absent
    // turn position or hold keeps its earlier value.
    Vx::jsonGetString(action, object, "Action");
    mAction = actionKindFromName(action);
    Vx::jsonGetVec3(mTurnPosition, object, "mTurnPosition");
    const picojson::value* hold = Vx::jsonFind(object, "Hold");
    if (!hold || !hold->is<picojson::array>()) return;
    const picojson::array& array = hold->get<picojson::array>();
    // Only the first element of the array is used.
    if (array.empty() || !array.front().is<picojson::object>()) return;
    const picojson::object& element = array.front().get<picojson::object>();
    std::string type;
    Vx::jsonGetString(type, element, "Type");
    // Replaces any earlier hold, whose destructor stops it; an unknown type leaves the hook with
    // none.
    mpHold = iBoHookHold::create(iBoHookHold::kindFromName(type), this);
    if (mpHold) mpHold->readJson(element);
}

void cBoHook::writeJson(std::string& out, uint8_t depth) const {
    Vx::cJsonWriteScope scope(out, "Hook", depth);
    const uint8_t line = depth + 1;
    if (mpHold && mpHold->getKind() < iBoHookHold::KIND_COUNT) {
        Vx::cJsonWriteScope hold(out, "Hold", line);
        // The hold's own members each end in a comma, so "Type" has to follow as the last one,
        // without a comma.
        mpHold->writeJson(out, line + 1);
        Vx::jsonWriteString(out, "Type", iBoHookHold::kKindNames[mpHold->getKind()], line + 1, "");
    }
    // Left out when not set; a later read into a new hook then keeps the NaN from the constructor.
    if (hasTurnPosition()) Vx::jsonWriteVec3(out, "mTurnPosition", mTurnPosition, line, ",");
    // Written in every case and without a comma, so it must stay last. An action outside the table
    // becomes empty text, which reads back as ACTION_OTHER.
    Vx::jsonWriteString(out, "Action", mAction < 3 ? kActionNames[mAction] : "", line, "");
}
