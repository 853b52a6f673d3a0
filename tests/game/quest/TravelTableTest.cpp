// Travel tables: rows grouped by background, the ticket rows of each kind, and the live
// tickets built on them with their counting and save texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/file/FileTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "system/Hash.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::FileFixture;

// Seven cells describe a ticket and the last six hold its own texts, one per language. getText
// counts from the first of those six, so 0 is TextJp and 2 is TextCT.
const std::vector<std::string> kHeader = {"Bg",     "Kind",   "Sub",    "Target", "Point",  "Reveal", "Cond",
                                          "TextJp", "TextEn", "TextCT", "TextCS", "TextKr", "TextEs"};

// Tables are built from rows written in the test itself. The log helpers then show what the reader
// complained about.
class TravelTableTest : public FileFixture {};

TEST_F(TravelTableTest, RowsGroupByBackgroundInFileOrder) {
    // The stage name comes from the path: the file name without folder and extension, Kin_Main,
    // appears in the log line and is hashed for the travel.
    const auto table = buildTable<cResourceCsvTravel>(
        csvTable(kHeader, {{"Area_1", "Reach", "Through", "-", "3", "0", "Day"},
                           {"Area_2", "Action", "Parry", "2", "4", "1", "-"},
                           {"Area_2", "Dance", "-", "1", "9", "0", "-"},
                           {"Area_1", "EventFlag", "-", "201_Open", "5", "0", "-"}}),
        "Param/Game/Travel/Kin_Main.csvtr");
    EXPECT_TRUE(contains(
        log(), "cResourceCsvTravel::initialize: Ticket can't create (Stage:Kin_Main, Bg:Area_2 - 2 rows)"));
    EXPECT_TRUE(table->getRows().empty()) << "the raw rows are dropped once read";
    ASSERT_EQ(table->getGroups().size(), 2u);
    // Groups stand in the order their background first appears. The fourth row therefore joins the
    // first group, behind that group's earlier row.
    const cTravelTableBg& first = *table->getGroups()[0];
    EXPECT_EQ(first.mName, "Area_1");
    EXPECT_EQ(first.mHash, Vx::hashString("Area_1"));
    ASSERT_EQ(first.mRows.size(), 2u) << "rows far apart still form one group";
    EXPECT_EQ(first.mRows[0]->getKind(), iRTTicketMessage::KIND_REACH);
    EXPECT_EQ(first.mRows[1]->getKind(), iRTTicketMessage::KIND_EVENT_FLAG);
    EXPECT_EQ(static_cast<const cRTTicketEventFlag&>(*first.mRows[1]).mFlagHash, Vx::hashString("201_Open"));
    EXPECT_EQ(first.mRows[1]->mPoints, 5);
    ASSERT_EQ(table->getGroups()[1]->mRows.size(), 1u) << "the unknown kind is dropped, its group stays";
    EXPECT_EQ(table->getGroups()[1]->mRows[0]->mRevealPoints, 1);

    // The travel builds one live ticket per row, incomplete, with the rows' points.
    const cTravel travel(*table);
    EXPECT_EQ(travel.getStageHash(), Vx::hashString("Kin_Main"));
    ASSERT_EQ(travel.getStages().size(), 2u);
    EXPECT_EQ(travel.findStage(Vx::hashString("Area_2")), travel.getStages()[1].get());
    EXPECT_EQ(travel.findStage(Vx::hashString("Area_3")), nullptr);
    // The total is 3 + 5 + 4 = 12. The 9 points of the dropped row are not part of it.
    EXPECT_EQ(travel.countProgress().mTotal, 12);
    EXPECT_EQ(travel.countProgress().mReached, 0);
}

// Target and Cond are free text whose meaning depends on the ticket kind. All rows share one
// background, so rows[i] is the i-th row of the table, and the unchecked casts below depend on
// that order.
TEST_F(TravelTableTest, TargetsAndConditionsOfEachKind) {
    const auto table = buildTable<cResourceCsvTravel>(
        csvTable(kHeader, {{"A", "Reach", "Point", "10 -20.5 3", "1", "0", "Night TimeLimit_10"},
                           {"A", "Reach", "Point", "-", "1", "0", "-"},
                           {"A", "Reach", "Height", "150", "1", "0", "-"},
                           {"A", "Reach", "Jump", "1 2", "1", "0", "-"},
                           {"A", "EnemyDestroy", "-", "12", "1", "0", "Boss Genus_Fly Attribute_Fire Name_2"},
                           {"A", "EnemyDamage", "-", "Kappa 300", "1", "0", "Attribute_Stab BgDamage"},
                           {"A", "GetItem", "-", "M:Big Leaf 5", "1", "0", "Spring Day1 Extra"},
                           {"A", "GetKohaku", "-", "0x100", "1", "0", "Day1"},
                           {"A", "MinePoint", "-", "3", "1", "0", "-"},
                           {"A", "PlayerEnchant", "-", "Fire\nIce", "1", "0", "-"}}));
    const auto& rows = table->getGroups().at(0)->mRows;
    ASSERT_EQ(rows.size(), 10u);
    const auto& point = static_cast<const cRTTicketReach&>(*rows[0]);
    EXPECT_EQ(point.mType, cRTTicketReach::TYPE_POINT);
    EXPECT_FLOAT_EQ(point.mPosition.y, -20.5f);
    EXPECT_EQ(point.mFlags, cRTTicketReach::FLAG_NIGHT);
    // 10 seconds at 60 frames each make 600.
    EXPECT_EQ(point.mTimeLimit, 600) << "seconds become frames";
    EXPECT_FALSE(static_cast<const cRTTicketReach&>(*rows[1]).hasPosition());
    // Height takes a single number and puts it in y, leaving x at 0.
    const auto& height = static_cast<const cRTTicketReach&>(*rows[2]);
    EXPECT_FLOAT_EQ(height.mPosition.y, 150.0f);
    EXPECT_FLOAT_EQ(height.mPosition.x, 0.0f);
    // An unknown sub type still yields a ticket, marked kNoType, whereas an unknown kind yields
    // none. The two numbers given fill x and y.
    const auto& odd = static_cast<const cRTTicketReach&>(*rows[3]);
    EXPECT_EQ(odd.mType, iRTTicket::kNoType);
    EXPECT_FLOAT_EQ(odd.mPosition.z, 0.0f) << "a missing coordinate reads as 0";

    // A target of one number is a count without a character. The condition words are split at
    // spaces, and each one fills a field of its own.
    const auto& destroy = static_cast<const iRTTicketEnemy&>(*rows[4]);
    EXPECT_EQ(destroy.mCount, 12);
    EXPECT_EQ(destroy.mCharacterHash, 0u) << "a count alone matches any character";
    EXPECT_EQ(destroy.mFlags, iRTTicketEnemy::FLAG_BOSS);
    EXPECT_EQ(destroy.mGenus, 2);
    EXPECT_EQ(destroy.mAttribute, iRTTicket::kNoType) << "an attribute outside the list";
    EXPECT_EQ(destroy.mNameNumber, 2);
    // With two parts the name comes first and is stored as a hash, and the count follows.
    const auto& damage = static_cast<const iRTTicketEnemy&>(*rows[5]);
    EXPECT_EQ(damage.mCharacterHash, Vx::hashString("Kappa"));
    EXPECT_EQ(damage.mCount, 300);
    EXPECT_EQ(damage.mAttribute, 2);
    EXPECT_EQ(damage.mFlags, iRTTicketEnemy::FLAG_BG_DAMAGE);

    // The category is read from the prefix before the colon. The code may contain spaces, so the
    // count is split off at the last one: "Big Leaf" and 5.
    const auto& item = static_cast<const cRTTicketGetItem&>(*rows[6]);
    EXPECT_EQ(item.mCategory, 0);
    EXPECT_EQ(item.mCode, Vx::hashString("Big Leaf")) << "the code runs up to the last space";
    EXPECT_EQ(item.mCount, 5);
    // The unknown word "Extra" sets no flag and does not disturb the two known ones.
    EXPECT_EQ(item.mFlags, cRTTicketGetItem::FLAG_SPRING | cRTTicketGetItem::FLAG_DAY1);
    // Amounts may be written in hexadecimal; 0x100 is 256.
    EXPECT_EQ(static_cast<const cRTTicketGetKohaku&>(*rows[7]).mAmount, 256);
    EXPECT_EQ(static_cast<const cRTTicketMinePoint&>(*rows[8]).mCount, 3);
    // One cell can list several enchants on separate lines, and their hashes keep that order.
    EXPECT_EQ(static_cast<const cRTTicketPlayerEnchant&>(*rows[9]).mEnchants,
              (std::vector<uint32_t>{Vx::hashString("Fire"), Vx::hashString("Ice")}));
}

// Compares rows with no text cells, with three of the six, and with all six.
TEST_F(TravelTableTest, OwnTextsNeedTheirCells) {
    // Marked before the table is built, because the warning is written while the rows are being
    // read.
    mark();
    const auto table = buildTable<cResourceCsvTravel>(
        csvTable(kHeader, {{"A", "Reach", "Through", "-", "1", "0", "-"},
                           {"A", "Reach", "Through", "-", "1", "0", "-", "J", "-", "CT"},
                           {"A", "Reach", "Through", "-", "1", "0", "-", "-", "-", "-", "-", "-", "-"}}));
    const auto& rows = table->getGroups().at(0)->mRows;
    EXPECT_EQ(rows[0]->mpTexts, nullptr) << "seven cells: no texts and no warning";
    ASSERT_NE(rows[1]->mpTexts, nullptr);
    EXPECT_EQ(*rows[1]->getText(0), "J");
    // A '-' cell means no text for that language and gives null, so a caller has to check before
    // using the pointer.
    EXPECT_EQ(rows[1]->getText(1), nullptr);
    EXPECT_EQ(*rows[1]->getText(2), "CT");
    EXPECT_EQ(rows[2]->mpTexts, nullptr) << "only '-' cells make no text array";
    const std::string warnings = logSinceMark();
    EXPECT_TRUE(contains(warnings, "iRTTicket: Text Cell Overflow (A)"));
    // The first and last occurrence being the same means there is just one; the check above has
    // already made sure there is at least one.
    EXPECT_EQ(warnings.find("Overflow"), warnings.rfind("Overflow")) << "once, for the ten-cell row";
}

// Sends messages to live tickets directly and watches their counts. The save text starts with the
// completion mark, followed by the count or the mask.
TEST_F(TravelTableTest, TicketsCountTheirMessages) {
    const auto table = buildTable<cResourceCsvTravel>(
        csvTable(kHeader, {{"A", "Action", "Parry", "3", "1", "0", "-"},
                           {"A", "MinePoint", "Gather", "3", "1", "0", "-"},
                           {"A", "Reach", "Point", "100 0 0", "1", "0", "-"},
                           {"A", "Reach", "Point", "-", "1", "0", "-"},
                           {"A", "EventFlag", "-", "201_Open", "1", "0", "-"},
                           {"A", "BgGimmick", "KinokoBound", "2", "1", "0", "-"}}));
    cTravel travel(*table);
    auto& tickets = travel.getStages().at(0)->mTickets;
    iTravelTicket& action = *tickets[0];
    action.receive(cRTTicketAction::cMessage(cRTTicketAction::TYPE_SHOT_REFLECT, 5));
    EXPECT_EQ(action.makeProgressText(), "0/3") << "another action type";
    // The second argument is the amount: 2 leaves the ticket at 2 of 3, and 7 more would make 9
    // but is cut to 3.
    action.receive(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 2));
    EXPECT_EQ(action.mComplete, 0);
    action.receive(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 7));
    EXPECT_EQ(action.mComplete, 1);
    EXPECT_EQ(action.makeSaveText(), "1:3") << "the count stops at the target";

    iTravelTicket& mine = *tickets[1];
    // Each point is remembered as one bit, so hitting point 4 three times counts once.
    for (int i = 0; i < 3; ++i)
        mine.receive(cRTTicketMinePoint::cMessage(cRTTicketMinePoint::TYPE_GATHER, 4));
    // The mask has 32 bits, numbered 0 to 31, so point 40 has no place in it and is passed over.
    mine.receive(cRTTicketMinePoint::cMessage(cRTTicketMinePoint::TYPE_GATHER, 40));
    mine.receive(cRTTicketMinePoint::cMessage(cRTTicketMinePoint::TYPE_MINE, 5));
    EXPECT_EQ(mine.mComplete, 0) << "one point hit three times, one past 31, one of the other type";
    mine.receive(cRTTicketMinePoint::cMessage(cRTTicketMinePoint::TYPE_GATHER, 31));
    mine.receive(cRTTicketMinePoint::cMessage(cRTTicketMinePoint::TYPE_GATHER, 0));
    EXPECT_EQ(mine.mComplete, 1);
    // Points 31, 4 and 0 set bits that make 0x80000011, and the save text holds that mask as a
    // decimal number instead of a count of 3.
    EXPECT_EQ(mine.makeSaveText(), "1:" + std::to_string(0x80000011u));

    iTravelTicket& reach = *tickets[2];
    // Only the height differs, by 300.5, so this also shows that the distance includes y.
    reach.receive(cRTTicketReach::cMessage(Vx::Vec3(100.0f, 300.5f, 0.0f)));
    EXPECT_EQ(reach.mComplete, 0);
    reach.receive(cRTTicketReach::cMessage(Vx::Vec3(100.0f, 0.0f, 300.0f)));
    EXPECT_EQ(reach.mComplete, 1) << "exactly 300 units away";
    // The message sits at the origin, where a position defaulted to zeros would match; the ticket
    // must not treat its missing target that way.
    tickets[3]->receive(cRTTicketReach::cMessage(Vx::Vec3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(tickets[3]->mComplete, 0) << "no position: messages never complete it";

    tickets[4]->receive(cRTTicketEventFlag::cMessage(Vx::hashString("201_Other")));
    EXPECT_EQ(tickets[4]->mComplete, 0);
    tickets[4]->receive(cRTTicketEventFlag::cMessage(Vx::hashString("201_Open")));
    EXPECT_EQ(tickets[4]->mComplete, 1);

    // Four tickets of one point each are complete: action, mine, the first reach and the event
    // flag.
    EXPECT_EQ(travel.countProgress().mReached, 4);
    // reset clears the progress as well as the completion mark. The mining mask also returns to 0,
    // so the same points can count again.
    for (auto& ticket : tickets) ticket->reset();
    EXPECT_EQ(travel.countProgress().mReached, 0);
    EXPECT_EQ(action.makeSaveText(), "0:0");
    EXPECT_EQ(mine.makeSaveText(), "0:0");
}

// Loads saved parts into a ticket and writes them out again, which shows what each kind keeps,
// narrows or ignores.
TEST_F(TravelTableTest, SaveTextsReadBack) {
    const auto table =
        buildTable<cResourceCsvTravel>(csvTable(kHeader, {{"A", "EnemyDestroy", "-", "20", "1", "0", "-"},
                                                          {"A", "GetKohaku", "-", "500", "1", "0", "Day1"},
                                                          {"A", "GetItem", "-", "M:Wood 5", "1", "0", "-"},
                                                          {"A", "EventFlag", "-", "X", "1", "0", "-"},
                                                          {"A", "EnemyDebuff", "-", "3", "1", "0", "-"}}));
    cTravel travel(*table);
    auto& tickets = travel.getStages().at(0)->mTickets;
    struct Case {
        size_t ticket;
        // The pieces of a save text as they stand between its colons: completion mark, count and,
        // for some kinds, a time stamp.
        std::vector<std::string> parts;
        std::string saved;  // the text written back
    };
    // The cases build on each other, since nothing is reset between them; the kept stamp of 1234.5
    // was loaded by the third one. The debuff count keeps 8 bits, so 300 becomes 300 - 256 = 44,
    // and loading without a count leaves that 44 in place. A "nan" stamp is refused, so the item
    // ticket still shows 0.
    const Case cases[] = {
        {0, {"0", "12"}, "0:12"},
        {0, {"0", "0x70000"}, "0:0"},  // kept to the field's 16 bits
        {1, {"0", "300", "1234.5"}, "0:300:1234.500000"},
        {1, {"0", "7"}, "0:7:1234.500000"},           // without a stamp the stamp stays
        {1, {"0", "8", "1e300"}, "0:8:1234.500000"},  // past what a float holds: the stamp stays
        {2, {"0", "4", "nan"}, "0:4:0.000000"},
        {3, {"1"}, "0"},  // the flag is the caller's: the ticket reads nothing
        {4, {"0", "300"}, "0:44"},
        {4, {"0"}, "0:44"},
    };
    for (const Case& c : cases) {
        tickets[c.ticket]->loadSaveText(c.parts);
        EXPECT_EQ(tickets[c.ticket]->makeSaveText(), c.saved) << c.ticket << " " << c.parts.size();
    }
}

}  // namespace
