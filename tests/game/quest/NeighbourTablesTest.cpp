/*
 * Feeds small in-memory tables and a few raw bytes to the quest, travel, background scene and
 * attack resources, then checks what each keeps in place of the raw cells. Quest rows are filtered
 * and indexed, while the other resources are checked for their names, row counts and readiness.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/cResourceAttack.h"
#include "file/cPath.h"
#include "game/file/GameTableSupport.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceCsvTravel.h"
#include "stage/cResourceCsvBgScene.h"
#include "system/Hash.h"

namespace {

using yoha::test::buildTable;
using yoha::test::csvTable;

TEST(NeighbourTablesTest, QuestRowsSkipSummariesAndTickets) {
    const std::string text =
        csvTable({"Key", "Japanese", "English", "Korean"}, {{"Q_Fish", "J1", "E1", "K1"},
                                                            {"Q_Fish_Summary", "SJ", "SE", "SK"},
                                                            {"Q_Fish-0a-Item M:Wood", "TJ", "TE", "TK"},
                                                            {"Q_Rice", "J2", "E2", "K2"}});
    auto table = std::make_unique<cResourceCsvQuest>(text.data(), static_cast<uint32_t>(text.size()),
                                                     Vx::cPath("Param/Game/Quest/Zuro.csvq"));
    // The owner is set before initialize so that the quests can take it over, as the 6 in the rice
    // quest shows.
    table->mOwner = 6;
    table->initialize();
    EXPECT_TRUE(table->getRows().empty());
    ASSERT_EQ(table->getQuests().size(), 2u);
    const cResourceQuest& rice = *table->getQuests()[1];
    // Skipped rows use up no index: Q_Rice is the fourth row but the second quest, so its index is
    // 1.
    EXPECT_EQ(rice.mIndex, 1);
    EXPECT_EQ(rice.mOwner, 6);
    EXPECT_EQ(rice.mKey, "Q_Rice");
    EXPECT_EQ(rice.mKeyHash, Vx::hashString("Q_Rice"));
    // English fills entry 1 and Korean entry 4, and the other four read the Japanese text.
    const std::string want[6] = {"J2", "E2", "J2", "J2", "K2", "J2"};  // missing languages read column 1
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rice.mNames[i], want[i]) << i;
    EXPECT_EQ(table->findQuest(Vx::hashString("Q_Fish")), table->getQuests()[0].get());
    EXPECT_EQ(table->findQuest(Vx::hashString("Q_Fish_Summary")), nullptr);
}

TEST(NeighbourTablesTest, TablesKeptForLaterReaders) {
    const std::string text =
        csvTable({"Bg", "Kind", "Sub"}, {{"Area_1", "Reach", "Point"}, {"Area_2", "Action", "Parry"}});
    const auto travel = buildTable<cResourceCsvTravel>(text, "Param/Game/Travel/Kin_Main.csvtr");
    EXPECT_EQ(travel->getName(), "Kin_Main");
    EXPECT_EQ(travel->getNameHash(), Vx::hashString("Kin_Main"));
    EXPECT_EQ(travel->getGroups().size(), 2u) << "the rows become the travel's groups";

    // The constructor alone fills the row list here, with no initialize call.
    const cResourceCsvBgScene scene(text.data(), static_cast<uint32_t>(text.size()),
                                    Vx::cPath("Bg/Cove/Cove.csvbs"));
    EXPECT_EQ(scene.getRowList().size(), 2u);
    EXPECT_TRUE(scene.getRows().empty()) << "the scene rows replace the cells";

    const uint8_t bytes[] = {1, 2, 3};
    // Unreadable content is no failure to load: the path is kept, the list stays empty and the
    // resource still reports ready.
    const cResourceAttack attack(bytes, sizeof(bytes), Vx::cPath("Param/Bg/Attack.atk"));
    EXPECT_EQ(attack.getPath(), "Param/Bg/Attack.atk");
    EXPECT_TRUE(attack.getElements().empty()) << "bytes that are no JSON give no attacks";
    EXPECT_EQ(attack.isReady(), 1);
}

}  // namespace
