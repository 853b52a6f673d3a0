/*
 * Checks the set-up of the common resources, the event archives it lists and the stack items that
 * hold character archives. The first fixture builds the managers the set-up reaches, records each
 * step through a hook and compares the results left in those managers. The event fixture runs
 * sResource without them and follows request values and archive reference counts. The last one
 * does the same for cResourceStackCharacter, with a character manager that knows one kind. Reads
 * may still be running when a call returns, so tests wait for the file manager to go idle before
 * they look at what an asynchronous read leaves.
 */
#include "file/sResource.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "combat/cAttackData.h"
#include "event/sCinema.h"
#include "file/GameReadCallbacks.h"
#include "file/iResourceStack.h"
#include "flow/GameParameters.h"
#include "flow/sRootProcess.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/character/CharacterTestSupport.h"
#include "game/state/GameSaveTestSupport.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/sSystem.h"
#include "system/Hash.h"
#include "system/sAchieveSteam.h"
#include "system/sDrmSteam.h"
#include "system/sTask.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace yoha::test {
namespace {

// A layout with one plain widget, the first widget the set-up animates.
constexpr const char* kOneWidgetLayout = R"({"Huds": [{"Class": "Base", "mName": "icon"}]})";

// The names the step hook reports, compared as a whole list, so adding, dropping or swapping a
// step in the set-up has to be matched here. Reading the achievement tables comes before the
// system data is applied, because an unlock needs its table entry to exist.
const std::vector<std::string> kSetupOrder = {
    "Vx::sTexture::findTexture",
    "sShader::setup",
    "Vx::cModel::setupFixedShaders",
    "sEffect::setup",
    "sHud::setup",
    "sResource::setupDataSavingHud",
    "sResource::setupNowLoadingHud",
    "loadGameData",
    "sCharacter::setupDatabase",
    "sBg::setup",
    "cNaturalResource::setupStaticData",
    "sSpec::setup",
    "cSpecNpcPet::setupKind",
    "cSpecDate::loadTimeRanges",
    "cAttackData::setupDefaultFxSounds",
    "cSpecEvent::resetArrives",
    "sCinema::setup",
    "sResource::readEventList",
    "Vx::sAchieve::loadTables",
    "cSystemData::apply",
    "loaded",
};

// The game managers the set-up reaches, around a data root, a file manager, a save manager
// and the game state. The common archives are written by the archive tool's writer.
class CommonResourceTest : public GameSaveFixture {
protected:
    // Leaves mFrameworkAudio and mSystem empty; a test that needs one makes it before the set-up
    // starts. Building the root process does not start the set-up: a test calls create() on it or
    // constructs an sResource itself.
    void SetUp() override {
        GameSaveFixture::SetUp();
        registerGameReadCallbacks(*mFile);
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mTextures = std::make_unique<Vx::sTexture>();
        mAudio = std::make_unique<::sAudio>();
        mEffect = std::make_unique<::sEffect>();
        mGameHud = std::make_unique<::sHud>();
        mCharacter = std::make_unique<sCharacter>();
        mBg = std::make_unique<sBg>();
        makeSpec();
        mCinema = std::make_unique<sCinema>();
        // Whatever the constructor prints is captured and dropped, which keeps it out of the
        // test's output.
        testing::internal::CaptureStdout();
        mDrm = std::make_unique<Vx::sDrmSteam>();
        testing::internal::GetCapturedStdout();
        mAchieve = std::make_unique<Vx::sAchieveSteam>();
        mRoot = std::make_unique<sRootProcess>();
        // The hook is installed through a static call and captures this fixture, so TearDown has
        // to clear it before the fixture goes.
        sResource::setStepHook([this](const char* step) { mSteps.push_back(step); });
    }
    // Takes the managers down in the reverse order of their creation, the root first because it
    // deletes the resource manager it created. The two that only some tests make are reset here as
    // well, which does nothing when they are empty.
    void TearDown() override {
        sResource::setStepHook({});
        mRoot.reset();
        mSystem.reset();
        mAchieve.reset();
        mDrm.reset();
        mCinema.reset();
        mSpec.reset();
        mBg.reset();
        mCharacter.reset();
        mGameHud.reset();
        mEffect.reset();
        mAudio.reset();
        mFrameworkAudio.reset();
        mTextures.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        GameSaveFixture::TearDown();
    }

    void writeArchive(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& members) {
        tools::cArchiveWriter writer;
        for (const auto& [path, bytes] : members) writer.add(path, std::string_view(bytes));
        const std::vector<uint8_t> bytes = writer.build();
        // The string is built from the iterator range, so zero bytes inside the archive are kept
        // and do not end it early.
        writeData(name, std::string(bytes.begin(), bytes.end()));
    }
    // Four of the five archives (the icons are missing) with what the set-up reads.
    void writeCommonArchives() {
        // Two events are listed, which is the count the test expects later. Both HUD files get the
        // same layout, so their groups can only be told apart by path.
        writeArchive("Common.arc",
                     {{sResource::kEventListPath, R"({"Ev_Cave":["Cave.vxs"],"NoArc_Talk":[]})"},
                      {sResource::kDataSavingPath, kOneWidgetLayout},
                      {sResource::kNowLoadingPath, kOneWidgetLayout},
                      {Vx::sAchieve::kStatPath, standardStats()},
                      {Vx::sAchieve::kDataPath, standardDatas()}});
        // Numbers are written as text: "0x20" must arrive as 32 and "2.5" as a float. Each section
        // is an array holding an object, the shape the wrong-shaped test below breaks on purpose.
        // The two pets make the kind set-up run twice.
        writeArchive(
            "Common2.arc",
            {{kGameDataPath,
              R"({"Equip":[{"mOni_AttackLimit":"0x20"}],"Luck":[{"ItemDrop":[{"mLuck_Max":"2.5"}]}]})"},
             {sResource::kPetPath, R"({"-":[{"mName":"Dog"},{"mName":"Cat"}]})"}});
        writeArchive("Script.arc", {{"Script/Dummy.vxs", "x"}});
        // Rows end in a carriage return and the first row names the columns. The lookup of "Save"
        // is expected to give the English column, not "SJ".
        writeArchive("Text.arc", {{"Text/System.csvtxt", "Name,Japanese,English\rSave,SJ,Save now\r"}});
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sTexture> mTextures;
    std::unique_ptr<Vx::sAudio> mFrameworkAudio;
    std::unique_ptr<::sAudio> mAudio;
    std::unique_ptr<::sEffect> mEffect;
    std::unique_ptr<::sHud> mGameHud;
    std::unique_ptr<sCharacter> mCharacter;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<sCinema> mCinema;
    std::unique_ptr<Vx::sDrmSteam> mDrm;
    std::unique_ptr<Vx::sAchieveSteam> mAchieve;
    std::unique_ptr<sSystem> mSystem;
    std::unique_ptr<sRootProcess> mRoot;
    // Step names in the order the hook received them. It stays empty in a test that installs its
    // own hook.
    std::vector<std::string> mSteps;
};

TEST_F(CommonResourceTest, TheRootStartsTheArchivesAndTheSetUpInItsOrder) {
    writeCommonArchives();
    // The counter is static and may already have been raised by earlier tests, so only the
    // difference across this set-up is compared.
    const uint32_t petsBefore = cSpecNpcPet::getKindSetupCount();
    mark();
    mRoot->create();

    // The sound front end's archives are read asynchronously, so the set-up runs once they
    // are done; the root process waits for the file manager the same way.
    ASSERT_NE(sResource::get(), nullptr);
    mFile->waitIdle();
    EXPECT_TRUE(sResource::isLoaded());
    const std::string lines = logSinceMark();
    // Later searches begin at this position, so a message written before the common load started
    // cannot satisfy them.
    const size_t start = lines.find("Load Common Resource...");
    ASSERT_NE(start, std::string::npos) << lines;
    // The icon archive is the one left out by writeCommonArchives. Its failed read is logged, and
    // the full step list below shows that the set-up still runs to its end.
    EXPECT_NE(lines.find("sFile::read: SyncRead Failed [Common_Icon.arc]", start), std::string::npos)
        << lines;
    EXPECT_TRUE(std::regex_search(lines, std::regex(R"(Common Resource setup \.\.\. \d+\.\d\d sec)")))
        << lines;
    EXPECT_EQ(mSteps, kSetupOrder);

    // The owners' entry points were reached once each.
    // The sound front end asked for its four databases (none is in these archives).
    for (const char* database : ::sAudio::kDatabasePaths)
        EXPECT_NE(lines.find(database, start), std::string::npos) << database;
    EXPECT_EQ(mEffect->mSetupCount, 1u);
    // The game HUD's set-up put the default sound preset into the HUD manager's list.
    ASSERT_FALSE(mFrameworkHud->mPresets.empty());
    EXPECT_EQ(mFrameworkHud->mPresets.front()->getKind(), Vx::iHudPreset::KIND_SOUND);
    EXPECT_EQ(mCharacter->mReady.load(), 1) << "the character database is set up";
    EXPECT_TRUE(mBg->isSetUpDone());
    // The cut-scene list was asked for (these archives hold none).
    EXPECT_NE(lines.find(sCinema::kDatabasePath, start), std::string::npos);
    EXPECT_EQ(mCinema->getDatabaseCount(), 0u);
    EXPECT_EQ(cSpecNpcPet::getKindSetupCount() - petsBefore, 2u);
    EXPECT_EQ(mSpec->isSetUp(), 1);
    EXPECT_EQ(getGameParam().mEquip.mOni_AttackLimit, 0x20);
    EXPECT_FLOAT_EQ(getGameParam().mItemDrop.mLuck_Max, 2.5f);
    EXPECT_NE(mAchieve->findData(Vx::hashString("Ach_Ten")), nullptr) << "tables read from the archive";
    EXPECT_EQ(sResource::get()->getEventResourceCount(), 2u);
    EXPECT_EQ(sResource::getResourceText("Text/System.csvtxt", "Save"), "Save now");

    // Unregistered system textures leave the texture manager's entries empty.
    for (uint32_t index : {5u, 6u, 7u}) EXPECT_EQ(mTextures->getSystemTexture(index), nullptr) << index;

    // The saving indicator: its group in list 0, its id and callback with the save manager,
    // a pulse on its first widget.
    const auto& groups = mFrameworkHud->getGroups(0);
    Vx::cHudGroup* saving = nullptr;
    Vx::cHudGroup* loading = nullptr;
    // The group ids are handed out at run time, so the groups are found by their layout path and
    // their ids are then compared with what the save manager and the root process hold.
    for (const auto& group : groups) {
        if (group->mLayoutPath == sResource::kDataSavingPath) saving = group.get();
        if (group->mLayoutPath == sResource::kNowLoadingPath) loading = group.get();
    }
    ASSERT_NE(saving, nullptr);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(mSave->getIndicatorGroup(), static_cast<uint32_t>(saving->getId()));
    EXPECT_TRUE(static_cast<bool>(saving->mUpdateHook));
    ASSERT_NE(saving->getHud(0), nullptr);
    // Both axes carry the same easing, so the icon swells evenly from 1.0 towards 1.2 and keeps
    // its proportions.
    for (int axis = 0; axis < 2; ++axis) {
        const Vx::cEasing<float>& scale = saving->getHud(0)->mScale[axis];
        EXPECT_EQ(scale.mMode, Vx::iEasing::Loop);
        EXPECT_EQ(scale.mKind, Vx::iEasing::Parabolic);
        EXPECT_FLOAT_EQ(scale.mDuration, 60.0f);
        EXPECT_FLOAT_EQ(scale.mCurrent, 1.0f);
        EXPECT_FLOAT_EQ(scale.mEnd, 1.2f);
    }
    // The spinner: its id with the root process, one turn per 180 time units.
    EXPECT_EQ(mRoot->mNowLoading.mGroupId, loading->getId());
    ASSERT_NE(loading->getHud(0), nullptr);
    // A linear run to 360 over 180 time units is 2 degrees per unit. Linear and Repeat together
    // keep the turning even, with no slowing at the end of a turn.
    const Vx::cEasing<float>& angle = loading->getHud(0)->mRot[2];
    EXPECT_EQ(angle.mMode, Vx::iEasing::Repeat);
    EXPECT_EQ(angle.mKind, Vx::iEasing::Linear);
    EXPECT_FLOAT_EQ(angle.mDuration, 180.0f);
    EXPECT_FLOAT_EQ(angle.mEnd, 360.0f);

    // The root deletes the manager when it goes.
    mRoot.reset();
    EXPECT_EQ(sResource::get(), nullptr);
    EXPECT_FALSE(sResource::isLoaded());
}

TEST_F(CommonResourceTest, DefaultHitsTakeTheCommonSoundsAndWrongShapedFilesDoNotStopTheSetUp) {
    // Pool 0 with entries up to 848: the first three default hits find their sound, the
    // fourth (871) is past the pool's end.
    mFrameworkAudio = std::make_unique<Vx::sAudio>(Vx::nAudio::SETTING_T{100, 1, 0, 8});
    Vx::cAudioPool pool;
    // The bound is inclusive, so the pool has 871 entries, 0 to 870, each with the hash 1000 plus
    // its index. Index 848 therefore gives 1848, index 870 is the last one that resolves to 1870,
    // and index 871 finds nothing and leaves the sound at 0.
    for (uint32_t i = 0; i <= 870; ++i) {
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mNameHash = 1000 + i;
        pool.addEntry(std::move(entry));
    }
    // The audio manager is given the address of a local pool. The manager lives until TearDown and
    // the pool only until the end of this test, so the pointer is taken back below.
    mFrameworkAudio->setDefaultPool(&pool);
    // Three different faults: a pet that is not an object after one that is, a section that is an
    // object where an array is expected, and an event list whose root is an array. No common
    // archives are written, so the set-up takes these files from the data root.
    writeData(sResource::kPetPath, R"({"-":[{"mName":"Dog"},"not an object"]})");
    writeData(kGameDataPath, R"({"Equip":{"mOni_AttackLimit":"1"}})");
    writeData(sResource::kEventListPath, R"(["not an object"])");
    // The stage manager's landmark table is there, so the first errors written are these
    // files' own.
    resident(sBg::kLandmarkPath, "Code,Type\r");

    mark();
    // Constructing the manager starts the set-up by itself; the root process is not asked to
    // create one here.
    sResource resource;
    mFile->waitIdle();
    EXPECT_TRUE(sResource::isLoaded()) << "the set-up goes on past the faults";
    EXPECT_EQ(mSteps.back(), "loaded");
    const std::string lines = logSinceMark();
    // An error names its file in parentheses. Looking for that form tells the error apart from a
    // plain mention of the path, such as a line about reading it.
    EXPECT_NE(lines.find(std::string("(") + sResource::kPetPath + ")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(std::string("(") + kGameDataPath + ")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(std::string("(") + sResource::kEventListPath + ")"), std::string::npos) << lines;
    EXPECT_EQ(mFile->find(sResource::kPetPath), nullptr) << "the pet file is released after a fault too";

    // Expected values are 1000 plus the pool index: 848, 841 and 870 are found, while 871 is one
    // past the last entry.
    const FX_REF_T* hits = cAttackData::getDefaultFx();
    EXPECT_EQ(hits[0].mSound, 1848u);
    EXPECT_EQ(hits[1].mSound, 1841u);
    EXPECT_EQ(hits[2].mSound, 1870u);
    EXPECT_EQ(hits[3].mSound, 0u);
    // Must come before the local pool is destroyed, or the audio manager would keep a dangling
    // pointer until TearDown.
    mFrameworkAudio->setDefaultPool(nullptr);
    // The default hits are static and outlast the fixture, so their set-up is run once more, with
    // null and 0, before the test ends.
    cAttackData::setupDefaultFxSounds(nullptr, 0);
}

TEST_F(CommonResourceTest, SystemFileAchievementsUnlockOnlyOnceTheTablesAreRead) {
    // A system file whose achievement block holds an unlocked achievement, written as the
    // save manager writes it, then read back as at start-up.
    const std::string body = R"({"Achieve":[{"Unlock":["Ach_Free"],"Stat":[]}],"Common":[{}],"_f":0})";
    auto record = std::make_shared<Vx::sSave::WRITEINFO_T>();
    // The record holds a bare pointer into body, which therefore has to stay alive and unchanged
    // until the write has been drained.
    record->mpData = body.data();
    record->mSize = static_cast<uint32_t>(body.size());
    record->mVersion = sSave::kSystemVersion;
    record->mFileName = sSave::kSystemKey;
    record->mIdentifier = sSave::kSystemIdentifier;
    record->mFlags = Vx::sSave::WRITE_COMPRESS;
    mSave->requestWrite(record);
    // The write is only requested above. It has to be finished before the save manager is
    // restarted, or the read that follows could find no file.
    drain();
    restartSave();
    mSave->readSystemData();
    // Has to exist and hold the loaded data before the set-up starts, since the set-up's apply
    // step works on it.
    mSystem = std::make_unique<sSystem>();
    mSystem->loadSystemData();
    ASSERT_TRUE(mSystem->hasSystemData());

    // The tables are resident, as the common archives leave them.
    resident(Vx::sAchieve::kStatPath, standardStats());
    resident(Vx::sAchieve::kDataPath, standardDatas());
    // Starts as true so that the check fails if the hook is not called for the table step at all.
    bool unlockedBeforeTables = true;
    // Replaces the fixture's recording hook, so mSteps stays empty in this test. It captures a
    // local by reference, which is fine as long as no set-up runs after the test body; TearDown
    // clears it.
    sResource::setStepHook([&](const std::string& step) {
        // At this step the saved unlock must not have taken effect yet. A missing entry counts as
        // not unlocked, so the check does not depend on whether the tables are already in.
        if (step == "Vx::sAchieve::loadTables") {
            const Vx::iAchieveData* data = mAchieve->findData(Vx::hashString("Ach_Free"));
            unlockedBeforeTables = data != nullptr && data->isUnlocked();
        }
    });
    sResource resource;
    mFile->waitIdle();
    EXPECT_FALSE(unlockedBeforeTables);
    const Vx::iAchieveData* data = mAchieve->findData(Vx::hashString("Ach_Free"));
    // The entry exists now, and the apply step that follows the tables has carried the saved
    // unlock over to it.
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isUnlocked());
}

// Event archives: a list on disk, and archives of the events beside it.
class EventResourceTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        // Three kinds of event: one with files and an archive, one with a file but no archive, and
        // one with an archive but an empty file list.
        writeData(sResource::kEventListPath,
                  R"({"Ev_Cave":["Cave.vxs","Cave.json"],"NoArc_Talk":["Talk.vxs"],"Ev_Dock":[]})");
        writeData("Ev_Cave.arc", archiveBytes());
        writeData("Ev_Dock.arc", archiveBytes());
        // None of the game managers exist in this fixture, so the set-up has to cope without them
        // and still read the event list.
        mResource = std::make_unique<sResource>();
    }
    void TearDown() override {
        // The manager releases requested archives when it is destroyed, so it must go while the
        // file manager is still there.
        mResource.reset();
        FileFixture::TearDown();
    }
    // The content does not matter to these tests, which only count references; it just has to be a
    // valid archive that can be read.
    static std::string archiveBytes() {
        tools::cArchiveWriter writer;
        writer.add("Event/Dummy.txt", std::string_view("x"));
        const std::vector<uint8_t> bytes = writer.build();
        return std::string(bytes.begin(), bytes.end());
    }
    // References held on the archive's entry (0: not registered), once the reads are done.
    int32_t references(const char* archive) {
        // A request can return before its read is done, so the count is only taken once the
        // manager is idle.
        mFile->waitIdle();
        const Vx::cFileContents* entry = mFile->find(archive, 0);
        return entry ? entry->getRefCount() : 0;
    }
    // Returns a reference so that tests can read fields directly. If the name is missing, the
    // failure is recorded and a static empty entry is returned, which lets the caller go on
    // without touching a null pointer.
    const sResource::cEventResource& event(const char* name) {
        const sResource::cEventResource* entry = mResource->findEventResource(Vx::hashString(name));
        EXPECT_NE(entry, nullptr) << name;
        static const sResource::cEventResource kNone("", {});
        return entry ? *entry : kNone;
    }

    std::unique_ptr<sResource> mResource;
};

TEST_F(EventResourceTest, ListMembersBecomeEntries) {
    ASSERT_EQ(mResource->getEventResourceCount(), 3u);
    EXPECT_EQ(event("Ev_Cave").mFiles, (std::vector<std::string>{"Cave.vxs", "Cave.json"}));
    EXPECT_FALSE(event("Ev_Cave").mbNoArchive);
    // The flag is set although this event lists a file, so it does not stand for an empty file
    // list.
    EXPECT_TRUE(event("NoArc_Talk").mbNoArchive);
    EXPECT_EQ(event("NoArc_Talk").mRequest, 0);
    EXPECT_TRUE(event("Ev_Dock").mFiles.empty());
}

TEST_F(EventResourceTest, RequestsReadOnceAndReleasesFollowTheRequest) {
    const uint32_t cave = Vx::hashString("Ev_Cave");
    mResource->requestEventResource(cave, 5);
    // The entry already has a non-zero request, so only the value changes from 5 to 7. A second
    // read would show as a count of 2.
    mResource->requestEventResource(cave, 7);
    EXPECT_EQ(event("Ev_Cave").mRequest, 7) << "the later value is kept";
    EXPECT_EQ(references("Ev_Cave.arc"), 1) << "read once";

    // One release undoes both requests, because requests are not counted: the value returns to 0
    // and the single reference is given back.
    mResource->releaseEventResource(cave);
    EXPECT_EQ(event("Ev_Cave").mRequest, 0);
    EXPECT_EQ(references("Ev_Cave.arc"), 0);

    // Someone else's reference shows that a second release takes nothing.
    ASSERT_GE(mFile->read(Vx::cPath("Ev_Cave.arc"), sync()), 0);
    // The value is already 0, so this call must leave the archive alone. If it released again, it
    // would take the reference just added and the count would drop from 1 to 0.
    mResource->releaseEventResource(cave);
    EXPECT_EQ(references("Ev_Cave.arc"), 1);

    // An event without an archive records the value only.
    const uint32_t talk = Vx::hashString("NoArc_Talk");
    mResource->requestEventResource(talk, 3);
    EXPECT_EQ(event("NoArc_Talk").mRequest, 3);
    mResource->releaseEventResource(talk);
    EXPECT_EQ(event("NoArc_Talk").mRequest, 0);
    EXPECT_EQ(references("NoArc_Talk.arc"), 0);

    // Unknown names and a request of 0 do nothing; 0 says so.
    mark();
    mResource->requestEventResource(Vx::hashString("Ev_Nowhere"), 1);
    mResource->releaseEventResource(Vx::hashString("Ev_Nowhere"));
    // 0 is the mark for an entry that is not requested, so it cannot serve as a request value;
    // accepting it would read an archive that no later release gives back.
    mResource->requestEventResource(Vx::hashString("Ev_Dock"), 0);
    EXPECT_EQ(event("Ev_Dock").mRequest, 0);
    EXPECT_EQ(references("Ev_Dock.arc"), 0);
    EXPECT_TRUE(contains(logSinceMark(), "sResource::requestEventResource: value 0 ignored (Ev_Dock)"));
}

TEST_F(EventResourceTest, DestructionReleasesWhatIsRequested) {
    mResource->requestEventResource(Vx::hashString("Ev_Cave"), 2);
    mResource->requestEventResource(Vx::hashString("Ev_Dock"), 2);
    mResource->releaseEventResource(Vx::hashString("Ev_Dock"));
    // The test takes its own reference on an archive whose request has already been released. The
    // destructor must skip that entry, or the count of 1 would fall to 0.
    ASSERT_GE(mFile->read(Vx::cPath("Ev_Dock.arc"), sync()), 0);
    EXPECT_EQ(references("Ev_Cave.arc"), 1);
    mResource.reset();
    EXPECT_EQ(references("Ev_Cave.arc"), 0);
    EXPECT_EQ(references("Ev_Dock.arc"), 1) << "an entry not requested is left alone";
}

TEST_F(EventResourceTest, DamagedListsKeepWhatWasReadBeforeTheFault) {
    // One list to read, the names that must survive it, and whether the log has to mention the
    // list's path.
    struct Case {
        const char* what;
        const char* list;
        std::vector<const char*> kept;
        bool error;
    };
    // Reading stops at the first fault. In the third case Ev_A comes before the bad member and is
    // kept, while Ev_C after it is not reached although it is well formed. An event with a bad
    // element is dropped itself. A repeated name is no fault and leaves one entry.
    const Case cases[] = {
        {"a later member replaces an earlier one", R"({"Ev_A":["1"],"Ev_A":["2","3"]})", {"Ev_A"}, false},
        {"root not an object", R"(["Ev_A"])", {}, true},
        {"a member not an array", R"({"Ev_A":["1"],"Ev_B":"x","Ev_C":[]})", {"Ev_A"}, true},
        {"an element not text", R"({"Ev_A":[1]})", {}, true},
        {"not JSON", R"({"Ev_A":[)", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mResource.reset();
        // The entry registered by the previous round has to go, or the new manager could be given
        // the old list instead of the file written next. The old manager is destroyed first.
        mFile->releaseByPath(sResource::kEventListPath);
        writeData(sResource::kEventListPath, c.list);
        // Starts a fresh log for each case, so an error from an earlier list cannot be taken for
        // one from this list.
        restartLogger();
        mResource = std::make_unique<sResource>();
        EXPECT_TRUE(sResource::isLoaded());
        EXPECT_EQ(mResource->getEventResourceCount(), c.kept.size());
        for (const char* name : c.kept)
            EXPECT_NE(mResource->findEventResource(Vx::hashString(name)), nullptr);
        // Compared both ways: a faulty list must be named in the log, and a good one must not be.
        EXPECT_EQ(contains(log(), sResource::kEventListPath), c.error) << log();
    }
    mResource.reset();
    mFile->releaseByPath(sResource::kEventListPath);
    // The count in the loop shows that a repeated name leaves one entry but not whose files it
    // has, so the first case is read again to see that the later member won.
    writeData(sResource::kEventListPath, R"({"Ev_A":["1"],"Ev_A":["2","3"]})");
    mResource = std::make_unique<sResource>();
    EXPECT_EQ(event("Ev_A").mFiles, (std::vector<std::string>{"2", "3"}));
}

// A character manager whose database knows "Fox" (three colours) and not "Ghost".
class ResourceStackTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        // The character helpers take a function for writing files, so the fixture's own writeData
        // is wrapped for them.
        const WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        writeCharacterList(write, {writeCharacter(write, "Enemy", "Fox", simpleCharacter("Fox", 3))});
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
    }
    void TearDown() override {
        // Goes before the file manager for the same reason as above: its resources hold references
        // on archives.
        mCharacters.reset();
        FileFixture::TearDown();
    }
    // Asks only whether an entry is registered under the path, so the test waits for idle first
    // after an asynchronous read.
    bool loaded(const std::string& archive) const { return mFile->isRegistered("Character/Fox/" + archive); }
    std::unique_ptr<sCharacter> mCharacters;
};

TEST_F(ResourceStackTest, ReadOnceReleaseWhenReadAndEquality) {
    const uint32_t fox = Vx::hashString("Fox");
    ASSERT_NE(mCharacters->findDatabase(fox), nullptr);
    {
        cResourceStackCharacter item(fox, 2);
        EXPECT_EQ(item.getType(), iResourceStack::TYPE_CHARACTER);
        EXPECT_FALSE(item.isPending());
        // The argument 1 reads at once, which is why the archives can be checked without waiting;
        // the later read with 0 needs waitIdle().
        EXPECT_TRUE(item.read(1));
        // Read synchronously: the kind's archive and the variant's are in at once.
        EXPECT_TRUE(loaded("Common.arc"));
        EXPECT_TRUE(loaded("Color02.arc"));
        EXPECT_TRUE(loaded("Color02.txt"));
        EXPECT_FALSE(loaded("Color01.arc"));
        // A second read is refused and takes no further reference. The count stays at 1, so a
        // single release is enough to free the archives.
        EXPECT_FALSE(item.read(1)) << "already read";
        EXPECT_EQ(mCharacters->findDatabase(fox)->mResource->getRefCount(), 1u);
        item.release();
        // The item remembers that it was released, so the repeated call has no effect and a new
        // read is allowed afterwards.
        item.release();
        EXPECT_FALSE(loaded("Common.arc"));
        EXPECT_FALSE(loaded("Color02.arc"));
        EXPECT_TRUE(item.read(0)) << "read again after a release";
        mFile->waitIdle();
        EXPECT_TRUE(loaded("Color02.arc"));
    }
    EXPECT_FALSE(loaded("Common.arc")) << "released on destruction";
    EXPECT_FALSE(loaded("Color02.arc"));

    // A kind the character manager does not know still counts as read, so it is freed later.
    const uint32_t ghost = Vx::hashString("Ghost");
    mark();
    {
        cResourceStackCharacter item(ghost, 0);
        // The result says that the item now counts as read, not that anything was loaded. Because
        // of it the destructor still calls the release, which logs the third message checked
        // below.
        EXPECT_TRUE(item.read(0));
        EXPECT_TRUE(item.isRead());
    }
    char line[96];
    std::snprintf(line, sizeof(line), "cResourceStackCharacter::read: Character read failed (0x%x)", ghost);
    EXPECT_TRUE(contains(logSinceMark(), line)) << logSinceMark();
    std::snprintf(line, sizeof(line), "sCharacter::readResource: Database not found (0x%x)", ghost);
    EXPECT_TRUE(contains(logSinceMark(), line)) << logSinceMark();
    // This line can only appear once the item's scope has closed, so the log is checked after the
    // block.
    std::snprintf(line, sizeof(line), "sCharacter::freeResource: Database not found (0x%x)", ghost);
    EXPECT_TRUE(contains(logSinceMark(), line)) << "released on destruction";

    // Equality by type, name hash and variant; an item never read releases nothing.
    {
        // Holds the only reference on variant 1 while unread items for the same kind and variant
        // come and go. If their destructors released anything, Color01.arc would be gone or the
        // count would no longer be 1.
        cResourceStackCharacter held(fox, 1);
        ASSERT_TRUE(held.read(1));
        {
            const cResourceStackCharacter a(fox, 1), same(fox, 1), otherVariant(fox, 2), otherKind(ghost, 1);
            EXPECT_TRUE(a.equals(same));
            EXPECT_FALSE(a.equals(otherVariant));
            EXPECT_FALSE(a.equals(otherKind));
        }
        EXPECT_TRUE(loaded("Color01.arc"));
        EXPECT_EQ(mCharacters->findDatabase(fox)->getColorResource(1)->getRefCount(), 1u);
    }
}

}  // namespace
}  // namespace yoha::test
