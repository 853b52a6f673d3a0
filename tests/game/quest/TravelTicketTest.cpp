// Live travel tickets in a game state: which enemies the enemy tickets take, what the new
// kinds count, delivery to the current ticket group, the texts of every kind, reach tickets
// completed without a message, saves and the progress sums.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QuestTestSupport.h"
#include "character/cChrDamage.h"
#include "character/cChrDatabase.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "items/cEnchantDatabase.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "state/cBackupSpecEvent.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;

using Rows = std::vector<std::vector<std::string>>;

// The rows the tests write follow this column order. A row of seven cells stops after Cond and so
// has no text of its own; TextBodiesOfEveryKind appends six more cells to fill the columns from
// TextJp to TextEs.
const std::vector<std::string> kHeader = {"Bg",     "Kind",   "Sub",    "Target", "Point",  "Reveal", "Cond",
                                          "TextJp", "TextEn", "TextCT", "TextCS", "TextKr", "TextEs"};

// A text row whose Japanese text is the English one with a leading "J".
std::vector<std::string> text(const std::string& key, const std::string& english) {
    // The cells match the Key, Japanese and English columns of the tables built in SetUp:
    // text("Boar", "Boar") gives Boar, JBoar, Boar. The extra J makes a text taken from the wrong
    // language fail the comparison.
    return {key, "J" + english, english};
}

uint32_t hash(const char* name) {
    return Vx::hashString(name);
}

// The quest fixture's game state with the travel texts, the enemy kinds "Boar" (whose colour
// 2 is undead) and "Crow" (a flyer) in the character manager, and travels built from tables
// the tests write; the area "Cove_A" of the stage "Cove" is current.
class TravelTicketTest : public yoha::test::QuestFixture {
protected:
    // The base SetUp runs first because mFile and mSpec, used below, come from the fixture.
    void SetUp() override {
        QuestFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> languages = {"Key", "Japanese", "English"};
        // The placeholders between tildes are filled when a ticket builds its text: "Defeat
        // ~Character~~Ex~" becomes "Defeat enemies" for a row without a name or conditions, and
        // "Hit ~Character~ hard~Ex~" becomes "Hit Boar hard (by day)".
        resident("Text/Event/Common.csvtxt",
                 csvTable(languages, {text("Travel_CompleteReport", "Done: "),
                                      text("Travel_Ex_Time_Day", "by day"),
                                      text("Travel_Ex_Time_Night", "at night"),
                                      text("Travel_Ex_TimeLimit", "within ~Time~ s"),
                                      text("Travel_Ex_BgDamage", "by the stage"),
                                      text("Travel_Ex_AttackAttribute", "~Head~: ~Value~"),
                                      text("Travel_Enemy_Character_Common", "enemies"),
                                      text("Travel_EnemyDestroy", "Defeat ~Character~~Ex~"),
                                      text("Travel_EnemyDamage", "Hit ~Character~ hard~Ex~"),
                                      text("Travel_EnemyDebuff", "Weaken ~Character~~Ex~"),
                                      text("Travel_Reach_Point", "Reach the point~Ex~"),
                                      text("Travel_Reach_Height", "Climb~Ex~"),
                                      text("Travel_Reach_Through", "Pass through~Ex~"),
                                      text("Travel_Action_Parry", "Parry"),
                                      text("Travel_BgGimmick_KinokoBound", "Bounce"),
                                      text("Travel_GetItem", "Get ~Item~~Ex~"),
                                      text("Travel_GetItem_Treasure", "Find the treasure~Ex~"),
                                      text("Travel_GetItem_Day1", "in one day"),
                                      text("Travel_GetKohaku", "Earn kohaku"),
                                      text("Travel_MinePoint_Gather", "Gather"),
                                      text("Travel_PlayerEnchant", "Wear ~Enchant~"),
                                      text("Travel_PlayerEnchant_Multi", "Wear one of ~Enchant~")}));
        // These words fill the placeholders: the genus and attribute names go into the condition
        // list, while "material" and "helmet" stand in for an item whose name a TextTreasure row
        // keeps back.
        resident("Text/Game.csvtxt",
                 csvTable(languages, {text("Genus_Fly", "flyers"), text("AttackAttribute", "Attribute"),
                                      text("AttackAttribute_Stab", "stab"), text("Item_Item", "material"),
                                      text("Item_Armor_Head", "helmet")}));
        // The key Boar_2 is what the condition Name_2 selects, so a ticket for Boar can read "Big
        // Boar" instead.
        resident("Text/CharacterName.csvtxt",
                 csvTable(languages, {text("Boar", "Boar"), text("Boar_2", "Big Boar")}));

        // Collects the quoted paths for the resource list, with a comma only between entries, so
        // that the result stays valid JSON.
        std::string list;
        for (const char* name : {"Boar", "Crow"}) {
            const std::string path = std::string("Character/Enemy/") + name + ".json";
            writeData(path, std::string(R"({"Resource":[{"ArchivePath":"Character/)") + name +
                                R"(/Common.arc"}]})");
            list += (list.empty() ? "\"" : ",\"") + path + "\"";
        }
        // The list and the two kind files are written before setupDatabase runs, since the lookups
        // below expect both kinds to be there.
        writeData("Resource/ResList_Character.json", "{\"-\":[" + list + "]}");
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        mBoar = mCharacters->findDatabase(hash("Boar"));
        mCrow = mCharacters->findDatabase(hash("Crow"));
        // A fatal failure leaves SetUp here, before the null pointer would be dereferenced in the
        // lines that follow.
        ASSERT_NE(mBoar, nullptr);
        ASSERT_NE(mCrow, nullptr);
        // The crow carries its genus on the entry itself and the boar only on one colour, so the
        // match test can tell the two sources apart. A boar of colour 1 must not count as undead.
        mCrow->mGenus = 1u << 2;                   // Fly
        mBoar->mColorGenus[2] = 1u << 4;           // Undead, colour 2 only
        mSpec->getDate()->mSunDirection.y = 1.0f;  // daytime
    }
    // The character manager is released while the fixture's own state still exists; the base
    // TearDown comes last.
    void TearDown() override {
        mCharacters.reset();
        QuestFixture::TearDown();
    }

    // The travel of the stage "Cove" built from the rows, the game state's only one unless
    // `alone` is false (earlier ones stay alive for the test); its area "Cove_A" becomes current.
    cTravel& travel(const Rows& rows, bool alone = true) {
        // Earlier travels are moved aside rather than destroyed, because tests go on using
        // references to tickets they took before calling this again, as the text test does with
        // two travels per case.
        if (alone) {
            for (auto& held : mEvent->mTravels) mRetired.push_back(std::move(held));
            mEvent->mTravels.clear();
        }
        // The travel is built from a reference to its table, so the table is kept in mTables and
        // not in a local that would end with this call.
        mTables.push_back(
            buildTable<cResourceCsvTravel>(csvTable(kHeader, rows), "Param/Game/Travel/Cove.csvtr"));
        mEvent->mTravels.push_back(std::make_unique<cTravel>(*mTables.back()));
        // Message delivery goes to the group of the current area, so without this call a
        // dispatched message would have no Cove_A group to reach.
        mEvent->setCurrentTravelArea(hash("Cove"), hash("Cove_A"));
        return *mEvent->mTravels.back();
    }
    // The tickets of the travel's first group.
    static std::vector<std::unique_ptr<iTravelTicket>>& tickets(cTravel& travel, size_t group = 0) {
        // Rows with the same Bg cell end up in one group, in row order: with Cove_A rows first and
        // a Cove_B row after them, group 0 is Cove_A and group 1 is Cove_B. An index past the last
        // group throws.
        return travel.getStages().at(group)->mTickets;
    }
    // An enemy of a kind outside the character manager's lists.
    static std::unique_ptr<tCharacter> enemy(const cChrDatabase* kind) {
        return std::make_unique<tCharacter>(kind);
    }
    // Returns the logged messages in order, which lets a test check both the wording and the
    // number of completion reports.
    std::vector<std::string> reports() const {
        std::vector<std::string> texts;
        for (const auto& line : mWorld.mMsgLog) texts.push_back(line.mText);
        return texts;
    }

    std::unique_ptr<sCharacter> mCharacters;
    // Borrowed from mCharacters through findDatabase and not to be deleted here. The tests use
    // both pointers only while the manager exists.
    cChrDatabase* mBoar = nullptr;
    cChrDatabase* mCrow = nullptr;
    // Declared before mRetired on purpose to keep: members are destroyed in reverse order, so the
    // retired travels go before the tables they were built from.
    std::vector<std::unique_ptr<cResourceCsvTravel>> mTables;
    std::vector<std::unique_ptr<cTravel>> mRetired;
};

// Each case builds a travel with one ticket and one enemy, then asks the ticket directly whether
// the enemy matches. No message is sent, so nothing is counted or completed here.
TEST_F(TravelTicketTest, EnemyConditionsDecideTheMatch) {
    // The target cell holds an optional character name followed by the count, and the conditions
    // cell holds words separated by spaces, or "-" for none.
    struct Case {
        const char* target;
        const char* conditions;
        bool crow;      // a crow instead of a boar
        uint8_t color;  // the enemy's colour variant
        bool boss;
        float age;  // elapsed frames
        uint8_t killAttribute;
        uint8_t killFlags;
        bool matches;
    };
    // Age is in frames and the limit in seconds, at 60 frames each: TimeLimit_10 allows ages below
    // 600, so 599 matches and 600 does not. Kill attribute 1 is strike, 2 is stab and 255 means no
    // killing hit. Where several conditions stand together, one failing is enough to refuse the
    // enemy.
    const Case cases[] = {
        {"3", "-", false, 0, false, 0.0f, 255, 0, true},  // any character
        {"3", "-", true, 0, false, 0.0f, 255, 0, true},
        {"Boar 3", "-", false, 0, false, 0.0f, 255, 0, true},  // a named character
        {"Boar 3", "-", true, 0, false, 0.0f, 255, 0, false},
        {"3", "Genus_Fly", true, 0, false, 0.0f, 255, 0, true},  // genus through the entry
        {"3", "Genus_Fly", false, 0, false, 0.0f, 255, 0, false},
        {"3", "Genus_Undead", false, 2, false, 0.0f, 255, 0, true},  // the variant's own genus
        {"3", "Genus_Undead", false, 1, false, 0.0f, 255, 0, false},
        {"3", "Boss", false, 0, true, 0.0f, 255, 0, true},
        {"3", "Boss", false, 0, false, 0.0f, 255, 0, false},
        {"3", "TimeLimit_10", false, 0, false, 599.0f, 255, 0, true},
        {"3", "TimeLimit_10", false, 0, false, 600.0f, 255, 0, false},
        {"3", "TimeLimit_", false, 0, false, 0.0f, 255, 0, false},  // 0 seconds: never below it
        {"3", "Attribute_Stab", false, 0, false, 0.0f, 2, 0, true},
        {"3", "Attribute_Stab", false, 0, false, 0.0f, 1, 0, false},
        {"3", "Attribute_Stab", false, 0, false, 0.0f, 255, 0, false},  // no killing hit yet
        {"3", "BgDamage", false, 0, false, 0.0f, 255, cChrDamage::KILL_FLAG_STAGE, true},
        {"3", "BgDamage", false, 0, false, 0.0f, 255, 0, false},
        {"Boar 3", "Boss Attribute_Strike", false, 0, true, 0.0f, 1, 0, true},  // all of them
        {"Boar 3", "Boss Attribute_Strike", false, 0, false, 0.0f, 1, 0, false},
    };
    for (const Case& c : cases) {
        cTravel& made = travel({{"Cove_A", "EnemyDestroy", "-", c.target, "1", "0", c.conditions}});
        // The downcast holds because the row's kind is EnemyDestroy, which is one of the enemy
        // tickets.
        const auto& ticket = static_cast<const iTravelTicketEnemy&>(*tickets(made)[0]);
        auto character = enemy(c.crow ? mCrow : mBoar);
        character->mColor = c.color;
        // The flag is only ever set, which is enough because each case gets a new character.
        if (c.boss) character->setFlag(0, tCharacter::CHR_FLAG_BOSS);
        character->mAge = c.age;
        character->mDamage->mKillAttribute = c.killAttribute;
        character->mDamage->mKillFlags = c.killFlags;
        EXPECT_EQ(ticket.matches(character.get()), c.matches) << c.target << " / " << c.conditions;
        // A missing enemy is refused under each set of conditions, even by the ticket that takes
        // any character.
        EXPECT_FALSE(ticket.matches(nullptr));
    }
}

// The tickets are built once and only the sun's height changes in between, so this also shows that
// the time of day is read at the moment of the match and not when the ticket is made.
TEST_F(TravelTicketTest, DayAndNightConditions) {
    cTravel& made = travel({{"Cove_A", "EnemyDebuff", "-", "1", "1", "0", "Day"},
                            {"Cove_A", "EnemyDebuff", "-", "1", "1", "0", "Night"}});
    const auto& day = static_cast<const iTravelTicketEnemy&>(*tickets(made)[0]);
    const auto& night = static_cast<const iTravelTicketEnemy&>(*tickets(made)[1]);
    auto boar = enemy(mBoar);
    EXPECT_TRUE(day.matches(boar.get()));
    EXPECT_FALSE(night.matches(boar.get()));
    mSpec->getDate()->mSunDirection.y = -1.0f;
    EXPECT_FALSE(day.matches(boar.get()));
    EXPECT_TRUE(night.matches(boar.get()));
}

TEST_F(TravelTicketTest, NewKindsCountTheirMessages) {
    // Registered before the travel is built, so that the PlayerEnchant row can find it. No entry
    // is made for Ice, so only the second of the two alternatives can be met.
    iDatabase* fire = entry(5, "Fire");
    // The number in the target cell means different things: EnemyDestroy and EnemyDebuff count up
    // to it, while EnemyDamage takes it as the damage to reach. PlayerEnchant has names instead,
    // separated by line breaks, and wearing one of them is enough.
    cTravel& made = travel({{"Cove_A", "EnemyDestroy", "-", "Boar 3", "1", "0", "-"},
                            {"Cove_A", "EnemyDamage", "-", "100", "1", "0", "-"},
                            {"Cove_A", "EnemyDebuff", "-", "300", "1", "0", "-"},
                            {"Cove_A", "PlayerEnchant", "-", "Ice\nFire", "1", "0", "-"}});
    auto& all = tickets(made);
    auto boar = enemy(mBoar);
    auto crow = enemy(mCrow);

    // Messages go straight to each ticket's receive here, so neither the tracking switch nor the
    // current group plays a part.
    iTravelTicket& destroy = *all[0];
    destroy.receive(cRTTicketEnemyDestroy::cMessage(crow.get()));
    destroy.receive(cRTTicketEnemyDestroy::cMessage(nullptr));
    // The save text is the completion digit, a colon and the count, so "0:0" means that neither
    // message was counted.
    EXPECT_EQ(destroy.makeSaveText(), "0:0") << "another kind, and no enemy";
    destroy.receive(cRTTicketEnemyDestroy::cMessage(boar.get()));
    // Two defeats of three must leave the ticket open, and the third closes it: the save text goes
    // to "1:3".
    destroy.receive(cRTTicketEnemyDestroy::cMessage(boar.get()));
    EXPECT_EQ(destroy.mComplete, 0);
    EXPECT_EQ(destroy.makeProgressText(), "2/3");
    destroy.receive(cRTTicketEnemyDestroy::cMessage(boar.get()));
    EXPECT_EQ(destroy.mComplete, 1);
    EXPECT_EQ(destroy.makeSaveText(), "1:3");

    iTravelTicket& damage = *all[1];
    damage.receive(cRTTicketEnemyDamage::cMessage(boar.get(), 99));
    EXPECT_EQ(damage.mComplete, 0) << "one short of the threshold";
    // The damage is far above the threshold, so only the missing enemy can be the reason for
    // refusing it.
    damage.receive(cRTTicketEnemyDamage::cMessage(nullptr, 500));
    EXPECT_EQ(damage.mComplete, 0);
    damage.receive(cRTTicketEnemyDamage::cMessage(crow.get(), 100));
    EXPECT_EQ(damage.mComplete, 1) << "exactly the threshold";

    iTravelTicket& debuff = *all[2];
    // A byte that wrapped would show 400 - 256 = 144. The goal of 300 lies above what the count
    // can hold, so this ticket stays incomplete and adds no report to the total checked at the
    // end.
    for (int i = 0; i < 400; ++i) debuff.receive(cRTTicketEnemyDebuff::cMessage(boar.get(), nullptr));
    EXPECT_EQ(debuff.makeSaveText(), "0:255") << "the byte count stops at 255 below a goal of 300";
    EXPECT_EQ(debuff.makeProgressText(), "255/300");

    iTravelTicket& enchant = *all[3];
    cSpecCharacter& heroine = *mSpec->getCharacter(0);
    // Starts from an empty list, so that no enchant from the fixture can complete the ticket.
    heroine.mActiveEnchants.clear();
    enchant.receive(cRTTicketPlayerEnchant::cMessage());
    EXPECT_EQ(enchant.mComplete, 0) << "nothing worn";
    ACTIVE_ENCHANT_T worn;
    // The cast relies on the entry having been made as an enchant by entry(5, ...) above.
    worn.mpEntry = static_cast<const cEnchantDatabase*>(fire);
    worn.mLevel = 1;
    worn.mDisabled = 1;
    heroine.mActiveEnchants.push_back(worn);
    // The message carries no enchant. The ticket looks through the heroine's active list itself,
    // so the list has to be up to date before the message is sent.
    enchant.receive(cRTTicketPlayerEnchant::cMessage());
    EXPECT_EQ(enchant.mComplete, 0) << "a disabled enchant does not count";
    heroine.mActiveEnchants.back().mDisabled = 0;
    enchant.receive(cRTTicketPlayerEnchant::cMessage());
    EXPECT_EQ(enchant.mComplete, 1);
    // The three are the destroy, damage and enchant tickets; the debuff ticket never got to its
    // goal.
    EXPECT_EQ(reports().size(), 3u) << "one report per completion";
}

TEST_F(TravelTicketTest, DeliveryReachesIncompleteTicketsOfTheCurrentGroupWhileTracking) {
    // The points 5, 3, 4 and 7 differ, so the sum checked below shows which tickets are complete.
    cTravel& made = travel({{"Cove_A", "EnemyDestroy", "-", "2", "5", "0", "-"},
                            {"Cove_A", "EnemyDestroy", "-", "1", "3", "0", "-"},
                            {"Cove_A", "EnemyDamage", "-", "1", "4", "0", "-"},
                            {"Cove_B", "EnemyDestroy", "-", "1", "7", "0", "-"}});
    auto& area = tickets(made);
    // Set directly and not through a message, so no report is logged, yet its points still count
    // as reached.
    area[1]->mComplete = 1;
    auto boar = enemy(mBoar);

    mEvent->mTravelTracking = 0;
    mEvent->dispatchMessage(cRTTicketEnemyDestroy::cMessage(boar.get()));
    EXPECT_EQ(area[0]->makeSaveText(), "0:0") << "tracking off: nothing is delivered";

    mEvent->mTravelTracking = 1;
    mEvent->dispatchMessage(cRTTicketEnemyDestroy::cMessage(boar.get()));
    EXPECT_EQ(area[0]->makeSaveText(), "0:1") << "raised once";
    EXPECT_EQ(area[1]->makeSaveText(), "1:0") << "a complete ticket takes no more messages";
    EXPECT_EQ(area[2]->mComplete, 0) << "another kind";
    EXPECT_EQ(tickets(made, 1)[0]->makeSaveText(), "0:0") << "another group";
    EXPECT_TRUE(reports().empty());

    mEvent->dispatchMessage(cRTTicketEnemyDestroy::cMessage(boar.get()));
    EXPECT_EQ(area[0]->mComplete, 1);
    // A report is the heading, the ticket's body, a space and its progress: "Done: ", "Defeat
    // enemies", "2/2".
    EXPECT_EQ(reports(), std::vector<std::string>{"Done: Defeat enemies 2/2"});
    // 5 for the ticket just completed and 3 for the one marked complete at the start.
    EXPECT_EQ(mEvent->countTravelProgress().mReached, 8);

    // The event flag notification follows the switch too.
    cTravel& flags = travel({{"Cove_A", "EventFlag", "-", "Lamp", "1", "0", "-"}});
    mEvent->mTravelTracking = 0;
    mEvent->setFlagByName("Lamp", true);
    EXPECT_EQ(tickets(flags)[0]->mComplete, 0);
}

TEST_F(TravelTicketTest, DefeatingAFixtureEnemyCompletesTheTicket) {
    // The test leaves mTravelTracking alone, so it depends on the fixture starting with delivery
    // switched on.
    cTravel& made = travel({{"Cove_A", "EnemyDestroy", "-", "Boar 1", "6", "0", "-"}});
    tCharacter* boar = mCharacters->createCharacterInstance(cChrCreateParamEnemy(1, "Boar"));
    ASSERT_NE(boar, nullptr);
    // Without a scheduler no task list owns the character.
    const std::unique_ptr<tCharacter> owned(boar);
    const uint16_t before = mEvent->countTravelProgress().mReached;
    // The test sends no message itself: finishDeath on a character flagged as dead has to raise
    // it. Leaving either line out would no longer exercise the path from a defeat to the ticket.
    boar->setFlag(0, tCharacter::CHR_FLAG_DEAD);
    boar->finishDeath();
    EXPECT_EQ(tickets(made)[0]->mComplete, 1);
    EXPECT_EQ(reports(), std::vector<std::string>{"Done: Defeat Boar 1/1"});
    // Compared with the value taken before the defeat, so only the ticket's 6 points matter and
    // not what else the fixture may count.
    EXPECT_EQ(mEvent->countTravelProgress().mReached, before + 6);
}

TEST_F(TravelTicketTest, TextBodiesOfEveryKind) {
    iDatabase* helmet = entry(4, "Kabuto");
    // The subcategory selects the word Item_Armor_Head, "helmet", which the TextTreasure case
    // shows in place of the item's name.
    helmet->mSubCategory = 1;  // Head
    // Only the English name is changed. The Japanese one keeps the form the fixture gives it,
    // which is why the cases expect "J-Fire" beside "Fire Ward".
    entry(5, "Fire")->mName[1] = "Fire Ward";
    entry(5, "Ice")->mName[1] = "Ice Ward";
    // The row holds the Kind, Sub, Target and Cond cells; the area, the point and the reveal cell
    // are the same for all cases and are added in the loop.
    struct Case {
        std::vector<std::string> row;
        std::string english;
        std::string japanese;
        std::string progress;
    };
    // Conditions appear in the order of the row. A limit of 10.5 is shown as 10, Boss adds no
    // words, and Name_2 changes the character's name instead of joining the list. In "JJAttribute"
    // one J comes from the template and one from the inserted heading. The unknown enchant Ghost
    // is left out of the list, and an unused sub kind such as Jump gives an empty body.
    const Case cases[] = {
        {{"Reach", "Point", "1 2 3", "Day Night TimeLimit_10.5"},
         "Reach the point (by day, at night, within 10 s)",
         "JReach the point (Jby day, Jat night, Jwithin 10 s)",
         ""},
        {{"Reach", "Height", "5", "-"}, "Climb", "JClimb", ""},
        {{"Reach", "Jump", "-", "-"}, "", "", ""},
        {{"Action", "Parry", "2", "-"}, "Parry", "JParry", "0/2"},
        {{"BgGimmick", "KinokoBound", "2", "-"}, "Bounce", "JBounce", "0/2"},
        {{"EnemyDestroy", "-", "3", "-"}, "Defeat enemies", "JDefeat Jenemies", "0/3"},
        {{"EnemyDestroy", "-", "Boar 3", "Name_2 Night Genus_Fly Attribute_Stab BgDamage TimeLimit_20"},
         "Defeat Big Boar (at night, flyers, Attribute: stab, by the stage, within 20 s)",
         "JDefeat JBig Boar (Jat night, Jflyers, JJAttribute: Jstab, Jby the stage, Jwithin 20 s)",
         "0/3"},
        {{"EnemyDamage", "-", "Boar 100", "Day"},
         "Hit Boar hard (by day)",
         "JHit JBoar hard (Jby day)",
         "100"},
        {{"EnemyDebuff", "-", "4", "Boss"}, "Weaken enemies", "JWeaken Jenemies", "0/4"},
        {{"GetItem", "-", "M:Wood 5", "Day1"}, "Get Wood (in one day)", "JGet J-Wood (Jin one day)", "0/5"},
        {{"GetItem", "-", "A:Kabuto 1", "TextTreasure"},
         "Find the treasure (helmet)",
         "JFind the treasure (Jhelmet)",
         "0/1"},
        {{"GetItem", "-", "M:Stone 2", "TextTreasure Day1"},
         "Find the treasure (material, in one day)",
         "JFind the treasure (Jmaterial, Jin one day)",
         "0/2"},
        {{"GetKohaku", "-", "500", "Day1"}, "Earn kohaku in one day", "JEarn kohaku Jin one day", "0/500"},
        {{"GetKohaku", "-", "500", "-"}, "Earn kohaku", "JEarn kohaku", "0/500"},
        {{"MinePoint", "Gather", "3", "-"}, "Gather", "JGather", "0/3"},
        {{"MinePoint", "Dig", "3", "-"}, "", "", "0/3"},
        {{"EventFlag", "-", "Lamp", "-"}, "", "", ""},
        {{"PlayerEnchant", "-", "Fire", "-"}, "Wear Fire Ward", "JWear J-Fire", ""},
        {{"PlayerEnchant", "-", "Fire\nGhost\nIce", "-"},
         "Wear one of Fire Ward, Ice Ward",
         "JWear one of J-Fire, J-Ice",
         ""},
    };
    // The language settings are read through this object, so it has to live as long as texts are
    // being built.
    Vx::sConfig config;
    for (const Case& c : cases) {
        Rows rows = {{"Cove_A", c.row[0], c.row[1], c.row[2], "1", "0", c.row[3]}};
        cTravel& made = travel(rows);
        const iTravelTicket& ticket = *tickets(made)[0];
        // Variant 2 with language 1 gives English, and 0 with 0 gives Japanese. Both are set
        // together because the two together decide the texts and names compared here.
        config.mTextVariant = 2;
        config.mLanguage = 1;
        EXPECT_EQ(ticket.makeTextBody(), c.english) << c.row[0] << " " << c.row[2];
        EXPECT_EQ(ticket.makeProgressText(), c.progress) << c.row[0] << " " << c.row[2];
        config.mTextVariant = 0;
        config.mLanguage = 0;
        EXPECT_EQ(ticket.makeTextBody(), c.japanese) << c.row[0] << " " << c.row[2];

        // The row's own text stands for the whole body in its language.
        rows[0].insert(rows[0].end(), {"Own J", "Own E", "-", "-", "-", "-"});
        const iTravelTicket& own = *tickets(travel(rows))[0];
        EXPECT_EQ(own.makeTextBody(), "Own J") << c.row[0];
        // Only the variant changes here while the language stays 0, so the row's own text is
        // chosen by the variant alone.
        config.mTextVariant = 2;
        EXPECT_EQ(own.makeTextBody(), "Own E") << c.row[0];
    }
}

TEST_F(TravelTicketTest, MissingItemsAndCharactersInTexts) {
    cTravel& made = travel({{"Cove_A", "GetItem", "-", "M:Ghost 5", "1", "0", "-"},
                            {"Cove_A", "GetItem", "-", "M:Ghost 5", "1", "0", "TextTreasure"},
                            {"Cove_A", "EnemyDestroy", "-", "Ghost 2", "1", "0", "Boss"}});
    mark();
    EXPECT_EQ(tickets(made)[0]->makeTextBody(), "Get ????");
    EXPECT_TRUE(contains(logSinceMark(), "cTravelTicketGetItem::makeTextBody: Item not found"));
    EXPECT_EQ(tickets(made)[1]->makeTextBody(), "Find the treasure") << "no kind text without the item";
    // Marks the log again, so the next check cannot be met by a line written for the item tickets.
    mark();
    EXPECT_EQ(tickets(made)[2]->makeTextBody(), "Defeat ");
    EXPECT_TRUE(contains(logSinceMark(), "iTravelTicketEnemy::makeTextBody_EnemyBase: Character hash wrong"));
}

TEST_F(TravelTicketTest, ReplaceExJoinsTheConditions) {
    EXPECT_EQ(iTravelTicket::replaceEx("A~Ex~B~Ex~", {}), "AB~Ex~") << "only the first, by nothing";
    // The filled list brings its own leading space and brackets, which is why the templates have
    // no space before ~Ex~. A template without the placeholder is returned unchanged and the
    // conditions are dropped.
    EXPECT_EQ(iTravelTicket::replaceEx("A~Ex~", {"x", "y"}), "A (x, y)");
    EXPECT_EQ(iTravelTicket::replaceEx("No place", {"x"}), "No place");
}

TEST_F(TravelTicketTest, NotifyCompletesReachTicketsOfItsType) {
    // The points are powers of two, so the reached sum names the completed tickets: 3 can only be
    // the first and second rows. All seven add up to 127, below the limit of 255 at which a
    // travel's sum stops.
    cTravel& made = travel({{"Cove_A", "Reach", "Through", "-", "1", "0", "-"},
                            {"Cove_A", "Reach", "Through", "-", "2", "0", "TimeLimit_10"},
                            {"Cove_A", "Reach", "Mastery", "-", "4", "0", "-"},
                            {"Cove_A", "Reach", "Mastery", "-", "8", "0", "TimeLimit_10"},
                            {"Cove_A", "Reach", "Point", "-", "16", "0", "-"},
                            {"Cove_A", "Reach", "Through", "-", "32", "0", "Night"},
                            {"Cove_B", "Reach", "Through", "-", "64", "0", "-"}});
    struct Case {
        const char* area;
        uint8_t type;
        float playFrames;
        // The value 0x2 forbids tickets with a time limit and 0x1 does not, as the cases show; no
        // value at all also leaves them allowed.
        std::optional<uint32_t> areaFlags;
        uint16_t reached;  // the points of the tickets completed
    };
    const Case cases[] = {
        {"Cove_A", cRTTicketReach::TYPE_THROUGH, 0.0f, std::nullopt, 1 + 2},
        {"Cove_A", cRTTicketReach::TYPE_THROUGH, 599.0f, 0x1u, 1 + 2},
        {"Cove_A", cRTTicketReach::TYPE_THROUGH, 600.0f, std::nullopt, 1},  // the limit has passed
        {"Cove_A", cRTTicketReach::TYPE_THROUGH, 0.0f, 0x2u, 1},            // the area forbids the limit
        {"Cove_A", cRTTicketReach::TYPE_MASTERY, 0.0f, std::nullopt, 4 + 8},
        {"Cove_A", cRTTicketReach::TYPE_MASTERY, 0.0f, 0x3u, 4},
        {"Cove_B", cRTTicketReach::TYPE_THROUGH, 0.0f, std::nullopt, 64},
        {"Cove_C", cRTTicketReach::TYPE_THROUGH, 0.0f, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Both groups are reset, not just the current one, because the sum below covers the whole
        // travel and a Cove_B ticket left complete would spoil the next case.
        for (const auto& stage : made.getStages())
            for (const auto& ticket : stage->mTickets) ticket->reset();
        // Cleared for each case, so the size checked below counts only the recounts caused by this
        // one notification.
        mWorld.mStatistics.clear();
        mWorld.mStagePlayFrames = c.playFrames;
        mWorld.mAreaFlags = c.areaFlags;
        // The area passed in picks the group. Cove_A stays current throughout, yet the Cove_B case
        // completes the Cove_B ticket, unlike dispatchMessage, which goes by the current area.
        cTravel::notifyTickets(hash(c.area), c.type);
        EXPECT_EQ(made.countProgress().mReached, c.reached)
            << c.area << " " << int{c.type} << " " << c.playFrames;
        // A completion recounts the progress once; none leaves it alone.
        EXPECT_EQ(mWorld.mStatistics.size(), c.reached ? 1u : 0u) << c.area;
    }
    // At night the night ticket joins.
    for (const auto& ticket : tickets(made)) ticket->reset();
    mSpec->getDate()->mSunDirection.y = -1.0f;
    mWorld.mAreaFlags.reset();
    cTravel::notifyTickets(hash("Cove_A"), cRTTicketReach::TYPE_THROUGH);
    EXPECT_EQ(made.countProgress().mReached, 1 + 2 + 32);
}

TEST_F(TravelTicketTest, SaveTextsRoundTripThroughTheEventBlock) {
    // The entry has to exist before the travel is built, as the last row names it.
    entry(5, "Fire");
    cTravel& made = travel({{"Cove_A", "Reach", "Through", "-", "1", "0", "-"},
                            {"Cove_A", "Action", "Parry", "5", "1", "0", "-"},
                            {"Cove_A", "EnemyDestroy", "-", "20", "1", "0", "-"},
                            {"Cove_A", "EnemyDamage", "-", "10", "1", "0", "-"},
                            {"Cove_A", "EnemyDebuff", "-", "9", "1", "0", "-"},
                            {"Cove_A", "GetItem", "-", "M:Wood 10", "1", "0", "Day1"},
                            {"Cove_A", "GetKohaku", "-", "900", "1", "0", "Day1"},
                            {"Cove_A", "BgGimmick", "KinokoBound", "4", "1", "0", "-"},
                            {"Cove_A", "MinePoint", "Mine", "5", "1", "0", "-"},
                            {"Cove_A", "EventFlag", "-", "Lamp", "1", "0", "-"},
                            {"Cove_A", "PlayerEnchant", "-", "Fire", "1", "0", "-"}});
    auto& all = tickets(made);
    // One text per ticket, in row order. Tickets without a count save only the completion digit,
    // counting ones add the count, and the two Day1 tickets add a third number with six decimals.
    // The MinePoint value is 2147483905, above the signed 32-bit range, so it survives only if it
    // is read and written as unsigned.
    const std::vector<std::string> saved = {"1",
                                            "0:3",
                                            "0:12",
                                            "1",
                                            "0:7",
                                            "0:4:30.500000",
                                            "0:250:48.000000",
                                            "0:2",
                                            "0:" + std::to_string(0x80000101u),
                                            "1",
                                            "1"};
    for (size_t i = 0; i < all.size(); ++i) {
        // The completion digit is applied by the test, while loadSaveText gets the whole split
        // text, digit included, and takes the rest from it.
        const std::vector<std::string> parts = Vx::splitString(saved[i], ':');
        all[i]->mComplete = parts[0] == "1";
        all[i]->loadSaveText(parts);
    }
    cBackupSpecEvent block;
    mEvent->captureBackup(block);
    // Without the reset the comparison would pass even if restoreBackup did nothing, as the
    // tickets would still hold the values loaded above.
    for (auto& ticket : all) ticket->reset();
    mEvent->restoreBackup(block);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->makeSaveText(), saved[i]) << i;

    // "0:12" gives an incomplete EnemyDestroy ticket with twelve defeats.
    cBackupSpecEvent single;
    // The texts belong to the area's tickets by position, so the third one lands on the
    // EnemyDestroy row. The list may be shorter than the eleven tickets.
    single.mTravels = {{"Cove_A", {"1", "1:1", "0:12"}}};
    mEvent->restoreBackup(single);
    EXPECT_EQ(all[2]->mComplete, 0);
    EXPECT_EQ(all[2]->makeProgressText(), "12/20");
}

TEST_F(TravelTicketTest, ProgressSumsStopAt255) {
    // 200 + 100 + 5 = 305, and a byte would wrap that to 305 - 256 = 49. The points are spread
    // over two groups, so the limit applies to the travel as a whole.
    cTravel& made = travel({{"Cove_A", "EventFlag", "-", "Lamp", "200", "0", "-"},
                            {"Cove_A", "EventFlag", "-", "Count", "100", "0", "-"},
                            {"Cove_B", "EventFlag", "-", "Ratio", "5", "0", "-"}});
    // Completion is set directly, since only the sums are of interest and no message is needed for
    // them.
    for (const auto& stage : made.getStages())
        for (const auto& ticket : stage->mTickets) ticket->mComplete = 1;
    EXPECT_EQ(made.countProgress().mTotal, 255) << "305 points, not the wrapped 49";
    EXPECT_EQ(made.countProgress().mReached, 255);
    // The game state's sums over its travels are 16-bit.
    travel({{"Cove_A", "EventFlag", "-", "Lamp", "100", "0", "-"}}, false);
    EXPECT_EQ(mEvent->countTravelProgress().mTotal, 355);
}

}  // namespace
