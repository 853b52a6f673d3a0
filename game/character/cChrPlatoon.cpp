#include "character/cChrPlatoon.h"

#include <algorithm>

#include "character/cChrCrowd.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kSmallestNormal = 1.17549435e-38f;

tCharacter* findById(uint32_t id) {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->findCharacter(id) : nullptr;
}

// The characters of the ids, found in one walk over the three teams (null for an id that
// names nobody): a platoon asks for all its members and watched characters every frame.
void resolve(const std::vector<uint32_t>& ids, std::vector<tCharacter*>& out) {
    out.assign(ids.size(), nullptr);
    const sCharacter* characters = sCharacter::get();
    if (!characters || ids.empty()) return;
    size_t left = ids.size();
    for (size_t t = 0; t < sCharacter::kTeamCount && left != 0; ++t) {
        for (tCharacter* character : characters->getTeam(t).view()) {
            const uint32_t id = character->getId();
            for (size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] != id || out[i]) continue;
                out[i] = character;
                --left;
            }
            if (left == 0) break;
        }
    }
}

bool isDead(const tCharacter& character) {
    return (character.getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) != 0;
}

}  // namespace

cChrPlatoon::cChrPlatoon(uint32_t id) : mId(id) {}

cChrPlatoon::~cChrPlatoon() = default;

bool cChrPlatoon::update() {
    // Members: the dead count as fallen; only the live and active stay.
    bool fell = false;
    bool empty = false;
    std::vector<tCharacter*> found;
    {
        std::lock_guard lock(mMutex);
        resolve(mMembers, found);
        size_t kept = 0;
        for (size_t i = 0; i < mMembers.size(); ++i) {
            const tCharacter* member = found[i];
            if (!member) continue;
            if (isDead(*member)) {
                fell = true;
                continue;
            }
            if (member->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) continue;
            mMembers[kept++] = mMembers[i];
        }
        mMembers.resize(kept);
        empty = mMembers.empty();
    }
    if (empty && fell && !isNamed()) healPlayerForWipeOut();

    {
        std::lock_guard lock(mMutex);
        const bool hadWatch = !mWatch.empty();
        resolve(mWatch, found);
        Vx::Vec3 sum;
        size_t kept = 0;
        for (size_t i = 0; i < mWatch.size(); ++i) {
            const tCharacter* watched = found[i];
            if (!watched || isDead(*watched)) continue;
            sum = sum + watched->getPosition();
            mWatch[kept++] = mWatch[i];
        }
        mWatch.resize(kept);
        if (hadWatch && mWatch.empty()) {
            if (mKillOnWatchEmpty == 1) killMembers();
            mWatchEmptied = 1;
        }
        if (mTrackCenter && !mWatch.empty()) mCenter = sum * (1.0f / static_cast<float>(mWatch.size()));
    }

    if (mRadius < kEpsilon) {
        mFlags |= FLAG_PLAYER_IN_RANGE;
    } else if (const sCharacter* characters = sCharacter::get()) {
        if (const tCharacter* player = characters->getPlayer()) {
            if (mRadius > Vx::Vec3::length(player->mCenter - mCenter))
                mFlags |= FLAG_PLAYER_IN_RANGE;
            else
                mFlags &= ~FLAG_PLAYER_IN_RANGE;
        }
    }

    if (!(mFlags & FLAG_KEEP_EMPTY)) {
        std::lock_guard lock(mMutex);
        if (mMembers.empty()) return false;
    }
    return mUpdateCallback ? mUpdateCallback(*this) : true;
}

void cChrPlatoon::healPlayerForWipeOut() {
    const sCharacter* characters = sCharacter::get();
    tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return;
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    const int32_t level = heroine ? heroine->getEnchantLevel(kFinishHealEnchant) : 0;
    if (level <= 0) return;
    iChrLife* life = player->getMainLife();
    if (!life) return;
    life->addHp(static_cast<float>(level) * 0.01f * static_cast<float>(life->getHpMax()));
    if (::sAudio* audio = ::sAudio::get()) {
        if (Vx::cAudioChannel* channel = audio->play(0, kFinishHealSound))
            channel->setAttachment(Vx::cAttachment(player->mCenter), kFinishHealSoundDistance,
                                   kSmallestNormal, 0);
    }
}

void cChrPlatoon::addMember(tCharacter& character, uint32_t kind) {
    std::lock_guard lock(mMutex);
    const uint32_t id = character.getId();
    if (std::find(mMembers.begin(), mMembers.end(), id) == mMembers.end()) mMembers.push_back(id);
    if (kind == MEMBER_PLATOON)
        character.mPlatoonId = mId;
    else if (kind == MEMBER_NAMED)
        character.mNamedPlatoonId = mId;
}

void cChrPlatoon::addWatch(const tCharacter& character) {
    std::lock_guard lock(mMutex);
    const uint32_t id = character.getId();
    if (std::find(mWatch.begin(), mWatch.end(), id) == mWatch.end()) mWatch.push_back(id);
}

uint32_t cChrPlatoon::getMemberCount() const {
    std::lock_guard lock(mMutex);
    return static_cast<uint32_t>(mMembers.size());
}

uint32_t cChrPlatoon::getLiveMemberCount() const {
    std::lock_guard lock(mMutex);
    return static_cast<uint32_t>(std::count_if(mMembers.begin(), mMembers.end(), [](uint32_t id) {
        const tCharacter* member = findById(id);
        return member && !isDead(*member);
    }));
}

void cChrPlatoon::killMembers() {
    std::lock_guard lock(mMutex);
    for (uint32_t id : mMembers) {
        if (tCharacter* member = findById(id)) member->forceDeath();
    }
    mMembers.clear();
}

void cChrPlatoon::removeMembers() {
    std::lock_guard lock(mMutex);
    for (uint32_t id : mMembers) {
        tCharacter* member = findById(id);
        if (member && member->mRemove != 2 && member->mRemove != 3) member->mRemove = 2;
    }
    mMembers.clear();
}

std::vector<uint32_t> cChrPlatoon::getMembers() const {
    std::lock_guard lock(mMutex);
    return mMembers;
}

int32_t cChrPlatoon::findMemberIndex(uint32_t id) const {
    std::lock_guard lock(mMutex);
    const auto it = std::find(mMembers.begin(), mMembers.end(), id);
    return it == mMembers.end() ? -1 : static_cast<int32_t>(it - mMembers.begin());
}
