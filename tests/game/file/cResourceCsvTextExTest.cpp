/*
 * Feeds small talk tables to cResourceCsvTextEx and checks the typed row fields, group data, voice
 * names and animation requests that come out. The table tests write their text with talkTableText
 * and pass it to talkTable, which analyses it before anything is looked up. Rows are then read by
 * code through findRow, or through getRowEx from the base rows of a group. The log and the owner
 * names reach beyond a single table, so the order in which tables are built matters there. The
 * closing tests carry on from parsed animations to tCharacter, ending with direct calls of
 * chrMove_applyAnimationRequest.
 */
#include "file/cResourceCsvTextEx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TalkTableSupport.h"
#include "character/tCharacter.h"
#include "model/CharacterPreset.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "framework/file/FileTestSupport.h"
#include "support/ModelInstances.h"
#include "game/stage/StageTestSupport.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::makeStageDatabase;
using yoha::test::FileFixture;
using yoha::test::talkTable;
using yoha::test::talkTableText;
using yoha::test::TalkRow;
using Ex = cResourceCsvTextEx;
using Row = Ex::ROW_TEXT_EX_T;

// Rows hold owners, emotions, targets and animations as hashes, so an expected name has to go
// through the same hash before it can be compared.
uint32_t h(const char* text) {
    return Vx::hashString(text);
}

// A character with a model and its main animation player. The talk tables' animations are
// not registered with the model, so the player keeps its state and the character's record of
// what it was told shows the request.
void giveModel(tCharacter& character) {
    character.mModel = yoha::test::modelOf(yoha::tools::characterModel());
    // The player is made on the model, so the model must be set first. A model without this call
    // has no main player, and chrMove_applyAnimationRequest then refuses every request.
    character.mModel->createAnimation();
}

// Adds a one-cell table builder to the file fixture, whose restartLogger and log let a test tie a
// warning to the cell that caused it.
class cResourceCsvTextExTest : public FileFixture {
protected:
    // A one-row table of the cell; the row's record, the log it wrote in logged.
    std::unique_ptr<Ex> one(const std::string& column, const std::string& cell) {
        // Restarting before the table is built keeps warnings of earlier cells out of the text,
        // which matters because many cells run inside one test.
        restartLogger();
        auto table = talkTable(talkTableText({{"Line", {{column, cell}}}}));
        // Taken after talkTable has returned, since the warnings are written while the table is
        // analysed.
        logged = log();
        return table;
    }
    // Replaced by each call of one(), so it has to be checked before the next table is built.
    std::string logged;
};

TEST_F(cResourceCsvTextExTest, CellsFillTheirOwnFields) {
    // One cell under test: the column it goes in, its text, the checks on the resulting row and
    // the warning it must log. Columns that are not named get "-" and the two language columns get
    // a made-up text.
    struct Case {
        const char* mColumn;
        const char* mCell;
        std::function<void(const Row&)> mCheck;
        const char* mWarning = nullptr;  // null: none
    };
    // Words differ in how strictly they are read. "Shout" must match in case, so "shout" falls
    // back to balloon 9 with a warning, while the prefixes NEXTTALK: and connect: work in either
    // case. Move letters add up: l alone gives 4 and tl gives 5, so t is 1; BR gives the other two
    // bits, 10. Position keeps its first and last number, so Position_1_2_3 becomes 1 and 3, and a
    // single number leaves both at -1.
    const Case cases[] = {
        {"Owner", "Kokoro/2", [](const Row& r) { EXPECT_EQ(r.mOwner, h("Kokoro")); EXPECT_EQ(r.mOwnerVariant, 2); }},
        {"Owner", "Kokoro/0x3", [](const Row& r) { EXPECT_EQ(r.mOwnerVariant, 3); }},
        {"Owner", "Kokoro", [](const Row& r) { EXPECT_EQ(r.mOwner, h("Kokoro")); EXPECT_EQ(r.mOwnerVariant, 0); }},
        {"Emotion", "Smile\nNEXTTALK:Angry",
         [](const Row& r) { EXPECT_EQ(r.mEmotion, h("Smile")); EXPECT_EQ(r.mNextEmotion, h("Angry")); }},
        {"Emotion", "face:Sad\nnexttalk:Joy",
         [](const Row& r) { EXPECT_EQ(r.mEmotion, h("Sad")); EXPECT_EQ(r.mNextEmotion, h("Joy")); }},
        {"Fukidashi", "Standard", [](const Row& r) { EXPECT_EQ(r.mBalloon, 9); }},
        {"Fukidashi", "Shout", [](const Row& r) { EXPECT_EQ(r.mBalloon, 10); }},
        {"Fukidashi", "Think", [](const Row& r) { EXPECT_EQ(r.mBalloon, 11); }},
        {"Fukidashi", "Telop", [](const Row& r) { EXPECT_EQ(r.mBalloon, 255); }},
        {"Fukidashi", "shout", [](const Row& r) { EXPECT_EQ(r.mBalloon, 9); },
         "cResourceCsvTextEx::analyzeRowExData: Fukidashi unknown type (shout)\n\n"},
        {"Animation", "Anm_Talk*f-FacialOff bl10",
         [](const Row& r) {
             // The name ends at '*' and the options after it are separated by spaces: f-FacialOff
             // sets flag 1 and bl10 sets the blend to 10.
             EXPECT_EQ(r.mAnimations[0].mName, h("Anm_Talk"));
             EXPECT_EQ(r.mAnimations[0].mFlags, 1);
             EXPECT_EQ(r.mAnimations[0].mBlend, 10);
         }},
        {"Animation", "Anm_Talk",
         [](const Row& r) {
             EXPECT_EQ(r.mAnimations[0].mName, h("Anm_Talk"));
             EXPECT_EQ(r.mAnimations[0].mFlags, 0);
             // Without a bl option the blend is 18.
             EXPECT_EQ(r.mAnimations[0].mBlend, 18);
         }},
        {"Animation", "Anm_Talk*blend f-Other bl",
         [](const Row& r) {
             // Options that are not understood are passed over without a warning. "blend" starts
             // with bl but no number follows, and a bare "bl" has no digits, so the blend stays
             // 18.
             EXPECT_EQ(r.mAnimations[0].mName, h("Anm_Talk"));
             EXPECT_EQ(r.mAnimations[0].mFlags, 0);
             EXPECT_EQ(r.mAnimations[0].mBlend, 18);
         }},
        {"Animation", "Anm_A\nconnect:Anm_B*bl4\nNEXTTALK:Anm_C*f-FacialOff",
         [](const Row& r) {
             // Each line of the cell fills a fixed record: no prefix goes to 0, connect: to 1 and
             // NEXTTALK: to 2. Options belong to their own line, so the bl4 of Anm_B leaves Anm_C
             // at 18.
             EXPECT_EQ(r.mAnimations[0].mName, h("Anm_A"));
             EXPECT_EQ(r.mAnimations[1].mName, h("Anm_B"));
             EXPECT_EQ(r.mAnimations[1].mBlend, 4);
             EXPECT_EQ(r.mAnimations[2].mName, h("Anm_C"));
             EXPECT_EQ(r.mAnimations[2].mFlags, 1);
             EXPECT_EQ(r.mAnimations[2].mBlend, 18);
         }},
        {"Voice", "ch03_015",
         [](const Row& r) {
             EXPECT_EQ(r.mVoiceKind, Ex::VOICE_NUMBER);
             // The digits are decimal despite their leading zeros: 015 is 15, where an octal
             // reading would give 13.
             EXPECT_EQ(r.mVoiceChapter, 3);
             EXPECT_EQ(r.mVoiceNumber, 15);
         }},
        // Short "ch" cells read only the digits they hold.
        {"Voice", "ch", [](const Row& r) { EXPECT_EQ(r.mVoiceKind, 1); EXPECT_EQ(r.mVoiceChapter, 0); EXPECT_EQ(r.mVoiceNumber, 0); }},
        {"Voice", "ch7", [](const Row& r) { EXPECT_EQ(r.mVoiceChapter, 7); EXPECT_EQ(r.mVoiceNumber, 0); }},
        {"Voice", "ch12_", [](const Row& r) { EXPECT_EQ(r.mVoiceChapter, 12); EXPECT_EQ(r.mVoiceNumber, 0); }},
        {"Voice", "ch12_04", [](const Row& r) { EXPECT_EQ(r.mVoiceChapter, 12); EXPECT_EQ(r.mVoiceNumber, 4); }},
        {"Voice", "Greeting",
         [](const Row& r) { EXPECT_EQ(r.mVoiceKind, Ex::VOICE_NAME); EXPECT_EQ(r.mVoiceName, "Common/Greeting"); }},
        {"Voice", "Event/Greeting", [](const Row& r) { EXPECT_EQ(r.mVoiceName, "Event/Greeting"); }},
        {"Target", "Mom  Dad",
         [](const Row& r) {
             // Stops this lambda before the pointer is read if the count is wrong. The double
             // space in the cell must not produce an empty third name.
             ASSERT_EQ(r.mTargetCount, 2);
             EXPECT_EQ(r.mpTargets[0], h("Mom"));
             EXPECT_EQ(r.mpTargets[1], h("Dad"));
         }},
        {"Target", " ", [](const Row& r) { EXPECT_EQ(r.mTargetCount, 0); EXPECT_EQ(r.mpTargets, nullptr); }},
        {"CinemaCut", "0x0C", [](const Row& r) { EXPECT_EQ(r.mCut, 12); }},
        {"CinemaFrame", "v12", [](const Row& r) { EXPECT_EQ(r.mFlags, 0x40); EXPECT_EQ(r.mFrame, 12); }},
        {"CinemaFrame", "-5", [](const Row& r) { EXPECT_EQ(r.mFlags, 0); EXPECT_EQ(r.mFrame, -5); }},
        {"CinemaFrame", "v-0x10", [](const Row& r) { EXPECT_EQ(r.mFlags, 0x40); EXPECT_EQ(r.mFrame, -16); }},
        {"Flag", "Lookat_1_2",
         [](const Row& r) {
             // The number of values picks the mode: two make bytes, three make a point, and one or
             // four are refused with a warning that quotes the row code and the word.
             EXPECT_EQ(r.mLookatMode, Ex::LOOKAT_BYTES);
             EXPECT_EQ(r.mLookat.mBytes[0], 1);
             EXPECT_EQ(r.mLookat.mBytes[1], 2);
         }},
        {"Flag", "Lookat_-1_300",
         [](const Row& r) {
             EXPECT_EQ(r.mLookatMode, Ex::LOOKAT_BYTES);
             // Values outside a byte wrap instead of being clamped: -1 becomes 255, and 300
             // becomes 300 - 256 = 44.
             EXPECT_EQ(r.mLookat.mBytes[0], 255);
             EXPECT_EQ(r.mLookat.mBytes[1], 44);
         }},
        {"Flag", "Lookat_1.5_0_2",
         [](const Row& r) {
             // Three values are read as floats, so the fraction of 1.5 survives.
             EXPECT_EQ(r.mLookatMode, Ex::LOOKAT_POINT);
             EXPECT_FLOAT_EQ(r.mLookat.mPoint[0], 1.5f);
             EXPECT_FLOAT_EQ(r.mLookat.mPoint[1], 0.0f);
             EXPECT_FLOAT_EQ(r.mLookat.mPoint[2], 2.0f);
         }},
        {"Flag", "Lookat_1", [](const Row& r) { EXPECT_EQ(r.mLookatMode, 0); },
         "cResourceCsvTextEx::analyzeRowExData: Lookat Value error (Line, Lookat_1) \n"},
        {"Flag", "Lookat_1_2_3_4", [](const Row& r) { EXPECT_EQ(r.mLookatMode, 0); },
         "cResourceCsvTextEx::analyzeRowExData: Lookat Value error (Line, Lookat_1_2_3_4) \n"},
        {"Flag", "Lookat_Auto", [](const Row& r) { EXPECT_EQ(r.mLookatMode, Ex::LOOKAT_AUTO); }},
        {"Flag", "Lookat_Disable", [](const Row& r) { EXPECT_EQ(r.mLookatMode, Ex::LOOKAT_DISABLE); }},
        {"Flag", "Lookat_Kokoro",
         [](const Row& r) {
             // A word that is neither a number nor Auto or Disable is taken as a character name
             // and stored as its hash.
             EXPECT_EQ(r.mLookatMode, Ex::LOOKAT_CHARACTER);
             EXPECT_EQ(r.mLookat.mCharacter, h("Kokoro"));
         }},
        {"Flag", "FukidashiMove_tl", [](const Row& r) { EXPECT_EQ(r.mBalloonMoveMask, 5); }},
        {"Flag", "FukidashiMove_BR", [](const Row& r) { EXPECT_EQ(r.mBalloonMoveMask, 10); }},
        {"Flag", "FukidashiMove_x", [](const Row& r) { EXPECT_EQ(r.mBalloonMoveMask, 255); },
         "cResourceCsvTextEx::analyzeRowExData: Fukidashi move mask wrong\n"},
        {"Flag", "Position_10_-20",
         [](const Row& r) { EXPECT_EQ(r.mPosition[0], 10); EXPECT_EQ(r.mPosition[1], -20); }},
        {"Flag", "Position_0x10_5", [](const Row& r) { EXPECT_EQ(r.mPosition[0], 16); EXPECT_EQ(r.mPosition[1], 5); }},
        {"Flag", "Position_1_2_3", [](const Row& r) { EXPECT_EQ(r.mPosition[0], 1); EXPECT_EQ(r.mPosition[1], 3); }},
        {"Flag", "Position_5", [](const Row& r) { EXPECT_EQ(r.mPosition[0], -1); EXPECT_EQ(r.mPosition[1], -1); },
         "cResourceCsvTextEx::analyzeRowExData: Position error (Line, Position_5) \n"},
        {"Flag", "Async AsyncDelay\nAppeal AppealClear AllLookatAuto DrawPass_ScreenPost ----",
         [](const Row& r) { EXPECT_EQ(r.mFlags, 0x7F); }},
        {"Flag", "Appeal async Other", [](const Row& r) { EXPECT_EQ(r.mFlags, 0x04); }},
        // A cell beginning with '-' means nothing, even the flag name "----".
        {"Flag", "---- Async", [](const Row& r) { EXPECT_EQ(r.mFlags, 0); }},
        {"Flag", "Lookat_1 Async FukidashiMove_l",
         [](const Row& r) {
             // A refused Lookat does not end the cell: the words after it still set Async (1) and
             // the move mask for l (4).
             EXPECT_EQ(r.mLookatMode, 0);
             EXPECT_EQ(r.mFlags, 1);
             EXPECT_EQ(r.mBalloonMoveMask, 4);
         },
         "cResourceCsvTextEx::analyzeRowExData: Lookat Value error (Line, Lookat_1) \n"},
    };
    for (const Case& c : cases) {
        // Names the column and cell in a failure message, as all the cases share the same check
        // lines.
        SCOPED_TRACE(std::string(c.mColumn) + " = " + c.mCell);
        const auto table = one(c.mColumn, c.mCell);
        const Row* row = table->findRow("Line");
        // The checks read through this pointer, so a missing row ends the whole test here.
        ASSERT_NE(row, nullptr);
        c.mCheck(*row);
        if (c.mWarning) {
            // The ") " in front ties the match to the end of the log line's prefix, so the warning
            // must start right there and not in the middle of another message.
            EXPECT_TRUE(contains(logged, std::string(") ") + c.mWarning)) << logged;
        } else {
            // A cell without an expected warning must be silent, including unknown flag words such
            // as "Other".
            EXPECT_FALSE(contains(logged, "cResourceCsvTextEx")) << logged;
        }
        // The texts are the base table's.
        EXPECT_EQ(table->findText("Line", 1), "Line.English");
    }
}

TEST_F(cResourceCsvTextExTest, TargetCountKeepsTheFirst255Names) {
    std::string names;
    // The 300 names run from T0 to T299, more than the count can express; cutting 300 down to
    // eight bits would leave 44 instead of the expected 255.
    for (int i = 0; i < 300; ++i) names += "T" + std::to_string(i) + " ";
    const auto table = one("Target", names);
    const Row* row = table->findRow("Line");
    ASSERT_EQ(row->mTargetCount, 255);
    EXPECT_EQ(row->mpTargets[0], h("T0"));
    // Index 254 is the last name kept; T255 to T299 are dropped.
    EXPECT_EQ(row->mpTargets[254], h("T254"));
}

// Every field at its default.
void expectDefaults(const Row& r) {
    // Zero stands for no name in the hash fields, while 255 marks an unset cut and an unrestricted
    // move mask, and -1 an unset position. Frame 0 is also what a row without a frame holds.
    EXPECT_EQ(r.mOwner, 0u);
    EXPECT_EQ(r.mOwnerVariant, 0);
    EXPECT_EQ(r.mpTargets, nullptr);
    EXPECT_EQ(r.mTargetCount, 0);
    EXPECT_EQ(r.mEmotion, 0u);
    EXPECT_EQ(r.mNextEmotion, 0u);
    EXPECT_EQ(r.mBalloon, 9);
    EXPECT_EQ(r.mBalloonMoveMask, 255);
    for (const Ex::ANIMATION_T& a : r.mAnimations) {
        EXPECT_EQ(a.mFlags, 0);
        EXPECT_EQ(a.mName, 0u);
        EXPECT_EQ(a.mBlend, 18);
    }
    EXPECT_EQ(r.mLookatMode, 0);
    const uint8_t zeros[12] = {};
    // Compares the raw 12 bytes, the room three floats take, so nothing may be left behind in any
    // of the forms the look-at value can have.
    EXPECT_EQ(std::memcmp(r.mLookat.mRaw, zeros, sizeof(zeros)), 0);
    EXPECT_EQ(r.mPosition[0], -1);
    EXPECT_EQ(r.mPosition[1], -1);
    EXPECT_EQ(r.mVoiceKind, 0);
    EXPECT_EQ(r.mCut, 255);
    EXPECT_EQ(r.mFrame, 0);
    EXPECT_EQ(r.mFlags, 0);
}

TEST_F(cResourceCsvTextExTest, TablesWithoutTheColumnsOrWithDashesKeepDefaults) {
    const std::vector<TalkRow> rows = {{"Talk_0", {}}, {"Talk_1", {}}, {"Solo", {}}};
    // Column names must match in case: "owner" does not count as Owner, so this table has none of
    // the extra columns.
    const auto bare = talkTable(talkTableText(rows, {"Code", "Japanese", "English", "Speaker", "owner"}));
    // 255 is the position of a column the header lacks.
    for (uint8_t c = 0; c < Ex::COLUMN_COUNT; ++c) EXPECT_EQ(bare->getColumn(static_cast<Ex::COLUMN>(c)), 255);
    const auto dashes = talkTable(talkTableText(rows));
    // Positions count from 0 with Code included: Code 0, Japanese 1, English 2, Owner 3, and so on
    // up to CinemaFrame 12.
    EXPECT_EQ(dashes->getColumn(Ex::COLUMN_OWNER), 3);
    EXPECT_EQ(dashes->getColumn(Ex::COLUMN_CINEMA_FRAME), 12);
    // Raw pointers, because an initializer list copies its elements and a unique_ptr cannot be
    // copied.
    for (const auto* table : {bare.get(), dashes.get()}) {
        // Without this an empty table would skip the loop below and pass unchecked.
        ASSERT_EQ(table->getTexts().size(), 3u);
        for (const auto& [name, text] : table->getTexts()) {
            SCOPED_TRACE(name);
            const Row* row = Ex::getRowEx(text);
            ASSERT_NE(row, nullptr);
            expectDefaults(*row);
            EXPECT_EQ(row->getVoiceName(name), "");  // no stage loaded
        }
        EXPECT_EQ(table->getGroup("Talk")->mpExtra, nullptr);  // no tags
    }
    // The log has not been restarted in this test, so this covers both tables: absent columns and
    // dashes are normal and raise no warning.
    EXPECT_FALSE(contains(log(), "cResourceCsvTextEx"));
}

// The cuts of a group in row order, after analysis has carried them down. The group must exist and
// its rows must come from an extended table, as neither pointer is checked.
std::vector<int> cutsOf(const Ex& table, const std::string& group) {
    std::vector<int> cuts;
    for (const Ex::ROW_TEXT_T* row : table.getGroup(group)->mRows) cuts.push_back(Ex::getRowEx(*row)->mCut);
    return cuts;
}

TEST_F(cResourceCsvTextExTest, GroupsCarryTheirCutsDownAndCollectTheirTags) {
    // The rows of the two groups are interleaved on purpose: carrying down has to follow the group
    // and not the neighbouring line, or Other_0 would pick up the 2 of Scene_1.
    const std::vector<TalkRow> rows = {
        {"Scene_0", {{"CinemaCut", "2"}, {"Tag", "Start"}}},
        {"Scene_1", {}},
        {"Other_0", {{"CinemaCut", "-"}}},
        {"Scene_2", {{"Tag", "Middle"}}},
        {"Scene_3", {{"CinemaCut", "5"}}},
        {"Other_1", {{"CinemaCut", "3"}, {"Tag", "-Skip"}}},
        {"Scene_4", {{"Tag", "End"}}},
        {"Other_2", {}},
    };
    const auto table = talkTable(talkTableText(rows));
    // Scene_0 sets 2, which rows 1 and 2 take over; Scene_3 sets 5, which Scene_4 takes over.
    EXPECT_EQ(cutsOf(*table, "Scene"), (std::vector<int>{2, 2, 2, 5, 5}));
    // Carrying down depends on the first row having a cut. Other_0 has none, so the 3 of Other_1
    // stays on its own row and Other_2 keeps 255.
    EXPECT_EQ(cutsOf(*table, "Other"), (std::vector<int>{255, 3, 255}));  // starts without a cut

    // The group holds its extra data through a base type, so the tags need a cast; a null result
    // means no tag data was attached.
    const auto* tags = dynamic_cast<const Ex::GROUP_EX_T*>(table->getGroup("Scene")->mpExtra.get());
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->mTags.size(), 3u);
    // Positions count rows within the group, not in the table: "Middle" is on the fourth table row
    // but is Scene's third, so its position is 2.
    const std::pair<int, std::string> expected[] = {{0, "Start"}, {2, "Middle"}, {4, "End"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tags->mTags[i].mPosition, expected[i].first);
        EXPECT_EQ(tags->mTags[i].mTag, expected[i].second);
    }
    EXPECT_EQ(table->getGroup("Other")->mpExtra, nullptr);  // its only tag begins with '-'

    // Without a CinemaCut column nothing is carried down.
    const auto noCut = talkTable(talkTableText(rows, {"Code", "English", "Tag"}));
    // The rows still carry CinemaCut cells, but talkTableText writes just the columns it is given,
    // so the table never sees them.
    EXPECT_EQ(cutsOf(*noCut, "Scene"), (std::vector<int>{255, 255, 255, 255, 255}));
}

TEST_F(cResourceCsvTextExTest, OwnerNamesKeepTheFirstNameOfAHash) {
    // Two names with one hash.
    ASSERT_EQ(h("nPGIRvbTq"), h("OrOqmumzj"));
    // The first table must be built before the second: the name that arrives first is the one kept
    // for the hash. The "/1" is the variant and must not end up in the name.
    const auto first = talkTable(talkTableText({{"A", {{"Owner", "nPGIRvbTq/1"}}}}));
    const auto second = talkTable(talkTableText({{"A", {{"Owner", "OrOqmumzj"}}}}));
    EXPECT_EQ(second->findRow("A")->mOwner, first->findRow("A")->mOwner);
    std::string name;
    // The lookup takes no table, so it shows what remains after both tables have offered a name
    // for the same hash.
    ASSERT_TRUE(Ex::findOwnerName(h("nPGIRvbTq"), name));
    EXPECT_EQ(name, "nPGIRvbTq");
    EXPECT_FALSE(Ex::findOwnerName(h("Nobody at all"), name));
}

TEST_F(cResourceCsvTextExTest, VoiceNamesByKindWithAndWithoutAStage) {
    const auto table = talkTable(talkTableText({
        {"Number", {{"Voice", "ch03_015"}}},
        {"Named", {{"Voice", "Greeting"}}},
        {"Stage", {}},
    }));
    // The argument is the row code used by voices that follow the stage; a cell with its own
    // number or name ignores it.
    EXPECT_EQ(table->findRow("Number")->getVoiceName("Talk_1"), "Common/ch03_015");
    EXPECT_EQ(table->findRow("Named")->getVoiceName("Talk_1"), "Common/Greeting");
    EXPECT_EQ(table->findRow("Stage")->getVoiceName("Talk_1"), "");  // no stage manager

    // Rows are never handed this object, yet it is what they consult from here on, so the check
    // without a manager has to come before it.
    sBg bg;
    EXPECT_EQ(table->findRow("Stage")->getVoiceName("Talk_1"), "");  // no stage task
    const std::unique_ptr<cBgDatabase> village = makeStageDatabase("Village");
    village->mStoryVoiceDir = "Voice/Village";
    const std::unique_ptr<cBgDatabase> field = makeStageDatabase("Field");
    field->mStoryVoiceDir = "Voice/Field";
    tBg villageTask(*village);
    tBg fieldTask(*field);
    bg.addTask(&villageTask);
    bg.addTask(&fieldTask);
    // With two stages running, the one added first supplies the directory, and the row code is
    // appended to it.
    EXPECT_EQ(table->findRow("Stage")->getVoiceName("Talk_1"), "Voice/Village/Talk_1");
    EXPECT_EQ(table->findRow("Number")->getVoiceName("Talk_1"), "Common/ch03_015");
    bg.killTasksOf(village.get());
    // Once Village's tasks are gone the next stage takes over. The name is worked out at each
    // call, so the same row now answers differently.
    EXPECT_EQ(table->findRow("Stage")->getVoiceName("Talk_1"), "Voice/Field/Talk_1");
    // The tasks are locals declared after the manager and are destroyed before it, so they are
    // ended here while they still exist.
    bg.killTasks();
}

TEST_F(cResourceCsvTextExTest, PlayAnimationStartsOrQueuesTheRequest) {
    const auto table = talkTable(talkTableText({
        {"Chain", {{"Animation", "Anm_Wave*bl8\nCONNECT:Anm_Idle*bl12\nNEXTTALK:Anm_Nod"}}},
        {"Alone", {{"Animation", "Anm_Bow"}}},
        {"Follow", {{"Animation", "CONNECT:Anm_Idle"}}},
    }));
    const Row& chain = *table->findRow("Chain");

    // A row and record index with the request they must produce. 0xFFFFFFFF as the next key means
    // that nothing follows, and the next blend is then 6.
    struct Case {
        const char* mRow;
        uint32_t mIndex;
        uint8_t mLoop;
        uint32_t mKey;
        uint8_t mBlend;
        uint32_t mNextKey;
        uint8_t mNextBlend;
    };
    // Record 0 plays once when a CONNECT record follows, so that Anm_Idle can take over with its
    // own blend of 12. With nothing to follow it loops, as in "Alone"; records 1 and 2 loop as
    // well.
    const Case cases[] = {
        {"Chain", 0, 0, h("Anm_Wave"), 8, h("Anm_Idle"), 12},
        {"Chain", 1, 1, h("Anm_Idle"), 12, 0xFFFFFFFFu, 6},
        {"Chain", 2, 1, h("Anm_Nod"), 18, 0xFFFFFFFFu, 6},
        {"Alone", 0, 1, h("Anm_Bow"), 18, 0xFFFFFFFFu, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mRow) + " " + std::to_string(c.mIndex));
        // Used for both outcomes, since a request must hold the same values whether it starts at
        // once or has to wait.
        auto check = [&](const CHR_ANM_REQUEST_T& r) {
            EXPECT_EQ(r.mLoop, c.mLoop);
            EXPECT_EQ(r.mKey, c.mKey);
            EXPECT_EQ(r.mBlend, c.mBlend);
            EXPECT_EQ(r.mStartTime, 0.0f);
            EXPECT_EQ(r.mSpeed, 1.0f);
            EXPECT_EQ(r.mNextKey, c.mNextKey);
            EXPECT_EQ(r.mNextBlend, c.mNextBlend);
        };
        tCharacter ready;
        giveModel(ready);
        table->findRow(c.mRow)->playAnimation(&ready, c.mIndex);
        ASSERT_EQ(ready.mAnmPlayCount, 1u);
        check(ready.mAnmPlaying);
        EXPECT_EQ(ready.mAnmRequest, c.mNextKey);  // the follow-up is queued on the character
        // A request that started must not also be left waiting, or it could play a second time.
        EXPECT_EQ(ready.mAnmPlay.mKey, 0xFFFFFFFFu);

        tCharacter busy;
        giveModel(busy);
        // A busy action is the one difference from the character above; it sends the request to
        // mAnmPlay instead of the player.
        busy.mbActionBusy = 1;
        table->findRow(c.mRow)->playAnimation(&busy, c.mIndex);
        EXPECT_EQ(busy.mAnmPlayCount, 0u);
        check(busy.mAnmPlay);  // waits as the pending request
    }

    // Records without a name, indexes past the records and no character do nothing.
    tCharacter someone;
    giveModel(someone);
    // A cell with just a CONNECT: line fills record 1 and leaves record 0 without a name, so index
    // 0 has nothing to play.
    table->findRow("Follow")->playAnimation(&someone, 0);
    table->findRow("Alone")->playAnimation(&someone, 1);
    // There are three records, 0 to 2, so 3 is the first index out of range.
    chain.playAnimation(&someone, 3);
    chain.playAnimation(nullptr, 0);
    EXPECT_EQ(someone.mAnmPlayCount, 0u);
    EXPECT_EQ(someone.mAnmPlay.mKey, 0xFFFFFFFFu);

    // The heroine keeps her body in action modes 1 and 3 while her talk is suppressed.
    struct Heroine {
        uint32_t mName;
        uint8_t mMode;
        uint8_t mSuppress;
        bool mPlays;
    };
    const Heroine heroines[] = {
        {h("Yorune"), 1, 1, false}, {h("Yorune"), 3, 1, false}, {h("Yorune"), 0xF3, 1, false},
        {h("Yorune"), 2, 1, true},  {h("Yorune"), 0, 1, true},  {h("Yorune"), 1, 0, true},
        {h("Yorune"), 0x12, 1, true}, {h("Kokoro"), 1, 1, true},
    };
    for (const Heroine& c : heroines) {
        // A new character each time, so the play count can be 0 or 1 for this case alone.
        tCharacter character;
        giveModel(character);
        character.mNameHash = c.mName;
        character.mPlayerMode = c.mMode;
        character.mTalkSuppress = c.mSuppress;
        chain.playAnimation(&character, 2);
        EXPECT_EQ(character.mAnmPlayCount, c.mPlays ? 1u : 0u)
            << static_cast<int>(c.mMode) << " " << static_cast<int>(c.mSuppress);
    }
}

// Walks through the refusals in the order they are decided. A missing model or an empty key leaves
// the pending animation alone, while a missing player is noticed after it has been dropped.
TEST(chrMove_applyAnimationRequest, RefusesAnEmptyRequestAndQueuesTheFollowUp) {
    tCharacter character;
    // Marker values, so that a cleared pending animation can be told from an untouched one.
    character.mAnmRequest = 77;
    character.mAnmRequestBlend = 3;
    CHR_ANM_REQUEST_T request;
    request.mKey = 5;
    EXPECT_FALSE(chrMove_applyAnimationRequest(request, character)) << "no model";
    EXPECT_EQ(character.mAnmRequest, 77u);

    character.mModel = yoha::test::modelOf(yoha::tools::characterModel());
    EXPECT_FALSE(chrMove_applyAnimationRequest(request, character)) << "no main player";
    EXPECT_EQ(character.mAnmRequest, 0xFFFFFFFFu) << "the pending animation is dropped all the same";
    EXPECT_EQ(character.mAnmPlayCount, 0u);

    character.mModel->createAnimation();
    // Set again because the refused call above has cleared it.
    character.mAnmRequest = 77;
    request.mKey = 0xFFFFFFFFu;
    EXPECT_FALSE(chrMove_applyAnimationRequest(request, character));
    EXPECT_EQ(character.mAnmRequest, 77u);

    request.mKey = 5;
    EXPECT_TRUE(chrMove_applyAnimationRequest(request, character));
    EXPECT_EQ(character.mAnmRequest, 0xFFFFFFFFu);  // cleared
    // Clearing also puts the blend back to 6, replacing the 3 set at the start.
    EXPECT_EQ(character.mAnmRequestBlend, 6);
    request.mNextKey = 9;
    request.mNextBlend = 2;
    EXPECT_TRUE(chrMove_applyAnimationRequest(request, character));
    EXPECT_EQ(character.mAnmRequest, 9u);
    EXPECT_EQ(character.mAnmRequestBlend, 2);
    // Five calls were made, but the three refused ones do not count as plays.
    EXPECT_EQ(character.mAnmPlayCount, 2u);
}

}  // namespace
