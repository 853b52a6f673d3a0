// The title process: its scene, its script and effect, the home stage it builds behind it,
// its exit, the start parameters it leaves, and the cameras a process starts with.
#include "flow/sTitle.h"

#include <gtest/gtest.h>

#include <memory>

#include "FlowTestSupport.h"
#include "archive/cArchiveWriter.h"
#include "camera/tGameCamera.h"
#include "effect/cEftGroup.h"
#include "effect/tEftBase.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "flow/cTitleDm.h"
#include "flow/iGame.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "state/cEventFlagDm.h"
#include "flow/setupProcessCameras.h"
#include "framework/effect/EffectTestSupport.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "graphics/tMoveCamera.h"
#include "hud/tScriptCmdHud.h"
#include "particle/sEffect.h"
#include "script/VxsAssembler.h"
#include "state/cSpecEvent.h"
#include "system/APP_SETUP_T.h"

namespace yoha::test {
namespace {

// Fixture with the renderer and the two effect managers that a title draws through, and a
// Title.arc written to disk for it to load. Tests open the title through the root process, and
// teardown ends that process before it releases the managers.
class TitleTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        // The setup record is global, so its tool mode is saved here and put back in TearDown();
        // otherwise the forced value would leak into tests that run later in the same program.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mRenderer = std::make_unique<Vx::sRenderer>();
        mEffects = std::make_unique<Vx::sEffect>();
        mGameEffects = std::make_unique<::sEffect>();
        tools::cArchiveWriter title;
        title.add("Script/title/Title.vxs",
                  tools::assembleVxs(".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n").mImage);
        const std::vector<uint8_t> bytes = title.build();
        writeData("Title.arc", std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        // Order matters: the processes go first so that a title starts no more work, waitIdle()
        // lets queued file jobs finish while the task and effect managers still exist, and only
        // then are those managers released.
        mProcesses.reset();
        if (mFile) mFile->waitIdle();
        mTasks.reset();
        mGameEffects.reset();
        mEffects.reset();
        mRenderer.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        FlowFixture::TearDown();
    }
    // The root opens a title; frames until it has begun.
    sTitle& openTitle() {
        pushRoot(sRootProcess::PROCESS_TITLE);
        settle();
        EXPECT_NE(sTitle::get(), nullptr);
        return *sTitle::get();
    }
    // Blocks until the file manager has no work left. Tests call it before they look at the home
    // task or its log line, since openTitle() alone doesn't promise that the build is done.
    void waitFiles() { mFile->waitIdle(); }

    bool mToolMode = false;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffects;
};

// The title sets up the scene itself; the test supplies only a home stage with planes 12 and 34000
// and an effect of two elements. Both are registered before the title opens, and their numbers
// come back in the camera's near and far planes and in the element count.
TEST_F(TitleTest, TheSceneCameraScriptEffectAndFade) {
    addHome(12.0f, 34000.0f);
    mGameEffects->addResource(Vx::hashString(sTitle::kBgEffectPath), makeEffect({{}, {}}));
    sTitle& title = openTitle();

    const Vx::tCamera* camera = mCameras->findCamera(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mPosition, (Vx::Vec3{3798.0f, 2946.0f, 737.0f}));
    EXPECT_EQ(camera->mTarget, (Vx::Vec3{2648.0f, 3025.0f, -230.0f}));
    EXPECT_EQ(camera->mFov, 65.0f);
    EXPECT_EQ(camera->mNear, 12.0f);
    EXPECT_EQ(camera->mFar, 34000.0f);
    EXPECT_GE(mFile->getHandle(Vx::cPath("Title.arc")), 0);

    ASSERT_NE(title.mScript, nullptr);
    EXPECT_EQ(title.mScript->getName(), "Script/title/Title.vxs");
    EXPECT_EQ(title.mScript->getGroupKey(), 1);
    EXPECT_EQ(title.mScript->getList(), 0);

    Vx::cEftGroup* group = mEffects->findGroup(static_cast<uint32_t>(title.mBgEffectId));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getAttachment().getPosition(), (Vx::Vec3{600.0f, -520.0f, -400.0f}));
    ASSERT_EQ(group->getElements().size(), 2u);
    for (const Vx::tEftBase* element : group->getElements()) EXPECT_EQ(element->getDrawLayer(), 5);

    const Vx::cColorFade* fade = mRenderer->getColorFade();
    EXPECT_TRUE(fade->mFade.isActive());
    // Start and end differ in the top byte alone, FF to 00, so black fades out to nothing and the
    // scene appears. The clear colour is the same opaque black.
    EXPECT_EQ(fade->mFade.mStart, Vx::Color(0xFF000000u));
    EXPECT_EQ(fade->mFade.mEnd, Vx::Color(0x00000000u));
    EXPECT_EQ(mRenderer->mClearColor, 0xFF000000u);
}

// No stage named Home is registered, so nothing supplies planes and the camera keeps its defaults.
// The missing stage isn't fatal: the build logs a line and leaves no task, and the title goes on
// with the loading display's show flag at 1.
TEST_F(TitleTest, WithoutHomeTheCameraKeepsItsPlanesAndTheJobLogsIt) {
    openTitle();
    waitFiles();
    const Vx::tCamera* camera = mCameras->findCamera(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mNear, Vx::tCamera::kDefaultNear);
    EXPECT_EQ(camera->mFar, Vx::tCamera::kDefaultFar);
    EXPECT_TRUE(contains(log(), "sBg::createTask: Database None Home")) << log();
    EXPECT_FALSE(sTitle::get()->hasHomeTask());
    EXPECT_EQ(sRootProcess::get()->mNowLoading.mbShow, 1);
}

TEST_F(TitleTest, TheHomeTaskIsHandedToTheTitleWithFlagEight) {
    addHome();
    sTitle& title = openTitle();
    waitFiles();
    ASSERT_TRUE(title.hasHomeTask());
    // takeHomeTask() hands the task over together with its ownership: the title has none
    // afterwards, which is why the test deletes it at the end.
    tBg* home = title.takeHomeTask();
    ASSERT_NE(home, nullptr);
    EXPECT_NE(home->getStageState() & tBg::STATE_TITLE_HOME, 0);
    EXPECT_EQ(home->getName(), "Home");
    EXPECT_FALSE(title.hasHomeTask());
    delete home;
}

TEST_F(TitleTest, ExitClearsTheSceneAndTheDestructorLeavesTheStartParameters) {
    addHome();
    mGameEffects->addResource(Vx::hashString(sTitle::kBgEffectPath), makeEffect({{}}));
    sTitle& title = openTitle();
    waitFiles();
    cBgDatabase* home = mBg->getDatabaseByName("Home");
    ASSERT_GT(home->getReferenceCount(), 0);
    // Copied out now, because the reference title is dead after the frame that finishes the
    // process.
    const auto effect = static_cast<uint32_t>(title.mBgEffectId);
    ASSERT_NE(mEffects->findGroup(effect), nullptr);
    ASSERT_GE(mFile->getHandle(Vx::cPath("Title.arc")), 0);
    title.requestFinish();
    frame();
    EXPECT_EQ(sTitle::get(), nullptr);
    EXPECT_EQ(home->getReferenceCount(), 0);
    const Vx::cEftGroup* group = mEffects->findGroup(effect);
    EXPECT_TRUE(group == nullptr || group->isKilled());
    EXPECT_LT(mFile->getHandle(Vx::cPath("Title.arc")), 0);
    // The title chose the new-game start: "Event_Ukihashi" gives variant 2 once it is a stage.
    EXPECT_EQ(sRootProcess::get()->mStart.mBgName, "Event_Ukihashi");
}

// Setting the delay to 0 by hand starts the countdown. The first frame only counts and the task
// stays current; the second kills the stage tasks and puts the delay back to its idle value, so it
// doesn't fire again.
TEST_F(TitleTest, KillDelayKillsTheStageTasksTwoFramesLater) {
    sTitle& title = openTitle();
    auto* database = &addHome();
    database->readResource();
    tBg* task = mBg->createTask("Home");
    ASSERT_NE(task, nullptr);
    mBg->addTask(task);
    title.mKillDelay = 0;
    frame();
    EXPECT_EQ(mBg->getCurrentTask(), task);
    frame();
    EXPECT_EQ(mBg->getCurrentTask(), nullptr);
    EXPECT_EQ(title.mKillDelay, sTitle::kKillDelayIdle);
}

// The title's debug page with the marker file present: the two request buttons open it, its
// chapter line opens the chapter page, and a chapter applied there starts play once the
// title's home stage is gone.
class TitleDebugPageTest : public TitleTest {
protected:
    static constexpr uint32_t kRequest = Vx::cPadButton::kPrev | Vx::cPadButton::kNext;

    void SetUp() override {
        TitleTest::SetUp();
        mDir.write(sRootProcess::getDebugMarkerName(), "");
        mMenus = std::make_unique<Vx::sDebugMenu>();
        mPad = std::make_unique<Vx::sPad>();
    }
    void TearDown() override {
        TitleTest::TearDown();
        mPad.reset();
        mMenus.reset();
    }
    // One frame as the main loop runs it: pad words, the menus' step, the processes.
    void tick(uint32_t held, uint32_t pressed = 0, bool processes = true) {
        Vx::cPadButton& merged = mPad->getMerged();
        merged.mData = held;
        merged.mTrigger = pressed;
        merged.mRepeat = 0;
        mMenus->update();
        // The title reads the held words in its own step, after the menus.
        if (processes) frame();
        merged = Vx::cPadButton();
    }
    cTitleDm& openPage() {
        Vx::cDebugMenuRoot* tree = sTitle::getDebugMenu();
        EXPECT_NE(tree, nullptr);
        // One tick adds one unit of hold time, so sixty are enough; the limit keeps a page that
        // never opens from hanging the test. The cast below relies on the title's own page being
        // the first in the tree.
        for (int i = 0; i < 60 && !tree->hasPage(); ++i) tick(kRequest);
        EXPECT_TRUE(tree->hasPage());
        tick(0);  // the page's first frame
        return static_cast<cTitleDm&>(*tree->getPages().front());
    }
    cEventFlagDm* chapterPage() const {
        const Vx::cDebugMenuRoot* tree = sTitle::getDebugMenu();
        return tree ? static_cast<cEventFlagDm*>(tree->findPage(cEventFlagDm::kTypeId)) : nullptr;
    }
    // Flag groups 100, 305, 310 and the unnumbered group, in that order.
    void setFlags() {
        resident("Param/Game/EventFlag.csv",
                 flagTable({"100_Start,bool,0,1,-", "305_Forest,bool,0,1,-", "310_Lake,bool,0,1,-", "Free,bool,0,1,-"}));
        const Vx::cFileContents* entry = mFile->find("Param/Game/EventFlag.csv");
        ASSERT_NE(entry, nullptr);
        sSpec::get()->getEvent()->setupEventFlags(*entry->getResource<Vx::cResourceCsv>());
    }
    // The chapter row 305 on the stage "Forest" at its area "Gate", and a live home stage.
    tBg* setChapterAndHome() {
        cSpecEvent& event = *sSpec::get()->getEvent();
        // The row links chapter 305 to a stage and a locator by hash, so the stage Forest must
        // have a locator under the same hash for the names to be found again.
        event.mChapters.push_back({"Forest", 305, Vx::hashString("Forest"), Vx::hashString("Gate"), 0});
        auto forest = std::make_unique<cBgDatabase>();
        forest->mName = "Forest";
        forest->mNameHash = Vx::hashString("Forest");
        forest->mLocators[Vx::hashString("Gate")].mName = "Gate";
        mBg->addDatabase(std::move(forest));
        addHome().readResource();
        tBg* home = mBg->createTask("Home");
        if (home) mBg->addTask(home);
        return home;
    }

    std::unique_ptr<Vx::sDebugMenu> mMenus;
    std::unique_ptr<Vx::sPad> mPad;
};

TEST_F(TitleDebugPageTest, HoldingBothRequestButtonsSixtyUnitsOpensSettings) {
    openTitle();
    Vx::cDebugMenuRoot* tree = sTitle::getDebugMenu();
    ASSERT_NE(tree, nullptr);
    // 59 units, one tick with a single button, then 59 more: 118 in all yet no page, because
    // dropping one button resets the count. The next tick is the sixtieth in a row.
    for (int i = 0; i < 59; ++i) tick(kRequest);
    tick(Vx::cPadButton::kPrev);
    for (int i = 0; i < 59; ++i) tick(kRequest);
    EXPECT_FALSE(tree->hasPage()) << "letting go starts the count again";
    tick(kRequest);
    ASSERT_TRUE(tree->hasPage());
    const Vx::cDebugMenu& page = *tree->getTopPage();
    EXPECT_EQ(page.getTypeId(), Vx::hashString("cTitleDm"));
    EXPECT_EQ(page.mTitle, "Settings");
    ASSERT_EQ(page.getItemCount(), 3u);
    EXPECT_EQ(page.getItem(1)->mKind, cTitleDm::LINE_PERFORMANCE);
    EXPECT_TRUE(tree->mbCentreRequest);
    EXPECT_EQ(mMenus->getCurrentTree(), tree);
    for (int i = 0; i < 70; ++i) tick(kRequest);
    EXPECT_EQ(tree->getPages().size(), 1u) << "no second page while one is open";
}

TEST_F(TitleDebugPageTest, TheDisplayLinesToggleOnAStep) {
    openTitle();
    cTitleDm& page = openPage();
    Vx::sConfig& config = *Vx::sConfig::get();
    config.mbPerformanceDisp = false;
    mFile->setArchiveListDisp(false);
    page.setCursor(1);
    // A step of -2 flips the line once, so its size isn't counted. It stays set for the second
    // line's execute(); the later step of 0 leaves the list on.
    page.mStep = -2;
    page.execute();
    page.setCursor(2);
    page.execute();
    EXPECT_TRUE(config.mbPerformanceDisp);
    EXPECT_TRUE(mFile->isArchiveListDisp());
    page.mStep = 0;
    page.execute();
    EXPECT_TRUE(mFile->isArchiveListDisp());
}

TEST_F(TitleDebugPageTest, ChapterSelectOpensTheChapterPageAtTheConfiguredChapter) {
    mConfig->mEventValue = 0xFFFF;
    EXPECT_EQ(cEventFlagDm::initialScenario(), 0) << "no groups";
    setFlags();
    openTitle();
    cTitleDm& page = openPage();
    const struct {
        uint16_t configured, opened;
    } cases[] = {{305, 305}, {0xFFFF, 100}};
    // 305 has a flag group and opens as configured. 0xFFFF opens the first group, 100, although
    // the same number stands for End once the page is stepped through below.
    for (const auto& c : cases) {
        mConfig->mEventValue = c.configured;
        page.setCursor(cTitleDm::LINE_CHAPTER);
        tick(0, Vx::cPadButton::kOk, false);
        cEventFlagDm* chapter = chapterPage();
        ASSERT_NE(chapter, nullptr);
        EXPECT_EQ(chapter->mRowLimit, 32);
        EXPECT_EQ(chapter->mScenario, c.opened);
        EXPECT_EQ(chapter->mChoices,
                  (std::vector<std::string>{"100", "305", "310", "End"}));
        tick(0, 0, false);
        tick(0, Vx::cPadButton::kCancel, false);
        // A closed page leaves the tree on the menus' next step, so one more tick is needed before
        // chapterPage() gives null.
        tick(0, 0, false);
        EXPECT_EQ(chapterPage(), nullptr);
        EXPECT_EQ(page.mbStart, 0) << "closed without a chapter";
    }

    // Left and right step through the groups and wrap; a number no group has goes to an end.
    page.setCursor(cTitleDm::LINE_CHAPTER);
    tick(0, Vx::cPadButton::kOk, false);
    cEventFlagDm& chapter = *chapterPage();
    const struct {
        uint16_t from;
        int32_t step;
        uint16_t to;
    } steps[] = {{305, 1, 310}, {0xFFFF, 4, 100}, {100, -1, 0xFFFF}, {200, 1, 100}, {200, -1, 0xFFFF}};
    // Overshooting doesn't wrap by remainder: from End, index 3, a step of 4 gives 100, where 7
    // modulo 4 would be End again. The number 200 has no group, so right goes to the first choice
    // and left to the last.
    for (const auto& s : steps) {
        chapter.mScenario = s.from;
        chapter.mStep = s.step;
        chapter.execute();
        EXPECT_EQ(chapter.mScenario, s.to) << s.from << " " << s.step;
    }
    EXPECT_EQ(chapter.getChoiceIndex(), 3) << "End";
}

TEST_F(TitleDebugPageTest, AChosenChapterWaitsForTheHomeStageThenStartsPlay) {
    setFlags();
    mConfig->mEventValue = 305;
    openTitle();
    tBg* home = setChapterAndHome();
    ASSERT_NE(home, nullptr);
    sRootProcess& root = *sRootProcess::get();
    root.mStart.mFlags |= sRootProcess::START_T::FLAG_KEEP_STATE;
    // These flags and FLAG_KEEP_STATE above are set on purpose, so that the checks below can tell
    // that the chapter start clears them.
    sSpec::get()->setFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_INITIALIZED_GAME_START);
    cTitleDm& page = openPage();
    page.setCursor(cTitleDm::LINE_CHAPTER);
    tick(0, Vx::cPadButton::kOk, false);
    ASSERT_NE(chapterPage(), nullptr);
    tick(0, 0, false);

    {
        // During play decide changes nothing.
        iGame game;
        // The live iGame object alone is what blocks the decide; it is destroyed at the closing
        // brace, and the same press then applies the chapter.
        tick(0, Vx::cPadButton::kOk, false);
        EXPECT_FALSE(chapterPage()->isClosed());
        EXPECT_EQ(root.mStart.mBgName, "Event_Ukihashi");
    }
    tick(0, Vx::cPadButton::kOk, false);
    EXPECT_TRUE(chapterPage()->isClosed());
    EXPECT_EQ(root.mStart.mBgName, "Forest");
    EXPECT_EQ(root.mStart.mLocatorName, "Gate");
    EXPECT_EQ(sSpec::get()->getEvent()->mLastScenario, 305);
    EXPECT_FALSE(sSpec::get()->testFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_INITIALIZED_GAME_START));

    sTitle& title = *sTitle::get();
    tick(0, 0, false);  // the chapter page goes; the title page starts the countdown
    EXPECT_EQ(chapterPage(), nullptr);
    EXPECT_EQ(page.mbStart, 1);
    EXPECT_EQ(title.mKillDelay, 0);
    EXPECT_NE(home->getStageState() & tBg::STATE_HIDDEN, 0);
    EXPECT_EQ(root.mNextProcess, sRootProcess::PROCESS_TITLE) << "not while the stage lives";
    // The delay runs out here as in the countdown test. The title page looks for a current stage
    // task in its own step, so play is requested only by the tick after these frames.
    frame(2);  // the title kills its stage tasks
    ASSERT_EQ(mBg->getCurrentTask(), nullptr);
    tick(0, 0, false);
    EXPECT_EQ(root.mNextProcess, sRootProcess::PROCESS_ACTION);
    EXPECT_EQ(root.mStart.mFlags & sRootProcess::START_T::FLAG_KEEP_STATE, 0u);
    EXPECT_TRUE(title.isFinishRequested());
    EXPECT_EQ(page.mbStart, 0);
    EXPECT_TRUE(page.isClosed());
}

class PlayerVariantTest : public FlowFixture {};

TEST_F(PlayerVariantTest, OnlyTheCapitalOrTheBridgeBeforeTheHarbourGiveVariantTwo) {
    auto stage = [this](const char* name, const char* region) {
        auto entry = std::make_unique<cBgDatabase>();
        entry->mName = name;
        entry->mNameHash = Vx::hashString(name);
        entry->mRegion = region;
        entry->mRegionHash = Vx::hashString(region);
        mBg->addDatabase(std::move(entry));
    };
    stage("Miyako_Street", "Miyako");
    stage("Event_Ukihashi", "Sea");
    stage("Forest", "Mountain");
    struct CASE_T {
        const char* mStage;
        uint8_t mWanted;
    };
    // Miyako_Street is the stage in region Miyako; Event_Ukihashi gets 2 although its region is
    // Sea. Forest matches neither and Nowhere isn't registered, so both keep the 7 they started
    // with, a number that can't be mistaken for the chosen 2.
    const CASE_T cases[] = {{"Miyako_Street", 2}, {"Event_Ukihashi", 2}, {"Forest", 7}, {"Nowhere", 7}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mStage);
        sRootProcess::START_T start;
        start.mBgName = c.mStage;
        start.mPlayerVariant = 7;
        start.selectPlayerVariant();
        EXPECT_EQ(start.mPlayerVariant, c.mWanted);
    }
}

class ProcessCamerasTest : public FlowFixture {};

TEST_F(ProcessCamerasTest, ModeZeroAPlainCameraModeOneTheGameCameraAlwaysTheSecond) {
    for (uint8_t mode : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto* old = new Vx::tMoveCamera(5);
        mTasks->add(old, 11);
        setupProcessCameras(mode);
        EXPECT_EQ(mCameras->findById(5), nullptr);
        // The old camera is marked for removal but not freed yet, so its state can be read. That
        // holds only up to updateFrame() below; old must not be touched after it.
        EXPECT_GE(old->getState(), Vx::Task::STATE_DYING);
        // Camera 0 is a plain moving camera, or in mode 1 the game camera.
        ASSERT_NE(mCameras->findById(0), nullptr);
        EXPECT_EQ(dynamic_cast<const tGameCamera*>(mCameras->findById(0)) != nullptr, mode == 1);
        mTasks->updateFrame();
        size_t gameCameras = 0;
        // Counted in the task list, because the lookup by id would not reveal a second game
        // camera. In mode 0 the sum is 0, in mode 1 exactly 1.
        for (Vx::Task* task : mTasks->getList(11)) gameCameras += dynamic_cast<tGameCamera*>(task) != nullptr;
        EXPECT_EQ(gameCameras, mode == 1 ? 1u : 0u);
        const Vx::tCamera* second = mCameras->findById(2);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second->getFlags() & Vx::tCamera::FLAG_KEEP_UPDATING, 0);
        EXPECT_EQ(second->mPosition, (Vx::Vec3{0.0f, 0.0f, -1000.0f}));
        EXPECT_EQ(second->mTarget, (Vx::Vec3{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(second->mFov, 40.0f);
        EXPECT_EQ(second->mTwist, 0.0f);
    }
}

}  // namespace
}  // namespace yoha::test
