/*
 * Checks how the two ingredient texts of a recipe become requirements and which selections of food
 * these allow over a stock. parse() and collect() both analyse into the same mList, and each
 * analysis replaces the one before. In the described lists, 0[...] needs all of its elements,
 * 1[...] needs one of them, and an M marks the main food, which comes from the second text. The
 * last tests add event flags and the set-up of the whole database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/village/FoodTestSupport.h"
#include "state/cSpecEvent.h"

namespace yoha::test {
namespace {

class cNeedFoodstuffListTest : public FoodFixture {
protected:
    // Returns the description and leaves mList filled, so a test can go on to look at its flags
    // and elements.
    std::string parse(const std::string& text0, const std::string& text1 = "") {
        cNeedFoodstuffList::analyze(mList, text0, text1, &db());
        return describe(mList);
    }
    // The selections of a recipe over the stock, one line per selection: main food, then uses.
    std::vector<std::string> collect(const std::string& text0, const std::string& text1,
                                     const std::vector<cFoodStuffHas>& stock,
                                     std::vector<uint16_t> picks = {}, uint8_t orderMode = 0) {
        cNeedFoodstuffList::analyze(mList, text0, text1, &db());
        // Carries data both ways: the order mode and the picks go in, the menus come out.
        cNeedFoodstuffList::RESULT_T result;
        result.mOrderMode = orderMode;
        result.mPicks = std::move(picks);
        // The dish only labels the menus. The requirements used are those of mList, not the dish's
        // own.
        mList.collectUsableFoods(result, dish("Staple_Onigiri"), stock);
        std::vector<std::string> lines;
        for (const cFoodMenu& menu : result.mMenus) {
            EXPECT_EQ(menu.mpDatabase, dish("Staple_Onigiri"));
            // A line reads "Grain_Rice 2:Grain_Rice:1": the main food, then each use as stack
            // handle, food and units. A recipe without a main food starts with "-".
            lines.push_back(std::string(menu.mpMainFood ? menu.mpMainFood->mCodeText : "-") + " " +
                            describe(menu.mUses));
        }
        return lines;
    }

    cNeedFoodstuffList mList;
};

// Single foods joined by & share one all-of requirement, while a sub-category becomes a one-of
// requirement of its own: "Grain_Rice&Vegetable/2" gives 0[Grain_Rice] 1[Vegetablex2]. A lone
// token is also one-of. The all-of requirement comes first, even when the bracket stands first in
// the text.
TEST_F(cNeedFoodstuffListTest, TextsBecomeRequirements) {
    // The number after the slash may be hex, and 0 is kept as a count, but a slash with nothing
    // after it drops the token. "*Ex" alone sets FLAG_NEVER, while next to a joined food it is an
    // unknown code that is logged and skipped, and the food stays.
    const struct {
        const char* mText0;
        const char* mText1;
        const char* mWant;
        uint8_t mFlags;
        const char* mLog;  // a line the parse logs, or null
    } cases[] = {
        {"Meat_Boar/2", "", "1[Meat_Boarx2]", 0, nullptr},
        {"Grain_Rice&Vegetable/2", "", "0[Grain_Rice] 1[Vegetablex2]", 0, nullptr},
        {"Meat|Seafood", "", "1[Meat,Seafood]", 0, nullptr},
        {"(Meat_Boar|Meat_Deer)&Grain_Rice", "", "0[Grain_Rice] 1[Meat_Boar,Meat_Deer]", 0, nullptr},
        {"", "Grain", "1M[Grain]", 0, nullptr},
        {" Meat_Boar & Meat_Deer ", "Grain|Flag_Rice", "0[Meat_Boar,Meat_Deer] 1M[Grain,Flag_Rice]", 0,
         nullptr},
        {"Meat_Boar/0x3", "", "1[Meat_Boarx3]", 0, nullptr},
        {"Meat_Boar/0", "", "1[Meat_Boarx0]", 0, nullptr},
        // Extension codes.
        {"*Ex", "", "", cNeedFoodstuffList::FLAG_NEVER, nullptr},
        {"*Ex", "Grain", "1M[Grain]", cNeedFoodstuffList::FLAG_NEVER, nullptr},
        {"*Ex:Saiken&Meat_Boar", "", "0[Meat_Boar]", cNeedFoodstuffList::FLAG_SAIKEN, nullptr},
        {"*Ex&Meat_Boar", "", "0[Meat_Boar]", 0, "Unknown ExCode (*Ex)"},
        {"*Ex:Foo|Meat_Deer", "", "1[Meat_Deer]", 0, "Unknown ExCode (*Ex:Foo)"},
        // Broken and empty texts.
        {"Meat_Boar|Meat_Deer)", "", "1[Meat_Boar,Meat_Deer]", 0, "Wrong code ')' (Meat_Boar|Meat_Deer))"},
        {"-", "-", "", 0, nullptr},
        {"", "", "", 0, nullptr},
        {"Meat_Boar/", "", "", 0, nullptr},
        // A parenthesised token with its mode still open is one of.
        {"(Meat_Boar)&Grain_Rice", "", "0[Grain_Rice] 1[Meat_Boar]", 0,
         "Open mode before ')' ((Meat_Boar)&Grain_Rice)"},
        // Element order: single foods by row, sub-categories, flags with the unknown one last.
        {"Flag_Oops|Flag_Kunsei|Grain|Meat_Deer|Meat|Meat_Boar|Flag_Rice", "",
         "1[Meat_Boar,Meat_Deer,Meat,Grain,Flag_Rice,Flag_Kunsei,flag?]", 0, nullptr},
        // Unknown names.
        {"Meat_Nothing|Meat_Boar", "", "1[Meat_Boar,?]", 0, "Meat_Nothing"},
        {"Oddity|Meat", "", "1[Meat,sub?]", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mText0) + " / " + c.mText1);
        restartLogger();  // the error level writes only a logger's first lines
        mark();
        EXPECT_EQ(parse(c.mText0, c.mText1), c.mWant);
        EXPECT_EQ(mList.mFlags, c.mFlags);
        // A null mLog leaves the log unchecked; it does not demand that nothing is logged.
        if (c.mLog) {
            // Counted before the second analysis below, which could log the same line again.
            EXPECT_EQ(countSinceMark(c.mLog), 1u) << logSinceMark();
        }
        // Analysing again replaces what the list held.
        EXPECT_EQ(parse(c.mText0, c.mText1), c.mWant);
    }
}

TEST_F(cNeedFoodstuffListTest, ElementsMatchStock) {
    // Two units let "/2" match and "/3" fail: an element checks the amount as well as the food.
    const cFoodStuffHas boar = has(1, "Meat_Boar", 2);
    const cFoodStuffHas rice = has(2, "Grain_Rice", 1);
    const cFoodStuffHas ayu = has(3, "Seafood_Ayu", 1);
    const cFoodStuffHas odd = has(4, "Oddity_Thing", 1);
    // Nine units but no food entry: the amount alone must not make any element match.
    const cFoodStuffHas nothing(5, nullptr, 9);
    const struct {
        const char* mText;
        std::vector<bool> mWant;  // boar, rice, ayu, odd, nothing
    } cases[] = {
        {"Meat_Boar/2", {true, false, false, false, false}},
        {"Meat_Boar/3", {false, false, false, false, false}},
        {"Meat_Nothing", {false, false, false, false, false}},
        {"Grain", {false, true, false, false, false}},
        {"Oddity", {false, false, false, true, false}},
        {"Flag_Rice", {false, true, false, false, false}},
        {"Flag_Kunsei", {false, false, true, false, false}},
        {"Flag_Oops", {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mText);
        parse(c.mText);
        ASSERT_EQ(mList.mRequirements.size(), 1u);
        // One token gives one requirement with one element. The reference points into mList and
        // lasts until the next parse().
        const iNeedFoodstuffElem& element = *mList.mRequirements[0]->mElements[0];
        std::vector<bool> got;
        // The order has to follow the columns of mWant, as the results are compared by position.
        for (const cFoodStuffHas* s : {&boar, &rice, &ayu, &odd, &nothing})
            got.push_back(element.matches(*s));
        EXPECT_EQ(got, c.mWant);
    }
}

TEST_F(cNeedFoodstuffListTest, MatchingTakesFromACopy) {
    // A one-of requirement takes from one stack, the copy keeps the rest.
    parse("Meat_Boar/3");
    // Refers into mList, so it must not be used after collect() below has analysed into that list
    // again.
    const cNeedFoodstuff& need = *mList.mRequirements[0];
    for (const uint32_t units : {2u, 3u, 5u}) {
        SCOPED_TRACE(units);
        // Built anew in each round because match() takes units out of the list it is given.
        std::vector<cFoodStuffHas> stock = {has(7, "Meat_Boar", units), has(8, "Grain_Rice", 1)};
        std::vector<cFoodStuffUse> uses;
        const bool matched = need.match(uses, stock, 0);
        EXPECT_EQ(matched, units >= 3);
        EXPECT_EQ(describe(uses), units >= 3 ? "7:Meat_Boar:3" : "");
        // From 5 units 2 are left, from 3 the stack disappears, and with 2 the match fails and
        // takes nothing. The first and last case therefore show the same text for different
        // reasons.
        EXPECT_EQ(describe(stock), units == 5 ? "7:2 8:1" : units == 3 ? "8:1" : "7:2 8:1");
    }

    const std::vector<cFoodStuffHas> stock = {has(7, "Meat_Boar", 5)};
    EXPECT_EQ(collect("Meat_Boar/3", "", stock), std::vector<std::string>{"- 7:Meat_Boar:3"});
    EXPECT_EQ(describe(stock), "7:5") << "the caller's list stays as it was";
    // Too few units give no menu at all rather than a partial one.
    EXPECT_TRUE(collect("Meat_Boar/3", "", {has(7, "Meat_Boar", 2)}).empty());
}

TEST_F(cNeedFoodstuffListTest, Selections) {
    // The fish stands first in the stock and the boar second, so an order taken from the stock
    // would show up in the picks.
    const std::vector<cFoodStuffHas> meatAndFish = {has(1, "Seafood_Ayu", 1), has(2, "Meat_Boar", 1)};
    const std::vector<cFoodStuffHas> threeRices = {has(3, "Grain_Mochi", 1), has(1, "Grain_Koshihikari", 1),
                                                   has(2, "Grain_Rice", 4)};
    const std::vector<cFoodStuffHas> oneRiceTwice = {has(1, "Grain_Rice", 1), has(2, "Grain_Rice", 3)};
    // Three meat stacks, hence the "/3" after a meat use: the number of candidates to pick from.
    // After Meat_Deer has used up stack 4, "Meat|Seafood" has two left and shows "/2".
    const std::vector<cFoodStuffHas> mixed = {has(1, "Meat_Boar", 3), has(2, "Grain_Rice", 1),
                                              has(3, "Meat_Boar", 2), has(4, "Meat_Deer", 1)};
    const struct {
        const char* mWhat;
        const char* mText0;
        const char* mText1;
        const std::vector<cFoodStuffHas>* mpStock;
        // The position in the list is that of the use, the value is the candidate. {0, 2} takes
        // the first rice and the third meat, stack 4. A value past the end takes the last
        // candidate, and a missing one counts as 0.
        std::vector<uint16_t> mPicks;
        // With 0 the uses are sorted by food row, with 1 they stay in the order in which they were
        // matched.
        uint8_t mOrderMode;
        // Empty when the recipe cannot be made. With a main food there is one line per different
        // food, so two stacks of the same rice give one line, from the first stack.
        std::vector<std::string> mWant;
    } cases[] = {
        // Candidates come in element order (Meat before Seafood), not in stock order.
        {"pick 0", "Meat|Seafood", "", &meatAndFish, {0}, 0, {"- 2:Meat_Boar:1/2"}},
        {"pick 1", "Meat|Seafood", "", &meatAndFish, {1}, 0, {"- 1:Seafood_Ayu:1/2"}},
        {"pick 5 of two", "Meat|Seafood", "", &meatAndFish, {5}, 0, {"- 1:Seafood_Ayu:1/2"}},
        {"no picks", "Meat|Seafood", "", &meatAndFish, {}, 0, {"- 2:Meat_Boar:1/2"}},
        {"a main food each",
         "",
         "Grain",
         &threeRices,
         {},
         0,
         {"Grain_Rice 2:Grain_Rice:1", "Grain_Koshihikari 1:Grain_Koshihikari:1",
          "Grain_Mochi 3:Grain_Mochi:1"}},
        {"one food in two stacks", "", "Grain", &oneRiceTwice, {}, 0, {"Grain_Rice 1:Grain_Rice:1"}},
        {"main after the rest", "Meat_Boar", "Grain_Rice/2", &oneRiceTwice, {}, 0, {}},
        {"sorted by row", "Grain_Rice&Meat", "", &mixed, {}, 0, {"- 1:Meat_Boar:1/3 2:Grain_Rice:1"}},
        {"matching order", "Grain_Rice&Meat", "", &mixed, {}, 1, {"- 2:Grain_Rice:1 1:Meat_Boar:1/3"}},
        {"picks count uses", "Grain_Rice&Meat", "", &mixed, {0, 2}, 1, {"- 2:Grain_Rice:1 4:Meat_Deer:1/3"}},
        {"all of takes every stack",
         "Meat_Boar/2&Grain_Rice",
         "",
         &mixed,
         {},
         0,
         {"- 1:Meat_Boar:2 3:Meat_Boar:2 2:Grain_Rice:1"}},
        {"all of needs every element", "Meat_Boar&Seafood_Ayu", "", &mixed, {}, 0, {}},
        {"taken units are gone",
         "Meat_Deer&Meat|Seafood",
         "",
         &mixed,
         {},
         0,
         {"- 1:Meat_Boar:1/2 4:Meat_Deer:1"}},
        {"main food from what is left",
         "Meat_Deer",
         "Meat",
         &mixed,
         {},
         0,
         {"Meat_Boar 1:Meat_Boar:1 4:Meat_Deer:1"}},
        {"never offered", "*Ex", "Grain", &threeRices, {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Whole lists are compared, so an extra selection or another order fails as well.
        EXPECT_EQ(collect(c.mText0, c.mText1, *c.mpStock, c.mPicks, c.mOrderMode), c.mWant);
    }
}

// Either flag is enough by itself to open a recipe marked FLAG_SAIKEN.
TEST_F(cNeedFoodstuffListTest, RebuiltHouseRecipesWaitForTheirFlags) {
    // The flag table has to be in place before the event set-up, since the flags are addressed by
    // name below.
    resident("Param/Game/EventFlag.csv",
             flagTable({"FreePlay,bool,0,1,-", "699_Sub_Dudavi_IeSaiken_End,bool,0,1,-"}));
    cSpecEvent& event = *mSpec->getEvent();
    event.setup();
    const std::vector<cFoodStuffHas> stock = {has(1, "Meat_Boar", 1)};
    for (const char* flag : {"FreePlay", "699_Sub_Dudavi_IeSaiken_End"}) {
        SCOPED_TRACE(flag);
        // Both are cleared in each round, otherwise the flag of the first round would still hold
        // the recipe open in the second.
        event.setFlagByName("FreePlay", false);
        event.setFlagByName("699_Sub_Dudavi_IeSaiken_End", false);
        // The stock already has the boar, so only the flags can hold the recipe back.
        EXPECT_TRUE(collect("*Ex:Saiken&Meat_Boar", "", stock).empty());
        event.setFlagByName(flag, true);
        EXPECT_EQ(collect("*Ex:Saiken&Meat_Boar", "", stock), std::vector<std::string>{"- 1:Meat_Boar:1"});
    }
}

TEST_F(cNeedFoodstuffListTest, SetUpAnalysesEveryFoodAndDish) {
    resident("Param/Game/EventFlag.csv", flagTable({"FreePlay,bool,0,1,-"}));
    mSpec->setup();
    // No list is left waiting for its analysis once the set-up is done.
    EXPECT_EQ(cNeedFoodstuffList::getPendingCount(), 0u);
    EXPECT_EQ(describe(food<cFoodDatabase>("Process_Kunsei")->mNeeds), "1[Meat_Boarx3]");
    EXPECT_EQ(describe(food<cFoodDatabase>("Meat_Boar")->mNeeds), "");
    EXPECT_EQ(describe(dish("Staple_Onigiri")->mNeeds), "1[Seasoning_Ice] 1M[Grain]");
    EXPECT_EQ(describe(dish("Soup_Saiken")->mNeeds), "0[Meat_Boar]");
    EXPECT_EQ(dish("Soup_Saiken")->mNeeds.mFlags, cNeedFoodstuffList::FLAG_SAIKEN);
    EXPECT_EQ(dish("Soup_Never")->mNeeds.mFlags, cNeedFoodstuffList::FLAG_NEVER);
    ASSERT_EQ(dish("Staple_Onigiri")->mNeeds.getMainRequirements().size(), 1u);
    // The main requirements are pointers to entries of mRequirements, not copies. Here the main
    // food is the second entry, after Seasoning_Ice.
    EXPECT_EQ(dish("Staple_Onigiri")->mNeeds.getMainRequirements()[0],
              dish("Staple_Onigiri")->mNeeds.mRequirements[1].get());
    // A dish names foods of the earlier table; a second set-up does not double anything.
    setupDb();
    // The same text as before, so the second analysis replaced the requirements instead of adding
    // to them.
    EXPECT_EQ(describe(dish("Staple_Onigiri")->mNeeds), "1[Seasoning_Ice] 1M[Grain]");
    EXPECT_EQ(cNeedFoodstuffList::getPendingCount(), 0u);
}

}  // namespace
}  // namespace yoha::test
