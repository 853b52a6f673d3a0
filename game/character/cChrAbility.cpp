/*
 * Keeps a character's timed modifiers and flags in containers and folds them into single values.
 * getContents finds or makes a container by key, its holder fills in flags, buffs, lifetime and
 * callables, and getBuffValue, getFlagsA and getFlagsB combine the enabled ones. update reads the
 * speed buff first and then steps the base and the named containers, so one rate holds for the
 * whole frame. A named container leaves the list when its update or its phase-B callable answers
 * false, and its destructor fades the effect groups it still holds. The base takes part in the
 * same steps but is not removed.
 */
#include "character/cChrAbility.h"

#include <algorithm>

#include "character/tCharacter.h"
#include "effect/sEffect.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/sLogger.h"

namespace {

// A remaining time below this means no lifetime or one that has run out. kKeptRemaining has to
// stay above it, or update would take a kept container for one without a time limit.
constexpr float kEpsilon = 1e-5f;
// A container kept alive past its lifetime waits this long: it ends on the first frame its
// condition no longer holds.
constexpr float kKeptRemaining = 2e-5f;

// Without a spec or a date the answer is false, which reads as night: FLAG_END_AT_NIGHT then ends
// a container and FLAG_END_AT_DAYTIME does not.
bool isDaytimeNow() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date && date->isDaytime();
}

}  // namespace

std::atomic<uint32_t> iChrBuff::sSerial{0};

// fetch_add returns the count before the addition, so the first buff made gets serial 1. Relaxed
// order is enough, as the numbers need only differ.
iChrBuff::iChrBuff(uint8_t id) : mId(id), mSerial(sSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

// --- cChrAbilityContents ---------------------------------------------------------------------

cChrAbilityContents::cChrAbilityContents(std::string name, uint32_t key, tCharacter* owner)
    : mKey(key), mName(key == 0 ? std::string("Base") : std::move(name)) {
    reset();
    // Must follow reset, which sets mOwnerAction to -1. FLAG_END_ON_ACTION compares the owner's
    // current action with this one.
    if (owner) mOwnerAction = static_cast<int16_t>(owner->mAction);
}

cChrAbilityContents::~cChrAbilityContents() { reset(); }

// The key, the name and both callables survive a reset. Pointers obtained from getBuff do not,
// since the buffs are deleted here.
void cChrAbilityContents::reset() {
    mFlagsA = 0;
    mElapsed = 0.0f;
    mRemaining = 0.0f;
    mFlagsB = 0;
    std::fill(std::begin(mUser), std::end(mUser), 0u);
    mEnabled = 1;
    mOwnerAction = -1;
    mBuffs.clear();
    if (!mEffectGroups.empty()) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) {
            for (const uint32_t id : mEffectGroups) {
                if (effects->findGroup(id)) effects->fadeOutGroup(id, true);
            }
        }
        mEffectGroups.clear();
    }
}

// A new buff holds 0. For an id that multiplies, that turns the whole product to 0, so the caller
// has to write a value straight after the first call. The pointer stays good when more buffs are
// added, because the vector moves the owning pointers and not the buffs.
iChrBuff* cChrAbilityContents::getBuff(uint8_t id) {
    if (id >= kBuffIdCount) {
        VX_WARNING("cChrAbilityContents::getBuff: Buff id %d is not one of 0-9 (%s)", id, mName.c_str());
        return nullptr;
    }
    for (const auto& buff : mBuffs) {
        if (buff->mId == id) return buff.get();
    }
    if (kBuffIds[id].mType == CHR_BUFF_ID_T::TYPE_INT)
        mBuffs.push_back(std::make_unique<cChrBuff<int32_t>>(id));
    else
        mBuffs.push_back(std::make_unique<cChrBuff<float>>(id));
    return mBuffs.back().get();
}

// mElapsed grows by the rate, while mRemaining loses the frame delta divided by it: at rate 2 a
// delta of 2 takes 1 off the lifetime. A lifetime of 0 skips the countdown, so the container has
// no time limit.
bool cChrAbilityContents::update(tCharacter& character, float rate) {
    mElapsed += rate;
    if (mRemaining >= kEpsilon) {
        float step = character.getFrameDelta();
        // Lifetimes run in unscaled time: the frame delta already carries the SpeedRate.
        if (rate > kEpsilon) step /= rate;
        mRemaining -= step;
        if (mRemaining < kEpsilon) {
            const uint32_t act = character.getFlagWord(1);
            const uint32_t state = character.getFlagWord(2);
            const bool attacking = (act & tCharacter::ACT_FLAG_ATTACK) || (state & tCharacter::STATE_FLAG_COMBO);
            // Lying down counts as damaged until the wake-up flag is set.
            const bool damaged =
                (act & tCharacter::ACT_FLAG_DAMAGE) ||
                ((act & tCharacter::ACT_FLAG_DOWN) && !(act & tCharacter::ACT_FLAG_WAKEUP)) ||
                (state & tCharacter::STATE_FLAG_DAMAGE);
            if ((mFlagsA & FLAG_KEEP_ATTACKING) && attacking)
                mRemaining = kKeptRemaining;
            else if ((mFlagsA & FLAG_KEEP_DAMAGED) && damaged)
                mRemaining = kKeptRemaining;
            else
                return false;
        }
    }
    if (mFlagsA & (FLAG_END_AT_DAYTIME | FLAG_END_AT_NIGHT)) {
        const bool day = isDaytimeNow();
        if ((mFlagsA & FLAG_END_AT_DAYTIME) && day) return false;
        if ((mFlagsA & FLAG_END_AT_NIGHT) && !day) return false;
    }
    if ((mFlagsA & FLAG_END_ON_ACTION) && static_cast<int32_t>(character.mAction) != mOwnerAction) return false;
    // Comes last, so the callable does not run in a frame where one of the rules above ends the
    // container.
    return mUpdateFunc ? mUpdateFunc(*this) : true;
}

// --- cChrAbility -----------------------------------------------------------------------------

cChrAbility::cChrAbility(tCharacter* owner) : mBase("Base", 0, owner), mpOwner(owner) { clear(); }

// Members are destroyed in reverse order of declaration, which would take mBase before mNamed.
cChrAbility::~cChrAbility() { mNamed.clear(); }

// The key alone identifies a container; the name is used just when one is made, so a different
// name with a known key changes nothing.
cChrAbilityContents* cChrAbility::getContents(const std::string& name, uint32_t key) {
    if (key == 0) return &mBase;
    for (const auto& contents : mNamed) {
        if (contents->mKey == key) return contents.get();
    }
    mNamed.push_back(std::make_unique<cChrAbilityContents>(name, key, mpOwner));
    return mNamed.back().get();
}

bool cChrAbility::removeContents(uint32_t key) {
    const auto it = std::find_if(mNamed.begin(), mNamed.end(),
                                 [key](const auto& contents) { return contents->mKey == key; });
    if (it == mNamed.end()) return false;
    mNamed.erase(it);
    return true;
}

void cChrAbility::clear() {
    mBase.reset();
    mNamed.clear();
}

// SpeedRate buffs of 1.5 and 0.5 in two containers give 1 * 1.5 * 0.5 = 0.75, and HpAdd buffs of 2
// and 3 give 5. Without a buff of the id the start value is the answer.
float cChrAbility::getBuffValue(uint8_t id) const {
    if (id >= kBuffIdCount) {
        VX_WARNING("cChrAbility::getBuffValue: Buff id %d is not one of 0-9", id);
        return 0.0f;
    }
    const bool add = kBuffIds[id].mCombine == CHR_BUFF_ID_T::COMBINE_ADD;
    float value = add ? 0.0f : 1.0f;
    const auto fold = [&](const cChrAbilityContents& contents) {
        // A disabled container adds nothing here, though update goes on running down its lifetime.
        if (!contents.mEnabled) return;
        for (const auto& buff : contents.mBuffs) {
            if (buff->mId != id) continue;
            value = add ? value + buff->getFloat() : value * buff->getFloat();
        }
    };
    fold(mBase);
    for (const auto& contents : mNamed) fold(*contents);
    return value;
}

uint32_t cChrAbility::getFlagsA() const {
    uint32_t flags = mBase.mEnabled ? mBase.mFlagsA : 0u;
    for (const auto& contents : mNamed) {
        if (contents->mEnabled) flags |= contents->mFlagsA;
    }
    return flags;
}

uint32_t cChrAbility::getFlagsB() const {
    uint32_t flags = mBase.mEnabled ? mBase.mFlagsB : 0u;
    for (const auto& contents : mNamed) {
        if (contents->mEnabled) flags |= contents->mFlagsB;
    }
    return flags;
}

void cChrAbility::update() {
    if (!mpOwner) return;
    const float rate = getBuffValue(kBuffSpeed);
    mBase.update(*mpOwner, rate);
    // A container's callable may add or remove others: walk by index, never a held iterator.
    for (size_t i = 0; i < mNamed.size();) {
        cChrAbilityContents* contents = mNamed[i].get();
        if (contents->update(*mpOwner, rate)) {
            ++i;
            continue;
        }
        // The callable may have shifted this container in the list, so its place is looked up by
        // address. Setting i to that place makes the next pass step the container that slides into
        // the gap.
        const auto it = std::find_if(mNamed.begin(), mNamed.end(),
                                     [contents](const auto& c) { return c.get() == contents; });
        if (it != mNamed.end()) {
            i = static_cast<size_t>(it - mNamed.begin());
            mNamed.erase(it);
        }
    }
}

void cChrAbility::updateB() {
    if (mBase.mPhaseBFunc) mBase.mPhaseBFunc(mBase);
    // A named container's phase-B callable must not add or remove containers, because erase_if is
    // walking mNamed while it runs. A container without such a callable stays.
    std::erase_if(mNamed, [](const auto& contents) {
        return contents->mPhaseBFunc && !contents->mPhaseBFunc(*contents);
    });
}
