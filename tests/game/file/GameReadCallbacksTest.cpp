/*
 * Checks how the game's file extensions are tied to resource classes, from the list of callbacks
 * up to finished entries in sFile. A read picks a callback that accepts the hash of the extension,
 * and that callback's build turns the raw bytes into a resource and releases the buffer. Loose
 * files are read with sync() and looked up at once, whereas after reading an archive the tests
 * call waitIdle before find. The registration test and the archive test both walk kKinds, so one
 * table states what is expected of each kind.
 */
#include "file/GameReadCallbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "GameTableSupport.h"
#include "archive/ArchivePack.h"
#include "archive/cArchiveWriter.h"
#include "attack/AttackFileWriter.h"
#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "file/cDearchiveThread.h"
#include "file/cResourceBolbPoint.h"
#include "file/cResourceCsvCredits.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "file/cResourceCsvFootSound.h"
#include "file/cResourceCsvNaturalResource.h"
#include "file/cResourceCsvRandomReward.h"
#include "file/cResourceCsvTextEx.h"
#include "file/cResourceCsvTrade.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "framework/file/FileTestSupport.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceCsvTravel.h"
#include "stage/cResourceCsvBgScene.h"
#include "table/cBolbPointWriter.h"
#include "village/cResourceCsvNpcSchedule.h"

namespace {

using yoha::test::csvTable;
using yoha::test::FileFixture;

// One row of the registration table: the extension, its kind and the class built.
struct KIND_T {
    const char* mExtension;
    // Hash of mExtension, written out as a number so that a change to the hash function or to an
    // extension doesn't go unnoticed.
    uint32_t mKind;
    // std::type_info can't be copied, so the row holds references; the objects that typeid names
    // live until the program ends.
    const std::type_info& mCallback;
    const std::type_info& mResource;
};

// In registration order: row i is compared with callback 10 + i. A new callback needs its row at
// the same position here, and the expected total of 25 raised.
const KIND_T kKinds[] = {
    {"csvtxt", 0x25994C46u, typeid(cFileReadCbCsvTextEx), typeid(cResourceCsvTextEx)},
    {"csvq", 0x1AB8FAEAu, typeid(cFileReadCbCsvQuest), typeid(cResourceCsvQuest)},
    {"csvbs", 0x65FF4D13u, typeid(cFileReadCbCsvBgScene), typeid(cResourceCsvBgScene)},
    {"atk", 0xAD7C7B49u, typeid(cFileReadCbAttack), typeid(cResourceAttack)},
    {"shot", 0x846EF4A4u, typeid(cFileReadCbShot), typeid(cResourceShot)},
    {"csvwl", 0x7CF17485u, typeid(cFileReadCbCsvWMLandmark), typeid(cResourceCsvWMLandmark)},
    {"csvns", 0x0ABCA9A0u, typeid(cFileReadCbCsvNpcSchedule), typeid(cResourceCsvNpcSchedule)},
    {"csvtr", 0x92D04607u, typeid(cFileReadCbCsvTravel), typeid(cResourceCsvTravel)},
    {"csved", 0xEA690688u, typeid(cFileReadCbCsvEnemyDrop), typeid(cResourceCsvEnemyDrop)},
    {"csvnr", 0x8426D225u, typeid(cFileReadCbCsvNaturalResource), typeid(cResourceCsvNaturalResource)},
    {"csvtrd", 0x00B80EE3u, typeid(cFileReadCbCsvTrade), typeid(cResourceCsvTrade)},
    {"csvfs", 0xED6F8CBBu, typeid(cFileReadCbCsvFootSound), typeid(cResourceCsvFootSound)},
    {"csvrw", 0x1D01A8DBu, typeid(cFileReadCbCsvRandomReward), typeid(cResourceCsvRandomReward)},
    {"csvcr", 0x1D282BFFu, typeid(cFileReadCbCsvCredits), typeid(cResourceCsvCredits)},
    {"bolb", 0xFF69A1A8u, typeid(cFileReadCbBolbPoint), typeid(cResourceBolbPoint)},
};

class GameReadCallbacksTest : public FileFixture {
protected:
    // The base SetUp has to run first, because mFile is dereferenced here. The game's callbacks
    // then go in behind the ones it already holds.
    void SetUp() override {
        FileFixture::SetUp();
        registerGameReadCallbacks(*mFile);
    }
};

TEST_F(GameReadCallbacksTest, FifteenFollowTheEngineTenInOrder) {
    const std::vector<Vx::iFileReadCb*>& callbacks = mFile->getReadCallbacks();
    // Ten engine callbacks plus the fifteen in kKinds. This is an ASSERT because the loop below
    // indexes up to 24.
    ASSERT_EQ(callbacks.size(), 25u);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const KIND_T& kind = kKinds[i];
        EXPECT_EQ(Vx::hashString(kind.mExtension), kind.mKind) << kind.mExtension;
        // Through a reference to a polymorphic object, typeid reports the class that was created
        // and not the interface.
        const Vx::iFileReadCb& callback = *callbacks[10 + i];
        EXPECT_EQ(typeid(callback), kind.mCallback) << kind.mExtension;
        EXPECT_TRUE(callback.accepts(kind.mKind)) << kind.mExtension;
        // No engine callback takes a game kind first.
        for (size_t e = 0; e < 10; ++e) EXPECT_FALSE(callbacks[e]->accepts(kind.mKind)) << kind.mExtension;
    }
}

// The owner comes from the file name without its extension, matched whole and with case: Other
// gives 7, while Others and other both give 255, the result for a name that isn't known.
TEST_F(GameReadCallbacksTest, QuestOwnerFromTheFileName) {
    const struct {
        const char* mPath;
        uint8_t mOwner;
    } cases[] = {{"Param/Game/Quest/Main.csvq", 0},
                 {"Param/Game/Quest/Zuro.csvq", 6},
                 {"Param/Game/Quest/Other.csvq", 7},
                 {"Param/Game/Quest/Others.csvq", 255},
                 {"Param/Game/Quest/other.csvq", 255}};
    // The same text goes into each file, so only the name can change the owner.
    const std::string text = csvTable({"Key", "Japanese", "English"}, {{"Q_First", "J1", "E1"}});
    for (const auto& c : cases) {
        writeData(c.mPath, text);
        ASSERT_GE(mFile->read(c.mPath, sync()), 0) << c.mPath;
        const Vx::cFileContents* entry = mFile->find(c.mPath);
        ASSERT_NE(entry, nullptr) << c.mPath;
        const auto* table = entry->getResource<cResourceCsvQuest>();
        ASSERT_NE(table, nullptr) << c.mPath;
        EXPECT_EQ(table->mOwner, c.mOwner) << c.mPath;
        ASSERT_EQ(table->getQuests().size(), 1u);
        EXPECT_EQ(table->getQuests()[0]->mOwner, c.mOwner) << "rows take the owner set before the analysis";
        EXPECT_EQ(entry->getBuffer(), nullptr) << "the build releases the raw buffer";
    }
    EXPECT_EQ(cResourceCsvQuest::ownerOfFileName("Dud"), 4) << "a name without extension";
}

TEST_F(GameReadCallbacksTest, UpperCaseCreditsExtensionIsBuiltByTheCreditsCallback) {
    writeData("Param/Game/Credits.CSVCR",
              csvTable({"Code", "PostJp", "PostEn", "NameJp", "NameEn"}, {{"Cast_0", "a", "b", "c", "d"}}));
    ASSERT_GE(mFile->read("Param/Game/Credits.CSVCR", sync()), 0);
    const Vx::cFileContents* entry = mFile->find("Param/Game/Credits.CSVCR");
    ASSERT_NE(entry, nullptr);
    const auto* credits = entry->getResource<cResourceCsvCredits>();
    ASSERT_NE(credits, nullptr);
    EXPECT_NE(credits->findCategory(Vx::hashString("Cast")), nullptr);
}

// Records whether it built on one of the archive's worker threads.
class RecordingAttackCb : public cFileReadCbAttack {
public:
    // Notes the thread and then lets the real build run, so that the entry still gets its
    // resource. build is const, which is why both fields are mutable.
    void build(Vx::cFileContents& entry) const override {
        mbOnWorker = Vx::cDearchiveThread::isWorkerThread();
        mBuilder = std::this_thread::get_id();
        cFileReadCbAttack::build(entry);
    }
    // Both fields are written during build and read by the test only after waitIdle has returned.
    mutable std::atomic<bool> mbOnWorker{false};
    mutable std::thread::id mBuilder;
};

// One file of each of the fifteen kinds: text the tables read, and the belt writer's bytes.
std::string fileOfKind(const std::string& extension) {
    if (extension == "bolb") {
        // Binary content may hold zero bytes, so the string is made from an iterator pair; a C
        // string would end at the first zero.
        const std::vector<uint8_t> bytes = yoha::tools::writeBolbPoint({yoha::tools::makeBolbBelt(1, 2, 3)});
        return std::string(bytes.begin(), bytes.end());
    }
    if (extension == "atk") return yoha::tools::writeAttackFile({{"Hit", {{"mPower", "150"}}}});
    if (extension == "shot") return R"({"List":[{"Name":"Hit"}]})";
    // One table with the columns of several kinds serves the twelve CSV extensions. The archive
    // test checks which class was built from it, not the rows.
    return csvTable({"Code", "Japanese", "English", "PostJp", "PostEn", "NameJp", "NameEn"},
                    {{"Row_0", "a", "b", "c", "d", "e", "f"}});
}

TEST_F(GameReadCallbacksTest, ArchiveOfEveryKindLeavesEveryEntryReady) {
    // The archive is packed from a folder as the packing command packs it.
    const std::filesystem::path folder = mDir.path() / "pack";
    for (const KIND_T& kind : kKinds) {
        const std::string name = std::string("Kinds/File.") + kind.mExtension;
        std::filesystem::create_directories((folder / name).parent_path());
        mDir.write("pack/" + name, fileOfKind(kind.mExtension));
    }
    const std::vector<uint8_t> archive = yoha::tools::packFolder(folder, {}).build();
    writeData("Kinds.arc", std::string(archive.begin(), archive.end()));

    Vx::sFile* file = mFile.get();  // with start-up's callback list
    // Read without sync(), so the entries may still be in the making when the call returns;
    // waitIdle has to come before the first find.
    ASSERT_GE(file->read("Kinds.arc"), 0);
    file->waitIdle();
    for (const KIND_T& kind : kKinds) {
        const std::string path = std::string("Kinds/File.") + kind.mExtension;
        const Vx::cFileContents* entry = file->find(path);
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->getState(), Vx::cFileContents::STATE_COMPLETE) << path;
        ASSERT_NE(entry->getResource(), nullptr) << path;
        const Vx::iResource& resource = *entry->getResource();
        EXPECT_EQ(typeid(resource), kind.mResource) << path;
        EXPECT_EQ(entry->getBuffer(), nullptr) << path << ": the build releases the raw buffer";
    }
    const auto* belts = file->find("Kinds/File.bolb")->getResource<cResourceBolbPoint>();
    ASSERT_NE(belts, nullptr);
    EXPECT_EQ(belts->getBelts().size(), 1u);
    const auto* attackFile = file->find("Kinds/File.atk")->getResource<cResourceAttack>();
    ASSERT_NE(attackFile, nullptr);
    // The resource carries its path inside the archive, not that of Kinds.arc or of the folder it
    // was packed from.
    EXPECT_EQ(attackFile->getPath(), "Kinds/File.atk");
    const cResourceAttackElem* hit = attackFile->findAttack("Hit");
    ASSERT_NE(hit, nullptr) << "the attack file is read into its attacks";
    EXPECT_EQ(hit->getData().mPower, 150);
}

TEST_F(GameReadCallbacksTest, AttackFileInAnArchiveIsBuiltOnADearchiveWorker) {
    yoha::tools::cArchiveWriter writer;
    writer.add("Script/chr/Enemy/Kappa/Kappa.atk", std::string_view(R"({"List":[]})"));
    const std::vector<uint8_t> archive = writer.build();
    writeData("Chr.arc", std::string(archive.begin(), archive.end()));
    // The reset ends the old sFile before the new one is constructed; the assignment alone would
    // construct first and have both alive for a moment. The new one doesn't go through
    // registerGameReadCallbacks, so no attack callback from there stands ahead of the recording
    // one.
    mFile.reset();
    mFile = std::make_unique<Vx::sFile>(mThreads);
    // The bare pointer is kept for reading the fields later. The test doesn't delete it and uses
    // it only while mFile is alive.
    auto* attack = new RecordingAttackCb;
    mFile->addReadCallback(attack);
    ASSERT_GE(mFile->read("Chr.arc"), 0);
    mFile->waitIdle();
    const Vx::cFileContents* entry = mFile->find("Script/chr/Enemy/Kappa/Kappa.atk");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->getResource<cResourceAttack>(), nullptr);
    EXPECT_TRUE(attack->mbOnWorker.load());
    EXPECT_NE(attack->mBuilder, std::this_thread::get_id());
}

}  // namespace
