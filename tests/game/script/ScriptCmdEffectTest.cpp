// Command groups 56 (effect spawns and groups) and 57 (screen filters, shadows, effect hits)
// through assembled one-instruction scripts, on both effect managers without GPU objects, a
// renderer with the game's filters and a bare character listed by the character manager.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ScriptCmdOneShot.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/tEftBase.h"
#include "effect/tEftEmitBase.h"
#include "effect/tEftZanplu.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/combat/ShotTestSupport.h"
#include "game/sound/PlayedSounds.h"
#include "graphics/cColorUniform.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cToneMap.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "particle/sEffect.h"
#include "system/Hash.h"
#include "system/sPause.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Checks script commands by what they leave behind: a one-instruction script runs, then the test
// reads the result register, the character's effect slots, the effect groups or the screen
// filters. Groups live in mEffect and are reached by id, while filters, depth of field and hit
// receivers belong to mGame. Characters and shots travel through registers as raw addresses,
// fractions as the bits of a double. atEnd() goes with many of the checks, because a command has
// to step over its inline operands even when it finds nothing to act on. The last test runs a
// longer script frame by frame to see music, effect and easing work together.
constexpr const char* kRing = "Effect/Test/Ring.eft";
constexpr const char* kBurst = "Effect/Test/Burst.eft";
constexpr const char* kTrail = "Effect/Test/Trail.eft";

// Records every hit offered to it and takes none.
class HitProbe : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 0x77u; }
    bool acceptsHit(const EFFECT_HIT_T& hit) const override {
        mSeen.push_back(hit);
        return false;
    }
    Vx::Vec2 getSize() const override { return {1.0f, 1.0f}; }
    // Mutable because acceptsHit() is const and still has to record.
    mutable std::vector<EFFECT_HIT_T> mSeen;
};

// Owns the managers the commands work on, plus one character without a model. Its joints resolve
// to the character's own place, so an offset of (0, 1, 0) at "Hand" ends up at (10, 1, 0).
class EffectScriptTest : public EffectFixture, public OneInstruction {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        EffectFixture::SetUp();
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mPause = std::make_unique<Vx::sPause>();
        mGame = std::make_unique<::sEffect>();
        // Registering under the hash of the path lets a script's path string find the resource
        // without a file being read.
        mGame->addResource(Vx::hashString(kRing), makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        // The order matters: the tests take element 0 as the emitter and element 1 as the plain
        // ring. The 20 is the life length they read back.
        mGame->addResource(Vx::hashString(kBurst),
                           makeEffect({{Vx::EFT_KIND_PARTICLE, 0, 2, 20, 2}, {Vx::EFT_KIND_RING, 3, 2, 20, 2}}));
        mGame->addResource(Vx::hashString(kTrail), makeEffect({{Vx::EFT_KIND_ZANPLU, 0, 2, 20, 2}}));
        mCharacter.mId = 4;
        // A place away from the origin tells a group put at the character from one left at the
        // default position.
        mCharacter.setPosition(Vec3(10.0f, 0.0f, 0.0f));
        // The team list holds a pointer to a fixture member, so TearDown() takes it out again.
        // Commands act on a character only while it is listed, as StaleCharactersChangeNothing
        // shows.
        mCharacters.getTeam(0).add(&mCharacter);
    }
    // The scripts go first and the tasks get one more update while the managers still exist; then
    // the managers go in reverse order of creation. The resets are explicit because the members'
    // own destructors would run only after EffectFixture::TearDown().
    void TearDown() override {
        mCharacters.getTeam(0).clear();
        mScripts.clear();
        mTasks->updateFrame();
        mGame.reset();
        mPause.reset();
        mRenderer.reset();
        mCameras.reset();
        mGraphics.reset();
        EffectFixture::TearDown();
    }
    uint64_t chr() const { return handle(&mCharacter); }
    // Registers are 64 bits wide and group ids 32, hence the cast. The result is null once a group
    // has ended, which the tests use to see that it is gone.
    Vx::cEftGroup* group(uint64_t id) const { return mEffect->findGroup(static_cast<uint32_t>(id)); }
    // Spawns kRing (or the path) at the origin and gives its id.
    uint64_t spawn(const char* path = kRing) {
        tScriptCmd& s = run(56, std::string("56.1 \"") + path + "\"");
        return reg(s, 6);
    }
    // Stores a spawn of the path in the character's slots (command 9 at the joint "Hand").
    void store(const char* path = kRing) {
        run(56, std::string("56.9 r8, \"") + path + "\", \"Hand\", $0.0, $1.0, $0.0", {{8, chr()}});
        // This holds for a path that cannot be spawned too: the offset and joint name are still
        // consumed.
        EXPECT_TRUE(atEnd());
    }
    template <class T>
    T* filter(uint32_t slot) const {
        // The cast gives null when the slot is empty or holds another filter type. Callers
        // dereference the result directly, so createFilters() has to come first and the slot has
        // to match the type: 0 god ray, 2 tone map, 6 uniform colour, 8 depth of field.
        return dynamic_cast<T*>(mGame->findSlotFilter(slot));
    }

    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<::sEffect> mGame;
    sCharacter mCharacters;
    tCharacter mCharacter;
};

// --- Group 56 ---------------------------------------------------------------------------

TEST_F(EffectScriptTest, SpawnsGiveTheirIdOrZero) {
    const uint64_t id = spawn();
    EXPECT_TRUE(atEnd());
    ASSERT_NE(group(id), nullptr);
    EXPECT_EQ(spawn("Effect/Test/Missing.eft"), 0u);

    // The position comes from registers starting at r10, which run() has not filled yet.
    // putVector() fills them and again() repeats the command, so r6 then holds the id of the group
    // that was placed at (1, 2, 3).
    tScriptCmd& s = run(56, "56.3 r10, \"Effect/Test/Ring.eft\"");
    putVector(s, 10, 1.0, 2.0, 3.0);
    again(s, 56);
    EXPECT_TRUE(atEnd());
    const Vx::cEftGroup* placed = group(reg(s, 6));
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->getAttachment().getPosition().z, 3.0f);
}

// Slot 0 is replaced rather than appended to, and replacing it does not end the group it named.
// That older group can then be reached only by its id.
TEST_F(EffectScriptTest, StoreKeepsOnlyTheLastGroupInTheFirstSlot) {
    tScriptCmd& none = run(56, "56.43 r8", {{8, chr()}});
    EXPECT_EQ(reg(none, 6), 0u) << "nothing stored yet";

    store();
    const uint32_t first = mCharacter.mEffectSlots[0];
    ASSERT_NE(first, 0u);
    EXPECT_FLOAT_EQ(group(first)->getAttachment().getPosition().x, 10.0f) << "the offset at the joint";
    EXPECT_FLOAT_EQ(group(first)->getAttachment().getPosition().y, 1.0f);
    store();
    const uint32_t second = mCharacter.mEffectSlots[0];
    EXPECT_NE(second, first);
    EXPECT_EQ(mCharacter.mEffectSlots[1], 0u);
    EXPECT_NE(group(first), nullptr) << "the first group plays on";
    tScriptCmd& s = run(56, "56.43 r8", {{8, chr()}});
    EXPECT_EQ(reg(s, 6), second);

    // A store whose spawn fails leaves every slot empty.
    store("Effect/Test/Missing.eft");
    EXPECT_EQ(mCharacter.mEffectSlots[0], 0u);
}

TEST_F(EffectScriptTest, SlotGroupsThatEndedAreNotReached) {
    store();
    const uint32_t id = mCharacter.mEffectSlots[0];
    // Killing is not immediate; the group leaves the manager during the following frames, so the
    // test lets two pass before relying on its absence.
    mEffect->killGroup(id);
    frames(2);
    ASSERT_EQ(group(id), nullptr);
    tScriptCmd& s = run(56, "56.43 r8", {{8, chr()}});
    EXPECT_EQ(reg(s, 6), 0u);
    // If the operand were left unread when no group is found, the script would go on by taking the
    // value for an instruction.
    run(56, "56.45 r8, $0.5", {{8, chr()}});
    EXPECT_TRUE(atEnd()) << "the inline value is stepped over";
    run(56, "56.47 r8, $1, $2, $3, $4", {{8, chr()}});
    EXPECT_TRUE(atEnd());
}

TEST_F(EffectScriptTest, ElementTimesKeepTheEmittersOtherTimes) {
    store(kBurst);
    Vx::cEftGroup* g = group(mCharacter.mEffectSlots[0]);
    ASSERT_NE(g, nullptr);
    // This copies the list of pointers, not the elements, so later reads see what the commands
    // changed as long as the group lives.
    const std::vector<Vx::tEftBase*> elements = g->getElements();
    ASSERT_EQ(elements.size(), 2u);
    auto* emitter = dynamic_cast<Vx::tEftEmitBase*>(elements[0]);
    ASSERT_NE(emitter, nullptr);
    const int16_t emission = emitter->getEmissionLength();
    const float emitterDelay = emitter->getDelay();

    // The delay reaches the ring alone; the emitter keeps both its delay and its emission length.
    run(56, "56.48 r8, #7", {{8, chr()}});
    EXPECT_TRUE(atEnd());
    EXPECT_FLOAT_EQ(elements[1]->getDelay(), 7.0f);
    EXPECT_EQ(elements[1]->getLifeLength(), 20) << "-100 keeps a value";
    EXPECT_FLOAT_EQ(emitter->getDelay(), emitterDelay);
    EXPECT_EQ(emitter->getEmissionLength(), emission);

    // One length goes to different fields: an emitter takes it as emission length, another element
    // as life length.
    run(56, "56.50 r8, #33", {{8, chr()}});
    EXPECT_EQ(emitter->getEmissionLength(), 33);
    EXPECT_EQ(elements[1]->getLifeLength(), 33);

    // Here r8 carries a group id instead of a character. The values in second and fourth place
    // become fade-in 5 and fade-out 6, while -100 leaves the life length at the 33 set just
    // before.
    run(56, "56.40 r8, $-100, $5, $-100, $6", {{8, g->mId}});
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(elements[1]->getFadeInLength(), 5);
    EXPECT_EQ(elements[1]->getFadeOutLength(), 6);
    EXPECT_EQ(elements[1]->getLifeLength(), 33);
}

TEST_F(EffectScriptTest, IntensityBetweenThreeColours) {
    store();
    Vx::cEftGroup* g = group(mCharacter.mEffectSlots[0]);
    // Red runs 1, 3, 7 with the middle colour at t = 0.5, each half being linear: 0.25 gives (1 +
    // 3) / 2 = 2 and 0.75 gives (3 + 7) / 2 = 5. A single line from 1 to 7 would give 2.5 and 5.5
    // there.
    const std::pair<double, float> cases[] = {{0.0, 1.0f}, {0.25, 2.0f}, {0.5, 3.0f}, {0.75, 5.0f}, {1.0, 7.0f}};
    for (const auto& [t, red] : cases) {
        run(56, "56.56 r8, r9, $1.0, $0.0, $0.0, $3.0, $0.0, $0.0, $7.0, $0.0, $0.0",
            {{8, chr()}, {9, bits(t)}});
        EXPECT_TRUE(atEnd());
        EXPECT_FLOAT_EQ(g->mHeader.mIntensity[0], red) << t;
    }
    // The two-colour form is checked on green: halfway between 2 and 4 is 3.
    run(56, "56.55 r8, r9, $0.0, $2.0, $0.0, $0.0, $4.0, $0.0", {{8, chr()}, {9, bits(0.5)}});
    EXPECT_FLOAT_EQ(g->mHeader.mIntensity[1], 3.0f);
}

TEST_F(EffectScriptTest, WatchBindsTheCharacterAndJoinsTheWatchWord) {
    mCharacter.mAction = 12;
    // 129 is 0x81, the two bits looked for in the watch word. The masks below leave room for other
    // bits to be set.
    run(56, "56.18 r8, \"Effect/Test/Ring.eft\", \"Hand\", $129", {{8, chr()}});
    EXPECT_TRUE(atEnd());
    Vx::cEftGroup* g = group(mCharacter.mEffectSlots[0]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mHeader.mWatchF & 0x81u, 0x81u);
    EXPECT_TRUE(static_cast<bool>(g->onFrame));
    EXPECT_EQ(g->mOnFrameOwner, chr());
    EXPECT_TRUE(g->isAttachmentBound()) << "the group follows the joint";

    // 256 is 0x100, and the new bit is joined to the old ones: 0x81 | 0x100 = 0x181. Overwriting
    // the word would lose 0x81.
    run(56, "56.44 r8, $256", {{8, chr()}});
    EXPECT_EQ(g->mHeader.mWatchF & 0x181u, 0x181u);
}

TEST_F(EffectScriptTest, GroupsById) {
    const uint64_t id = spawn();
    run(56, "56.39 r8, r9", {{8, id}, {9, bits(0.25)}});
    EXPECT_FLOAT_EQ(group(id)->mTimeScale, 0.25f);
    run(56, "56.41 r8, r9", {{8, id}, {9, bits(3.0)}});
    EXPECT_FLOAT_EQ(group(id)->mHeader.mScale, 3.0f);
    // 1 selects layer 5 and 0 goes back to the manager's own layer. The 2 is tried in between, so
    // an ignored value shows as the 5 still standing.
    run(56, "56.38 r8, #1", {{8, id}});
    EXPECT_EQ(group(id)->getElements()[0]->getDrawLayer(), 5);
    run(56, "56.38 r8, #2", {{8, id}});
    EXPECT_EQ(group(id)->getElements()[0]->getDrawLayer(), 5) << "only k = 0 or 1";
    run(56, "56.38 r8, #0", {{8, id}});
    EXPECT_EQ(group(id)->getElements()[0]->getDrawLayer(), mEffect->mDrawLayer);
    // No group has the id 999 here, yet the four inline words must be passed over.
    run(56, "56.40 r8, $1, $2, $3, $4", {{8, 999}});
    EXPECT_TRUE(atEnd()) << "an unknown id skips its words";
    run(56, "56.35 r8", {{8, id}});
    frames(2);
    EXPECT_EQ(group(id), nullptr);
}

TEST_F(EffectScriptTest, TrailListsAndTablesStepOverTheirData) {
    // The stored group is a ring without a slash trail, so this test is about operand reading
    // alone; the next one checks the trails themselves.
    store();
    run(56, "56.59 r8, $0", {{8, chr()}});
    EXPECT_TRUE(atEnd()) << "n = 0 continues behind the count";
    // An entry is three floats followed by a joint name, so the command has to walk strings of
    // differing length to find its end.
    run(56, "56.59 r8, $2, $0.0, $1.0, $0.0, \"Hand\", $0.0, $2.0, $0.0, \"Foot\"", {{8, chr()}});
    EXPECT_TRUE(atEnd());
    // A table that claims more offsets than the image holds is refused.
    run(56, "56.58 r8, @table, \"Hand\"", {{8, chr()}}, "table: .word 200\n");
    EXPECT_TRUE(atEnd());
    // 2147483632 is 16 below 2^31: far outside the image, and so large that adding a small table
    // size in signed 32-bit arithmetic would overflow.
    run(56, "56.58 r8, $2147483632, \"Hand\"", {{8, chr()}});
    EXPECT_TRUE(atEnd());
}

// 58 (an offset table in the image) and 59 (an inline list) hand the slot group's slash trails
// one trail per entry, at the joint with the entry's offset.
TEST_F(EffectScriptTest, TrailTablesAndListsReachTheSlashTrail) {
    store(kTrail);
    Vx::cEftGroup* g = group(mCharacter.mEffectSlots[0]);
    ASSERT_NE(g, nullptr);
    auto* trail = dynamic_cast<Vx::tEftZanplu*>(g->getElements().at(0));
    ASSERT_NE(trail, nullptr);

    // The table is a count followed by three floats per entry. The second entry, (0, 3, 0.5),
    // added to the character's place (10, 0, 0) gives (10, 3, 0.5).
    run(56, "56.58 r8, @table, \"Hand\"", {{8, chr()}},
        "table: .word 2\n    .float 0.0, 1.0, 0.0, 0.0, 3.0, 0.5\n");
    EXPECT_TRUE(atEnd());
    ASSERT_EQ(trail->getTrails().size(), 2u);
    const Vec3 second = trail->getTrails()[1]->mPoint.getPosition();
    EXPECT_FLOAT_EQ(second.x, 10.0f);
    EXPECT_FLOAT_EQ(second.y, 3.0f);
    EXPECT_FLOAT_EQ(second.z, 0.5f);

    run(56, "56.59 r8, $1, $0.0, $2.0, $0.0, \"Hand\"", {{8, chr()}});
    EXPECT_TRUE(atEnd());
    // The inline list adds to the two trails from the table instead of replacing them, so its
    // entry is found at index 2.
    ASSERT_EQ(trail->getTrails().size(), 3u);
    EXPECT_FLOAT_EQ(trail->getTrails()[2]->mPoint.getPosition().y, 2.0f);
}

// 26 spawns at the offset placed by a listed shot's matrix, facing the chosen axis of the
// shot; a turn turns that axis first, a zero turn leaves it.
TEST_F(EffectScriptTest, ShotSpawnFacesTheShotsAxisTurnedByTheTurn) {
    sShot shots;
    const auto resource = buildShots(tools::writeShotFile({makeShot("Ball", {{"Type", "Vulcan"}})}));
    const cResourceShotElem* ball = resource->findShot("Ball");
    ASSERT_NE(ball, nullptr);
    iShot* shot = shots.createShot(ball);
    ASSERT_NE(shot, nullptr);
    shot->setTransform(Vec3(5.0f, 1.0f, 2.0f), Vec3(1.0f, 0.0f, 0.0f), 0.0f);
    // This local hides the handle() helper for the rest of the test, including inside the lambda.
    const uint64_t handle = reinterpret_cast<uintptr_t>(shot);
    // Read back from the shot's matrix, so the expected facing rests on the axis the shot really
    // has and not on the direction passed in.
    const Vec3 ahead = shot->mMatrix.getAxis(Vx::AxisZ);

    // The fixed $2 picks the axis, which the checks compare with AxisZ; only the turn varies. A
    // spawn that fails comes back as a null group.
    const auto spawnOnShot = [&](const char* turn) {
        tScriptCmd& s = run(56, std::string("56.26 r8, \"Effect/Test/Ring.eft\", $0.0, $0.0, $0.0, $2, ") + turn,
                            {{8, handle}});
        EXPECT_TRUE(atEnd());
        return group(reg(s, 6));
    };
    const Vx::cEftGroup* straight = spawnOnShot("$0.0, $0.0, $0.0");
    ASSERT_NE(straight, nullptr);
    const Vec3 at = straight->getAttachment().getPosition();
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
    const Vec3 facing = Vx::sEffect::towardRotation(ahead);
    EXPECT_NEAR(straight->getAttachment().mRotation.x, facing.x, 1e-4f);
    EXPECT_NEAR(straight->getAttachment().mRotation.y, facing.y, 1e-4f);

    const Vx::cEftGroup* turned = spawnOnShot("$0.0, $90.0, $0.0");
    ASSERT_NE(turned, nullptr);
    // Works on a copy, because the shot's matrix has to stay as it was for the expected value to
    // start from the same axis as the command.
    Vx::Matrix m = shot->mMatrix;
    m.rotatePitchYaw(Vec3(0.0f, 90.0f, 0.0f));
    const Vec3 side = m.getAxis(Vx::AxisZ);
    EXPECT_NEAR(Vec3::dot(side, ahead), 0.0f, 1e-5f) << "a quarter turn away from the shot's course";
    const Vec3 turnedFacing = Vx::sEffect::towardRotation(side);
    EXPECT_NEAR(turned->getAttachment().mRotation.y, turnedFacing.y, 1e-4f);
    // Guards the test itself: the two yaws differ by more than 1, so a command that ignored the
    // turn could not pass the 1e-4 comparison above.
    EXPECT_GT(std::fabs(turnedFacing.y - facing.y), 1.0f);

    shots.remove(shot);
    // The lambda still passes the old address. The command has to look it up among the listed
    // shots, since the object behind it has been removed.
    EXPECT_EQ(spawnOnShot("$0.0, $0.0, $0.0"), nullptr) << "a shot no longer listed";
}

TEST_F(EffectScriptTest, CaptureRequestIsTakenByTheNextFrame) {
    run(56, "56.33");
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(mGame->mbSceneCopyRequest, 1);
    // Called by hand, as no frame is rendered here. Taking the request clears the flag, so one
    // script command asks for one copy.
    mGame->queueSceneCopy();
    EXPECT_EQ(mGame->mbSceneCopyRequest, 0);
    tScriptCmd& s = run(56, "56.34");
    EXPECT_EQ(reg(s, 6), handle(mGame->getSceneCopyTarget().get()));
}

TEST_F(EffectScriptTest, StaleCharactersChangeNothing) {
    // A real object that was never added to a team: its address alone must not be enough. The
    // group count shows that not even an unattached effect was spawned.
    tCharacter stray;
    run(56, "56.9 r8, \"Effect/Test/Ring.eft\", \"Hand\", $0.0, $1.0, $0.0", {{8, handle(&stray)}});
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(stray.mEffectSlots[0], 0u);
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
}

// --- Group 57 ---------------------------------------------------------------------------

TEST_F(EffectScriptTest, FilterSwitchesByIndex) {
    mGame->createFilters();
    // Only the low 8 bits of the index count: 258 = 256 + 2 reads slot 2, the one filter in this
    // list that is on after creation.
    const std::pair<int, uint64_t> cases[] = {{1, 0}, {3, 0}, {2, 1}, {6, 0}, {12, 0}, {258, 1}};
    for (const auto& [k, on] : cases) {
        tScriptCmd& s = run(57, "57.0 r8", {{8, static_cast<uint64_t>(k)}});
        // This command answers in register 3, unlike the group 56 commands, which answer in
        // register 6.
        EXPECT_EQ(reg(s, 3), on) << k;
    }
    run(57, "57.1 #6, #1");
    EXPECT_TRUE(filter<Vx::cColorUniform>(6)->isEnabled());
    run(57, "57.1 #18, #0");  // low 8 bits 18: past the table, nothing
    // Slot 2 is the telling one to look at: 18 cut to four bits is 2, so a narrower mask would
    // have switched the tone map off.
    EXPECT_TRUE(filter<Vx::cToneMap>(2)->isEnabled());
}

TEST_F(EffectScriptTest, ToneMapAndBloomValuesInOrder) {
    mGame->createFilters();
    // Every operand has a different value, so two swapped fields would show up in the comparison
    // below.
    run(57, "57.9 $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $7.0, $8.0");
    EXPECT_TRUE(atEnd());
    const Vx::cToneMap& tone = *filter<Vx::cToneMap>(2);
    const float got[8] = {tone.mExposure,    tone.mShoulderStrength, tone.mLinearStrength, tone.mLinearAngle,
                          tone.mToeStrength, tone.mToeNumerator,     tone.mToeDenominator, tone.mLinearWhite};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], static_cast<float>(i + 1)) << i;
    run(57, "57.13 $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $7.0");
    EXPECT_TRUE(atEnd());
    Vx::cBloom& bloom = filter<Vx::cToneMap>(2)->getBloom();
    EXPECT_FLOAT_EQ(bloom.mExposure, 1.0f);
    EXPECT_FLOAT_EQ(bloom.mSaturationAdd, 2.0f);
    EXPECT_FLOAT_EQ(bloom.BlendDensity.mMin, 3.0f);
    EXPECT_FLOAT_EQ(bloom.BlendDensity.mMax, 4.0f);
    EXPECT_FLOAT_EQ(bloom.mContrast, 5.0f);
    EXPECT_FLOAT_EQ(bloom.mPower, 6.0f);
    EXPECT_FLOAT_EQ(bloom.mBlur.mDispersion, 7.0f);
    tScriptCmd& s = run(57, "57.10");
    // The register holds the value widened to a double, so its bits must be read as one.
    EXPECT_DOUBLE_EQ(bitsDouble(reg(s, 6)), 1.0);
}

TEST_F(EffectScriptTest, DepthOfFieldAtOnceThenEasedToTheStoredTargets) {
    mGame->createFilters();
    // Command 14 does two things: it sets the filter at once and stores the same values as targets
    // for command 15.
    run(57, "57.14 $0.5, $0.9, $0.02, $2.0");
    EXPECT_TRUE(atEnd());
    const Vx::cDepthOfField& dof = *filter<Vx::cDepthOfField>(8);
    EXPECT_FLOAT_EQ(dof.mDepthNear, 0.5f);
    EXPECT_FLOAT_EQ(dof.mBlur.mDispersion, 2.0f);
    EXPECT_FLOAT_EQ(mGame->mDof.mTargets[cDofUtility::FAR], 0.9f);

    // Moves the current values away without touching the stored targets. Command 15 then eases
    // back over 10 frames, to near 0.5 and gauss 2, the numbers given to command 14.
    run(57, "57.16 $0.0, $1.0, $0.1, $0.2");
    run(57, "57.15 $10");
    EXPECT_TRUE(atEnd());
    // Twelve steps of one frame run past the 10-frame easing, so the values must have settled on
    // their targets.
    for (int i = 0; i < 12; ++i) mGame->mDof.update(1.0f);
    EXPECT_FLOAT_EQ(mGame->mDof.mValues[cDofUtility::NEAR].mCurrent, 0.5f);
    EXPECT_FLOAT_EQ(mGame->mDof.mValues[cDofUtility::GAUSS].mCurrent, 2.0f);
}

TEST_F(EffectScriptTest, DepthOfFieldEasingStopsOnlyWhereTheTargetIsReached) {
    // Sets the starting point near 0, far 1, fade 0.1, gauss 0.2. The next command asks for 0,
    // 0.5, 0.1, 0.4, so near and fade are already there and stay inactive while far and gauss
    // start moving. No filters are needed, as the easing state lives in mDof.
    run(57, "57.16 $0.0, $1.0, $0.1, $0.2");
    run(57, "57.17 $20, $0, $2.0, $0.0, $0.5, $0.1, $0.4");
    EXPECT_TRUE(atEnd());
    const cDofUtility& dof = mGame->mDof;
    EXPECT_FALSE(dof.mValues[cDofUtility::NEAR].isActive());
    EXPECT_TRUE(dof.mValues[cDofUtility::FAR].isActive());
    EXPECT_FALSE(dof.mValues[cDofUtility::FADE].isActive());
    EXPECT_TRUE(dof.mValues[cDofUtility::GAUSS].isActive());
    EXPECT_FLOAT_EQ(dof.mValues[cDofUtility::FAR].mStart, 1.0f);
    EXPECT_FLOAT_EQ(dof.mValues[cDofUtility::FAR].mEnd, 0.5f);
}

TEST_F(EffectScriptTest, UniformColourAndAlpha) {
    mGame->createFilters();
    Vx::cColorUniform& uniform = *filter<Vx::cColorUniform>(6);
    run(57, "57.20 $0.5");
    EXPECT_FLOAT_EQ(uniform.mAlpha.mCurrent, 0.5f);
    // The target equals the alpha just set, so no easing starts; the following command with 1.0
    // proves that a different target does start one.
    run(57, "57.21 $1, $10, $0, $2.0, $0.5");
    EXPECT_TRUE(atEnd());
    EXPECT_FALSE(uniform.mAlpha.isActive()) << "the alpha is at its target";
    run(57, "57.21 $1, $10, $0, $2.0, $1.0");
    EXPECT_TRUE(uniform.mAlpha.isActive());
    EXPECT_FLOAT_EQ(uniform.mAlpha.mEnd, 1.0f);
    run(57, "57.19 $1, $10, $0, $2.0, $0.2, $0.4, $0.6");
    EXPECT_TRUE(atEnd());
    EXPECT_TRUE(uniform.mColor.isActive());
    EXPECT_FLOAT_EQ(uniform.mColor.mEnd.z, 0.6f);
}

TEST_F(EffectScriptTest, GodRayAndShadowValues) {
    mGame->createFilters();
    // The commands take no handle to the shadow manager, so it has to exist before 57.3 and 57.8
    // run.
    Vx::sShadow shadow;
    run(57, "57.22 $100.0, $200.0");
    run(57, "57.24 $3");
    run(57, "57.25 $0.1, $0.2, $0.3, $0.4");
    EXPECT_TRUE(atEnd());
    const Vx::cGodRay& ray = *filter<Vx::cGodRay>(0);
    EXPECT_FLOAT_EQ(ray.mCenter[1], 200.0f);
    EXPECT_EQ(ray.mBlendMode, 3);
    EXPECT_FLOAT_EQ(ray.mColor[3], 0.4f);
    run(57, "57.3 r8, r9", {{8, bits(5.0)}, {9, bits(500.0)}});
    run(57, "57.8 #1");
    EXPECT_FLOAT_EQ(shadow.mNear, 5.0f);
    EXPECT_FLOAT_EQ(shadow.mFar, 500.0f);
    EXPECT_TRUE(shadow.mbStableRotation);
}

TEST_F(EffectScriptTest, DirectedHitAngleFromTheSecondJoint) {
    HitProbe probe;
    mGame->addReceiver(&probe);
    struct CASE_T {
        Vx::Vec4 xRow;
        float angle;
    };
    // The angles fit atan2(-z, x) of the matrix's x row: (1, 0, 0) gives atan2(0, 1) = 0 and (0,
    // 0, -1) gives atan2(1, 0) = pi / 2.
    const CASE_T cases[] = {{{1.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
                            {{0.0f, 0.0f, -1.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f}};
    for (const CASE_T& c : cases) {
        // Hits pile up in the probe, so it is emptied for each case to let the count of 1 stand
        // for this command alone.
        probe.mSeen.clear();
        mCharacter.mMatrix.r0 = c.xRow;
        run(57, "57.31 r8, r9, \"Hand\", \"Tail\", $0.0, $0.0, $0.0, $0, $5.0, $1.5, $2.5",
            {{8, chr()}, {9, bits(0.0)}});
        EXPECT_TRUE(atEnd());
        ASSERT_EQ(probe.mSeen.size(), 1u);
        EXPECT_EQ(probe.mSeen[0].mKind, 1u);
        EXPECT_NEAR(probe.mSeen[0].mAngle, c.angle, 1e-5f);
        EXPECT_FLOAT_EQ(probe.mSeen[0].mSize, 1.5f);
        EXPECT_FLOAT_EQ(probe.mSeen[0].mStrength, 2.5f);
    }
    probe.mSeen.clear();
    tScriptCmd& s = run(57, "57.29 r10, $5.0, $1.0, $2.0");
    putVector(s, 10, 1.0, 2.0, 3.0);
    again(s, 57);
    EXPECT_TRUE(atEnd());
    // run() sends one hit before the position is in the registers and again() sends another, hence
    // two; the second is the one to look at.
    ASSERT_EQ(probe.mSeen.size(), 2u);
    EXPECT_EQ(probe.mSeen[1].mKind, 0u);
    // The probe is local to this test while mGame lives until TearDown(), so the manager must not
    // be left with a pointer to it.
    mGame->removeReceiver(&probe);
}

TEST_F(EffectScriptTest, WaterTouchWithoutAModelChangesNothing) {
    const uint64_t id = spawn();
    // Copied by value, so it still holds the old offset after the command has run.
    const Vec3 before = group(id)->getAttachment().getOffset();
    run(57, "57.32 r8, r9, r10", {{8, chr()}, {9, id}, {10, bits(0.0)}});
    EXPECT_TRUE(atEnd());
    EXPECT_FLOAT_EQ(group(id)->getAttachment().getOffset().y, before.y);
}

// --- A cut-scene-style script over frames ------------------------------------------------

TEST_F(EffectScriptTest, CutSceneMusicVoiceJointEffectAndDepthOfField) {
    PlayedSounds sounds(4);
    // Entry 4 is the one the script starts as music; it loops so that only the fade, not the end
    // of the sound, can silence it.
    sounds.front->getPool(0).getEntry(4)->mCategory = Vx::cAudioChannel::CATEGORY_BGM;
    sounds.front->getPool(0).getEntry(4)->mbLoop = true;
    // r6 is overwritten by each command that returns something, so the script copies the music to
    // r11 and the voice to r12 at once. The two 57.17 easings take 10 frames each and fit inside
    // the waits of 15 and 20 frames that follow them.
    const auto assembled = tools::assembleVxs(R"(
.script 1 8 16
    16.4 #4
    4.1 r11, r6
    16.0 #1
    4.1 r12, r6
    17.3 r11, #0.0, #10
    56.19 r10, "Effect/Test/Ring.eft", "Hand", $0, $0.0, $2.0, $0.0
    57.16 $0.0, $1.0, $0.1, $0.2
    57.17 $10, $0, $2.0, $0.6, $0.9, $0.1, $0.2
    1.0 n16=15
    57.17 $10, $0, $2.0, $0.0, $1.0, $0.1, $0.2
    1.0 n16=20
    0.0
)");
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    tScriptCmd script(assembled.mImage, "cutscene.vxs", nullptr);
    script.setFixedDelta(1.0f);
    // The script reads r10 in its first pass, so the character has to be there before the first
    // frame.
    script.getRecord(1)[10] = chr();
    // The script goes first, so an easing it starts already moves in the same frame; the tasks,
    // effects among them, follow.
    const auto frame = [&] {
        script.updateA();
        mGame->mDof.update(1.0f);
        mTasks->updateFrame();
    };
    frame();
    auto* music = scriptCmd::pointerOf<Vx::cAudioChannel>(script.getRecord(1)[11]);
    ASSERT_NE(music, nullptr);
    EXPECT_NE(script.getRecord(1)[12], 0u) << "the voice plays";
    const uint32_t effect = mCharacter.mEffectSlots[0];
    ASSERT_NE(group(effect), nullptr);
    EXPECT_FLOAT_EQ(mGame->mDof.mValues[cDofUtility::NEAR].mStart, 0.0f);

    // Music: the volume falls over the fade and is silent at its end.
    std::vector<float> volumes;
    for (int i = 0; i < 11; ++i) {
        volumes.push_back(music->mVolume.mCurrent);
        frame();
        // The effect follows the character's joint.
        mCharacter.setPosition(Vec3(10.0f + static_cast<float>(i), 0.0f, 0.0f));
    }
    EXPECT_GT(volumes[1], volumes[8]);
    EXPECT_LT(volumes[5], 1.0f);
    EXPECT_FLOAT_EQ(music->mVolume.mCurrent, 0.0f);
    const Vec3 at = group(effect)->getAttachment().getPosition();
    EXPECT_FLOAT_EQ(at.x, mCharacter.getPosition().x);
    EXPECT_FLOAT_EQ(at.y, 2.0f);

    // Depth of field: eased in over the first wait, out over the second.
    EXPECT_NEAR(mGame->mDof.mValues[cDofUtility::NEAR].mCurrent, 0.6f, 1e-5f);
    // This makes 21 frames. The second easing began when the 15-frame wait ran out, so it is now
    // partway and near lies strictly between 0.6 and 0.
    for (int i = 0; i < 9; ++i) frame();
    const float middle = mGame->mDof.mValues[cDofUtility::NEAR].mCurrent;
    EXPECT_GT(middle, 0.0f);
    EXPECT_LT(middle, 0.6f);
    // At 31 frames the second easing is over and the script is still inside its 20-frame wait, so
    // the end values can be compared exactly.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(mGame->mDof.mValues[cDofUtility::NEAR].mCurrent, 0.0f);
    EXPECT_FLOAT_EQ(mGame->mDof.mValues[cDofUtility::FAR].mCurrent, 1.0f);
}

}  // namespace
}  // namespace yoha::test
