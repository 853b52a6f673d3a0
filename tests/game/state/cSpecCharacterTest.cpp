/*
 * Checks how a character's passive enchant records turn into active enchants and derived values,
 * and how her state survives a trip through a JSON block. The usual path is to register entries by
 * name with addEnchant, hand over records with givePassive, which rebuilds the active list, and
 * then ask the calc methods. Entries have to come first, because the rebuild drops a record whose
 * code it cannot find. Some tests set active enchants, parameters or slots by hand instead. The
 * block tests write, parse, read and apply cBackupSpecCharacter, and expect a fresh character's
 * defaults wherever the input gives nothing usable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "items/cDbItem.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cBackupSpecCharacter.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Shorthand for one passive record. The level is log2 of mPower and picks the level value,
// stopping at the last one: with 10, 20, 30 a power of 2 gives 20 and a power of 16 gives 30.
// mImmediate comes on top of that value.
struct ENCHANT_T {
    const char* mName;
    uint8_t mPower;  // 2^level
    int32_t mImmediate = 0;
    // Records of one enchant merge only within the same source, so cases that leave this default
    // keep their records in one source.
    uint8_t mSource = 5;
};

class SpecCharacterTest : public SpecFixture {
protected:
    // The helpers below dereference mSpec without a check, so the spec must exist before a test
    // body starts. The framework builds a new fixture for each test, so entries and records do not
    // leak from one to the next.
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
    }
    // An enchant entry with level values 10, 20, 30 unless given.
    void addEnchant(const std::string& name, std::vector<int32_t> values = {10, 20, 30}) {
        auto entry = std::make_unique<cEnchantDatabase>(name, 0);
        entry->setLevelValues(values);
        mSpec->getDb()->registDatabase(std::move(entry));
    }
    cSpecCharacter& heroine() { return *mSpec->getCharacter(); }
    // Replaces the earlier records instead of adding to them, then rebuilds the active list.
    // Entries registered for a former case may therefore stay in the database without affecting
    // the next one.
    void givePassive(const std::vector<ENCHANT_T>& enchants) {
        heroine().mPassiveEnchants.clear();
        for (const ENCHANT_T& e : enchants) {
            PASSIVE_ENCHANT_T passive;
            passive.mEnchant = {Vx::hashString(e.mName), e.mPower, e.mImmediate, e.mSource, 0};
            heroine().mPassiveEnchants.push_back(passive);
        }
        heroine().updatePassiveEnchants();
    }
};

TEST_F(SpecCharacterTest, DerivedValuesFollowTheActiveEnchants) {
    struct CASE_T {
        const char* mLabel;
        uint8_t mSeason;
        std::vector<ENCHANT_T> mEnchants;  // level value = immediate (entries of value 0)
        uint32_t mHpMax, mWpMax;
        uint16_t mStrength, mLuck, mHunger;
    };
    // Percent boosts multiply one after the other: 100 × 1.1 × 1.1 = 121. Immediate points are
    // added before the percentage: (15 + 5) × 1.5 = 30, where the other order would give 27.5.
    // Pollution subtracts a percentage and stops at 0, which matters because the maximum is
    // unsigned and would otherwise wrap at 150.
    const std::vector<CASE_T> cases = {
        {"fresh", 0, {}, 100, 50, 15, 15, 100},
        {"hp polluted fully", 0, {{"TanboPollution_Hp", 1, 100}}, 0, 50, 15, 15, 100},
        {"hp polluted beyond", 0, {{"TanboPollution_Hp", 1, 150}}, 0, 50, 15, 15, 100},
        {"hp boost and spring", 0, {{"HpBoost", 1, 10}, {"HpBoost_Spring", 1, 10}}, 121, 50, 15, 15, 100},
        {"spring boost in summer", 1, {{"HpBoost_Spring", 1, 10}}, 100, 50, 15, 15, 100},
        {"shared boosts", 0, {{"Boost_HpStrengthVital", 1, 20}, {"Boost_WpMagicLuck", 1, 20}}, 120, 60, 18, 18, 100},
        {"strength immediate and boost", 0, {{"StrengthBoostImd", 1, 5}, {"StrengthBoost_2", 1, 50}}, 100, 50, 30, 15,
         100},
        {"luck in winter", 3, {{"LuckBoost_Winter", 1, 100}}, 100, 50, 15, 30, 100},
        {"hungry polluted", 0, {{"TanboPollution_Hungry", 1, 25}}, 100, 50, 15, 15, 75},
        {"full hp power", 0, {{"FullHpPowerUp", 1, 100}}, 100, 50, 30, 15, 100},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // A single level value of 0 leaves the immediate value as the whole effect, so the numbers
        // in the table are the percentages or points applied.
        for (const ENCHANT_T& e : c.mEnchants) addEnchant(e.mName, {0});
        // Counts from 0, with 0 as spring, 1 as summer and 3 as winter, so the same spring boost
        // counts in the first case that has it and not in the summer one.
        mSpec->getDate()->mDate.mMonth = static_cast<int8_t>(c.mSeason);
        heroine().mHp = 100.0f;  // an earlier case's rebuild may have capped it
        givePassive(c.mEnchants);
        EXPECT_EQ(heroine().calcHpMax(), c.mHpMax);
        EXPECT_EQ(heroine().calcWpMax(), c.mWpMax);
        EXPECT_EQ(heroine().calcParameter(0), c.mStrength);
        EXPECT_EQ(heroine().calcParameter(4), c.mLuck);
        EXPECT_EQ(heroine().calcHungerRate(), c.mHunger);
    }
}

// The parameters ask for many codes at once: an entry that only looks like a code (the same low
// bits), an entry of the code with another sub type, or a null entry must not count, however
// far back the real one lies.
TEST_F(SpecCharacterTest, ParametersCountOnlyTheCodeItselfOfSubTypeZero) {
    const uint32_t luck = Vx::hashString("LuckBoost");
    cEnchantDatabase boost("LuckBoost", 0);
    // The null and sub type checks below mean something only if the constructor derives this code
    // from the name.
    ASSERT_EQ(boost.mCode, luck);
    cEnchantDatabase lookalike("Lookalike", 0);
    // Flips bit 30 alone, so the low 30 bits still match and only a comparison of the full code
    // tells the two apart.
    lookalike.mCode = luck ^ 0x40000000u;
    cEnchantDatabase filler("Filler", 0);
    filler.mCode = luck + 1u;

    // The active list is written directly, without a rebuild, to place null entries and chosen sub
    // types in it. The fields are entry, value and sub type.
    heroine().mActiveEnchants = {{&lookalike, 100, 0}};
    EXPECT_EQ(heroine().calcParameter(4), 15);
    heroine().mActiveEnchants = {{&lookalike, 100, 0}, {nullptr, 100, 0}, {&boost, 100, 1}};
    EXPECT_EQ(heroine().calcParameter(4), 15) << "sub type 1 is not the character's own";
    // Puts the real boost at index 43, behind three rejected entries and forty fillers, so a
    // search that stops early or looks at a fixed number of entries fails. Found, it doubles the
    // luck: 15 × (1 + 100 / 100) = 30.
    for (int i = 0; i < 40; ++i) heroine().mActiveEnchants.push_back({&filler, 100, 0});
    heroine().mActiveEnchants.push_back({&boost, 100, 0});
    EXPECT_EQ(heroine().calcParameter(4), 30);
    EXPECT_EQ(heroine().calcParameter(0), 15) << "the luck boost is luck's alone";
    // The list points at entries that are local to this test, while the heroine lives on until the
    // fixture is torn down.
    heroine().mActiveEnchants.clear();
}

TEST_F(SpecCharacterTest, RecordsMergeByPowerAndAddUpAcrossSources) {
    addEnchant("HpBoostImd");
    // Two level-3 records of one source merge into power 16: index min(2, 4) = 2 -> 30.
    givePassive({{"HpBoostImd", 8, 0, 0}, {"HpBoostImd", 8, 0, 0}});
    EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);
    ASSERT_EQ(heroine().mActiveEnchants.size(), 1u);
    // The same enchant from two sources stays two records whose values add up.
    givePassive({{"HpBoostImd", 1, 0, 0}, {"HpBoostImd", 2, 0, 1}});
    // Power 1 picks 10 and power 2 picks 20. The sum is the same 30 as in the merged case above,
    // so the maximum of 100 + 30 is checked as well.
    EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 30);
    EXPECT_EQ(heroine().calcHpMax(), 130u);
    // An entry without level values gives its immediate value alone; unknown codes nothing.
    addEnchant("WpBoostImd", {});
    givePassive({{"WpBoostImd", 4, 7}, {"NotAnEnchant", 1, 99}});
    // 50 + 7: power 4 asks for level 2, but with no level values there is nothing to index. The
    // unknown code leaves no active record, hence the size of 1.
    EXPECT_EQ(heroine().calcWpMax(), 57u);
    EXPECT_EQ(heroine().mActiveEnchants.size(), 1u);
    // A slot boost scales the records of its source and is not itself active.
    addEnchant("EnchantBoost_Weapon1H", {50});
    givePassive({{"HpBoostImd", 1, 0, 0}, {"EnchantBoost_Weapon1H", 1, 0, 0}});
    // The level value 10 raised by 50 percent gives 15.
    EXPECT_EQ(heroine().getEnchantLevel("HpBoostImd"), 15);
    EXPECT_EQ(heroine().getEnchantLevel("EnchantBoost_Weapon1H"), 0);
}

TEST_F(SpecCharacterTest, PollutionAttributeFoodAndLuckScore) {
    addEnchant("TanboPollution_Eat", {1});
    addEnchant("AttributeOw_Stab", {1});
    addEnchant("AttributeOw_Magic", {1});
    givePassive({{"TanboPollution_Eat", 1}});
    // The argument selects the kind of pollution, and 7 matches the Eat entry. 0 and 8 must stay
    // false although a pollution is active.
    EXPECT_TRUE(heroine().getTanboPollutionBoost(7));
    EXPECT_FALSE(heroine().getTanboPollutionBoost(0));
    EXPECT_FALSE(heroine().getTanboPollutionBoost(8));

    // 4 is the answer without an override, the None that two overrides fall back to below.
    EXPECT_EQ(heroine().calcAttributeResist(0), 4);
    givePassive({{"AttributeOw_Stab", 1}});
    EXPECT_EQ(heroine().calcAttributeResist(0), 2);
    EXPECT_EQ(heroine().calcAttributeResist(255), 2);
    EXPECT_EQ(heroine().calcAttributeResist(1), 4);  // another slot asked for
    givePassive({{"AttributeOw_Stab", 1}, {"AttributeOw_Magic", 1}});
    EXPECT_EQ(heroine().calcAttributeResist(0), 4);  // two overrides cancel into None

    // Food 20 with Eat 15: the scaled value 100 × 0.2 × 0.15 = 3 is smaller.
    std::array<int16_t, 7> food = {20, 0, 0, 0, 0, 0, -5};
    // The larger of the plain food number and the scaled value wins. A small negative food value
    // can thus end as 0, because its scaled value rounds to 0 and beats it.
    const auto bonus = heroine().calcFoodBonus(food, {});
    EXPECT_EQ(bonus[0], 20);
    EXPECT_EQ(bonus[6], 0);  // round(15 × -0.05 × 0.15) = 0 is larger than -5
}

TEST_F(SpecCharacterTest, LuckScoreHasNoDivisionByZero) {
    // Five equal parameters score 0. With the first three at zero the score must still be a finite
    // 30; an infinity or NaN from a division would fail the comparison.
    EXPECT_FLOAT_EQ(heroine().calcLuckScore(), 0.0f);
    heroine().mParameters = {0, 0, 0, 15, 30};
    const float score = heroine().calcLuckScore();
    EXPECT_FLOAT_EQ(score, 30.0f);
}

TEST_F(SpecCharacterTest, EquipCallsBackInOrderAndIgnoresTheSameItem) {
    cDbItem sword(nullptr, 7), spear(nullptr, 8);
    std::vector<std::string> calls;
    heroine().mEquipCallback = [&](uint8_t slot, cDbItem* item) {
        calls.push_back("equip " + std::to_string(slot) + " " + std::to_string(item->getHandle()));
    };
    heroine().mUnequipCallback = [&](uint8_t slot, cDbItem* item) {
        calls.push_back("unequip " + std::to_string(slot) + " " + std::to_string(item->getHandle()));
    };
    // The second call finds the sword already in slot 0 and stays silent. Putting the spear there
    // reports the sword's removal first, and the second unequip finds an empty slot and reports
    // nothing. Callbacks fire whether the last argument is true or false.
    heroine().equipItem(0, &sword, true);
    heroine().equipItem(0, &sword, true);
    heroine().equipItem(0, &spear, false);
    heroine().unequipItem(0, false);
    heroine().unequipItem(0, false);
    heroine().equipItem(1, &sword, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"equip 0 7", "unequip 0 7", "equip 0 8", "unequip 0 8", "equip 1 7"}));
    // Both lambdas hold a reference to the local calls vector, and the heroine outlives it, so
    // they are dropped before it goes out of scope.
    heroine().mUnequipCallback = nullptr;
    heroine().mEquipCallback = nullptr;
}

TEST_F(SpecCharacterTest, BlockWritesAFreshHeroine) {
    cBackupSpecCharacter block;
    block.mFlags = cSpecCharacter::FLAG_ILLUMINATE | cSpecCharacter::FLAG_NO_RUN;
    std::string text;
    block.writeJson(text, 1);
    // Each flag word is followed by a comma, even the last, and an empty skill slot is written as
    // a dash. The newline in the SkillAttacks text makes a comma straight after the value fail.
    for (const char* line : {"\"Flag\"\t: \"Illuminate,NoRun,\"", "\"Parameters\"\t: \"15 15 15 15 15\"",
                             "\"StyleRanks\"\t: \"2 2 2 2\"", "\"EquipItemHandles\"\t: \"0 0 0 0 0\"",
                             "\"SkillAttacks\"\t: \"- - - - - - - -\"\n", "\"mHpMax\"\t: \"100\""}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // writeJson yields members without the enclosing braces. The dummy last member closes the
    // object, so the text may end in a comma and still parse.
    const std::string body = "{\n" + text + "\t\"_f\":0\n}";
    picojson::value root;
    EXPECT_TRUE(picojson::parse(root, body).empty()) << body;
}

TEST_F(SpecCharacterTest, BlockRoundTripsAndAppliesWithOneRebuild) {
    addEnchant("HpBoostImd", {-40});
    cSpecCharacter& spec = heroine();
    spec.mFlags = cSpecCharacter::FLAG_NO_HUNGRY;
    spec.mLevel = 12;
    spec.mHp = 95.5f;
    spec.mParameters = {20, 21, 22, 23, 24};
    spec.mStyleRanks = {1, 2, 3, 4};
    const iDatabase* spinEntry = mSpec->getDb()->registDatabase(makeDatabaseEntry(7, "Spin", 0));
    // The skill database owns the object, and applyTo looks learnt skills up by name, so the skill
    // must be in this list before the block is applied.
    mSpec->getDb()->mSkills.push_back(std::make_unique<cSkillAttack>(spinEntry, 40));
    auto* spin = static_cast<cSkillAttack*>(mSpec->getDb()->mSkills.back().get());
    spec.setSkillSlot(2, spin);
    EXPECT_EQ(spin->getOwner(), &spec);
    PASSIVE_ENCHANT_T passive;
    // The record's own code, separate from the code of the enchant inside it. Both must come back
    // unchanged.
    passive.mCode = 77;
    passive.mEnchant = {Vx::hashString("HpBoostImd"), 1, 0, 5, 0};
    // Assigned without a rebuild, so this step leaves mHp at 95.5. The stored value has to lie
    // above 60 for the cap in applyTo to show.
    spec.mPassiveEnchants = {passive};

    cBackupSpecCharacter written;
    written.captureFrom(spec);
    std::string text = "{\n";
    written.writeJson(text, 1);
    text += "\t\"_f\":0\n}";
    // The enchant is stored by name, not by hash, so reading it back needs the entry to be
    // registered.
    EXPECT_NE(text.find("\"Code\"\t: \"HpBoostImd\""), std::string::npos) << text;

    picojson::value root;
    ASSERT_TRUE(picojson::parse(root, text).empty()) << text;
    cBackupSpecCharacter read;
    read.readJson(root.get<picojson::object>());
    EXPECT_EQ(read.mFlags, cSpecCharacter::FLAG_NO_HUNGRY);
    EXPECT_EQ(read.mLevel, 12);
    EXPECT_EQ(read.mParameters, spec.mParameters);
    EXPECT_EQ(read.mStyleRanks, spec.mStyleRanks);
    EXPECT_EQ(read.mSkillAttacks[2], "Spin");
    ASSERT_EQ(read.mPassiveEnchants.size(), 1u);
    EXPECT_EQ(read.mPassiveEnchants[0].mCode, 77u);
    EXPECT_EQ(read.mPassiveEnchants[0].mEnchant.mCode, Vx::hashString("HpBoostImd"));
    EXPECT_EQ(read.mPassiveEnchants[0].mEnchant.mSource, 5);

    // Applying rebuilds the enchants: the HP maximum drops to 60 and mHp is capped there;
    // a learnt skill's name finds its object, one the player lacks empties its slot.
    read.mSkillAttacks[3] = "Ghost";
    spec.setSkillSlot(2, nullptr);
    EXPECT_EQ(spin->getOwner(), nullptr);
    cSpecCharacter target;
    // The skill starts in slot 3, which the block empties, and must end in slot 2. Emptying a slot
    // clears the skill's owner, so the owner check below fails if that happens after slot 2 has
    // been filled.
    target.setSkillSlot(3, spin);
    read.applyTo(target);
    EXPECT_EQ(target.calcHpMax(), 60u);
    EXPECT_EQ(target.mHp, 60.0f);
    EXPECT_EQ(target.mSkillAttacks[2], spin);
    EXPECT_EQ(spin->getOwner(), &target);
    EXPECT_EQ(target.mSkillAttacks[3], nullptr);
}

TEST_F(SpecCharacterTest, BlockReadsDamagedMembers) {
    struct CASE_T {
        const char* mLabel;
        const char* mMembers;
        std::array<uint16_t, 5> mParameters;
        uint8_t mFlags;
        size_t mPassives;
    };
    // Numbers follow C prefixes, so 0x10 is 16 and 010 is 8. Surplus numbers are ignored and
    // absent ones stay 15. Unknown or empty flag words are skipped while the known ones still
    // combine into 9. Of the four mixed passives only the bare 3 is dropped; an object counts even
    // if its members have the wrong type.
    const std::vector<CASE_T> cases = {
        {"seven numbers", "\"Parameters\":\"1 2 3 4 5 6 7\"", {1, 2, 3, 4, 5}, 0, 0},
        {"three numbers", "\"Parameters\":\"0x10 010 3\"", {16, 8, 3, 15, 15}, 0, 0},
        {"unknown flag words", "\"Flag\":\"Glow,NoRun,,Illuminate\"", {15, 15, 15, 15, 15}, 9, 0},
        {"passives not an array", "\"PassiveEnchants\":{\"a\":1}", {15, 15, 15, 15, 15}, 0, 0},
        {"passive elements mixed",
         "\"PassiveEnchants\":[3,{\"Enchant\":5,\"mCode\":\"4\"},{\"mCode\":{}},{\"Enchant\":[{\"mPower\":[1],"
         "\"mSource\":\"2\"}]}]",
         {15, 15, 15, 15, 15},
         0,
         3},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // The block reads its members from the first object of an array under this key.
        const std::string body = std::string("{\"SpecCharacter\":[{") + c.mMembers + "}]}";
        picojson::value root;
        ASSERT_TRUE(picojson::parse(root, body).empty()) << body;
        cBackupSpecCharacter block;
        block.readJson(root.get<picojson::object>());
        EXPECT_EQ(block.mParameters, c.mParameters);
        EXPECT_EQ(block.mFlags, c.mFlags);
        EXPECT_EQ(block.mPassiveEnchants.size(), c.mPassives);
        EXPECT_EQ(block.mHpMax, 100u);  // missing values keep a fresh heroine's
    }
}

TEST_F(SpecCharacterTest, EnchantValueKeepsOnlyKnownCodes) {
    addEnchant("HpBoostImd");
    const std::vector<std::pair<const char*, uint32_t>> cases = {
        {R"({"Code":"HpBoostImd","mPower":"0x10"})", Vx::hashString("HpBoostImd")},
        {R"({"Code":"NoSuchEnchant","mPower":"0x10"})", 0},
        {R"({"Code":"","mPower":"0x10"})", 0},
    };
    for (const auto& [json, code] : cases) {
        picojson::value value;
        ASSERT_TRUE(picojson::parse(value, json).empty());
        ENCHANT_VALUE_T enchant;
        // A value other than 0 beforehand shows that an unknown name actively resets the code
        // instead of leaving it alone. The power is read in either case.
        enchant.mCode = 5;
        enchant.readJson(value.get<picojson::object>());
        EXPECT_EQ(enchant.mCode, code) << json;
        EXPECT_EQ(enchant.mPower, 16) << json;
    }
    EXPECT_TRUE(contains(log(), "cSpecDb::getDatabase: Failed Category:5(Enchant) Code:NoSuchEnchant"));
}

}  // namespace
}  // namespace yoha::test
