/*
 * Times one frame of platoon updates and attach requests over a field of 320 characters and a
 * player, once through the game classes and once over plain records. The constructors lay out the
 * field, and frame() then does the repeated work: the platoons are stepped first, then 32 attach
 * requests are queued and handled in one pass. Both versions place characters with placeOf and
 * number them alike, with the player as 1 and the members from 2 to 321. The requests are built
 * from those ids, so the numbering and the request formula have to change together.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "character/cChrAttachManager.h"
#include "character/cChrCrowd.h"
#include "character/cChrPlatoon.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "math/Matrix.h"

namespace {

constexpr int kPlatoons = 40;
constexpr int kMembers = 8;
constexpr int kCrowds = 4;
constexpr int kAttaches = 32;
constexpr float kRadius = 1500.0f;

// Answers isPlayer with true, which a plain tCharacter would have to be told by other means, and
// takes player number 0.
struct BenchPlayer : tCharacter {
    BenchPlayer() { mPlayerNo = 0; }
    bool isPlayer() const override { return true; }
};

// Rows of 20, spaced 150 apart both ways: index 25 lands at (750, 0, 150). The 320 members fill 16
// rows.
Vx::Vec3 placeOf(int i) {
    return {static_cast<float>(i % 20) * 150.0f, 0.0f, static_cast<float>(i / 20) * 150.0f};
}

// 40 platoons of 8 members spread over the field (team 1) with two watched members each and a
// range about their first member, the last 4 of them named crowds, and a player in team 0.
// A frame is the manager's platoon step and one post-process pass with 32 attach requests.
class PlatoonField {
public:
    PlatoonField() {
        mCharacters = std::make_unique<sCharacter>();
        auto player = std::make_unique<BenchPlayer>();
        player->mId = 1;
        player->mCenter = Vx::Vec3(1000.0f, 0.0f, 600.0f);
        // The team receives a plain pointer while mOwned keeps the ownership. Moving the
        // unique_ptr into the vector does not move the character, so the pointer stays valid.
        mCharacters->getTeam(0).add(player.get());
        mOwned.push_back(std::move(player));
        for (int p = 0; p < kPlatoons; ++p) {
            // Platoons 36 to 39 are the crowds. They are fetched by name, "Crowd36" to "Crowd39",
            // where the first 36 are created without one.
            const bool crowd = p >= kPlatoons - kCrowds;
            cChrPlatoon* platoon = crowd ? mCharacters->getNamedPlatoon(("Crowd" + std::to_string(p)).c_str())
                                         : mCharacters->createPlatoon();
            platoon->mRadius = kRadius;
            platoon->mTrackCenter = 1;
            for (int m = 0; m < kMembers; ++m) {
                auto c = std::make_unique<tCharacter>();
                const int index = p * kMembers + m;
                c->mId = static_cast<uint32_t>(index + 2);
                c->setPosition(placeOf(index));
                mCharacters->getTeam(1).add(c.get());
                // The member kind has to match the platoon: named for crowds, plain for the rest.
                platoon->addMember(*c, crowd ? cChrPlatoon::MEMBER_NAMED : cChrPlatoon::MEMBER_PLATOON);
                if (m < 2) platoon->addWatch(*c);
                mOwned.push_back(std::move(c));
            }
            if (crowd) {
                platoon->mCrowd = std::make_unique<cChrCrowd>();
                platoon->mCrowd->mTimer = 1.0e9f;
                platoon->mCrowd->mActive = 1;
                // Set only for the crowds, once their cChrCrowd is in place.
                platoon->mUpdateCallback = &cChrCrowd::update;
            }
            mPlatoons.push_back(platoon);
        }
    }
    ~PlatoonField() {
        for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
            for (tCharacter* c : mCharacters->getTeam(t).getMembers()) mCharacters->getTeam(t).erase(c);
        }
    }
    void frame() {
        for (cChrPlatoon* platoon : mPlatoons) benchmark::DoNotOptimize(platoon->update());
        for (int a = 0; a < kAttaches; ++a) {
            // Offsets are multiples of 9 for the child and one more for the parent: a = 0 gives
            // ids 2 and 3, a = 31 gives 281 and 282. No character appears in two requests, and
            // with 32 requests the remainder does not wrap yet.
            const uint32_t child = static_cast<uint32_t>(2 + a * 9 % (kPlatoons * kMembers));
            const uint32_t parent = static_cast<uint32_t>(2 + (a * 9 + 1) % (kPlatoons * kMembers));
            mAttach.request(child, parent, "", Vx::Vec3(0.0f, 10.0f, 0.0f), 8.0f);
        }
        // Runs after the whole batch was queued. The requests are made afresh each frame.
        mAttach.update();
    }

private:
    std::unique_ptr<sCharacter> mCharacters;
    // Owns the player and the members. Declared after mCharacters, so these characters are
    // destroyed before the manager that holds the teams.
    std::vector<std::unique_ptr<tCharacter>> mOwned;
    std::vector<cChrPlatoon*> mPlatoons;
    cChrAttachManager mAttach;
};

// The same work over plain arrays: characters as records found by id in one array, the
// member and watch lists filtered and summed, the range test, and the attach requests'
// relative frames.
struct PLAIN_CHARACTER_T {
    uint32_t mId;
    uint32_t mFlags;
    Vx::Vec3 mPosition;
    Vx::Matrix mMatrix;
};
struct PLAIN_PLATOON_T {
    std::vector<uint32_t> mMembers;
    std::vector<uint32_t> mWatch;
    Vx::Vec3 mCenter;
    uint32_t mFlags = 0;
};

class PlainField {
public:
    PlainField() {
        mCharacters.push_back({1, 0, Vx::Vec3(1000.0f, 0.0f, 600.0f), Vx::Matrix()});
        for (int p = 0; p < kPlatoons; ++p) {
            PLAIN_PLATOON_T platoon;
            for (int m = 0; m < kMembers; ++m) {
                const int index = p * kMembers + m;
                PLAIN_CHARACTER_T c{static_cast<uint32_t>(index + 2), 0, placeOf(index), Vx::Matrix()};
                // The last row holds the translation, which is what the relative matrix of an
                // attach pair is computed from.
                c.mMatrix.r3 = Vx::Vec4(c.mPosition.x, c.mPosition.y, c.mPosition.z, 1.0f);
                mCharacters.push_back(c);
                platoon.mMembers.push_back(c.mId);
                if (m < 2) platoon.mWatch.push_back(c.mId);
            }
            mPlatoons.push_back(platoon);
        }
    }
    // A linear search from the front. Characters are stored in id order, so id 2 takes two
    // comparisons and id 321 takes 321. The returned pointer refers into mCharacters, which does
    // not grow after construction.
    const PLAIN_CHARACTER_T* find(uint32_t id) const {
        for (const PLAIN_CHARACTER_T& c : mCharacters)
            if (c.mId == id) return &c;
        return nullptr;
    }
    void frame() {
        const Vx::Vec3 player = mCharacters.front().mPosition;
        for (PLAIN_PLATOON_T& platoon : mPlatoons) {
            // A member leaves when its id is not found or when either bit of 0x14 is set. The
            // flags stay 0 here, so the lists keep their 8 members and each frame does the same
            // amount of work.
            std::erase_if(platoon.mMembers, [this](uint32_t id) {
                const PLAIN_CHARACTER_T* c = find(id);
                return !c || (c->mFlags & 0x14u) != 0;
            });
            Vx::Vec3 sum;
            // Filters and sums in one pass. This relies on erase_if applying the predicate exactly
            // once to each element. Only bit 0x10 removes a watched character, so the test is
            // narrower than the one for members.
            std::erase_if(platoon.mWatch, [this, &sum](uint32_t id) {
                const PLAIN_CHARACTER_T* c = find(id);
                if (!c || (c->mFlags & 0x10u)) return true;
                sum = sum + c->mPosition;
                return false;
            });
            // An empty watch list keeps the last centre and avoids a division by zero.
            if (!platoon.mWatch.empty())
                platoon.mCenter = sum * (1.0f / static_cast<float>(platoon.mWatch.size()));
            // Platoon 0 has its centre at (75, 0, 0), about 1103 from the player, and gets the
            // bit. Platoon 39 at (1875, 0, 2250) is about 1868 away and has it cleared, so both
            // branches are used.
            if (kRadius > Vx::Vec3::length(player - platoon.mCenter))
                platoon.mFlags |= 2u;
            else
                platoon.mFlags &= ~2u;
            benchmark::DoNotOptimize(platoon.mFlags);
        }
        std::vector<uint32_t> queue;
        for (int a = 0; a < kAttaches; ++a) {
            queue.push_back(static_cast<uint32_t>(2 + a * 9 % (kPlatoons * kMembers)));
            queue.push_back(static_cast<uint32_t>(2 + (a * 9 + 1) % (kPlatoons * kMembers)));
        }
        // Child and parent ids sit next to each other in the queue, hence the step of two.
        for (size_t i = 0; i < queue.size(); i += 2) {
            const PLAIN_CHARACTER_T* child = find(queue[i]);
            const PLAIN_CHARACTER_T* parent = find(queue[i + 1]);
            if (!child || !parent) continue;
            // The child's matrix times the parent's inverse expresses the child in the parent's
            // frame. The order matters, because translations are in the last row.
            const Vx::Matrix relative =
                Vx::Matrix::multiply(child->mMatrix, Vx::inverseMatrix(parent->mMatrix));
            benchmark::DoNotOptimize(std::atan2(relative.r0.x, relative.r0.z));
        }
    }

private:
    std::vector<PLAIN_CHARACTER_T> mCharacters;
    std::vector<PLAIN_PLATOON_T> mPlatoons;
};

void BM_ChrPlatoonUpdate(benchmark::State& state) {
    PlatoonField field;
    for (auto _ : state) field.frame();
}
BENCHMARK(BM_ChrPlatoonUpdate);

void BM_ChrPlatoonUpdate_Baseline(benchmark::State& state) {
    PlainField field;
    for (auto _ : state) field.frame();
}
BENCHMARK(BM_ChrPlatoonUpdate_Baseline);

}  // namespace
