/*
 * Defines what a sensor volume does to a character: plain buffs, water balls, whirlpools, poison
 * smoke, and poison marsh or hot water. A data object is made from its kind and reads its settings
 * from JSON; it then acts when a character enters, stays in or leaves the volume. The effect on a
 * character lives in a keyed container in that character's ability, not in the data object.
 * Entering sets up the container, staying adjusts values inside it, and leaving removes it, so
 * these steps must agree on the key and on who is exempt.
 */
#include "event/iEvComSensorData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "audio/cAudioChannel.h"
#include "character/cChrAbility.h"
#include "character/cChrDatabase.h"
#include "character/iChrLife.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEvComSensor.h"
#include "math/cAttachment.h"
#include "math/cRangeValue.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

// Tolerance for deciding that a buff value is neutral and that a downward acceleration is really
// there.
constexpr float kEpsilon = 1e-5f;
// Ids of the buffs the volumes set; findBuff compares them with a buff's mId.
constexpr uint8_t kBuffHpSub = 1;
constexpr uint8_t kBuffAttackRate = 4;
constexpr uint8_t kBuffDamageRate = 5;
constexpr uint8_t kBuffSpeedRate = 6;
constexpr uint8_t kBuffHorizonMoveRate = 7;
// Action word bits: jumping, floating and stepping.
constexpr uint32_t kActJump = 1u << 2;
// Tested as one mask, so either bit alone counts as airborne.
constexpr uint32_t kActAirborne = (1u << 3) | (1u << 4);
// The splash for the water surfaces and soil: a vertical splash of size 30, strength 15,
// reaching 50 units.
constexpr float kSplashSize = 30.0f;
constexpr float kSplashStrength = 15.0f;
constexpr float kSplashReach = 50.0f;
constexpr uint32_t kSplashHitKind = 2;
constexpr float kSplashSoundDistance = 1000.0f;
// Container word A bit 0: the buffs count for the colour fade.
constexpr uint32_t kContentsShown = 0x1;

// Hashed once at startup, so enter, stay and leave share one key without hashing the name each
// frame.
const uint32_t kWaterBallKey = Vx::hashString(cEvComSD_WaterBall::kContentsName);
const uint32_t kUzushioKey = Vx::hashString(cEvComSD_Uzushio::kContentsName);
const uint32_t kPoisonSmokeKey = Vx::hashString(cEvComSD_PoisonSmoke::kContentsName);
const uint32_t kMermaidCode = Vx::hashString("Mermaid");
const uint32_t kPoisonResistCode = Vx::hashString("ElementRegist_Poison");

bool hasWaterPowerUp(const tCharacter& character) {
    return character.mDatabase && (character.mDatabase->mFlag & cChrDatabase::FLAG_WATER_POWER_UP);
}

// Only the heroine wears enchantments.
int32_t enchantValue(const tCharacter& character, uint32_t code) {
    // Anyone but the player reads as level 0, which callers take as no resistance and no mermaid
    // enchantment.
    if (!character.isPlayer()) return 0;
    const auto* player = dynamic_cast<const tPlayer*>(&character);
    return player ? player->getEnchantLevel(code) : 0;
}

bool isMermaid(const tCharacter& character) {
    return enchantValue(character, kMermaidCode) != 0;
}

// Characters whose current body takes no poison damage stand in poison unharmed; a body index
// past the list counts as harmed.
bool takesPoison(const tCharacter& character) {
    const cChrDatabase* database = character.mDatabase;
    // The low four bits hold the body index: a value of 0x12 means body 2.
    const size_t index = character.mBody & 0x0Fu;
    if (!database || index >= database->mBodies.size()) return true;
    return database->mBodies[index].mPoisonDamage != 0;
}

bool isEasyBattle() {
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    // With no play data the battle counts as not easy, so drains keep their full strength.
    return play && play->mBattleDiffic == 0;
}

float targetFps() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    // The result is above zero in every case, so the drain formulas can divide by it.
    return timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
}

float hpMax(const tCharacter& character) {
    const iChrLife* life = character.getMainLife();
    // A character without a main life gives 0, and the drains worked out from it are then 0 too.
    return life ? static_cast<float>(life->getHpMax()) : 0.0f;
}

// The container of the key without making one; key 0 is the base.
cChrAbilityContents* findContents(tCharacter& character, uint32_t key) {
    cChrAbility* ability = character.mAbility.get();
    if (!ability) return nullptr;
    if (key == 0) return &ability->mBase;
    for (const auto& contents : ability->mNamed) {
        if (contents->mKey == key) return contents.get();
    }
    return nullptr;
}

// The water ball container counts the balls the character is in, in its first user word.
int32_t& ballCount(cChrAbilityContents& contents) {
    // Signed, so that a decrement below zero can be seen and clamped. It is a reference into the
    // container and must not be used after the container is removed.
    return reinterpret_cast<int32_t&>(contents.mUser[0]);
}

cChrAbilityContents* getContents(tCharacter& character, const char* name, uint32_t key) {
    return character.mAbility ? character.mAbility->getContents(name, key) : nullptr;
}

void removeContents(tCharacter& character, uint32_t key) {
    if (character.mAbility) character.mAbility->removeContents(key);
}

cChrBuff<float>* findBuff(const cChrAbilityContents& contents, uint8_t id) {
    for (const auto& buff : contents.mBuffs) {
        // The first buff with the id decides: if it does not hold a float the result is null, and
        // later ones are not tried.
        if (buff->mId == id) return dynamic_cast<cChrBuff<float>*>(buff.get());
    }
    return nullptr;
}

void setBuff(cChrAbilityContents& contents, uint8_t id, float value) {
    // A buff of another value type is left unchanged.
    if (auto* buff = dynamic_cast<cChrBuff<float>*>(contents.getBuff(id))) buff->mValue = value;
}

bool listed(const std::vector<tCharacter::SENSOR_CONTACT_T>& list, uint32_t id) {
    return std::any_of(list.begin(), list.end(),
                       [id](const tCharacter::SENSOR_CONTACT_T& record) { return record.mId == id; });
}

}  // namespace

// --- iEvComSensorData ---------------------------------------------------------------------------

void iEvComSensorData::writeJson(std::string& out, uint8_t indent) const {
    // Type is written last, with no comma after it. Derived classes therefore write their own
    // members first, each ending in a comma, and then call this.
    Vx::jsonWriteString(out, "Flag", Vx::flagsToString(mFlags, kFlagNames, std::size(kFlagNames)), indent,
                        ",");
    Vx::jsonWriteString(out, "Type", kKindNames[getKind()], indent, "");
}

void iEvComSensorData::readJson(const picojson::object& object) {
    // Seeding the text with the current flags means a missing key turns back into the same flags.
    // Type is not read here, because the kind must be known before the object can be made.
    std::string text = Vx::flagsToString(mFlags, kFlagNames, std::size(kFlagNames));
    Vx::jsonGetString(text, object, "Flag");
    mFlags = static_cast<uint8_t>(Vx::flagsFromString(text, kFlagNames, std::size(kFlagNames)));
}

void iEvComSensorData::applySpeedRateToFall(tCharacter& character, const cChrAbilityContents& contents) {
    const cChrBuff<float>* rate = findBuff(contents, kBuffSpeedRate);
    cChrVelocity& gravity = character.mVelocity1;
    // Works the slowing into the stored speed once, while the buff still exists: a fall of -20
    // with rate 0.5 goes on at -10. Rising or unaccelerated motion is left alone. Callers run this
    // before they remove the container that holds the rate.
    if (rate && gravity.mSpeed < 0.0f && gravity.mAcceleration <= -kEpsilon) gravity.mSpeed *= rate->mValue;
}

uint8_t iEvComSensorData::findKind(const std::string& name) {
    for (uint8_t kind = 0; kind < KIND_COUNT; ++kind) {
        if (name == kKindNames[kind]) return kind;
    }
    // An unknown name gives KIND_COUNT, which create answers with null, so the two can be chained
    // with one check at the end.
    return KIND_COUNT;
}

std::unique_ptr<iEvComSensorData> iEvComSensorData::create(uint8_t kind) {
    switch (kind) {
        case KIND_BUFF:
            return std::make_unique<cEvComSD_Buff>();
        case KIND_WATER_BALL:
            return std::make_unique<cEvComSD_WaterBall>();
        case KIND_UZUSHIO:
            return std::make_unique<cEvComSD_Uzushio>();
        case KIND_POISON_SMOKE:
            return std::make_unique<cEvComSD_PoisonSmoke>();
        case KIND_POISON_MARSH:
            return std::make_unique<cEvComSD_PoisonMarsh>();
        case KIND_HOT_WATER:
            return std::make_unique<cEvComSD_HotWater>();
        default:
            return nullptr;
    }
}

// --- Buff ------------------------------------------------------------------------------------------

cEvComSD_Buff::cEvComSD_Buff() {
    // Starting at neutral means an untouched entry neither creates a buff nor appears in the JSON.
    for (size_t i = 0; i < std::size(mValues); ++i) mValues[i] = getNeutral(i);
}

float cEvComSD_Buff::getNeutral(size_t index) {
    // The value that changes nothing: 1 for a buff that multiplies, 0 for the others and for ids
    // outside the table. The unqualified kBuffIds is the list of this class, and the :: one is the
    // table indexed by buff id.
    return kBuffIds[index] < kBuffIdCount &&
                   ::kBuffIds[kBuffIds[index]].mCombine == CHR_BUFF_ID_T::COMBINE_MULTIPLY
               ? 1.0f
               : 0.0f;
}

bool cEvComSD_Buff::isTarget(const tCharacter& character) const {
    return character.isPlayer() ? (mFlags & FLAG_TARGET_PLAYER) != 0 : (mFlags & FLAG_TARGET_ENEMY) != 0;
}

uint32_t cEvComSD_Buff::getContentsKey(const cEvComSensor& sensor) {
    // Adding the event id gives sensors with different ids their own containers, so leaving one
    // volume does not end the buffs of another.
    return Vx::hashString(kContentsName) + sensor.getEventId();
}

void cEvComSD_Buff::enter(cEvComSensor& sensor, tCharacter& character) {
    if (!isTarget(character)) return;
    cChrAbilityContents* contents = getContents(character, kContentsName, getContentsKey(sensor));
    if (!contents) return;
    // Set even when all the values are neutral and no buff follows.
    contents->mFlagsA |= kContentsShown;
    for (size_t i = 0; i < std::size(mValues); ++i) {
        // Neutral values are skipped, so a multiplier left at 1 adds no buff to the container.
        if (std::fabs(mValues[i] - getNeutral(i)) >= kEpsilon) setBuff(*contents, kBuffIds[i], mValues[i]);
    }
}

void cEvComSD_Buff::leave(cEvComSensor& sensor, tCharacter& character) {
    // The same test as in enter, so a character that was not a target then is ignored now.
    if (!isTarget(character)) return;
    const uint32_t key = getContentsKey(sensor);
    cChrAbilityContents* contents = findContents(character, key);
    if (!contents) return;
    // Must run before the removal, which destroys the rate it reads.
    applySpeedRateToFall(character, *contents);
    removeContents(character, key);
}

void cEvComSD_Buff::writeJson(std::string& out, uint8_t indent) const {
    {
        // The inner block ends the scope, and with it the Buffs object, before the base class
        // writes its members after it.
        Vx::cJsonWriteScope scope(out, "Buffs", indent);
        for (size_t i = 0; i < std::size(mValues); ++i) {
            if (std::fabs(mValues[i] - getNeutral(i)) >= kEpsilon)
                Vx::jsonWriteFloat(out, ::kBuffIds[kBuffIds[i]].mKey, mValues[i], indent + 1, ",");
        }
        Vx::jsonWriteEndMember(out, indent + 1);
    }
    iEvComSensorData::writeJson(out, indent);
}

void cEvComSD_Buff::readJson(const picojson::object& object) {
    iEvComSensorData::readJson(object);
    const picojson::value* member = Vx::jsonFind(object, "Buffs");
    // Without the member the values stay as they are; with it, each one is replaced.
    if (!member) return;
    const picojson::object* buffs = Vx::jsonFirstObject(*member, "cEvComSD_Buff::readJson", "Buffs");
    if (!buffs) return;
    for (size_t i = 0; i < std::size(mValues); ++i) {
        // Back to neutral first, because writeJson leaves neutral values out: a key missing from
        // Buffs means neutral, not the old value.
        mValues[i] = getNeutral(i);
        Vx::jsonGetFloat(mValues[i], *buffs, ::kBuffIds[kBuffIds[i]].mKey);
    }
}

// --- WaterBall -------------------------------------------------------------------------------------

void cEvComSD_WaterBall::splash(const tCharacter& character, const cEvComSensor& sensor, bool entering) {
    // Both splash calls fill in the point and the direction. The effect, the sound and the hit all
    // use that one point.
    Vx::Vec3 point;
    Vx::Vec3 direction;
    if (entering)
        sensor.getEnterSplash(character, point, direction);
    else
        cEvComSensor::getLeaveSplash(character, point, direction);
    ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    // Effect, sound and hit are independent: if one system is missing, the others still run.
    if (game && effects) {
        if (const Vx::cEftResChain* resource = game->findResource(Vx::hashString(kSplashEffect)))
            effects->spawnToward(resource, Vx::cAttachment(point), direction);
    }
    if (::sAudio* audio = ::sAudio::get()) {
        if (Vx::cAudioChannel* channel = audio->play(0, entering ? kEnterSound : kLeaveSound))
            channel->setAttachment(Vx::cAttachment(point), kSplashSoundDistance, FLT_MIN, 0);
    }
    if (game) {
        EFFECT_HIT_T hit;
        hit.mKind = kSplashHitKind;
        hit.mSize = kSplashSize;
        hit.mStrength = kSplashStrength;
        hit.mForce = 0;
        game->sendHitToReceivers(hit, point, kSplashReach);
    }
}

void cEvComSD_WaterBall::enter(cEvComSensor& sensor, tCharacter& character) {
    cChrAbilityContents* contents = getContents(character, kContentsName, kWaterBallKey);
    if (!contents) return;
    // Overlapping balls share one container. Entering two gives 1, then 2; leaving the first gives
    // 1 and keeps the effects, and leaving the second gives 0 and ends them.
    ballCount(*contents) = std::max(ballCount(*contents) + 1, 0);
    contents->mFlagsB |= kSwimFlags;
    // Three cases: the power-up raises the attack and damage rates and gives no slowing, a mermaid
    // gets neither, and other characters get a speed rate. A rate already there from another ball
    // is kept, so entering a second one does not reset it to 1.
    if (hasWaterPowerUp(character)) {
        contents->mFlagsA |= kContentsShown;
        setBuff(*contents, kBuffAttackRate, kPowerUpAttackRate);
        setBuff(*contents, kBuffDamageRate, kPowerUpDamageRate);
    } else if (!isMermaid(character) && !findBuff(*contents, kBuffSpeedRate)) {
        // Neutral until this frame's stay sets the rate.
        setBuff(*contents, kBuffSpeedRate, 1.0f);
    }
    // The buffs above apply either way; a sensor already in the entered list only loses its
    // splash.
    if (listed(character.mSensorEntered, sensor.getEventId())) return;
    splash(character, sensor, true);
}

void cEvComSD_WaterBall::stay(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (hasWaterPowerUp(character)) return;
    cChrAbilityContents* contents = findContents(character, kWaterBallKey);
    // Looks the buff up without creating it, so a mermaid, who got no rate on entry, stays
    // unslowed.
    cChrBuff<float>* rate = contents ? findBuff(*contents, kBuffSpeedRate) : nullptr;
    // Chosen anew on each call, so the rate follows the character in and out of a jump.
    if (rate) rate->mValue = (character.getFlagWord(1) & kActJump) ? kJumpSlowRate : kSlowRate;
}

void cEvComSD_WaterBall::leave(cEvComSensor& sensor, tCharacter& character) {
    if (cChrAbilityContents* contents = findContents(character, kWaterBallKey)) {
        ballCount(*contents) = std::max(ballCount(*contents) - 1, 0);
        // Only the last ball ends the effects. The fall speed is adjusted first, since the rate
        // goes away with the container.
        if (ballCount(*contents) == 0) {
            applySpeedRateToFall(character, *contents);
            removeContents(character, kWaterBallKey);
        }
    }
    // The container is already settled by now, so a sensor being destroyed still ends its effects
    // and merely makes no splash.
    if (listed(character.mSensorLeft, sensor.getEventId()) || sensor.isDestroying()) return;
    splash(character, sensor, false);
}

// --- Uzushio ---------------------------------------------------------------------------------------

void cEvComSD_Uzushio::enter(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    // A mermaid gets no movement buff and no attached effect, but stay does not exempt her from
    // the pull.
    if (hasWaterPowerUp(character) || isMermaid(character)) return;
    cChrAbilityContents* contents = getContents(character, kContentsName, kUzushioKey);
    if (!contents) return;
    contents->mFlagsA |= kContentsShown;
    setBuff(*contents, kBuffHorizonMoveRate, kHorizonMoveRate);

    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource = game ? game->findResource(Vx::hashString(kEffect)) : nullptr;
    // The buff is already set, so a missing effect costs the visuals and not the slowing.
    if (!effects || !resource) return;
    Vx::cEftGroup* group = effects->spawn(
        resource, Vx::cAttachmentRot(character.createJointAttachment("-", Vx::Vec3()), Vx::Vec3()));
    if (!group) return;
    character.bindAttachedFx(*group, 0);
    tCharacter::EFFECT_T record;
    // Recorded under the container's key, which leave passes to stopAttachedFxByKey to end the
    // effect.
    record.mNameHash = kUzushioKey;
    record.mGroupId = group->mId;
    character.addAttachedFx(record);
}

void cEvComSD_Uzushio::stay(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    // The pull works on characters that are neither floating nor stepping; a plain jump does not
    // stop it.
    if (hasWaterPowerUp(character) || (character.getFlagWord(1) & kActAirborne)) return;
    // Negative speed is downward here, as in applySpeedRateToFall. Scaling by the frame delta
    // keeps the pull even when frames vary in length.
    character.mVelocity1.mSpeed -= character.getFrameDelta() * kPull;
}

void cEvComSD_Uzushio::leave(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (hasWaterPowerUp(character)) return;
    removeContents(character, kUzushioKey);
    // The effect is not part of the container, so it has to be stopped separately.
    character.stopAttachedFxByKey(kUzushioKey);
}

// --- PoisonSmoke -----------------------------------------------------------------------------------

float cEvComSD_PoisonSmoke::computeDrain(const tCharacter& character, float elapsed) {
    // The ramp lengthens from 5 to 20 seconds with the resistance.
    static const Vx::cRangeValue<float> kRampSeconds(5.0f, 20.0f);
    // Elapsed time is compared with a ramp in frames, so the seconds are multiplied by the frame
    // rate.
    const float fps = targetFps();
    float r = 0.0f;
    if (character.isPlayer())
        r = std::clamp(static_cast<float>(enchantValue(character, kPoisonResistCode)) / 100.0f, 0.0f, 1.0f);
    // Resistance 0 gives 5 seconds, or 300 frames at 60 fps; resistance 50 gives 12.5 seconds, or
    // 750 frames.
    const float ramp = (kRampSeconds.mMin + (kRampSeconds.mMax - kRampSeconds.mMin) * r) * fps;
    // Resistance counts twice: it stretches the ramp and also lowers the level reached. At 50 the
    // drain tops out at half, and at 100 it is nothing.
    float k = std::min(elapsed / ramp, 1.0f) * (1.0f - r);
    if (character.isPlayer() && isEasyBattle()) k *= 0.33f;
    k = std::max(k, 0.0f);
    // At full strength the whole life drains in 12 seconds. With 1200 HP at 60 fps that is 1200 /
    // 720 = 1.67 a frame; after 150 frames without resistance k is 0.5, giving about -0.83. The
    // sign is negative because the value is a change in HP.
    return -(hpMax(character) / (fps * 12.0f)) * k;
}

void cEvComSD_PoisonSmoke::enter(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (!takesPoison(character)) return;
    cChrAbilityContents* contents = getContents(character, kContentsName, kPoisonSmokeKey);
    if (!contents) return;
    contents->mFlagsA |= kContentsFlags;
    // Called for its effect on the container, not its result: stay looks the buff up with findBuff
    // and does nothing when it is absent.
    contents->getBuff(kBuffHpSub);
}

void cEvComSD_PoisonSmoke::stay(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (!takesPoison(character)) return;
    cChrAbilityContents* contents = findContents(character, kPoisonSmokeKey);
    cChrBuff<float>* drain = contents ? findBuff(*contents, kBuffHpSub) : nullptr;
    // The ramp runs on the container's own age. Leaving removes the container, so coming back
    // starts the poison from the bottom again.
    if (drain) drain->mValue = computeDrain(character, contents->mElapsed);
}

void cEvComSD_PoisonSmoke::leave(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (!takesPoison(character)) return;
    removeContents(character, kPoisonSmokeKey);
}

// --- PoisonMarsh and HotWater ----------------------------------------------------------------------

float cEvComSD_PoisonMarsh::computeDrain(const tCharacter& character) const {
    // Other characters keep the full drain; resistance, the mermaid enchantment and easy battle
    // count for the player alone.
    float k = 1.0f;
    if (character.isPlayer()) {
        const float resist = static_cast<float>(enchantValue(character, Vx::hashString(getResistCode())));
        // The factors multiply: a mermaid with resistance 40 takes 0.5 x 0.6 = 0.3, and 0.15 in an
        // easy battle.
        k = (isMermaid(character) ? 0.5f : 1.0f) * (1.0f - resist / 100.0f);
        if (isEasyBattle()) k *= 0.5f;
    }
    // Resistance above 100 would turn the drain into healing; the floor stops it at zero.
    k = std::max(k, 0.0f);
    // The whole life goes in 30 seconds at k = 1, with no ramp: 1800 HP at 60 fps lose 1800 / 1800
    // = 1 a frame.
    return -(hpMax(character) / (targetFps() * 30.0f)) * k;
}

void cEvComSD_PoisonMarsh::enter(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (!takesPoison(character)) return;
    // Both the key and the container name come from getContentsName, so the name must be the same
    // when leave hashes it again.
    const char* name = getContentsName();
    cChrAbilityContents* contents = getContents(character, name, Vx::hashString(name));
    if (!contents) return;
    contents->mFlagsA |= kContentsShown;
    // Worked out once on entry, unlike the smoke, whose stay recomputes it. Changes to maximum HP
    // or resistance do not alter this value by themselves.
    setBuff(*contents, kBuffHpSub, computeDrain(character));
    // A mermaid is drained at half strength but not slowed.
    if (!isMermaid(character)) setBuff(*contents, kBuffSpeedRate, kSpeedRate);
}

void cEvComSD_PoisonMarsh::leave(cEvComSensor& sensor, tCharacter& character) {
    (void)sensor;
    if (!takesPoison(character)) return;
    const uint32_t key = Vx::hashString(getContentsName());
    cChrAbilityContents* contents = findContents(character, key);
    if (!contents) return;
    // Does nothing for a mermaid, whose container has no speed rate. For the others it has to come
    // before the removal.
    applySpeedRateToFall(character, *contents);
    removeContents(character, key);
}
