#include "character/cChrPlatoon.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Where a platoon's members stood in the teams when they were last found, as a position
// counted through the three teams' lists. Members made together stand together, so a walk
// that starts there and wraps round finds them in about as many steps as there are members;
// walking from the front every frame cost each platoon the whole list before it. Only a hint:
// slots are shared by hashing and positions go stale as lists change, which costs steps and
// never changes an answer. The platoons update on the main thread; each thread has its own.
constexpr size_t kHintSlots = 1024;

uint32_t& walkHint(const cChrPlatoon& platoon) {
    thread_local std::array<uint32_t, kHintSlots> hints{};
    const uint64_t key = reinterpret_cast<uintptr_t>(&platoon);
    return hints[static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 54)];
}

// The characters of the ids (null for an id that names nobody), found in one walk over the
// three teams starting at the hint; the hint becomes the first position of any of them. Ids
// are unique, so where the walk starts does not change what it finds.
void resolve(const std::vector<uint32_t>& ids, std::vector<tCharacter*>& out, uint32_t& hint) {
    out.assign(ids.size(), nullptr);
    const sCharacter* characters = sCharacter::get();
    if (!characters || ids.empty()) return;
    const cChrTeam::Members* lists[sCharacter::kTeamCount];
    size_t total = 0;
    for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
        lists[t] = &characters->getTeam(t).view();
        total += lists[t]->size();
    }
    if (total == 0) return;
    const size_t start = hint < total ? hint : 0;
    size_t left = ids.size();
    size_t first = total;
    // Visits the positions [from, to) in team order; false once every id is found.
    const auto walk = [&](size_t from, size_t to) {
        size_t base = 0;
        for (size_t t = 0; t < sCharacter::kTeamCount && from < to; ++t) {
            const cChrTeam::Members& list = *lists[t];
            const size_t end = base + list.size();
            for (; from < to && from < end; ++from) {
                const uint32_t id = list[from - base]->getId();
                for (size_t i = 0; i < ids.size(); ++i) {
                    if (ids[i] != id || out[i]) continue;
                    out[i] = list[from - base];
                    first = std::min(first, from);
                    if (--left == 0) return false;
                }
            }
            base = end;
        }
        return true;
    };
    if (walk(start, total)) walk(0, start);
    if (first < total) hint = static_cast<uint32_t>(first);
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
    // Kept between updates so a frame's lookups allocate nothing.
    thread_local std::vector<tCharacter*> found;
    uint32_t& hint = walkHint(*this);
    {
        std::lock_guard lock(mMutex);
        resolve(mMembers, found, hint);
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
        // The watched are mostly members, so the members' position serves them too.
        uint32_t watchHint = hint;
        resolve(mWatch, found, watchHint);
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
