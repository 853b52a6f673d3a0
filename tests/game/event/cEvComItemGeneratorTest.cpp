/*
 * Tests an event component that hands out items when its event is switched off. The fixture reads
 * the component from a JSON body, replaces its integer random source with a queue of draws, and
 * the tests then call onVisible. Results are read from the inventory, the discovery scripts, the
 * pickups and the event's once record. Items are given in one of two ways: a single roll straight
 * into the inventory, or one roll per pickup. Draws are used in order, the drop point's phase
 * before the picks, so the queue has to be filled first.
 */
#include "event/cEvComItemGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/sItemObject.h"
#include "event/cEvComItemDropData.h"
#include "game/event/GatheringTestSupport.h"
#include "items/cFoodDatabase.h"

namespace yoha::test {
namespace {

using Gen = cEvComItemGenerator;
using Vx::Vec3;

constexpr const char* kKinds = R"({"-":[{"Name":"Material","mGetSize":10,"RelatedItems":"Wood"},)"
                               R"({"Name":"Mineral","mGetSize":10,"RelatedItems":"Ore"}]})";
constexpr uint32_t kEventHash = 0xC0FFEE;

// Adds a pickup manager and a prepared once record to the gathering fixture. The pickup kinds are
// not read here, so a test that wants pickups calls setUpKinds() before the drop.
class ItemGeneratorTest : public GatheringFixture {
protected:
    void SetUp() override {
        GatheringFixture::SetUp();
        mPickups = std::make_unique<sItemObject>();
        mEvent->mHash = kEventHash;
        mSpec->getEvent()->mOnces[kEventHash] = {0, mStage->getId()};
    }
    void TearDown() override {
        // The sets let their pickups go before the scheduler deletes them.
        mPickups.reset();
        GatheringFixture::TearDown();
    }
    void setUpKinds() {
        writeData(sItemObject::kFilePath, kKinds);
        mPickups->setup();
    }
    // The body goes inside the array brackets, so it has to be a whole JSON object with its
    // braces. Clearing the components first leaves the new generator as the one findComponent
    // returns, and a reference from an earlier call must not be used after it.
    Gen& make(const std::string& body) {
        const std::string text = R"({"Event":[{"EvCom_ItemGenerator":[)" + body + "]}]}";
        mEvent->mComponents.clear();
        mEvent->readEventJson(parseObject(text));
        auto* generator = static_cast<Gen*>(mEvent->findComponent(iEventComponent::TYPE_ITEM_GENERATOR));
        EXPECT_NE(generator, nullptr) << text;
        generator->mRandom.mInt = [this](int32_t a, int32_t b) { return drawInt(a, b); };
        return *generator;
    }
    std::vector<tItemObject*> pickups(const char* kind) const {
        const cItemObjectSet* set = mPickups->findSet(Vx::hashString(kind));
        return set ? set->getObjects() : std::vector<tItemObject*>{};
    }
    uint8_t once() const { return mSpec->getEvent()->getOnce(kEventHash); }

    std::unique_ptr<sItemObject> mPickups;
};

// Splits the 1000 possible draws in halves: 0 to 499 gives ore, 500 to 999 gives wood. The draws
// of 499 and 600 used below rest on this.
constexpr const char* kOreAndWood =
    R"("Items":[{"mPermille":"500","Code":"Item:Ore"},{"mPermille":"500","Code":"Item:Wood"}])";

// --- the weighted list ----------------------------------------------------------------------

TEST_F(ItemGeneratorTest, DropListPicksByRunningChanceAndReadsCategoryAndCode) {
    // The chances add up in file order: ore takes 0 to 299, wood 300 to 499, and the four entries
    // of 5 take 500 to 519. Draws from 520 on belong to no entry and pick nothing.
    cEvComItemDropData list;
    list.read(parseObject(
                  R"({"Items":[{"mPermille":"300","Code":"Item:Ore"},{"mPermille":"200","Code":"Item:Wood"},)"
                  R"({"mPermille":"5","Code":"Food:Rice"},{"mPermille":"5","Code":"Gem:Ruby"},)"
                  R"({"mPermille":"5","Code":"Ore"},{"mPermille":"5","Code":"Item:Ore:2"}]})"),
              "Test");
    ASSERT_EQ(list.mEntries.size(), 6u);
    EXPECT_EQ(list.mEntries[2], (cEvComItemDropData::ENTRY_T{5, 1, Vx::hashString("Rice")}));
    EXPECT_EQ(list.mEntries[3].mCategory, cEvComItemDropData::kUnknownCategory);
    EXPECT_EQ(list.mEntries[4], (cEvComItemDropData::ENTRY_T{5, 0, 0})) << "a code without a colon";
    EXPECT_EQ(list.mEntries[5], (cEvComItemDropData::ENTRY_T{5, 0, 0})) << "three parts";

    const struct {
        int32_t mDraw;
        const iDatabase* mItem;
    } cases[] = {
        {0, mOre},      {299, mOre},   {300, mWood}, {499, mWood}, {500, nullptr} /* Rice is unknown */,
        {520, nullptr}, {999, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(list.pick(c.mDraw), c.mItem) << c.mDraw;

    // An absent member keeps the list; one of the wrong type is logged and keeps it too.
    list.read(parseObject("{}"), "Test");
    EXPECT_EQ(list.mEntries.size(), 6u);
    mark();
    list.read(parseObject(R"({"Items":{"mPermille":"1"}})"), "Test");
    EXPECT_EQ(list.mEntries.size(), 6u);
    EXPECT_NE(logSinceMark().find("Test: Items: not an array"), std::string::npos);
}

// --- generating -----------------------------------------------------------------------------

TEST_F(ItemGeneratorTest, NothingIsGeneratedWithoutTheSwitchASetUpOwnerOrAPlayer) {
    // The first row meets the conditions and each later one breaks a single condition. The one
    // entry has a chance of 1000, so no draw can miss and a count of 0 comes from the condition
    // alone.
    const struct {
        const char* mLabel;
        const char* mFlag;
        bool mOwnerUpdated;
        bool mPlayer;
        bool mVisible;
        int32_t mCount;
    } cases[] = {
        {"switched off", "GenerateObjectOff,", true, true, false, 1},
        {"shown again", "GenerateObjectOff,", true, true, true, 0},
        {"no GenerateObjectOff", "", true, true, false, 0},
        {"owner not yet updated", "GenerateObjectOff,", false, true, false, 0},
        {"no player", "GenerateObjectOff,", true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Rows share one inventory and one HUD; without this clearing, and killGroup(2) at the
        // end, ore and discoveries of an earlier row would be counted again.
        mSpec->getDb()->clearItems();
        mObject->putState(iBgObject::STATE_UPDATED, c.mOwnerUpdated);
        if (!c.mPlayer) mCharacters->getTeam(0).erase(mPlayer.get());
        Gen& generator = make(std::string(R"({"Flag":")") + c.mFlag +
                              R"(","Items":[{"mPermille":"1000","Code":"Item:Ore"}]})");
        generator.onVisible(c.mVisible);
        EXPECT_EQ(countOf(mOre), c.mCount);
        EXPECT_EQ(discoveryCount(), static_cast<size_t>(c.mCount));
        if (!c.mPlayer) mCharacters->getTeam(0).add(mPlayer.get());
        mHud->killGroup(2);
    }
}

TEST_F(ItemGeneratorTest, InventoryModeRollsOnceAndShowsOneDiscoveryOnTheCircle) {
    Gen& generator =
        make(R"({"Flag":"GenerateObjectOff,","mMultiple":"3","mOffset":"10,20,30","mRadius":"50",)" +
             std::string(kOreAndWood) + "}");
    // The phase (a quarter turn: straight along +x), then the pick.
    mInts = {0x3FFFFFFF, 600};
    generator.onVisible(false);
    EXPECT_EQ(countOf(mWood), 3);
    EXPECT_EQ(countOf(mOre), 0) << "one roll only";
    EXPECT_EQ(generator.mCount, 3);
    ASSERT_EQ(discoveryCount(), 1u);
    tScriptCmdHud* script = firstDiscovery();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getGroupKey(), 2);
    EXPECT_EQ(script->getIntArguments(), std::vector<int32_t>{13});
    const std::vector<float> at = script->getFloatArguments();
    ASSERT_EQ(at.size(), 3u);
    // Offset x 10 plus the event's 100 gives 110, and the radius of 50 along +x gives 160. The
    // offset's z of 30 is not kept: the drop point has z 0.
    EXPECT_NEAR(at[0], 160.0f, 0.01f) << "the event's matrix moves the offset to x 110";
    EXPECT_NEAR(at[1], 20.0f, 0.01f);
    EXPECT_EQ(at[2], 0.0f);
    EXPECT_EQ(once(), 0) << "not GlobalOnce";

    // Radius 0: the transformed offset itself, z 0.
    generator.mRadius = 0.0f;
    mInts = {12345, 0};
    EXPECT_EQ(generator.getDropPoint(), Vec3(110.0f, 20.0f, 0.0f));
}

TEST_F(ItemGeneratorTest, PickupModeRollsEachItemAndDropsThemAtOnePoint) {
    setUpKinds();
    Gen& generator = make(R"({"Flag":"GenerateObjectOff,ItemObject,GlobalOnce,","mMultiple":"3",)" +
                          std::string(kOreAndWood) + "}");
    EXPECT_TRUE(generator.usesGlobalOnce());
    // The phase, then three picks: ore, wood, ore.
    mInts = {0, 100, 900, 499};
    generator.onVisible(false);
    const std::vector<tItemObject*> ore = pickups("Mineral");
    const std::vector<tItemObject*> wood = pickups("Material");
    ASSERT_EQ(ore.size(), 2u);
    ASSERT_EQ(wood.size(), 1u);
    for (const tItemObject* pickup : {ore[0], ore[1], wood[0]}) {
        EXPECT_EQ(pickup->mAutoTime, Gen::kPickupLife);
        ASSERT_EQ(pickup->mItems.size(), 1u);
        // Here mMultiple is the number of rolls, each with a pickup of one piece, whereas in
        // inventory mode it multiplies the result of one roll. mCount comes to 3 either way.
        EXPECT_EQ(pickup->mItems[0].mCount, 1);
        EXPECT_EQ(pickup->mMatrix.getTranslation(), wood[0]->mMatrix.getTranslation()) << "one point for all";
    }
    EXPECT_EQ(ore[0]->mItems[0].mpDatabase, mOre);
    EXPECT_EQ(wood[0]->mItems[0].mpDatabase, mWood);
    EXPECT_EQ(generator.mCount, 3);
    EXPECT_EQ(countOf(mOre), 0) << "pickups are not in the inventory yet";
    EXPECT_EQ(discoveryCount(), 0u);
    EXPECT_EQ(once(), 1);
}

TEST_F(ItemGeneratorTest, APickupThatCannotBeMadeEndsTheDropWithoutTheOnceRecord) {
    // No kinds read: no pickup can be made.
    Gen& generator = make(R"({"Flag":"GenerateObjectOff,ItemObject,GlobalOnce,","mMultiple":"3",)" +
                          std::string(kOreAndWood) + "}");
    generator.onVisible(false);
    // The first failure stops the drop, so nothing is counted and the once record keeps its 0,
    // unlike a roll that merely finds no item.
    EXPECT_EQ(generator.mCount, 0);
    EXPECT_EQ(once(), 0);

    // An empty roll still sets the record.
    Gen& empty =
        make(R"({"Flag":"GenerateObjectOff,GlobalOnce,","Items":[{"mPermille":"10","Code":"Item:Ore"}]})");
    // The pick of 500 lies far beyond the single chance of 10, so the roll is carried out but
    // gives nothing. The record was still 0 after the case above, so the 1 below belongs to this
    // roll.
    mInts = {0, 500};
    empty.onVisible(false);
    EXPECT_EQ(countOf(mOre), 0);
    EXPECT_EQ(once(), 1);
}

// --- JSON -------------------------------------------------------------------------------------

TEST_F(ItemGeneratorTest, JsonIsWrittenAndReadBackByteForByte) {
    Gen& generator =
        make(R"({"Flag":"ItemObject,NoForce,","mMultiple":"2","mOffset":"1,2.5,0","mRadius":"40",)"
             R"("Items":[{"mPermille":"700","Code":"Item:Wood"},{"mPermille":"300","Code":"Item:Ore"}]})");
    EXPECT_EQ(generator.mFlags, Gen::FLAG_ITEM_OBJECT | Gen::FLAG_NO_FORCE);
    std::string written;
    generator.writeComponentJson(written);
    // The writer puts the ore of 300 before the wood of 700 although the input has them the other
    // way round, and reading this text back keeps that order. The closing "_e" member has no comma
    // after it, so the members before it can end in one.
    const std::string expected =
        "\t\t\t\t\"EvCom_ItemGenerator\":[{\n"
        "\t\t\t\t\t\"Flag\"\t: \"ItemObject,NoForce,\",\n"
        "\t\t\t\t\t\"mMultiple\"\t: \"2\",\n"
        "\t\t\t\t\t\"mOffset\"\t: \"1,2.5,0\",\n"
        "\t\t\t\t\t\"mRadius\"\t: \"40\",\n"
        "\t\t\t\t\t\"Items\":[\n"
        "\t\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\t\"mPermille\"\t: \"300\",\n"
        "\t\t\t\t\t\t\t\"Code\"\t: \"Item:Ore\"\n"
        "\t\t\t\t\t\t},\n"
        "\t\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\t\"mPermille\"\t: \"700\",\n"
        "\t\t\t\t\t\t\t\"Code\"\t: \"Item:Wood\"\n"
        "\t\t\t\t\t\t}\n"
        "\t\t\t\t\t],\n"
        "\t\t\t\t\t\"_e\":0\n"
        "\t\t\t\t}],\n";
    EXPECT_EQ(written, expected);
    // A clone keeps the settings with a fresh count.
    generator.mCount = 9;
    const auto copy = generator.clone();
    const auto& copied = static_cast<const Gen&>(*copy);
    EXPECT_EQ(copied.mMultiple, 2);
    EXPECT_EQ(copied.mItems.mEntries, generator.mItems.mEntries);
    EXPECT_EQ(copied.mCount, 0);
    const std::string body =
        written.substr(written.find('[') + 1, written.rfind(']') - written.find('[') - 1);
    std::string rewritten;
    make(body).writeComponentJson(rewritten);
    EXPECT_EQ(rewritten, written);

    // Defaults: "Flag" still written (empty), the rest left out; an unknown item is logged and
    // written with an empty code.
    mark();
    std::string bare;
    make(R"({"Items":[{"mPermille":"1000","Code":"Item:Gone"}]})").writeComponentJson(bare);
    EXPECT_NE(bare.find("\"Flag\"\t: \"\",\n"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("mMultiple"), std::string::npos);
    EXPECT_EQ(bare.find("mOffset"), std::string::npos);
    EXPECT_EQ(bare.find("mRadius"), std::string::npos);
    EXPECT_NE(bare.find("\"Code\"\t: \"\"\n"), std::string::npos) << bare;
    EXPECT_NE(logSinceMark().find("cEvComItemDropData::writeInternal: Item not found"), std::string::npos);
}

// Runs without the fixture, so there is no game state to look the item up in. The request starts
// with a kohaku amount and two items to show that the call resets both: one item of count 1
// remains, and its database entry stays null.
TEST(ItemObjectParamTest, OneItemOfTheCategoryAndCodeUnderTheKind) {
    PICKUP_REQUEST_T request;
    request.mKohaku = 5;
    request.mItems.resize(2);
    makeItemObjectParam(request, 77, 0, Vx::hashString("Ore"));
    EXPECT_EQ(request.mKey, 77u);
    ASSERT_EQ(request.mItems.size(), 1u);
    EXPECT_EQ(request.mItems[0].mpDatabase, nullptr) << "no game state: no entry";
    EXPECT_EQ(request.mItems[0].mCount, 1);
    EXPECT_EQ(request.mKohaku, 0u);
}

}  // namespace
}  // namespace yoha::test
