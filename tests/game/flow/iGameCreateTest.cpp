/*
 * Runs create and exit of an in-game process and checks what they leave in the shared game state.
 * One test covers when the new-game preparation runs and when the game is marked as prepared; the
 * other covers the random seed and the handles of the system scripts. The root process, the shot
 * manager and the timer are made by the fixture and are not passed to the process, so they have to
 * exist before create is called.
 */
#include <gtest/gtest.h>

#include <memory>

#include "combat/sShot.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "flow/sRootProcess.h"
#include "game/items/InventoryTestSupport.h"
#include "state/cSpecEvent.h"
#include "system/sTimer.h"
#include "village/cSpecNpc.h"

namespace {

// The empty create keeps the root from starting anything; the tests only need its start flags and
// its loading display.
class Root : public sRootProcess {
public:
    void create() override {}
};

// An in-game process that may answer it is none.
class Process : public sAction {
public:
    explicit Process(bool game) : mbGame(game) {}
    bool isGameProcess() const override { return mbGame; }
    bool mbGame;
};

class GameCreate : public yoha::test::InventoryFixture {
protected:
    void SetUp() override {
        InventoryFixture::SetUp();
        // Default items for a new game: five pieces of wood, so an item count of 5 or 0 tells
        // whether the preparation ran.
        writeData("Param/Game/DefaultItem.json", R"({"Basic":[{"Items":["Item:Wood:5"]}]})");
        mRoot = std::make_unique<Root>();
        mShots = std::make_unique<sShot>();
        // With a stopped clock the frame count is whatever a test writes into it.
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
    }
    void TearDown() override {
        // Goes in reverse order of SetUp, with the base fixture last, since the objects here were
        // made on top of it.
        mTimer.reset();
        mShots.reset();
        mRoot.reset();
        InventoryFixture::TearDown();
    }
    std::unique_ptr<Root> mRoot;
    std::unique_ptr<sShot> mShots;
    std::unique_ptr<Vx::sTimer> mTimer;
};

TEST_F(GameCreate, NewGamePreparationRunsOncePerGameFromTheTitle) {
    const struct {
        const char* name;
        uint32_t specFlags;
        bool keepState;
        bool gameProcess;
        int16_t scenario;
        bool prepared;
        // Preparing and marking are separate results. Kept state and a process that is no game
        // skip the preparation but still set the mark; only disabled events leave it unset.
        bool markedAfter;
    } cases[] = {
        {"a new game", 0, false, true, -1, true, true},
        {"a new game at scenario 3", 0, false, true, 3, true, true},
        {"events disabled", sSpec::FLAG_EVENT_DISABLE, false, true, -1, false, false},
        {"prepared before", sSpec::FLAG_INITIALIZED_GAME_START, false, true, -1, false, true},
        {"the state kept", 0, true, true, -1, false, true},
        {"not a game process", 0, false, false, -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row may have set the prepared mark, which would make this one skip the
        // preparation.
        mSpec->clearFlags(~0u);
        mSpec->setFlags(c.specFlags);
        mRoot->mStart.mFlags = c.keepState ? sRootProcess::START_T::FLAG_KEEP_STATE : 0u;
        // Everything the preparation touches starts from the opposite value: free play on, pets in
        // state 1, no items. A row that skips it must find the pet state and the item count
        // unchanged.
        mSpec->getEvent()->setFlagByName("FreePlay", true);
        mSpec->getEvent()->mLastScenario = c.scenario;
        for (auto& pet : mSpec->getNpc()->mPets) pet.mState = 1;
        db().clearItems();
        mRoot->mNowLoading.mbShow = 0;

        Process game(c.gameProcess);
        game.create();
        if (c.prepared) {
            EXPECT_FALSE(mSpec->getEvent()->getFlagByName("FreePlay"));
        }
        EXPECT_EQ(mSpec->getNpc()->mPets[0].mState, c.prepared ? 0 : 1);
        EXPECT_EQ(db().getItemCount(find(0, "Wood")), c.prepared ? 5u : 0u);
        EXPECT_EQ(mSpec->testFlags(sSpec::FLAG_INITIALIZED_GAME_START), c.markedAfter);
        EXPECT_EQ(mShots->mbEnabled, 1);
        EXPECT_EQ(mShots->mScriptNo, -1);
        EXPECT_EQ(mRoot->mNowLoading.mbShow, 1);
        game.exit();
        EXPECT_EQ(mShots->mbEnabled, 0);
    }
}

TEST_F(GameCreate, TheSeedComesFromTheFrameCountAndTheScriptsAreReleasedOnExit) {
    // Marks the game as prepared, so create skips the new-game preparation and the test sees only
    // seeding and scripts.
    mSpec->setFlags(sSpec::FLAG_INITIALIZED_GAME_START);
    for (uint64_t frame : {0ull, 5ull}) {
        mTimer->mFrameCount = frame;
        sAction game;
        game.create();
        Vx::cRandom expected(Vx::cRandom::TYPE_XORSHIFT32);
        // Frame 0 seeds 1: a xorshift state of 0 only gives 0.
        expected.setSeed(frame == 0 ? 1u : static_cast<uint32_t>(frame));
        // Equal first draws show both that the seed matches and that create took no number from
        // the generator. Frame 5 is expected to seed 5.
        EXPECT_EQ(game.mRandom.range(0, 1000000), expected.range(0, 1000000)) << frame;
        for (int32_t handle : game.mSystemScriptHandles) EXPECT_GE(handle, 0);
        const char* const paths[] = {"Script/event/System/AreaMove.vxs", "Script/event/System/Stopper.vxs",
                                     "Script/event/System/Catapult.vxs"};
        game.exit();
        // Handles are checked only once the file work is idle, so a release still under way is not
        // mistaken for a script that stayed loaded.
        mFile->waitIdle();
        for (int32_t handle : game.mSystemScriptHandles) EXPECT_EQ(handle, -1);
        for (const char* path : paths) EXPECT_EQ(mFile->getHandle(Vx::cPath(path)), -1) << path;
    }
}

}  // namespace
