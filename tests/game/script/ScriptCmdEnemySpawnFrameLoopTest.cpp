// An arena script through the frame loop: it spawns two enemies (command group 40), whose own
// scripts fire shots (group 53) at the heroine, and goes on once both are defeated.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/iChrCollision.h"
#include "character/cChrDamage.h"
#include "combat/sShot.h"
#include "file/GameReadCallbacks.h"
#include "game/character/ChrCommandWorld.h"
#include "game/combat/ShotTestSupport.h"
#include "particle/sEffect.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class ArenaFrameLoopTest : public ChrCommandWorld {
protected:
    static constexpr const char* kFoxScript = "Script/chr/Enemy/Fox/Fox.vxs";
    static constexpr const char* kFoxShots = "Script/chr/Enemy/Fox/Fox.shot";

    void SetUp() override {
        ChrCommandWorld::SetUp();
        // The probe's trace is shared by the whole program; earlier tests leave theirs in it.
        scriptTrace().clear();
        registerGameReadCallbacks(*mFile);
        mShots = std::make_unique<sShot>();
        mGameEffect = std::make_unique<::sEffect>();
        startCharacterProcesses();
    }
    void TearDown() override {
        ChrCommandWorld::TearDown();
        mGameEffect.reset();
        mShots.reset();
    }
    void load(const std::string& path, const std::string& bytes) {
        writeData(path, bytes);
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    void frame() {
        mGame->update();
        mTasks->updateFrame();
    }
    std::vector<tCharacter*> enemies() const {
        std::vector<tCharacter*> out;
        for (tCharacter* member : mCharacters->getTeam(1).getMembers()) out.push_back(member);
        return out;
    }

    std::unique_ptr<sShot> mShots;
    std::unique_ptr<::sEffect> mGameEffect;
};

TEST_F(ArenaFrameLoopTest, TwoSpawnedEnemiesShootTheHeroineAndTheArenaGoesOnOnceBothAreDefeated) {
    // The enemies' shot: a ball of radius 5 flying 4 a frame, power 10.
    const std::string sphere = "\t\t\t\"Collisions\":[{\"mRadius\":\"5\",\"mOffset\":\"0,0,0\"}],\n";
    load(kFoxShots, tools::writeShotFile({{"Ball",
                                           {shotBlock("Basic", {{"Type", "Vulcan"}}),
                                            {"Move", sphere + tools::writeShotBlockKeys({{"mSpeed", "4"}})},
                                            shotBlock("Attack", {{"mPower", "10"}})}}}));
    // Each enemy fires ahead of itself (its -z axis) every 30 frames, once it knows itself (r10).
    const auto enemyScript = tools::assembleVxs(
        ".script 1 8 16\n"
        "fire: 53.5 r10, \"Ball\", \"\", \"\", $0.0, $0.0, $0.0, $6, $0.0\n"
        "    1.0 n16=30\n    2.0 @fire\n");
    ASSERT_TRUE(enemyScript.ok()) << enemyScript.errorText();
    load(kFoxScript, std::string(enemyScript.mImage.begin(), enemyScript.mImage.end()));

    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    heroine->setFrameDelta(1.0f);
    heroine->mModelRadius = 20.0f;
    heroine->mHitList.push_back(
        std::make_unique<cChrCollisionSphere>(Vx::cAttachment(&heroine->mMatrix, Vec3()), 20.0f));
    iChrLife* life = heroine->getMainLife();
    ASSERT_NE(life, nullptr);
    const float fullHp = life->getHp();
    ASSERT_GT(fullHp, 0.0f);
    // The puppet stands aside, out of the line of fire.
    mChr->setPosition(Vec3(0.0f, 0.0f, 900.0f));

    // Two foxes facing the heroine from either side; then the arena waits for the fight to end.
    const auto arena = tools::assembleVxs(
        ".script 1 8 16\n"
        "    40.0 \"Fox\", $0, $0, $80.0, $0.0, $0.0, $0.0, $90.0, $0.0\n"
        "    63.0 r10, r6\n"
        "    40.0 \"Fox\", $0, $0, $-80.0, $0.0, $0.0, $0.0, $-90.0, $0.0\n"
        "    63.0 r11, r6\n"
        "fight: 40.26\n"
        "won: 63.1 b2=7\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(arena.ok()) << arena.errorText();
    // The scheduler owns the task; it joins its list at the next phase start.
    auto* script = new tScriptCmd(arena.mImage, "Arena.vxs", nullptr);
    ASSERT_TRUE(mTasks->add(script, 0));
    const auto resumeAt = [script] { return script->getRecord(1)[Vx::tScript::REG_RESUME]; };
    const auto addressOf = [&](const char* label) { return handle(script->getImage() + arena.label(label)); };

    for (int i = 0; i < 3 && enemies().empty(); ++i) frame();
    const std::vector<tCharacter*> foxes = enemies();
    ASSERT_EQ(foxes.size(), 2u);
    EXPECT_EQ(script->getRecord(1)[10], handle(foxes[0]));
    EXPECT_EQ(script->getRecord(1)[11], handle(foxes[1]));
    for (tCharacter* fox : foxes) {
        ASSERT_NE(fox->mScript, nullptr);
        fox->mScript->getRecord(1)[10] = handle(fox);
    }
    EXPECT_EQ(resumeAt(), addressOf("fight")) << "waiting while the foxes stand";

    int frames = 0;
    while (heroine->mDamage->mHitCount < 2 && frames++ < 120) frame();
    EXPECT_EQ(heroine->mDamage->mHitCount, 2) << "a ball from each side";
    // The first pass ran before the foxes knew themselves: the first volley leaves at about
    // frame 30 and hits some 12 frames later; each fox's second one would come 30 after.
    EXPECT_LT(frames, 60) << "one ball from each fox's first volley";
    frame();
    EXPECT_LT(life->getHp(), fullHp) << "the hits took her HP";
    EXPECT_GT(life->getHp(), 0.0f);
    EXPECT_EQ(resumeAt(), addressOf("fight"));
    EXPECT_TRUE(scriptTrace().empty());

    // One defeated: the arena still waits.
    foxes[0]->forceDeath();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(foxes[0]->getFlagWord(0) & tCharacter::CHR_FLAG_DEAD);
    EXPECT_EQ(resumeAt(), addressOf("fight"));
    EXPECT_TRUE(scriptTrace().empty());

    foxes[1]->forceDeath();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(scriptTrace(), (std::vector<std::string>{"7:" + std::to_string(static_cast<int64_t>(
                                                           script->getRecord(1)[6]))}))
        << "it went on behind command 26 once";
    const uint64_t at = resumeAt();
    EXPECT_GE(at, addressOf("idle"));
    EXPECT_LE(at, addressOf("idle") + 16) << "in its idle loop behind the wait";
}

}  // namespace
}  // namespace yoha::test
