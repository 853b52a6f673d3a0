/*
 * Tests the extension object a character can hold in mChrEx and the species data read from the
 * "Ex" block of character records. The fixture writes JSON records and a resource list, then has
 * the database load them, so the tests find records by the hash of their name. The hook test puts
 * a counting extension into a live character and drives the character's own methods. The last two
 * tests need no fixture and call free functions directly, one of which finds its game state
 * through an sSpec object that only has to exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "CharacterWorld.h"
#include "character/cChrDatabase.h"
#include "character/cChrSpeak.h"
#include "character/iChrEx.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "heroine/species/cChrExAburamushi.h"
#include "heroine/species/cChrExInu.h"
#include "heroine/species/cChrExPet.h"
#include "heroine/species/cChrExZerozedo.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

using namespace yoha::test;
namespace T = yoha::tools;
using C = tCharacter;

namespace {

// Counts how often each hook is reached.
class CountingEx : public iChrEx {
public:
    using iChrEx::iChrEx;
    void onActionStart() override { ++mActionStarts; }
    void onGuarded() override { ++mGuarded; }
    int32_t getDamageVoice() const override {
        ++mVoiceAsks;
        return mVoice;
    }
    int mActionStarts = 0;
    int mGuarded = 0;
    // Mutable because getDamageVoice is const and still has to count its calls.
    mutable int mVoiceAsks = 0;
    int32_t mVoice = -1;
};

}  // namespace

class SpeciesExTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        // These seven records are only listed here, not written. The new list has to name them
        // beside the species records, because the load below goes by the list.
        std::vector<std::string> list;
        for (const char* entry : {"NPC/Dummy", "NPC/Villager", "PC/Yorune", "Enemy/Boar", "Enemy/Hawk",
                                  "Enemy/Crow", "Enemy/Fox"})
            list.push_back(std::string("Character/") + entry + ".json");
        list.push_back(writeCharacter(write, "NpcPet", "Neko", simpleCharacter("Neko", 1)));
        list.push_back(writeCharacter(write, "NpcPet", "Inu", simpleCharacter("Inu", 1)));

        T::CharacterFileDesc beetle = simpleCharacter("Aburamushi", 1);
        // An Ex block that is present but has no DamageDir, so the loader has to build the block
        // from defaults alone.
        beetle.mEx = {{"mUnused", "1"}};
        list.push_back(writeCharacter(write, "Enemy", "Aburamushi", beetle));

        T::CharacterFileDesc boss = simpleCharacter("Zerozedo", 1);
        // Only one gear key is given; the base rate and the standard speed stay out so that their
        // defaults can be checked.
        boss.mEx = {{"Gear_RotateRate_Small", "0.5"}};
        boss.mExLists = {{"Clothes",
                          {{{"mJointName", "Cloth_L"}, {"AngleRange", "-90,180"}, {"mRotateCycle", "120"}},
                           {{"mJointName", "Cloth_R"}}}}};
        list.push_back(writeCharacter(write, "Boss", "Zerozedo", boss));
        writeCharacterList(write, list);
        mCharacters->setupDatabase();
    }
};

TEST_F(SpeciesExTest, TheRecordNameChoosesTheExtension) {
    tCharacter* cat = player("Neko", 0, iChrCreateParam::CTRL_PLAIN);
    tCharacter* dog = player("Inu", 0, iChrCreateParam::CTRL_PLAIN);
    tCharacter* boar = enemy("Boar");
    ASSERT_TRUE(cat && dog && boar);
    ASSERT_NE(dynamic_cast<cChrExPet*>(cat->mChrEx.get()), nullptr);
    EXPECT_EQ(&cat->mChrEx->getOwner(), cat);
    EXPECT_NE(dynamic_cast<cChrExInu*>(dog->mChrEx.get()), nullptr);
    // Boar has no species of its own, so the pointer stays null and the calls below must get by
    // without it.
    EXPECT_EQ(boar->mChrEx, nullptr);
    // A character without an extension runs every hook's call site.
    boar->setFrameDelta(1.0f);
    boar->preUpdate();
    boar->updateA();
    boar->updateB();
    boar->updateC();
    boar->beginAction();
    boar->reset(0);
    EXPECT_EQ(boar->mChrEx, nullptr);

    // hasSpecies needs only the name hash, so species without a record in this fixture, such as
    // Ayu, can be checked without creating a character.
    for (const char* name :
         {"Aburamushi", "Diduvizo",   "Ayu",      "Bossmaru", "Homusubi", "Inu",      "Kamo",
          "Kiji",       "Kikoudouji", "Zerozedo", "Mujina",   "Neko",     "Omizuchi", "OmizuchiDo",
          "OmizuchiKa", "Onamazu",    "Yorune",   "Suzume",   "Zuro",     "Usagi",    "Ushi"})
        EXPECT_TRUE(iChrEx::hasSpecies(Vx::hashString(name))) << name;
    EXPECT_FALSE(iChrEx::hasSpecies(Vx::hashString("Boar")));
}

TEST_F(SpeciesExTest, EachSlotIsReachedFromItsCaller) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    auto counting = std::make_unique<CountingEx>(*boar);
    // Taken before the move. Moving the unique_ptr hands over the pointer and leaves the object
    // where it is, so the reference holds for as long as the boar keeps this extension.
    CountingEx& ex = *counting;
    boar->mChrEx = std::move(counting);

    boar->beginAction();
    EXPECT_EQ(ex.mActionStarts, 1);

    // The call finds its character by id. The second call, with id 0, matches nobody and must be
    // ignored, which leaves the count at 1.
    iChrEx::notifyGuarded(boar->getId());
    iChrEx::notifyGuarded(0);
    EXPECT_EQ(ex.mGuarded, 1);

    // The damage reaction asks for the voice; one of its own replaces the level's voice.
    boar->setFlag(2, C::STATE_FLAG_DAMAGE);
    boar->mStatus->mArmor = 0;
    boar->mDamage->mKind = cChrDamage::KIND_SMASH;
    boar->mDamage->mLevel = 0;
    // Differs from the initial -1, so the reaction gets a voice of the extension's own. The check
    // below covers how often it asks, not which voice is played.
    ex.mVoice = 12;
    boar->selectDamageAction();
    EXPECT_EQ(ex.mVoiceAsks, 1);
}

TEST_F(SpeciesExTest, SpeciesBlocksReadFromTheRecord) {
    const cChrDatabase* beetle = mCharacters->findDatabase(Vx::hashString("Aburamushi"));
    ASSERT_NE(beetle, nullptr);
    // getEx returns a base pointer, so the cast checks two things at once: that a block exists and
    // that it is of this species' type.
    const auto* dirs = dynamic_cast<const cChrExAburamushi::cDatabaseEx*>(beetle->getEx());
    ASSERT_NE(dirs, nullptr) << "an Ex without DamageDir still gives the block";
    for (const auto& entry : dirs->mDamageDir) {
        EXPECT_EQ(entry.mTime, 0);
        EXPECT_EQ(entry.mDistance, 0.0f);
        EXPECT_EQ(entry.mSpeed, 0.0f);
    }

    const cChrDatabase* boss = mCharacters->findDatabase(Vx::hashString("Zerozedo"));
    ASSERT_NE(boss, nullptr);
    const auto* gears = dynamic_cast<const cChrExZerozedo::cDatabaseEx*>(boss->getEx());
    ASSERT_NE(gears, nullptr);
    EXPECT_EQ(gears->mGear_RotateRate_Base, 1.0f);
    EXPECT_EQ(gears->mGear_RotateRate_Small, 0.5f);
    EXPECT_EQ(gears->mGear_Standard_RotateSpeed, 60.0f) << "no key: one turn a second";
    EXPECT_EQ(gears->mClothes[0].mJointName, "Cloth_L");
    // The record gives the range in degrees and the block holds radians: -90 * pi / 180 =
    // -1.5707963 and 180 gives 3.1415927. mRotateCycle is not converted and stays 120.
    EXPECT_FLOAT_EQ(gears->mClothes[0].AngleRange.mMin, -1.5707963f);
    EXPECT_FLOAT_EQ(gears->mClothes[0].AngleRange.mMax, 3.1415927f);
    EXPECT_EQ(gears->mClothes[0].mRotateCycle, 120.0f);
    EXPECT_EQ(gears->mClothes[1].mJointName, "Cloth_R");
    // The record lists two entries, so the third slot keeps its empty name.
    EXPECT_TRUE(gears->mClothes[2].mJointName.empty());

    EXPECT_EQ(mCharacters->findDatabase(Vx::hashString("Neko"))->getEx(), nullptr);
}

// Blocks of the wrong shape or length: the record loads, the block is left out or cut.
TEST_F(SpeciesExTest, BadSpeciesBlocksAreLoggedAndTheRecordStands) {
    struct Case {
        const char* mWhat;
        const char* mName;
        // Raw JSON pasted in after "Ex":, so a case can give it any shape.
        const char* mEx;
        // Whether getEx still returns a block: true where a list is merely too long, false where
        // the shape is wrong.
        bool mBlock;
        const char* mLog;
    };
    const std::string fourDirs =
        R"([{"DamageDir":[{"mTime":"1"},{"mTime":"2"},{"mTime":"3"},{"mTime":"4"}]}])";
    std::string eightClothes = R"([{"mGear_Standard_RotateSpeed":"90","Clothes":[)";
    // A comma goes before each entry but the first, giving J0 to J7.
    for (int i = 0; i < 8; ++i)
        eightClothes += std::string(i ? "," : "") + R"({"mJointName":"J)" + std::to_string(i) + "\"}";
    eightClothes += "]}]";
    // The cases keep c_str() pointers into the two strings above, which must stay unchanged until
    // the loop ends.
    const Case cases[] = {
        {"DamageDir not an array", "Aburamushi", R"([{"DamageDir":"5"}])", false, "is<array>()"},
        {"DamageDir holding a text", "Aburamushi", R"([{"DamageDir":["5"]}])", false, "is<object>()"},
        {"Clothes not an array", "Zerozedo", R"([{"Clothes":{}}])", false, "is<array>()"},
        {"Ex not an array", "Aburamushi", R"({"DamageDir":[]})", false, "Ex block left out"},
        {"Ex holding a number", "Zerozedo", "[3]", false, "Ex block left out"},
        {"four DamageDir entries", "Aburamushi", fourDirs.c_str(), true, "DamageDir has 4 entries"},
        {"eight Clothes", "Zerozedo", eightClothes.c_str(), true, "Clothes has 8 entries"},
        {"an Ex on a kind without a block", "Neko", R"([{"x":"1"}])", false, "cChrDatabase: Ex Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Every case is written under Enemy, even Zerozedo. The JSON holds no name, so the record
        // takes it from the file name.
        const std::string path = std::string("Character/Enemy/") + c.mName + ".json";
        // Flag is there to give mFlag a non-zero value, which shows that a bad Ex does not cost
        // the record its other data.
        writeData(path, std::string(R"({"-":[{"Flag":"Fly"}],"Ex":)") + c.mEx + "}");
        writeData("Resource/ResList_Character.json", T::writeCharacterList({path}));
        mark();
        mCharacters->setupDatabase();
        const cChrDatabase* record = mCharacters->findDatabase(Vx::hashString(c.mName));
        ASSERT_NE(record, nullptr) << "the record still loads";
        EXPECT_NE(record->mFlag, 0u) << "and keeps what it read";
        EXPECT_EQ(record->getEx() != nullptr, c.mBlock);
        EXPECT_NE(logSinceMark().find(c.mLog), std::string::npos) << logSinceMark();
        if (!c.mBlock && std::string(c.mName) != "Neko") {
            EXPECT_NE(logSinceMark().find(path), std::string::npos) << "the file is named";
        }
        if (c.mBlock && std::string(c.mName) == "Zerozedo") {
            const auto* gears = dynamic_cast<const cChrExZerozedo::cDatabaseEx*>(record->getEx());
            ASSERT_NE(gears, nullptr);
            // J6 is the seventh of eight entries and survives the cut. The speed shows that the
            // other keys of the block are kept as well.
            EXPECT_EQ(gears->mClothes[6].mJointName, "J6");
            EXPECT_EQ(gears->mGear_Standard_RotateSpeed, 90.0f);
        }
    }
}

// The bits are 4 around 0 degrees, 1 around 90 and 8 around 180, and they combine in between: 4 +
// 1 = 5 from 15 up to 75, 1 + 8 = 9 from 105 up to 165. A boundary value belongs to the higher
// sector. Negative angles are not mirrored: -30 gives 4, though 30 would give 5. NaN gives no
// bits.
TEST(SpeciesExFunctionsTest, AngleToDirectionBits) {
    const struct {
        float mDegrees;
        uint8_t mBits;
    } cases[] = {
        {14.9f, 4},  {15.0f, 5},  {74.9f, 5},  {75.0f, 1},  {104.9f, 1},
        {105.0f, 9}, {164.9f, 9}, {165.0f, 8}, {-30.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(chrEx_angleToDirectionBits(c.mDegrees), c.mBits) << c.mDegrees;
}

TEST(SpeciesExFunctionsTest, HoshidamaFlagFallsBackToTheDefault) {
    EXPECT_FALSE(chrEx_checkHoshidamaFlag(false)) << "no game state";
    EXPECT_TRUE(chrEx_checkHoshidamaFlag(true));
    // Never passed to the function; its existence alone provides the game state. The flag is still
    // undefined at this point, so the argument decides the answer.
    sSpec spec;
    cSpecEvent* events = spec.getEvent();
    ASSERT_NE(events, nullptr);
    const uint32_t hash = Vx::hashString("707_Hoshidama");
    EXPECT_FALSE(chrEx_checkHoshidamaFlag(false)) << "no such flag";
    const std::string text = "Name,Type,Default,Target,Scenario\r707_Hoshidama,bool,0,1,-\r";
    Vx::cResourceCsv table(text.c_str(), static_cast<uint32_t>(text.size()),
                           Vx::cPath("Param/Game/EventFlag.csv"));
    events->setupEventFlags(table);
    ASSERT_NE(events->findEventFlag(hash), nullptr);
    events->setFlag(hash, false);
    EXPECT_FALSE(chrEx_checkHoshidamaFlag(false));
    // The argument counts even when the flag exists and is false: the result is true if either the
    // flag or the argument is true.
    EXPECT_TRUE(chrEx_checkHoshidamaFlag(true));
    events->setFlag(hash, true);
    EXPECT_TRUE(chrEx_checkHoshidamaFlag(false));
}
