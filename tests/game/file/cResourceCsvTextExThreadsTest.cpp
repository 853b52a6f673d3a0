/*
 * Writes 24 small talk tables to disk, queues them all with the file manager and lets a read
 * callback turn each into a cResourceCsvTextEx. The main thread then waits for the manager to go
 * idle before it looks at a table, so the checks themselves do not race with the builds. The
 * tables repeat the same speakers, so builds that overlap register the same owner names, which are
 * later looked up through a static call rather than through one table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TalkTableSupport.h"
#include "file/cResourceCsvTextEx.h"
#include "file/iFileReadCb.h"
#include "framework/file/FileTestSupport.h"
#include "system/Hash.h"

namespace {

using yoha::test::FileFixture;
using yoha::test::talkTableText;
using yoha::test::TalkRow;

// Builds talk tables on the loader threads, as the game's callback does.
class TalkTableCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvtxt");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        // The table is built over the entry's own buffer, so analyze() has to run before
        // releaseBuffer(). The checks below read rows after the buffer was given up.
        auto* table = new cResourceCsvTextEx(reinterpret_cast<const char*>(entry.getBuffer()),
                                             static_cast<uint32_t>(entry.getSize()), entry.getPath());
        table->analyze();
        entry.setResource(table);
        entry.releaseBuffer();
    }
};

class cResourceCsvTextExThreadsTest : public FileFixture {
protected:
    cResourceCsvTextExThreadsTest() : FileFixture(4) {}
};

TEST_F(cResourceCsvTextExThreadsTest, TablesLoadTogetherAndShareOwnerNames) {
    constexpr int kFiles = 24;
    constexpr int kRows = 40;
    // Every table names the same few speakers (and one of its own), with all columns.
    const char* const speakers[] = {"Threads_Kokoro", "Threads_Mom", "Threads_Dad"};
    for (int f = 0; f < kFiles; ++f) {
        std::vector<TalkRow> rows;
        for (int r = 0; r < kRows; ++r) {
            const std::string own = "Threads_Own" + std::to_string(f);
            // Rows 3, 7, 11 and so on use the table's own speaker, the others one of the shared
            // three: row 4 gives "Threads_Mom/1", since 4 % 3 is 1. The "/1" is not part of the
            // name that is looked up at the end.
            rows.push_back({"Talk_" + std::to_string(r),
                            {{"Owner", r % 4 == 3 ? own : std::string(speakers[r % 3]) + "/1"},
                             {"Emotion", "Smile\nNEXTTALK:Sad"},
                             {"Fukidashi", r % 5 == 0 ? "Bad" : "Think"},
                             {"Animation", "Anm_Talk*bl4\nCONNECT:Anm_Idle"},
                             {"Voice", "ch01_" + std::to_string(100 + r)},
                             {"Target", "Threads_Mom Threads_Dad"},
                             {"Flag", "Async Lookat_1_2 FukidashiMove_tr"},
                             {"Tag", r == 0 ? "Start" : "-"},
                             {"CinemaCut", r % 10 == 0 ? std::to_string(r / 10) : "-"},
                             {"CinemaFrame", "v" + std::to_string(r)}}});
        }
        writeData("Text/Talk" + std::to_string(f) + ".csvtxt", talkTableText(rows));
    }
    mFile->addReadCallback(new TalkTableCb);
    // Nothing waits between the reads, so several tables can be in work at once. The callback must
    // be registered before this point.
    for (int f = 0; f < kFiles; ++f) mFile->read("Text/Talk" + std::to_string(f) + ".csvtxt");
    mFile->waitIdle();

    for (int f = 0; f < kFiles; ++f) {
        const Vx::cFileContents* entry = mFile->find("Text/Talk" + std::to_string(f) + ".csvtxt");
        ASSERT_NE(entry, nullptr);
        const auto* table = entry->getResource<cResourceCsvTextEx>();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->getTexts().size(), static_cast<size_t>(kRows));
        for (int r = 0; r < kRows; ++r) {
            const auto* row = table->findRow("Talk_" + std::to_string(r));
            ASSERT_NE(row, nullptr);
            // Only every tenth row states a cut, the rest hold "-" and keep the one before: row 17
            // expects 1, taken from row 10.
            EXPECT_EQ(row->mCut, r / 10);
            // The number comes from the end of the voice name: row 17 has "ch01_117" and expects
            // 117.
            EXPECT_EQ(row->mVoiceNumber, 100 + r);
            EXPECT_EQ(row->mBalloon, r % 5 == 0 ? 9 : 11);
            EXPECT_EQ(row->mFlags, 0x41);
        }
        std::string name;
        ASSERT_TRUE(cResourceCsvTextEx::findOwnerName(Vx::hashString("Threads_Own" + std::to_string(f)), name));
        EXPECT_EQ(name, "Threads_Own" + std::to_string(f));
    }
    for (const char* speaker : speakers) {
        std::string name;
        ASSERT_TRUE(cResourceCsvTextEx::findOwnerName(Vx::hashString(speaker), name));
        EXPECT_EQ(name, speaker);
    }
}

}  // namespace
