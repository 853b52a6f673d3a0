/*
 * Turns an attack's parameter block into JSON members and back, and starts the effect and sound
 * pairs that the block refers to. Reading lays the members found over the block's present values,
 * while writing mostly leaves out what equals a freshly built block, so the two meet when a text
 * is read into a new block. A table of four effect references is shared by the whole program:
 * setupDefaultFxSounds fills in its sounds, and each constructor copies the table. The setup
 * therefore has to run before the blocks that need those sounds are built.
 */
#include "combat/cAttackData.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "audio/cAudioChannel.h"
#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"

// An entry's position is its bit: writeFlags keeps the low N bits for a table of N names, here
// 0x00FFFFFF for 24. New names belong at the end, since inserting one would shift the meaning of
// each bit after it.
const char* const cAttackData::kAttackFNames[24] = {
    "Cancel",      "JumpCancel",   "Continue",         "Air",         "High",       "Ground",
    "HitDown",     "HitOnlyShot",  "NoHitDie",         "NoGuard",     "NoEvade",    "NoChase",
    "NoSpArmor",   "NoBackDamage", "NoAtemi",          "PosObject",   "DirReverse", "DirPosition",
    "DirVelocity", "DirFront",     "ChangeAerialSync", "DownHitYRev", "Hit3D",      "HitStopOnlyPlayer"};
const char* const cAttackData::kAttributeFNames[15] = {
    "Ex",         "Shot",    "Throw",   "Grapple", "Atemi", "Blocking", "Kezuri",     "Comrade",
    "PlayerTeam", "AllTeam", "Suicide", "Crasher", "Crash", "Rebound",  "PlayerPower"};
const char* const cAttackData::kThrowFNames[10] = {"LandThrow",   "FailBlow", "AtemiOkShot", "AtemiOkEx",
                                                   "AtemiNgBack", "AbsSelf",  "AbsTarget",   "GrappleNoFx",
                                                   "Power",       "DeadOk"};
// The index is the value stored in Attribute. "Auto" has no entry because readJson and writeJson
// handle it apart, and both use the table's size as a plain number, so a new name means changing
// them too.
const char* const cAttackData::kAttributeNames[5] = {"Slash", "Strike", "Stab", "Magic", "None"};
// The index is the value stored in Element. The size 4 is repeated in readJson and writeJson.
const char* const cAttackData::kElementNames[4] = {"None", "Fire", "Water", "Poison"};

namespace {

// Hit, guarded hit, field contact, break; sounds come later.
FX_REF_T gDefaultFx[4] = {
    {Vx::hashStringConst("Effect/Common/HitBlowW.eft"), 0, 0},
    {Vx::hashStringConst("Effect/Common/GuardBlow.eft"), 0, 0},
    {0x8596FEB1u, 0, 0},
    {0x60B5A94Eu, 0, 0},
};
// Runs parallel to gDefaultFx: entry i is the position, in the array given to
// setupDefaultFxSounds, of the sound hash for default i.
constexpr size_t kDefaultFxSoundEntries[4] = {848, 841, 870, 871};

// Integers are base-prefixed texts truncated to the field's width.
template <class T>
void readInt(T& out, const picojson::object& object, const char* key) {
    // At most two bytes, so that the full range of each accepted type, up to 65535 unsigned, fits
    // the int32_t it is read through. Values outside the field's range wrap: 300 read into a
    // uint8_t becomes 44, and -1 becomes 255.
    static_assert(std::is_integral_v<T> && sizeof(T) <= 2);
    int32_t value;
    if (Vx::jsonGetS32(value, object, key)) out = static_cast<T>(value);
}

// A text that is present replaces the whole mask rather than adding bits to it; without one the
// mask keeps its value.
template <size_t N>
void readFlags(uint32_t& out, const picojson::object& object, const char* key,
               const char* const (&names)[N]) {
    std::string text;
    if (Vx::jsonGetString(text, object, key)) out = Vx::flagsFromString(text, names, N);
}

template <size_t N>
void writeFlags(std::string& out, const char* key, uint32_t mask, const char* const (&names)[N],
                uint8_t depth) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for full tables. With 15
    // names the mask is 0x7FFF. Bits above the named ones are dropped from the text and so do not
    // survive a write and a read.
    constexpr uint32_t named = N >= 32 ? 0xFFFFFFFFu : (1u << N) - 1u;
    if ((mask & named) == 0) return;
    Vx::jsonWriteString(out, key, Vx::flagsToString(mask & named, names, N), depth, ",");
}

// Tells a set vector from one still holding the NaN that the constructor uses for "not set"; a
// single bad component is enough to fail.
bool isFiniteVec3(const Vx::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void writeFx(std::string& out, const char* key, const FX_REF_T& fx, uint8_t depth) {
    Vx::jsonWriteDateTime(out, key, fx.mEffect, fx.mPool, fx.mSound, depth);
}

}  // namespace

// The result says only whether the key exists, not whether out changed: a text without digits or
// an empty array also returns true. Values 7, 8, 2 give effect 7, sound 8, pool 2.
bool readFxRef(FX_REF_T& out, const picojson::object& object, const char* key) {
    const picojson::value* member = Vx::jsonFind(object, key);
    if (!member) return false;
    std::vector<uint32_t> values;
    if (member->is<picojson::array>()) {
        // The array form stores one number per element (a number, or a text holding one); an
        // element of any other kind ends the list.
        for (const picojson::value& element : member->get<picojson::array>()) {
            if (element.is<double>()) {
                // Out of the 64-bit range (or not a number) counts as 0, as the text reader's
                // overflow does.
                const double number = element.get<double>();
                // The bound lies just under 2^63 (about 9.223e18), because converting a double
                // beyond the int64_t range is undefined.
                const bool fits = std::isfinite(number) && std::fabs(number) < 9.2e18;
                // The step through int64_t makes negative numbers wrap in a defined way: -1
                // becomes 0xFFFFFFFF, whereas a direct conversion from double to uint32_t would be
                // undefined. Larger numbers lose their high bits, so 4294967296 becomes 0.
                values.push_back(fits ? static_cast<uint32_t>(static_cast<int64_t>(number)) : 0u);
                continue;
            }
            // A fresh list for each element, so a text holding several numbers still contributes
            // just its first and the positions of the later elements do not shift.
            std::vector<uint32_t> number;
            if (element.is<std::string>() &&
                element.get<std::string>().find_first_of("0123456789") != std::string::npos)
                Vx::parseUInts(element, number);
            // Numbers gathered before the unusable element still count: [5, true, 7] acts like
            // [5].
            if (number.empty()) break;
            values.push_back(number.front());
        }
    } else {
        // Every number holds a digit; a text without one (the list reader would take the hex
        // letters of a word for one) leaves the reference as it was.
        const std::string text = member->to_str();
        if (text.find_first_of("0123456789") == std::string::npos) return true;
        Vx::parseUInts(*member, values);
    }
    if (values.empty()) return true;
    out.mEffect = values[0];
    // A lone number serves as both effect and sound, so 7 alone gives effect 7 and sound 7.
    out.mSound = values.size() >= 2 ? values[1] : values[0];
    // With fewer than three numbers the pool keeps what it held before, for example the one copied
    // from the defaults.
    if (values.size() >= 3) out.mPool = static_cast<uint8_t>(values[2]);
    return true;
}

// Resolves the sound hash to its index in the pool, or -1 when there is nothing to play: a zero
// hash, a pool number out of range, no audio system, or a hash the pool does not hold. The range
// test has to come before getPool, which is called with that number.
int32_t FX_REF_T::findSound() const {
    if (mSound == 0 || mPool >= sAudio::kPoolCount) return -1;
    sAudio* audio = sAudio::get();
    if (!audio) return -1;
    int32_t index = -1;
    return audio->getPool(mPool).findFromHash(mSound, &index) ? index : -1;
}

// The effect and the sound are independent: a missing effect resource or effect system does not
// stop the sound, and a missing sound still returns the effect's group. Whatever did not start
// keeps its initial value in the result.
FX_PLAYED_T FX_REF_T::play(const Vx::Vec3& position, const Vx::Vec3& direction) const {
    constexpr float kFullVolumeDistance = 1200.0f;
    constexpr float kSmallestNormal = 1.17549435e-38f;
    FX_PLAYED_T played;
    const Vx::cAttachment at(position);
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (game && effects) {
        if (const Vx::cEftResChain* resource = game->findResource(mEffect)) {
            if (const Vx::cEftGroup* group = effects->spawnToward(resource, at, direction))
                played.mGroupId = group->mId;
        }
    }
    const int32_t id = findSound();
    sAudio* audio = sAudio::get();
    // findSound gives -1 for no sound, so this test must precede the cast to uint16_t, which would
    // turn -1 into 65535.
    if (id < 0 || !audio) return played;
    Vx::cAudioChannel* channel = audio->play(mPool, static_cast<uint16_t>(id), 0, 0);
    if (!channel) return played;
    channel->setAttachment(at, kFullVolumeDistance, kSmallestNormal, 0);
    // Drawn before the channel is asked whether it is live, so each started sound uses one random
    // number either way. The pitch varies by up to a tenth around 1.
    const float pitch = Vx::randomFloat(0.9f, 1.1f);
    if (channel->isLiveChannel()) channel->setPitch(pitch);
    played.mChannelSerial = channel->getSerial();
    return played;
}

// Points at the first of four entries in the shared table itself, not at a copy, so a later
// setupDefaultFxSounds shows through the pointer.
const FX_REF_T* cAttackData::getDefaultFx() {
    return gDefaultFx;
}

// Changes just the sounds of the shared table; effects and pools stay. Blocks that already exist
// hold their own copies and keep the old sounds.
void cAttackData::setupDefaultFxSounds(const uint32_t* soundNameHashes, size_t count) {
    for (size_t i = 0; i < 4; ++i) {
        const size_t entry = kDefaultFxSoundEntries[i];
        // A null array or one that is too short gives 0, which findSound treats as no sound. With
        // a count of 860, entries 848 and 841 are used, while 870 and 871 fall back to 0.
        gDefaultFx[i].mSound = soundNameHashes && entry < count ? soundNameHashes[entry] : 0;
    }
}

// NaN marks the pull offset as not set, which zero could not do because it is a valid offset.
// writeJson leaves the member out while it is in that state.
cAttackData::cAttackData(iInternalDataOwner* owner) : iInternalData(owner) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mAirPullOffset = Vx::Vec3(nan, nan, nan);
    for (size_t i = 0; i < 4; ++i) mFx[i] = gDefaultFx[i];
}

// Finds the kind of owner by its dynamic type. A null owner fails both casts and gives null, like
// an owner of another kind. The result is a bare pointer, not a copy, so it must not be kept
// beyond the element's name.
const char* cAttackData::getOwnerName() const {
    if (const auto* element = dynamic_cast<const cResourceAttackElem*>(mpOwner))
        return element->getName().c_str();
    if (const auto* element = dynamic_cast<const cResourceShotElem*>(mpOwner))
        return element->getName().c_str();
    return nullptr;
}

// The first match wins if a code is listed twice. The pointer leads into the ExCode vector, so a
// readJson that replaces the list makes it invalid.
const cAttackData::EX_CODE_T* cAttackData::findExCode(uint32_t hash) const {
    for (const EX_CODE_T& code : ExCode) {
        if (code.mHash == hash) return &code;
    }
    return nullptr;
}

// Puts a comma after each name, the last included: A and B give "A,B,".
std::string cAttackData::getExCodeText() const {
    std::string text;
    for (const EX_CODE_T& code : ExCode) text += code.mName + ",";
    return text;
}

// Integers, flags, names and effect references whose keys are absent keep their values, so reading
// into a used block merges the two; start from a new block to get defaults for the rest.
void cAttackData::readJson(const picojson::object& o) {
    readFlags(AttackF, o, "AttackF", kAttackFNames);
    readFlags(AttributeF, o, "AttributeF", kAttributeFNames);
    readFlags(ThrowF, o, "ThrowF", kThrowFNames);
    readInt(mDelay, o, "mDelay");
    readInt(mLife, o, "mLife");
    readInt(mLevel, o, "mLevel");
    readInt(mPoint, o, "mPoint");
    readInt(mSousaiLevel, o, "mSousaiLevel");
    readInt(mDamageStateLand, o, "mDamageStateLand");
    readInt(mDamageStateAir, o, "mDamageStateAir");
    std::string text;
    if (Vx::jsonGetString(text, o, "Attribute")) {
        // Tested ahead of the table lookup, which has no such name and would leave the attribute
        // unchanged.
        if (text == "Auto") {
            Attribute = ATTRIBUTE_AUTO;
        } else {
            const int32_t index = Vx::findStringIndex(text.c_str(), kAttributeNames, 5);
            // An unknown name gives a negative index and leaves the attribute as it was; Element
            // below follows the same rule.
            if (index >= 0) Attribute = static_cast<uint8_t>(index);
        }
    }
    readInt(mAttributePower, o, "mAttributePower");
    if (Vx::jsonGetString(text, o, "Element")) {
        const int32_t index = Vx::findStringIndex(text.c_str(), kElementNames, 4);
        if (index >= 0) Element = static_cast<uint8_t>(index);
    }
    readInt(mPower, o, "mPower");
    readInt(mPowerGuard, o, "mPowerGuard");
    readInt(mPowerSelf, o, "mPowerSelf");
    readInt(mPowerPlayer, o, "mPowerPlayer");
    readInt(mPowerEnemy, o, "mPowerEnemy");
    readInt(mPercentDamage, o, "mPercentDamage");
    readInt(mPercentDamagePlayer, o, "mPercentDamagePlayer");
    readInt(mPercentDamageEnemy, o, "mPercentDamageEnemy");
    readInt(mStiffDamage, o, "mStiffDamage");
    readInt(mStiffGuard, o, "mStiffGuard");
    readInt(mStiffDown, o, "mStiffDown");
    readInt(mArmorAttack, o, "mArmorAttack");
    readInt(mDefensePenetrate, o, "mDefensePenetrate");
    readInt(mCritical, o, "mCritical");
    readInt(mCriticalPower, o, "mCriticalPower");
    readInt(mCrashPower, o, "mCrashPower");
    readInt(mCrashComboPower, o, "mCrashComboPower");
    readInt(mFinalPower, o, "mFinalPower");
    Vx::jsonGetVec2(MoveDamage, o, "MoveDamage");
    Vx::jsonGetVec2(MoveGuard, o, "MoveGuard");
    Vx::jsonGetVec2(MoveFloat, o, "MoveFloat");
    Vx::jsonGetVec2(MoveBound, o, "MoveBound");
    readInt(mAirTime, o, "mAirTime");
    readInt(mAirTimeOffset, o, "mAirTimeOffset");
    readInt(mAirDistance, o, "mAirDistance");
    Vx::jsonGetFloat(mAirSpeed, o, "mAirSpeed");
    readInt(mAirStiffUkemi, o, "mAirStiffUkemi");
    Vx::jsonGetVec3(mAirPullOffset, o, "mAirPullOffset");
    readInt(mJCancelDelay, o, "mJCancelDelay");
    readInt(mMaxCombo, o, "mMaxCombo");
    readInt(mVanishCombo, o, "mVanishCombo");
    readInt(mInterval, o, "mInterval");
    readInt(mIntervalField, o, "mIntervalField");
    readInt(mThrowNo, o, "mThrowNo");
    readInt(mTdownNo, o, "mTdownNo");
    // The brackets are part of the key's text: these are four separate members, not one array. A
    // missing one keeps the default that the constructor copied.
    readFxRef(mFx[0], o, "mFx[0]");
    readFxRef(mFx[1], o, "mFx[1]");
    readFxRef(mFx[2], o, "mFx[2]");
    readFxRef(mFx[3], o, "mFx[3]");
    readFxRef(mFxHitSub, o, "mFxHitSub");
    readFxRef(mFxHitFix, o, "mFxHitFix");
    Vx::jsonGetVec3(mDirectionOffset, o, "mDirectionOffset");
    readInt(mDirectionRandom, o, "mDirectionRandom");
    readInt(mHitStop, o, "mHitStop");
    readInt(mCameraShakeTime, o, "mCameraShakeTime");
    Vx::jsonGetFloat(mCameraShake, o, "mCameraShake");
    // An empty text counts as no text and keeps the present list, so it cannot be used to clear
    // the codes. Any other text replaces the list as a whole.
    if (Vx::jsonGetString(text, o, "ExCode") && !text.empty()) {
        ExCode.clear();
        for (std::string& name : Vx::splitString(text, ',')) {
            // The hash must be taken before the next line moves the name out of the string.
            const uint32_t hash = Vx::hashString(name);
            ExCode.push_back({std::move(name), hash});
        }
    }
}

void cAttackData::writeJson(std::string& out, uint8_t depth) const {
    // Built anew on each call, so the comparisons below follow the class's initial values without
    // a second list of them here.
    const cAttackData defaults;
    const auto u8 = [&](const char* key, uint8_t value, uint8_t base) {
        if (value != base) Vx::jsonWriteU8(out, key, value, depth, ",");
    };
    const auto s8 = [&](const char* key, int8_t value, int8_t base) {
        if (value != base) Vx::jsonWriteS8(out, key, value, depth);
    };
    const auto u16 = [&](const char* key, uint16_t value, uint16_t base) {
        if (value != base) Vx::jsonWriteU16(out, key, value, depth, ",");
    };
    const auto s16 = [&](const char* key, int16_t value, int16_t base) {
        if (value != base) Vx::jsonWriteS16(out, key, value, depth);
    };
    // Compares exactly, so the smallest difference is written. NaN differs from everything, itself
    // included, and would be written too.
    const auto f32 = [&](const char* key, float value, float base) {
        if (value != base) Vx::jsonWriteFloat(out, key, value, depth, ",");
    };
    // One differing component writes the pair, as both share a single member.
    const auto vec2 = [&](const char* key, const Vx::Vec2& value, const Vx::Vec2& base) {
        if (value.x != base.x || value.y != base.y) Vx::jsonWriteVec2(out, key, value, depth, ",");
    };
    // For the two extra references, which are left out when empty. The four in mFx are written
    // regardless, even when they equal the shared defaults.
    const auto fxOptional = [&](const char* key, const FX_REF_T& fx) {
        if (!fx.isEmpty()) writeFx(out, key, fx, depth);
    };

    writeFlags(out, "AttackF", AttackF, kAttackFNames, depth);
    writeFlags(out, "AttributeF", AttributeF, kAttributeFNames, depth);
    writeFlags(out, "ThrowF", ThrowF, kThrowFNames, depth);
    u8("mDelay", mDelay, defaults.mDelay);
    u8("mLife", mLife, defaults.mLife);
    u8("mLevel", mLevel, defaults.mLevel);
    u8("mPoint", mPoint, defaults.mPoint);
    u8("mSousaiLevel", mSousaiLevel, defaults.mSousaiLevel);
    u8("mDamageStateLand", mDamageStateLand, defaults.mDamageStateLand);
    u8("mDamageStateAir", mDamageStateAir, defaults.mDamageStateAir);
    if (Attribute != ATTRIBUTE_STRIKE) {
        // The bound protects the five-entry table: each value above 4 is written as "Auto", and
        // reading that back gives ATTRIBUTE_AUTO whatever the value was.
        Vx::jsonWriteString(out, "Attribute", Attribute > 4 ? "Auto" : kAttributeNames[Attribute], depth,
                            ",");
    }
    s8("mAttributePower", mAttributePower, defaults.mAttributePower);
    // Only code can set an element past the table; it has no name to write.
    if (Element != ELEMENT_NONE && Element < 4)
        Vx::jsonWriteString(out, "Element", kElementNames[Element], depth, ",");
    s16("mPower", mPower, defaults.mPower);
    s8("mPowerGuard", mPowerGuard, defaults.mPowerGuard);
    s8("mPowerSelf", mPowerSelf, defaults.mPowerSelf);
    s16("mPowerPlayer", mPowerPlayer, defaults.mPowerPlayer);
    s16("mPowerEnemy", mPowerEnemy, defaults.mPowerEnemy);
    u8("mPercentDamage", mPercentDamage, defaults.mPercentDamage);
    s16("mPercentDamagePlayer", mPercentDamagePlayer, defaults.mPercentDamagePlayer);
    s16("mPercentDamageEnemy", mPercentDamageEnemy, defaults.mPercentDamageEnemy);
    s8("mStiffDamage", mStiffDamage, defaults.mStiffDamage);
    s8("mStiffGuard", mStiffGuard, defaults.mStiffGuard);
    s8("mStiffDown", mStiffDown, defaults.mStiffDown);
    u8("mArmorAttack", mArmorAttack, defaults.mArmorAttack);
    u8("mDefensePenetrate", mDefensePenetrate, defaults.mDefensePenetrate);
    s8("mCritical", mCritical, defaults.mCritical);
    s8("mCriticalPower", mCriticalPower, defaults.mCriticalPower);
    s8("mCrashPower", mCrashPower, defaults.mCrashPower);
    s8("mCrashComboPower", mCrashComboPower, defaults.mCrashComboPower);
    s8("mFinalPower", mFinalPower, defaults.mFinalPower);
    vec2("MoveDamage", MoveDamage, defaults.MoveDamage);
    vec2("MoveGuard", MoveGuard, defaults.MoveGuard);
    vec2("MoveFloat", MoveFloat, defaults.MoveFloat);
    vec2("MoveBound", MoveBound, defaults.MoveBound);
    u16("mAirTime", mAirTime, defaults.mAirTime);
    s16("mAirTimeOffset", mAirTimeOffset, defaults.mAirTimeOffset);
    s16("mAirDistance", mAirDistance, defaults.mAirDistance);
    f32("mAirSpeed", mAirSpeed, defaults.mAirSpeed);
    s16("mAirStiffUkemi", mAirStiffUkemi, defaults.mAirStiffUkemi);
    // Comparing with the default would not work here, since that is NaN and NaN is unequal to
    // itself. JSON also has no number for NaN or infinity, so an offset with such a component is
    // left out whole.
    if (isFiniteVec3(mAirPullOffset)) Vx::jsonWriteVec3(out, "mAirPullOffset", mAirPullOffset, depth, ",");
    u8("mJCancelDelay", mJCancelDelay, defaults.mJCancelDelay);
    u8("mMaxCombo", mMaxCombo, defaults.mMaxCombo);
    u8("mVanishCombo", mVanishCombo, defaults.mVanishCombo);
    u8("mInterval", mInterval, defaults.mInterval);
    u8("mIntervalField", mIntervalField, defaults.mIntervalField);
    s16("mThrowNo", mThrowNo, defaults.mThrowNo);
    s16("mTdownNo", mTdownNo, defaults.mTdownNo);
    writeFx(out, "mFx[0]", mFx[0], depth);
    writeFx(out, "mFx[1]", mFx[1], depth);
    writeFx(out, "mFx[2]", mFx[2], depth);
    writeFx(out, "mFx[3]", mFx[3], depth);
    fxOptional("mFxHitSub", mFxHitSub);
    fxOptional("mFxHitFix", mFxHitFix);
    if (mDirectionOffset.x != 0.0f || mDirectionOffset.y != 0.0f || mDirectionOffset.z != 0.0f) {
        Vx::jsonWriteVec3(out, "mDirectionOffset", mDirectionOffset, depth, ",");
    }
    u8("mDirectionRandom", mDirectionRandom, defaults.mDirectionRandom);
    s8("mHitStop", mHitStop, defaults.mHitStop);
    s8("mCameraShakeTime", mCameraShakeTime, defaults.mCameraShakeTime);
    f32("mCameraShake", mCameraShake, defaults.mCameraShake);
    // Leaving out an empty list loses nothing, since readJson ignores an empty text.
    if (!ExCode.empty()) Vx::jsonWriteString(out, "ExCode", getExCodeText(), depth, ",");
    Vx::jsonWriteEndMember(out, depth);
}
