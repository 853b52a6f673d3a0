// Quest tables: quest, summary and requirement-text rows, and the procedural parts of the
// requirement texts as they are made and built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestTestSupport.h"
#include "quest/cQuestRequire.h"
#include "quest/cResourceQuestTicket.h"
#include "system/sConfig.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;

// The language columns are matched to fixed slots, not to their order here: Japanese fills slot 0,
// English slot 1 and Spanish slot 5. Slots without a column of their own fall back to the Japanese
// text.
const std::vector<std::string> kHeader = {"Key", "Japanese", "English", "Spanish"};

class QuestTableTest : public yoha::test::QuestFixture {
protected:
    // Builds a quest table straight from rows in memory, apart from the one the fixture loads into
    // the game state. The caller owns it, and the quests and tickets reached through it live only
    // as long as it does.
    std::unique_ptr<cResourceCsvQuest> table(const std::vector<std::vector<std::string>>& rows,
                                             const std::vector<std::string>& header = kHeader) {
        return buildTable<cResourceCsvQuest>(csvTable(header, rows), "Param/Game/Quest/Main.csvq");
    }
    // A ticket of one row under a quest "Q" with the name and texts.
    std::unique_ptr<cResourceCsvQuest> ticketTable(const std::string& name, const std::string& japanese,
                                                   const std::string& english = "-",
                                                   const std::string& spanish = "-") {
        // The piece "0a" puts the ticket at stage 0, sub-stage 0. The default "-" contains no
        // marker, so an omitted language asks for no replacement.
        return table({{"Q", "J", "E", "S"}, {"Q-0a-" + name, japanese, english, spanish}});
    }
    // The reference points into the table, which must stay alive while it is used. The at() calls
    // throw if the quest or its ticket was not loaded.
    static const cResourceQuestTicket& onlyTicket(const cResourceCsvQuest& t) {
        return *t.getQuests().at(0)->mTickets.at(0);
    }
};

// Rows are read from top to bottom, and the order matters: a summary goes to the quest read last,
// and a ticket finds only quests already read. In a ticket key the first piece names the quest,
// the second holds the stage digit and sub-stage letter, and the third is the name. So
// "Q_Cove-1b-Item Wood" gives stage 1, sub-stage 1 and "Item Wood".
TEST_F(QuestTableTest, RowsAreToldApartByTheirKeys) {
    mark();
    const auto t = table({
        {"Early_Summary", "JS0", "S0", "s0"},  // before any quest: ignored
        {"Q_Cove", "J-Cove", "Cove", "C"},
        {"Q_Cove-1b-Item Wood", "J1b", "E1b", "S1b"},
        {"Q_Cove-0a", "J0a", "E0a", "S0a"},
        {"Q_Other_Summary", "JS", "Sum", "S"},  // the quest above, whatever the key says
        {"Q_Gone-0a-Item Wood", "J", "E", "S"},
        {"Q_Rice-0a-X", "J", "E", "S"},  // the quest comes later: not found either
        {"Q_Rice", "J-Rice", "Rice", "R"},
        {"Q_Rice-2c-A-B-C", "J", "E", "S"},
    });
    ASSERT_EQ(t->getQuests().size(), 2u);
    const cResourceQuest& cove = *t->getQuests()[0];
    EXPECT_EQ(cove.mNames[1], "Cove");
    EXPECT_EQ(cove.mSummaries[0], "JS");
    EXPECT_EQ(cove.mSummaries[1], "Sum");
    EXPECT_EQ(cove.mSummaries[5], "S");
    EXPECT_EQ(cove.mSummaries[2], "JS") << "a missing language column reads column 1";
    ASSERT_EQ(cove.mTickets.size(), 2u);
    EXPECT_EQ(cove.mTickets[0]->mStage, 1);
    EXPECT_EQ(cove.mTickets[0]->mSubStage, 1);
    EXPECT_EQ(cove.mTickets[0]->mName, "Item Wood");
    EXPECT_EQ(cove.mTickets[0]->mTexts[1], "E1b");
    // A key that ends after the stage piece still makes a ticket, with an empty name that can be
    // looked up like any other.
    EXPECT_EQ(cove.mTickets[1]->mName, "");
    const cResourceQuest& rice = *t->getQuests()[1];
    // The index counts quests, not rows: the summary and ticket rows between the two quests do not
    // raise it.
    EXPECT_EQ(rice.mIndex, 1);
    EXPECT_TRUE(rice.mSummaries[1].empty());
    ASSERT_EQ(rice.mTickets.size(), 1u);
    EXPECT_EQ(rice.mTickets[0]->mStage, 2);
    EXPECT_EQ(rice.mTickets[0]->mSubStage, 2);
    EXPECT_EQ(rice.mTickets[0]->mName, "A") << "pieces after the name are ignored";
    EXPECT_TRUE(
        contains(logSinceMark(), "cResourceCsvQuest::initialize: Quest Not Found Q_Gone-0a-Item Wood"));
    EXPECT_TRUE(contains(logSinceMark(), "cResourceCsvQuest::initialize: Quest Not Found Q_Rice-0a-X"));

    // Only the exact stage, sub-stage and name match.
    EXPECT_EQ(cove.findTicket(1, 1, "Item Wood"), cove.mTickets[0].get());
    EXPECT_EQ(cove.findTicket(0, 0, ""), cove.mTickets[1].get());
    // Each entry differs from the Item Wood ticket in one respect: a shortened name, a trailing
    // space, letter case, sub-stage or stage.
    for (const auto& [stage, sub, name] : std::vector<std::tuple<int, int, std::string>>{{1, 1, "Item Woo"},
                                                                                         {1, 1, "Item Wood "},
                                                                                         {1, 1, "item wood"},
                                                                                         {1, 0, "Item Wood"},
                                                                                         {0, 1, "Item Wood"}})
        EXPECT_EQ(cove.findTicket(static_cast<uint8_t>(stage), static_cast<uint8_t>(sub), name), nullptr)
            << name;
}

TEST_F(QuestTableTest, ShortAndOddStagePiecesLoadWithoutHarm) {
    const auto t =
        table({{"Q", "J", "E", "S"}, {"Q-", "J", "E", "S"}, {"Q-7", "J", "E", "S"}, {"Q-Zz", "J", "E", "S"}});
    const auto& tickets = t->getQuests()[0]->mTickets;
    ASSERT_EQ(tickets.size(), 3u);
    // A missing character counts as 0 and the subtraction wraps in eight bits: 0 - 48 is stored as
    // 208 for the stage, and 0 - 97 as 159 for the sub-stage. Real digits and letters take the
    // same path, so "7" gives 7 and "z" gives 25.
    EXPECT_EQ(tickets[0]->mStage, static_cast<uint8_t>(0 - '0'));
    EXPECT_EQ(tickets[1]->mStage, 7);
    EXPECT_EQ(tickets[1]->mSubStage, static_cast<uint8_t>(0 - 'a'));
    EXPECT_EQ(tickets[2]->mSubStage, static_cast<uint8_t>('z' - 'a'));
}

// Which procedural part a ticket's first-language text asks for.
TEST_F(QuestTableTest, ProceduralPartsAreMadeFromTheFirstText) {
    enum Kind { NONE, ITEM, REQUIRE };
    struct Case {
        std::string name, japanese, english;
        Kind kind;
        int value;  // the category (item) or the require id
        std::string line;
    };
    // The item marker is tried first and needs a name of a known category, a space and a code.
    // When that fails, the reason is logged and a require marker in the same text can still supply
    // the part, as for "Wood" with "~Item~ ~Require2~". An empty name is skipped without a
    // message. Require ids follow the C number prefixes, so "0x10" is 16 and "010" is 8; no digits
    // mean 0, and only 0 to 255 are accepted.
    const Case cases[] = {
        {"Item Wood", "Bring ~Item~", "-", ITEM, 0, ""},
        {"SkillSoilwork Till", "~Item~", "-", ITEM, 8, ""},
        {"Wood", "~Item~ ~Require2~", "-", REQUIRE, 2, "[Item] Name format error (Wood)"},
        {"Thing Wood", "~Item~", "-", NONE, 0, "[Item] Item category error (Thing Wood)"},
        {"item Wood", "~Item~ ~Require~", "-", REQUIRE, 0, "[Item] Item category error (item Wood)"},
        {"", "~Item~", "-", NONE, 0, ""},
        {"Item Wood", "no marks", "~Item~", NONE, 0, ""},
        {"R", "List:~Require1", "-", NONE, 0, "[Require] Text format error (R)"},
        {"R", "~Require256~", "-", NONE, 0, "[Require] Require Id error (R, 256)"},
        {"R", "~Require255~", "-", REQUIRE, 255, ""},
        {"R", "~Require0x10~", "-", REQUIRE, 16, ""},
        {"R", "~Require010~", "-", REQUIRE, 8, ""},
        {"R", "~Require-1~", "-", NONE, 0, "[Require] Require Id error (R, -1)"},
        {"R", "plain", "~Require0~", NONE, 0, ""},
    };
    for (const Case& c : cases) {
        // Moves the log mark for each case, so a message from an earlier case can neither satisfy
        // nor spoil this one.
        mark();
        const auto t = ticketTable(c.name, c.japanese, c.english);
        const auto* part = onlyTicket(*t).mpProceduralText.get();
        // Both casts give null when there is no part, so the NONE cases need no branch of their
        // own.
        const auto* item = dynamic_cast<const cProceduralText_ItemName*>(part);
        const auto* require = dynamic_cast<const cProceduralText_Require*>(part);
        EXPECT_EQ(part != nullptr, c.kind != NONE) << c.name << " / " << c.japanese;
        if (c.kind == ITEM) {
            ASSERT_NE(item, nullptr) << c.japanese;
            EXPECT_EQ(item->mCategory, c.value);
            // The code is the hash of what follows the first space: "Item Wood" stores the hash of
            // "Wood".
            EXPECT_EQ(item->mCode, Vx::hashString(c.name.substr(c.name.find(' ') + 1)));
        }
        if (c.kind == REQUIRE) {
            ASSERT_NE(require, nullptr) << c.japanese;
            EXPECT_EQ(require->mRequireId, c.value) << c.japanese;
        }
        if (c.line.empty()) {
            EXPECT_FALSE(contains(logSinceMark(), "iProceduralText::create")) << c.japanese << logSinceMark();
        } else {
            EXPECT_TRUE(contains(logSinceMark(), "cResourceQuestTicket::iProceduralText::create: " + c.line))
                << c.japanese << "\n"
                << logSinceMark();
        }
    }

    // Each language keeps the range of its own marker.
    const auto t = ticketTable("R", "A~Require1~B", "none here", "~Require1 open");
    const auto& require = dynamic_cast<const cProceduralText_Require&>(*onlyTicket(*t).mpProceduralText);
    // The range includes both '~' signs and its end is exclusive: in "A~Require1~B" the marker
    // opens at 1 and closes at 10, so the end is 11.
    EXPECT_EQ(require.mRanges[0].mMin, 1);
    EXPECT_EQ(require.mRanges[0].mMax, 11);
    EXPECT_EQ(require.mRanges[1].mMin, cProceduralText_Require::kNoPosition);
    EXPECT_EQ(require.mRanges[1].mMax, cProceduralText_Require::kNoPosition);
    EXPECT_EQ(require.mRanges[5].mMin, cProceduralText_Require::kNoPosition) << "no closing '~'";
    EXPECT_EQ(require.mRanges[2].mMin, 1) << "a missing column reads column 1";
}

// Texts built for a quest in the current language.
TEST_F(QuestTableTest, TextsAreBuiltForTheQuest) {
    // buildText takes no language argument; it follows this configuration, which is why changing
    // mLanguage further down switches the same calls to Japanese.
    Vx::sConfig config;
    config.mLanguage = 1;
    cQuest* cove = start("Q_Cove");
    ASSERT_NE(cove, nullptr);
    // The first list made for the quest gets position 0 although its id is 3. The markers below
    // count positions, so "~Require0~" means this list.
    cQuestRequire& list = cove->getRequire(3);
    list.mDatas.push_back(std::make_unique<cQuestRequireDataItem>(*mWood, 3));
    list.mDatas.push_back(std::make_unique<cQuestRequireDataItem>(*mFish, 12));
    auto orphan = std::make_unique<cQuestRequireDataItem>(*mStone, 1);
    orphan->mpItems[0] = nullptr;  // set to an entry that was not found: not listed
    list.mDatas.push_back(std::move(orphan));
    // One line per listed item, each with its count in brackets and a closing line break. Without
    // the leader flag the lines start with "~LeaderW~", with it they start with "~Leader~".
    const std::string block = "~LeaderW~Wood (3)\n~LeaderW~Fish (12)\n";

    struct Case {
        std::string name, japanese, english;
        bool leader;
        std::string built;
        std::string line;
    };
    // Only the first item marker is replaced; a second stays as written. An item that is not
    // registered leaves its marker in place and logs a message. A list gets a line break in front
    // when text precedes it, as after "Bring:", but none when the marker opens the text. If the
    // first text has no marker, no part exists and a marker in the English text is shown
    // unchanged.
    const Case cases[] = {
        {"Item Wood", "J ~Item~", "Bring ~Item~ and ~Item~", false, "Bring Wood and ~Item~", ""},
        {"Item Iron", "J ~Item~", "Bring ~Item~", false, "Bring ~Item~",
         "cProceduralText_ItemName::build: Item not found (Q_Cove)"},
        {"Food Fish", "J ~Item~", "No mark", false, "No mark", ""},
        {"R", "~Require0~", "Bring:~Require0~ now", false, "Bring:\n" + block + " now", ""},
        {"R", "~Require0~", "~Require0~", true, "~Leader~Wood (3)\n~Leader~Fish (12)\n", ""},
        // The id comes from the first text; each language replaces its own marker.
        {"R", "~Require0~", "See ~Require9~.", false, "See \n" + block + ".", ""},
        {"R", "J~Require0~", "E without", false, "E without", ""},
        {"R", "only plain", "E~Require0~", false, "E~Require0~", ""},
    };
    // "~Require0~" names the list at position 0, which has the id 3.
    for (const Case& c : cases) {
        const auto t = ticketTable(c.name, c.japanese, c.english);
        // Set after the table is built, so that only messages from buildText count.
        mark();
        EXPECT_EQ(onlyTicket(*t).buildText(*cove, c.leader), c.built) << c.name << " / " << c.english;
        if (c.line.empty()) {
            EXPECT_FALSE(contains(logSinceMark(), "::build:")) << c.english << logSinceMark();
        } else {
            EXPECT_TRUE(contains(logSinceMark(), c.line)) << c.english << "\n" << logSinceMark();
        }
    }
    // An empty list overflows nothing and lists nothing.
    {
        const auto t = ticketTable("R", "~Require1~", "[~Require1~]");
        // Asking for id 0 adds a second, empty list at position 1, which the marker then finds.
        // The line break before a list is still written because "[" precedes the marker.
        cove->getRequire(0);
        EXPECT_EQ(onlyTicket(*t).buildText(*cove, false), "[\n]");
    }

    // The overflow case needs more lists than there are.
    const auto t = ticketTable("R", "~Require1~", "x~Require1~");
    // Drops the list added above, leaving only position 0. "~Require1~" now points past the end,
    // so the marker stays in the text and the overflow is logged.
    cove->mRequires.resize(1);
    mark();
    EXPECT_EQ(onlyTicket(*t).buildText(*cove, false), "x~Require1~");
    EXPECT_TRUE(contains(logSinceMark(), "Require Id overflow (Q_Cove, 1, 1)"));

    // Japanese reads its own column.
    config.mLanguage = 0;
    // The temporary table lives until the end of the full expression, long enough for buildText to
    // use the ticket inside it.
    EXPECT_EQ(onlyTicket(*ticketTable("Item Wood", "J ~Item~")).buildText(*cove, false), "J J-Wood");
}

TEST_F(QuestTableTest, TheLoadedTableCarriesItsTickets) {
    // Uses the table that the game state loaded during setup, not one built by the test, so this
    // covers the path from the resident file to the finished text.
    const cResourceQuest& cove = *mEvent->mQuestTables[0]->getQuests()[0];
    const cResourceQuestTicket* ticket = cove.findTicket(0, 0, "Item Wood");
    ASSERT_NE(ticket, nullptr);
    cQuest* quest = start("Q_Cove");
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(ticket->buildText(*quest, false), "J J-Wood") << "no configuration: Japanese";
}

}  // namespace
