// A heroine holding a creature with the cloth for 1,000 frames: the component's update, the
// hold with a turn and then a smash, the creature placed by the smash's callback, and the
// ribbon's step with its band; against the same turn, smash and rope sums, the same band
// writes and the same stage rays cast straight on the grid, over plain values in one loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "character/iChrCollision.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cResourceCollisionGrid.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "math/Matrix.h"
#include "math/SegmentPlane.h"
#include "math/Vector.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;
using Vx::Vec3;

constexpr int kFrames = 1000;
constexpr int kPoints = 11;
// Each cycle: a turn, then a smash from a quarter turn to three and a half.
constexpr int kTurnFrames = 30;
// The turn takes the first 30 frames and leaves 90 for the smash. A batch of 1000 frames is not a
// multiple of 120, so the next batch starts at phase 40.
constexpr int kCycleFrames = 120;
constexpr float kPi = 3.14159265f;

// Two quads of two triangles each: a floor at y = 0 and a wall at x = 900. The corner order makes
// the edge cross products point up and toward -x, the side on which the two characters stand. The
// wall goes down to -200, through the floor's height, so there is no gap between them.
std::unique_ptr<Grid> makeStageGrid() {
    auto grid = std::make_unique<Grid>(Grid::HEADER_T::compute({-2000, -200, -500}, {2000, 2000, 500}, true));
    const std::vector<Vec3> vertices = {{-2000, 0, -500}, {-2000, 0, 500},   {2000, 0, 500},
                                        {2000, 0, -500},  {900, -200, -500}, {900, -200, 500},
                                        {900, 2000, 500}, {900, 2000, -500}};
    const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    grid->addOwner(vertices, triangles, {}, 0, nullptr);
    return grid;
}

Vec3 anchorOffset(int i) {
    // Goes from (-40, 150, -10) at i = 0 to (40, 90, -10) at i = 10, with z switching sign at each
    // step so that the anchors zigzag.
    return Vec3(-40.0f + 8.0f * static_cast<float>(i), 150.0f - 6.0f * static_cast<float>(i),
                (i % 2) ? 10.0f : -10.0f);
}

struct ClothWorld {
    ClothWorld() {
        tasks = std::make_unique<Vx::sTask>(1);
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        characters = std::make_unique<sCharacter>();
        stages = std::make_unique<sBg>();
        grid = makeStageGrid();
        database.mName = "Cloth";
        // Held here as a plain pointer only. The destructor calls killTasks on the manager it was
        // added to and does not delete the stage itself.
        stage = new tBg(database);
        stages->addTask(stage);
        // The grid remains owned by this struct. As a member it is destroyed after the
        // destructor's body, when the stage manager is already gone.
        stage->setStaticGrid(grid.get());

        heroine = std::make_unique<tCharacter>();
        heroine->mId = 1;
        heroine->mHeight = 160.0f;
        heroine->setPosition(Vec3(0, 200, 0));
        heroine->mCenter = Vec3(0, 280, 0);
        heroine->setFrameDelta(1.0f);
        creature = std::make_unique<tCharacter>();
        creature->mId = 2;
        creature->setPosition(Vec3(150, 200, 0));
        creature->setFrameDelta(1.0f);
        // The sphere's centre is the point at which the cloth takes hold; the hit below and the
        // plain version's grip use the same (150, 240, 0).
        creature->mHitList.push_back(
            std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vec3(150, 240, 0)), 30.0f));
        characters->getTeam(0).add(heroine.get());
        characters->getTeam(1).add(creature.get());

        cloth = std::make_unique<cChrRizavodi>(*heroine);
        std::vector<RIZAVODI_ANCHOR_T> anchors;
        for (int i = 0; i < kPoints; ++i) {
            RIZAVODI_ANCHOR_T anchor;
            // The anchors point at the heroine's own matrix, so she must outlive the cloth and the
            // matrix must be current before the ribbon is stepped.
            anchor.mAttachment = Vx::cAttachment(&heroine->mMatrix, anchorOffset(i));
            anchor.mDirection = Vec3(0.0f, 0.0f, 1.0f);
            // The two end anchors get a follow rate of 0, the nine between them 0.4.
            anchor.mFollowRate = (i == 0 || i == kPoints - 1) ? 0.0f : 0.4f;
            anchors.push_back(anchor);
        }
        ribbon = cloth->createRibbon(anchors);
        tasks->applyAdds();
        ribbon->start();
        ribbon->setFrameDelta(1.0f);
        cRizavodiTopEx& tip = *ribbon->mTip;
        // The tip starts from anchor 0 and stretches toward +x, where the creature stands 150
        // away.
        tip.mAnchorAttachment = Vx::cAttachment(&heroine->mMatrix, anchorOffset(0));
        tip.mLength = 600.0f;
        tip.mStretchDirection = Vec3(1, 0, 0);
        ribbon->setState(tRizavodi::STATE_OUT);
        // Needs the sphere pushed into mHitList above. The hit takes a plain pointer to it, so the
        // sphere has to stay in the list for as long as the hit is used.
        tip.mHit = std::make_unique<cRizavodiHitCharacter>(*creature, creature->mHitList[0].get(),
                                                           Vec3(150, 240, 0), Vec3(-1, 0, 0));
        // Called once the ribbon is out and its tip has a hit, so that the hold can be in place
        // before the first frame. The benchmark checks this with hold().
        cloth->updateAction();
    }
    // The cloth goes first because its anchors point into the heroine. Both characters are then
    // taken out of their teams before they are destroyed, since the teams were given plain
    // pointers, and the managers go last.
    ~ClothWorld() {
        cloth.reset();
        stages->killTasks();
        characters->getTeam(0).erase(heroine.get());
        characters->getTeam(1).erase(creature.get());
        heroine.reset();
        creature.reset();
        tasks.reset();
        characters.reset();
        stages.reset();
    }
    // Null when the current action is not a hold. It is asked for again in each frame, so a
    // changed action is noticed.
    cRizavodiActHold* hold() const { return dynamic_cast<cRizavodiActHold*>(cloth->getAction()); }

    void frame(int f) {
        cRizavodiActHold* held = hold();
        const int phase = f % kCycleFrames;
        if (held && phase == 0) {
            held->startTurn(static_cast<float>(kTurnFrames), 10.0f);
        } else if (held && phase == kTurnFrames) {
            // Puts both back to the starting pose, so that the smash begins with the same distance
            // of 150 in each cycle.
            heroine->setPosition(Vec3(0, 200, 0));
            creature->setPosition(Vec3(150, 200, 0));
            // The smash component is played only if the smash was accepted. It lasts 120 - 30 - 5
            // = 85 frames, which leaves five spare before the next turn.
            if (held->startSmash())
                held->getComponent<cRizavodiActHold::cComSmash>(cRizavodiActHold::COM_SMASH)
                    ->play(static_cast<float>(kCycleFrames - kTurnFrames - 5), 0, 0.0f, 3.5f * kPi);
        }
        cloth->updateAction();
        cloth->afterUpdateA();
        cloth->preUpdate();
        // This is where the smash's callback places the creature, so it follows the action update
        // that moves the smash on.
        creature->runUpdateCallbacks(1);
        cloth->onMove();
        // The anchors read the matrix, not the position, so the new place is copied into its
        // translation row before the ribbon is stepped. The z written is always 0.
        heroine->mMatrix.r3 = Vx::Vec4(heroine->getPosition().x, heroine->getPosition().y, 0.0f, 1.0f);
        ribbon->updateA();
        // The band is built from the points that updateA has just moved; in the opposite order it
        // would show the frame before.
        ribbon->buildBand();
        cloth->onUpdateB();
    }

    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<sCharacter> characters;
    std::unique_ptr<sBg> stages;
    cBgDatabase database;
    std::unique_ptr<Grid> grid;
    tBg* stage = nullptr;
    std::unique_ptr<tCharacter> heroine;
    std::unique_ptr<tCharacter> creature;
    std::unique_ptr<cChrRizavodi> cloth;
    tRizavodi* ribbon = nullptr;
};

void BM_ClothHold(benchmark::State& state) {
    ClothWorld world;
    // Without a hold, frame() would skip the turn and the smash and time much less work, so the
    // benchmark stops with an error instead.
    if (!world.hold()) {
        state.SkipWithError("no hold");
        return;
    }
    int f = 0;
    for (auto _ : state) {
        // The frame number runs on across batches, which keeps the cycle unbroken.
        for (int i = 0; i < kFrames; ++i) world.frame(f++);
        benchmark::DoNotOptimize(world.ribbon->mVertices);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClothHold)->Unit(benchmark::kMillisecond);

struct PlainVertex {
    Vec3 mPosition;
    uint32_t mColor;
    float mU;
    float mV;
};

void BM_ClothHold_Baseline(benchmark::State& state) {
    const std::unique_ptr<Grid> grid = makeStageGrid();
    // Returns true and writes the position only for a hit nearer than the length. Otherwise the
    // caller's variable is left alone, so it may be read only after a true result.
    const auto ray = [&grid](const Vec3& from, const Vec3& d, float length, Vec3& at) {
        Grid::RAY_QUERY_T query;
        query.mRay.mOrigin = from;
        query.mRay.mDirection = d;
        query.mLength = length;
        const Grid::RAY_RESULT_T result = grid->raycast(query);
        if (!(result.mDistance < length)) return false;
        at = result.mPosition;
        return true;
    };
    Vec3 anchors[kPoints], tails[kPoints];
    // Row 1 is the tip with 64 points, row 0 the far rope, which uses 24. The three values of a
    // point are its position, its position one frame ago and its velocity.
    Vec3 rope[2][64][3] = {};
    // A frame writes 64 + 81 + 24 = 169 pairs, or 338 vertices, which fits. Raising the point or
    // sample counts means checking this again.
    PlainVertex vertices[576];
    Vec3 heroine(0, 200, 0), creature(150, 200, 0);
    Vec3 p0, m0, p1, m1, centre;
    float angle = 0.0f, radius = 0.0f, from = 0.0f;
    // 0 before the first smash, 1 while swinging, 2 once a late hit has stopped it.
    uint8_t smashState = 0;
    int f = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i, ++f) {
            const int phase = f % kCycleFrames;
            const Vec3 grip(150, 240, 0);
            if (phase == 0) {
                // The turn's plan: tangents, end point, the path probe and the two height probes.
                p0 = heroine;
                m0 = Vec3(1000, 333, 0);
                m1 = Vec3(-1000, 0, 0);
                // The end point is (500, 240, 0). The path is clear up to the wall at 900 and the
                // floor lies out of the height probe's reach, so the probes leave the point as it
                // is but still cost their rays.
                p1 = grip + Vec3(350, 0, 0);
                Vec3 at;
                if (ray(heroine + Vec3(0, 80, 0), Vec3(1, 0, 0), Vec3::distance(heroine, p1), at)) p1 = at;
                if (ray(p1 + Vec3(0, 160, 0), Vec3(0, -1, 0), 160.0f, at)) p1.y = at.y + 50.0f;
                if (ray(p1, Vec3(0, 1, 0), 160.0f, at)) p1.y = at.y - 160.0f;
            } else if (phase == kTurnFrames) {
                heroine = Vec3(0, 200, 0);
                creature = Vec3(150, 200, 0);
                centre = heroine;
                // Radius 150 and angle pi / 2 give the direction (1, 0, 0), which is exactly where
                // the creature was just placed.
                radius = 150.0f;
                angle = from = kPi * 0.5f;
                smashState = 1;
            }
            if (phase < kTurnFrames) {
                const float e = static_cast<float>(phase) / static_cast<float>(kTurnFrames);
                const float e2 = e * e, e3 = e2 * e;
                // Cubic Hermite curve from p0 to p1 with tangents m0 and m1. At phase 15, e is 0.5
                // and the weights are 0.5, 0.125, 0.5 and -0.125, giving about (500, 261.6, 0).
                heroine = p0 * (2 * e3 - 3 * e2 + 1) + m0 * (e3 - 2 * e2 + e) + p1 * (3 * e2 - 2 * e3) +
                          m1 * (e3 - e2);
                heroine.z = std::min(heroine.z, 50.0f);
            } else if (smashState == 1) {
                centre = centre + (heroine - centre) * 0.1f;
                const float before = angle;
                // Reaches 1 at phase 115 and is held there, so the angle stops at 3.5 pi for the
                // last frames.
                const float u = std::min(static_cast<float>(phase - kTurnFrames) /
                                             static_cast<float>(kCycleFrames - kTurnFrames - 5),
                                         1.0f);
                angle = from + (3.5f * kPi - from) * u;
                // The radius grows by up to 30 a frame, less for a slow swing. The angle moves 3
                // pi / 85, about 0.111, in a frame, so growth is about 11.9 until the limit of
                // 300.
                radius =
                    std::min(300.0f, radius + std::min(std::fabs(angle - before) / 0.2792527f, 1.0f) * 30.0f);
                const Vec3 d(std::sin(angle), std::cos(angle), 0.0f);
                Vec3 at;
                if (ray(centre, d, radius, at)) {
                    radius = Vec3::distance(centre, at);
                    // A hit always shortens the radius, but ends the smash only at a late angle.
                    // The first pass over the floor, around angle pi, just pulls the creature in,
                    // to 200 when straight down; the floor hit on the second pass stops the swing.
                    if (angle >= 7.0685835f) smashState = 2;
                }
                creature = centre + d * radius;
            }
            // The ribbon: anchors, a thrown tip of 64 points to the grip, the far rope of 24.
            const Vec3 origin = heroine;
            for (int k = 0; k < kPoints; ++k) {
                anchors[k] = origin + anchorOffset(k);
                // Starts from the anchor's direction and goes 0.4 of the way toward last frame's
                // tail, so the tail lags behind. The line below restores the anchor's distance, so
                // only the direction is smoothed.
                const Vec3 s = Vec3::slerp(Vec3::normalize(anchors[k] - origin),
                                           Vec3::normalize(tails[k] - origin), 0.4f);
                tails[k] = origin + s * Vec3::distance(anchors[k], origin);
            }
            for (int k = 0; k < 64; ++k)
                rope[1][k][0] = anchors[0] + (grip - anchors[0]) * (static_cast<float>(k) / 63.0f);
            Vec3 last = anchors[kPoints - 1];
            for (int k = 0; k < 24; ++k) {
                Vec3* q = rope[0][k];
                // The old position has to be saved before q[0] is overwritten, because the
                // velocity is derived from the difference at the end.
                q[1] = q[0];
                q[2] = q[2] * 0.7f + Vec3(0.0f, -0.2f, 0.0f);
                const Vec3 moved = q[0] + q[2];
                const Vec3 offset = moved - last;
                // Two points that fall together have no direction, so +x is used instead of
                // normalizing a near-zero vector.
                const Vec3 u = Vec3::length(offset) < 1e-5f ? Vec3(1, 0, 0) : Vec3::normalize(offset);
                // Builds on the previous point's final position, already updated in this pass, so
                // neighbours are always 6.25 apart and the rope is 150 long.
                q[0] = (k == 0 ? anchors[kPoints - 1] : rope[0][k - 1][0]) + u * 6.25f;
                q[2] = q[0] - q[1];
                // Keeps the free position from before the length was enforced; the next point
                // measures its direction from this one, not from q[0].
                last = moved;
            }
            uint32_t n = 0;
            const auto pair = [&](const Vec3& c, const Vec3& side) {
                // Taken before n moves on, so both vertices of a pair share the same U. U rises by
                // 1 every 18 pairs.
                const float uv = static_cast<float>(n) / 36.0f;
                vertices[n++] = {c + side, 0xFFFFFFFFu, uv, 0.0f};
                vertices[n++] = {c - side, 0xFFFFFFFFu, uv, 1.0f};
            };
            // Runs backward from the grip to anchor 0, so the band continues into the middle part
            // and then the far rope. Its side turns from +y at the grip to +z at the anchor.
            for (int e = 63; e >= 0; --e)
                pair(rope[1][e][0],
                     Vec3::slerp(Vec3(0, 1, 0), Vec3(0, 0, 1), 1.0f - static_cast<float>(e) / 63.0f) * 15.0f);
            // Nine spans, each drawn from tail k + 1 to k + 2. For k = 8 the fourth index would be
            // 11 and is clamped to the last tail. Samples stop at t = 8/9, since the next span or
            // the rope supplies the end.
            for (int k = 0; k + 3 < kPoints + 1; ++k) {
                const auto at = [&](int j) { return tails[std::min(j, kPoints - 1)]; };
                for (int j = 0; j < 9; ++j) {
                    const float t = static_cast<float>(j) / 9.0f;
                    pair(Vx::catmullRom(at(k), at(k + 1), at(k + 2), at(k + 3), t),
                         Vec3::slerp(Vec3(0, 0, 1), Vec3(0, 0.1f, 1), t) * 10.0f);
                }
            }
            // Dividing by 23 makes the 24th side exactly +y, after starting at +z where the middle
            // part ends.
            for (int k = 0; k < 24; ++k)
                pair(rope[0][k][0],
                     Vec3::slerp(Vec3(0, 0, 1), Vec3(0, 1, 0), static_cast<float>(k) / 23.0f) * 15.0f);
            benchmark::DoNotOptimize(vertices);
            benchmark::DoNotOptimize(creature);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ClothHold_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
