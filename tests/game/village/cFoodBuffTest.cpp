/*
 * Follows the buff of a meal from item data to its effects and to its saved form. A cFoodBuff
 * collects sources, enchants and two rows of seven values, one to add and one of modifiers; item
 * data is added to it and menus are merged into it. The finished buff acts on the heroine through
 * her passive enchants and, with applyDoping(), on the crop's potentials. The doping values are
 * shared state loaded from Other.json, so tests that need them write the file and load it first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <picojson.h>

#include "FoodTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "state/ShortList.h"

namespace yoha::test {
namespace {

class cFoodBuffTest : public FoodFixture {
protected:
    using Values = std::array<int16_t, cFoodBuff::kValueCount>;

    // Keeps the order of mSources, so the comparisons check the sorting as well as the content.
    // The codes begin with F: for a food and C: for a dish.
    static std::vector<std::string> codes(const cFoodBuff& buff) {
        std::vector<std::string> out;
        for (const iDatabase* source : buff.mSources) out.push_back(source->getItemCode());
        return out;
    }
    static std::vector<int> powers(const std::vector<ENCHANT_VALUE_T>& enchants) {
        std::vector<int> out;
        for (const ENCHANT_VALUE_T& e : enchants) out.push_back(e.mPower);
        return out;
    }
    // Gives an empty object when the root is something else, so a bad text fails the expectation
    // without a crash in the caller.
    static picojson::object parseObject(const std::string& text) {
        picojson::value root;
        const std::string error = picojson::parse(root, text);
        EXPECT_TRUE(error.empty()) << error << "\n" << text;
        return root.is<picojson::object>() ? root.get<picojson::object>() : picojson::object();
    }
    // Database 2 holds the dishes and database 1 the foods. Without a main food the pointer is
    // null, which is a normal menu.
    cFoodMenu menuOf(const std::string& cooking, const char* mainFood = nullptr) {
        cFoodMenu menu;
        menu.mpDatabase = find(2, cooking);
        menu.mpMainFood = mainFood ? find(1, mainFood) : nullptr;
        return menu;
    }
};

TEST_F(cFoodBuffTest, BuffDataAddsUp) {
    // Hp "*20" is a modifier of nothing: her Hp value from it alone is 0.
    const cCookingDatabase* onigiri = dish("Staple_Onigiri");
    cFoodBuff buff;
    buff.addBuffData(onigiri->mBuff);
    // A value written with "*" is collected in mValueMuls, a plain one in mValueAdds, each at the
    // index of its parameter. The two rows are added up apart from each other.
    EXPECT_EQ(buff.mValueMuls, (Values{20, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(buff.mValueAdds, (Values{0, 0, 50, 0, 0, 0, 0}));
    EXPECT_EQ(powers(buff.mEnchants), (std::vector<int>{1, 8}));
    EXPECT_EQ(powers(dish("MainDish_Hot")->mBuff.mEnchants), (std::vector<int>{255}));
    // The heroine reads the buff from the food state, so it has to be stored there before her
    // enchants are updated.
    mSpec->getFood()->mBuff = buff;
    heroine().updatePassiveEnchants();
    EXPECT_EQ(heroine().mFoodBonus[0], 0);
    EXPECT_EQ(heroine().mFoodBonus[2], 50);

    // Sources stay in item order: foods before dishes, whatever the order of adding.
    buff.addBuffData(food<cFoodDatabase>("Grain_Koshihikari")->mBuff);
    buff.addBuffData(food<cFoodDatabase>("Meat_Boar")->mBuff);
    EXPECT_EQ(codes(buff),
              (std::vector<std::string>{"F:Meat_Boar", "F:Grain_Koshihikari", "C:Staple_Onigiri"}));
    // Value 2 is 50 from the onigiri plus 7 from the rice. The enchants below are not sorted like
    // the sources: they stay in the order of adding, 1 and 8 first, then 4.
    EXPECT_EQ(buff.mValueAdds, (Values{10, 0, 57, 0, 0, 0, 0}));
    EXPECT_EQ(powers(buff.mEnchants), (std::vector<int>{1, 8, 4}));

    // Sums stay within ±32767, in both directions and when merged.
    cSpecFoodBuffData big;
    big.mpEntry = find(1, "Meat_Deer");
    big.mValues[0] = 30000;
    big.mValues[1] = -30000;
    // The mark sends value 1 to the modifiers, so one record tests both rows.
    big.mMarks[1] = 1;
    cFoodBuff clamped;
    clamped.addBuffData(big);
    clamped.addBuffData(big);
    // 30000 twice is 60000, held at 32767; the negative sum stops at -32767 and not at -32768, so
    // the range is symmetric.
    EXPECT_EQ(clamped.mValueAdds[0], 32767);
    EXPECT_EQ(clamped.mValueMuls[1], -32767);
    cFoodBuff merged = clamped;
    merged.merge(buff);
    EXPECT_EQ(merged.mValueAdds[0], 32767);
    EXPECT_EQ(merged.mValueAdds[2], 57);
    // The same source added twice is listed twice, and a merge sorts the incoming sources in among
    // those already there.
    EXPECT_EQ(codes(merged), (std::vector<std::string>{"F:Meat_Boar", "F:Meat_Deer", "F:Meat_Deer",
                                                       "F:Grain_Koshihikari", "C:Staple_Onigiri"}));
    EXPECT_EQ(merged.mEnchants.size(), 3u);
}

TEST_F(cFoodBuffTest, MenuBuffWithMainFoodAndSeason) {
    setToday(0);  // spring
    // The dish alone: without a main food nothing else joins in.
    EXPECT_EQ(codes(menuOf("Staple_Onigiri").getFoodBuff()), std::vector<std::string>{"C:Staple_Onigiri"});
    const cFoodBuff spring = menuOf("Staple_Onigiri", "Grain_Koshihikari").getFoodBuff();
    EXPECT_EQ(codes(spring), (std::vector<std::string>{"F:Grain_Koshihikari", "C:Staple_Onigiri"}));
    EXPECT_EQ(spring.mValueAdds, (Values{0, 0, 57, 0, 0, 0, 0}));
    EXPECT_EQ(powers(spring.mEnchants), (std::vector<int>{1, 8, 4}));

    setToday(3);  // summer: the season buff joins
    const cFoodBuff summer = menuOf("Staple_Onigiri", "Grain_Koshihikari").getFoodBuff();
    // Only value 0 differs from spring, by 4. The season buff also counts as a source of its own,
    // which makes three.
    EXPECT_EQ(summer.mValueAdds, (Values{4, 0, 57, 0, 0, 0, 0}));
    EXPECT_EQ(summer.mSources.size(), 3u);

    // No dish, or a food where the dish should be: empty.
    cFoodMenu odd;
    // A food record in the place of the dish. The menu has to check what kind of record it points
    // to before it reads dish data.
    odd.mpDatabase = find(1, "Meat_Boar");
    for (const cFoodMenu& menu : {cFoodMenu(), odd}) {
        const cFoodBuff none = menu.getFoodBuff();
        EXPECT_TRUE(none.mSources.empty());
        EXPECT_EQ(none.mValueAdds, Values{});
    }

    // A meal's menus merge into one buff.
    cFoodBuff meal;
    meal.merge(summer);
    meal.merge(menuOf("MainDish_Hot").getFoodBuff());
    EXPECT_EQ(meal.mValueAdds, summer.mValueAdds);
    // Enchants are appended in the order of merging, so the 255 of the second menu comes last.
    EXPECT_EQ(powers(meal.mEnchants), (std::vector<int>{1, 8, 4, 255}));
    EXPECT_EQ(meal.mSources.size(), 4u);
}

TEST_F(cFoodBuffTest, DopingTable) {
    // The wanted values stand in the order Hp, Strength, Vital, Eat, Luck, Magic. An object
    // replaces the one before it as a whole: in the first case Hp ends at 0 although the first
    // object gave 1.5.
    const struct {
        const char* mWhat;
        const char* mJson;
        std::array<float, 6> mWant;
        const char* mLog;
    } cases[] = {
        {"later object overrides",
         R"({"FoodBuff_DopingValue":[{"Hp":"1.5","Eat":"10"},{"Eat":"20","Luck":5}]})",
         {0, 0, 0, 20, 5, 0},
         nullptr},
        {"all six",
         R"({"FoodBuff_DopingValue":[{"Hp":"1","Strength":"2","Vital":"3","Eat":"4","Luck":"5","Magic":"6"}]})",
         {1, 2, 3, 4, 5, 6},
         nullptr},
        {"not an array",
         R"({"FoodBuff_DopingValue":{"Hp":"1"}})",
         {},
         "is not an array (Param/Game/Other.json)"},
        {"missing", R"({"Other":1})", {}, "is not an array (Param/Game/Other.json)"},
        {"element not an object",
         R"({"FoodBuff_DopingValue":[{"Hp":"1"},2]})",
         {},
         "not an object (Param/Game/Other.json)"},
        {"not a number",
         R"({"FoodBuff_DopingValue":[{"Hp":"nan","Eat":"inf","Luck":"7"}]})",
         {0, 0, 0, 0, 7, 0},
         "Hp is not a number"},
        {"wrong type",
         R"({"FoodBuff_DopingValue":[{"Hp":[1],"Eat":"2"}]})",
         {0, 0, 0, 2, 0, 0},
         "Hp is not a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        writeData("Param/Game/Other.json", c.mJson);
        // Starts an empty log, so a message found below comes from this load.
        restartLogger();
        // Each load begins again from zeros. The cases that are not valid arrays follow one that
        // fills all six values, and none of those may be left over.
        loadFoodBuffDopingValues();
        const auto& values = getFoodBuffDopingValues();
        for (size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], c.mWant[i]) << i;
        if (c.mLog) {
            EXPECT_NE(log().find(c.mLog), std::string::npos) << log();
        }
    }
    // A missing file also gives zeros and does not keep the last table.
    std::filesystem::remove(mDir / "dataWin/Param/Game/Other.json");
    loadFoodBuffDopingValues();
    EXPECT_EQ(getFoodBuffDopingValues(), (std::array<float, 6>{}));
}

TEST_F(cFoodBuffTest, DopingMovesThePotentials) {
    // Potential s gives the parameter lo + (hi - lo) * s / 9999; doping moves that parameter.
    const struct {
        double mStored;
        float mLo, mHi;
        double mRaise;
        double mWant;
    } cases[] = {
        {0.0, 99.0f, 200.0f, 50.5, 4999.5},    {0.0, 99.0f, 200.0f, 101.0, 9999.0},
        {9999.0, 99.0f, 200.0f, 10.0, 9999.0}, {20000.0, 99.0f, 200.0f, -50.5, 4999.5},
        {4999.5, 99.0f, 200.0f, -500.0, 0.0},  {-5.0, 1.0f, 999.0f, 0.0, 0.0},
        {5000.0, 50.0f, 50.0f, 10.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(cFoodBuff::dopePotential(c.mStored, c.mLo, c.mHi, c.mRaise), c.mWant, 1e-6)
            << c.mStored << " " << c.mRaise;
    }

    // With Eat at 10.1 one dish moves the potential by 10.1 / 101 x 9999 = 999.9.
    writeData("Param/Game/Other.json", R"({"FoodBuff_DopingValue":[{"Eat":"10.1","Hp":"100"}]})");
    loadFoodBuffDopingValues();
    cSpecTanbo& tanbo = *mSpec->getTanbo();
    // Stops the test here, because the soil is used without a check in the loop below.
    ASSERT_NE(tanbo.getSoil(), nullptr);
    const struct {
        const char* mWhat;
        std::vector<const char*> mDishes;
        double mWant;  // potential 3 afterwards, from 0
    } meals[] = {
        {"one", {"Staple_Doping_Eat"}, 999.9},
        {"twice", {"Staple_Doping_Eat", "Staple_Doping_Eat"}, 1999.8},
        {"a letter more", {"Staple_Doping_Eatx"}, 0.0},
        {"no doping", {"Staple_Onigiri"}, 0.0},
    };
    for (const auto& meal : meals) {
        SCOPED_TRACE(meal.mWhat);
        // The base crop and the one growing in the soil keep separate potentials. Both are
        // cleared, as the doping has to reach both.
        for (double& p : tanbo.StatusIne->Potential) p = 0.0;
        for (double& p : tanbo.getSoil()->getIneGrow().Potential) p = 0.0;
        // 15 lies below the lowest doped value of 99, so it shows whether a meal touched her
        // parameters at all.
        heroine().mParameters = {15, 15, 15, 15, 15};
        cFoodBuff buff;
        // The same dish merged twice counts twice: 1999.8, and an Eat of 119 after 119.2 is cut to
        // a whole number.
        for (const char* code : meal.mDishes) buff.merge(menuOf(code).getFoodBuff());
        buff.applyDoping();
        EXPECT_NEAR(tanbo.StatusIne->Potential[3], meal.mWant, 1e-3);
        EXPECT_NEAR(tanbo.getSoil()->getIneGrow().Potential[3], meal.mWant, 1e-3);
        EXPECT_EQ(tanbo.StatusIne->Potential[0], 0.0) << "Hp dishes are not eaten";
        // The heroine's Eat follows the base crop: 99 + 101 × potential / 9999.
        EXPECT_EQ(heroine().mParameters[3],
                  meal.mWant > 0.0 ? static_cast<int>(99 + 101 * meal.mWant / 9999) : 15);
    }
}

TEST_F(cFoodBuffTest, JsonLayoutAndRoundTrip) {
    cFoodBuff buff;
    buff.mSources = {find(1, "Grain_Rice"), find(2, "Staple_Onigiri")};
    // The enchant is stored by the hash of its code but written by name, so it must be one the
    // database knows.
    buff.mEnchants.push_back({Vx::hashString("Shikon_A"), 8, 0, 255, 0});
    buff.mValueAdds = {10, 0, 0, -5, 0, 0, 20};
    buff.mValueMuls = {0, 0, 0, 0, 0, 0, -32767};
    std::string text;
    // Writes the members without the braces around them and without a comma at the end; the number
    // sets the depth of the indent. The caller puts the braces on, as done for reading back.
    buff.writeJson(text, 1);
    EXPECT_EQ(text,
              "\t\"Sources\":[\n"
              "\t\t\"F:Grain_Rice\",\n"
              "\t\t\"C:Staple_Onigiri\"\n"
              "\t],\n"
              "\t\"Enchants\":[\n"
              "\t\t{\n"
              "\t\t\t\"Code\"\t: \"Shikon_A\",\n"
              "\t\t\t\"mPower\"\t: \"8\",\n"
              "\t\t\t\"mImmediateValue\"\t: \"0\",\n"
              "\t\t\t\"mSource\"\t: \"255\",\n"
              "\t\t\t\"mSubType\"\t: \"0\"\n"
              "\t\t}\n"
              "\t],\n"
              "\t\"ValueAdds\"\t: \"10 0 0 -5 0 0 20\",\n"
              "\t\"ValueMuls\"\t: \"0 0 0 0 0 0 -32767\"\n");

    cFoodBuff back;
    back.readJson(parseObject("{" + text + "}"));
    EXPECT_EQ(back.mSources, buff.mSources);
    EXPECT_EQ(back.mValueAdds, buff.mValueAdds);
    EXPECT_EQ(back.mValueMuls, buff.mValueMuls);
    ASSERT_EQ(back.mEnchants.size(), 1u);
    EXPECT_EQ(back.mEnchants[0].mCode, Vx::hashString("Shikon_A"));
    EXPECT_EQ(back.mEnchants[0].mPower, 8);
    EXPECT_EQ(back.mEnchants[0].mSource, 255);

    cFoodBuff empty;
    text.clear();
    empty.writeJson(text, 0);
    // Starts out filled, so empty lists in the text have to clear what was there. A member that is
    // absent altogether leaves the old content, as the next test shows.
    cFoodBuff emptyBack = buff;
    emptyBack.readJson(parseObject("{" + text + "}"));
    EXPECT_TRUE(emptyBack.mSources.empty());
    EXPECT_TRUE(emptyBack.mEnchants.empty());
    EXPECT_EQ(emptyBack.mValueAdds, Values{});
}

TEST_F(cFoodBuffTest, JsonReadSkipsWhatItCannotUse) {
    // The buff that each case starts from. What is left of it afterwards shows which members were
    // skipped.
    const cFoodBuff before = [&] {
        cFoodBuff b;
        b.mSources = {find(1, "Meat_Deer")};
        b.mEnchants.push_back({Vx::hashString("Shikon_A"), 2, 0, 255, 0});
        b.mValueAdds = {1, 2, 3, 4, 5, 6, 7};
        return b;
    }();
    // A list of the right type replaces the old one and drops only its bad entries, while a member
    // of the wrong type changes nothing. An enchant without mPower gets 1. Value lists go in by
    // position, so "9 -8" changes the first two and keeps the other five.
    const struct {
        const char* mWhat;
        const char* mJson;
        std::vector<std::string> mSources;
        std::vector<int> mPowers;
        Values mAdds;
        const char* mLog;
    } cases[] = {
        {"sources dropped",
         R"({"Sources":["F:Nothing","F:","X:Meat_Boar","F:Meat_Boar","C:Staple_Onigiri"]})",
         {"F:Meat_Boar", "C:Staple_Onigiri"},
         {2},
         {1, 2, 3, 4, 5, 6, 7},
         "Unknown source (F:)"},
        {"a source of the wrong type",
         R"({"Sources":[5,"F:Meat_Boar"]})",
         {"F:Meat_Boar"},
         {2},
         {1, 2, 3, 4, 5, 6, 7},
         "a source is not a string"},
        {"sources not an array",
         R"({"Sources":"F:Meat_Boar"})",
         {"F:Meat_Deer"},
         {2},
         {1, 2, 3, 4, 5, 6, 7},
         "Sources is not an array"},
        {"enchant defaults",
         R"({"Enchants":[{"Code":"Shikon_A"},3,{"mPower":"4"}]})",
         {"F:Meat_Deer"},
         {1, 4},
         {1, 2, 3, 4, 5, 6, 7},
         "an enchant is not an object"},
        {"enchants not an array",
         R"({"Enchants":{}})",
         {"F:Meat_Deer"},
         {2},
         {1, 2, 3, 4, 5, 6, 7},
         "Enchants is not an array"},
        {"values not a string",
         R"({"ValueAdds":12})",
         {"F:Meat_Deer"},
         {2},
         {1, 2, 3, 4, 5, 6, 7},
         "ValueAdds is not a string"},
        {"short and long value lists",
         R"({"ValueAdds":"9 -8"})",
         {"F:Meat_Deer"},
         {2},
         {9, -8, 3, 4, 5, 6, 7},
         nullptr},
        {"extra values ignored",
         R"({"ValueAdds":"1 1 1 1 1 1 1 1 1 0x10"})",
         {"F:Meat_Deer"},
         {2},
         {1, 1, 1, 1, 1, 1, 1},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        restartLogger();
        cFoodBuff buff = before;
        buff.readJson(parseObject(c.mJson));
        EXPECT_EQ(codes(buff), c.mSources);
        EXPECT_EQ(powers(buff.mEnchants), c.mPowers);
        EXPECT_EQ(buff.mValueAdds, c.mAdds);
        if (c.mLog) {
            EXPECT_NE(log().find(c.mLog), std::string::npos) << log();
        }
    }
}

TEST_F(cFoodBuffTest, ShortListsReadBackAsWritten) {
    const int16_t values[4] = {-32768, 0, 7, 32767};
    EXPECT_EQ(formatShortList(values, 4), "-32768 0 7 32767");
    // The 42 lies one past the four numbers in the text, and must survive although there is room
    // for five.
    int16_t back[5] = {1, 1, 1, 1, 42};
    EXPECT_EQ(parseShortList("-32768 0\t7   32767", 5, back), 4u);
    EXPECT_EQ(std::vector<int16_t>(back, back + 5), (std::vector<int16_t>{-32768, 0, 7, 32767, 42}));
    // The number type decides the reading: an unsigned field with all bits set is written as
    // 4294967295 and not as -1.
    const uint32_t handles[2] = {0xFFFFFFFFu, 3};
    EXPECT_EQ(formatShortList(handles, 2), "4294967295 3");
    uint8_t bytes[2] = {};
    // 0x1FF is 511 and keeps its low byte 255; 257 becomes 1. The 9 is ignored, since the count of
    // 2 limits what is written to the array.
    EXPECT_EQ(parseShortList("0x1FF 257 9", 2, bytes), 2u);
    EXPECT_EQ(bytes[0], 0xFF) << "the low bits of the field";
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(parseShortList("", 2, bytes), 0u);
}

TEST_F(cFoodBuffTest, ScriptEnchantsOfTheBuff) {
    cFoodBuff& buff = mSpec->getFood()->mBuff;
    // The script gives a level and the record keeps a power, one bit for each level: level 3 is
    // stored as 1 << 3 = 8.
    specFoodBuff_addEnchant("Shikon_A", 3);
    ASSERT_EQ(buff.mEnchants.size(), 1u);
    EXPECT_EQ(buff.mEnchants[0].mPower, 8);
    EXPECT_EQ(buff.mEnchants[0].mSource, 255);
    EXPECT_EQ(buff.mEnchants[0].mImmediateValue, 0);
    ASSERT_EQ(heroine().mActiveEnchants.size(), 1u) << "her enchants are rebuilt";
    EXPECT_EQ(heroine().getEnchantLevel("Shikon_A"), 40) << "power 8: the fourth value";
    EXPECT_EQ(specFoodBuff_getEnchantLevel("Shikon_A"), 3);

    // Level 9 would be 512, which does not fit the byte, so the power is held at 255.
    specFoodBuff_addEnchant("Shikon_A", 9);
    EXPECT_EQ(buff.mEnchants.back().mPower, 255);
    EXPECT_EQ(specFoodBuff_getEnchantLevel("Shikon_A"), 3) << "the first record counts";

    mark();
    specFoodBuff_addEnchant("Nothing", 1);
    EXPECT_EQ(countSinceMark("specFoodBuff_addEnchant: Enchant not found (Nothing)"), 1u);
    EXPECT_EQ(buff.mEnchants.size(), 2u);

    const struct {
        // The level is the highest bit that is set: 2 and 3 both give 1, and 255 gives 7. Power 0
        // also reads as level 0, while 255 as a level means that there is no record. With 64 and 2
        // the first record decides, so the answer is 6.
        std::vector<int> mPowers;
        uint8_t mWant;
    } levels[] = {{{0}, 0}, {{1}, 0}, {{2}, 1}, {{3}, 1}, {{255}, 7}, {{}, 255}, {{64, 2}, 6}};
    for (const auto& c : levels) {
        buff.mEnchants.clear();
        for (int p : c.mPowers)
            buff.mEnchants.push_back({Vx::hashString("Shikon_A"), static_cast<uint8_t>(p), 0, 255, 0});
        EXPECT_EQ(specFoodBuff_getEnchantLevel("Shikon_A"), c.mWant) << c.mPowers.size();
    }
    // The record is in the buff, yet its code has to be found in the database first, so it counts
    // as absent.
    buff.mEnchants.push_back({Vx::hashString("Nothing"), 4, 0, 255, 0});
    EXPECT_EQ(specFoodBuff_getEnchantLevel("Nothing"), 255) << "not an enchant of the database";
}

}  // namespace
}  // namespace yoha::test
