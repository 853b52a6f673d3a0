#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cCollisionSphere.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "file/cPath.h"
#include "system/sTask.h"

namespace {

constexpr int kShots = 200;
constexpr int kCharacters = 50;
constexpr int kVolumes = 4;

// Bullets of radius 10 that touch what they reach but change nothing: they only register
// (no power, Power0Attack), take hits without being worn (ReceiveDamage with no strength),
// and may hit the same target again after one frame.
const char* const kShotFile = R"({
	"Ball":[{
		"Basic":[{ "Type": "Vulcan", "Flag": "Power0Attack,ReceiveDamage", "_e": "0" }],
		"Move":[{ "mSpeed": "0", "Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "mPower": "0", "mInterval": "1", "AttributeF": "AllTeam", "_e": "0" }]
	}]
})";

struct BenchCharacter : tCharacter {};

// 200 shots on a grid 18 apart (neighbours touch), and 50 characters of four hurt spheres
// spread over the same field.
class ShotField {
public:
    ShotField() {
        mTasks = std::make_unique<Vx::sTask>(1);
        mShots = std::make_unique<sShot>();
        mCharacters = std::make_unique<sCharacter>();
        const std::string text = kShotFile;
        mResource = std::make_unique<cResourceShot>(reinterpret_cast<const uint8_t*>(text.data()),
                                                    text.size(), Vx::cPath("Bench.shot"));
        const cResourceShotElem* ball = mResource->findShot("Ball");
        for (int i = 0; i < kShots; ++i) {
            iShot* shot = mShots->createShot(ball);
            shot->setTransform(
                Vx::Vec3(static_cast<float>(i % 20) * 18.0f, static_cast<float>(i / 20) * 18.0f, 0),
                Vx::Vec3(1, 0, 0), 0.0f);
            shot->initialize();
            shot->mAttack.update(0.0f);
            mList.push_back(shot);
        }
        const Vx::Vec3 offsets[kVolumes] = {{0, 0, 0}, {0, 20, 0}, {12, 10, 0}, {-12, 10, 0}};
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<BenchCharacter>();
            c->mId = static_cast<uint32_t>(i + 1);
            const Vx::Vec3 at(static_cast<float>(i % 10) * 36.0f + 5.0f,
                              static_cast<float>(i / 10) * 36.0f + 5.0f, 0);
            c->setPosition(at);
            c->mCenter = at + Vx::Vec3(0, 10, 0);
            c->mModelRadius = 25.0f;
            for (const Vx::Vec3& o : offsets)
                c->mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(at + o), 6.0f));
            mCharacters->getTeam(1 + i % 2).add(c.get());
            mOwned.push_back(std::move(c));
        }
    }
    ~ShotField() {
        mCharacters.reset();
        mOwned.clear();
        mTasks.reset();
        mShots.reset();
    }

    // One frame: the attacks step (hit records age), then every shot's pass.
    void frame() {
        for (iShot* shot : mList) shot->mAttack.update(1.0f);
        for (iShot* shot : mList) shot->updateHits();
    }

    // The same pairs as plain shape tests: each shot's volume against every other shot's
    // volume and every hurt volume.
    int baseline() {
        int touching = 0;
        Vx::iCollision::HIT_T hit;
        for (iShot* shot : mList) {
            const Vx::iCollision& own = shot->mAttack.getCollisions().front()->getCollision();
            for (iShot* other : mList) {
                if (other == shot) continue;
                touching += own.test(other->mAttack.getCollisions().front()->getCollision(), &hit) ? 1 : 0;
            }
            for (const auto& character : mOwned) {
                for (const auto& volume : character->mHitList)
                    touching += own.test(volume->getShape(), &hit) ? 1 : 0;
            }
        }
        return touching;
    }

private:
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<sShot> mShots;
    std::vector<std::unique_ptr<tCharacter>> mOwned;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<cResourceShot> mResource;
    std::vector<iShot*> mList;
};

void BM_ShotHitPass(benchmark::State& state) {
    ShotField field;
    field.frame();
    for (auto _ : state) field.frame();
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShotHitPass)->Unit(benchmark::kMicrosecond);

void BM_ShotHitPass_Baseline(benchmark::State& state) {
    ShotField field;
    for (auto _ : state) benchmark::DoNotOptimize(field.baseline());
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShotHitPass_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
