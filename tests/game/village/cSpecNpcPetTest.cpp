/*
 * Checks where village pets are put and when they can be taken. JSON text goes through readPets
 * into the kind table of cSpecNpcPet, which is reached by static functions and not through a game
 * state; chosen then asks pet 0 for a spot, and the answer follows the season, weather and sun
 * direction set in date(). Other tests work on the pets directly, adding and releasing the names
 * that hold them, or on the list of placed animals. Warnings are checked by reading the log back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VillageTestSupport.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

using tools::cPetJsonWriter;

class PetsTest : public VillagersFixture {
protected:
    void SetUp() override {
        VillagersFixture::SetUp();
        makeState();
    }
    // Reads a Pet.json text as the common resources do, element k into kind k.
    void readPets(const std::string& text) {
        // Without this, kinds from an earlier text would still answer for elements that the new
        // text leaves out.
        cSpecNpcPet::clearKinds();
        picojson::value root;
        // picojson returns an error text, empty on success. A failed ASSERT leaves only readPets,
        // so the calling test would go on without kinds.
        ASSERT_TRUE(picojson::parse(root, text).empty()) << text;
        const picojson::array& elements = root.get<picojson::object>().at("-").get<picojson::array>();
        for (size_t k = 0; k < elements.size(); ++k) {
            // A skipped element still uses up its index: in [5, {...}] the object becomes kind 1,
            // not kind 0.
            if (elements[k].is<picojson::object>())
                cSpecNpcPet::setupKind(k, elements[k].get<picojson::object>());
        }
    }
    // One pet (the first dog) with these day spots, each named by its stage.
    void readDaySpots(const std::vector<cPetJsonWriter::SPOT_T>& spots) {
        cPetJsonWriter writer;
        writer.addPet({"Inu", 0, spots, {}});
        readPets(writer.write());
    }
    // An empty season or weather text allows all four, so spot("A") has no limits.
    static cPetJsonWriter::SPOT_T spot(const std::string& bg, const std::string& season = "",
                                       const std::string& weather = "") {
        return {"-", season, weather, bg, "0,0,0,0", "Idle"};
    }
    // Writes the pattern straight into pet 0, so the test and not chance decides the choice. A
    // null result becomes "-".
    std::string chosen(uint8_t pattern) {
        cSpecNpcPet& pet = npc().mPets[0];
        pet.mPattern = pattern;
        const cSpecNpcPet::DEPLOY_T* found = pet.chooseDeploySpot();
        return found ? found->mBg : "-";
    }
    void setWeather(uint8_t weather) { date().mClimates[1].mWeather = weather; }
};

TEST_F(PetsTest, AnUnusableSpotGivesWayToTheUsableOnes) {
    // Spring: the second spot is for summer only.
    readDaySpots({spot("A"), spot("B", "XO"), spot("C")});
    EXPECT_EQ(chosen(6), "A");
    EXPECT_EQ(chosen(7), "C") << "7 mod 3 is B, forbidden; 7 mod 2 of {A, C}";
    // 8 mod 3 is C in the full list, while 8 mod 2 of {A, C} would be A: the shorter list is used
    // only after the full one gave a forbidden spot.
    EXPECT_EQ(chosen(8), "C");
    // "XO" clears only bit 0 of the mask, so in season 1 spot B is usable and 7 mod 3 takes it at
    // once.
    date().mDate.set(1, 1, 0, 9.0f);
    EXPECT_EQ(chosen(7), "B");

    // The night list by night; an empty list and no usable spot give none.
    date().mSunDirection = Vx::Vec3{0.0f, -1.0f, 0.0f};
    EXPECT_EQ(chosen(7), "-");
    date().mSunDirection = Vx::Vec3{0.0f, 1.0f, 0.0f};
    readDaySpots({spot("A", "X"), spot("B", "X")});
    // Season 1, left over from above, would allow both spots; "X" forbids season 0 only.
    date().mDate.set(1, 0, 0, 9.0f);
    EXPECT_EQ(chosen(1), "-");
    readPets(cPetJsonWriter::village().write());
    date().mSunDirection = Vx::Vec3{0.0f, -1.0f, 0.0f};
    EXPECT_EQ(chosen(3), "Home_Ima");
}

// Letter i of the text sets bit i of the mask. "XO" clears bit 0, sets bit 1, and the two missing
// letters count as allowed, which gives 0xE. A fifth letter is ignored, and a small "o" does not
// count as "O".
TEST_F(PetsTest, SeasonAndWeatherTexts) {
    const struct {
        const char* mText;
        uint8_t mMask;
    } cases[] = {
        {"OXXX", 0x1}, {"XO", 0xE}, {"OOOO", 0xF}, {"", 0xF}, {"XXXXO", 0x0}, {"o", 0xE},
    };
    for (const auto& c : cases) {
        readDaySpots({{"-", c.mText, c.mText, "A", "0,0,0,0", "Idle"}});
        const NPC_PET_KIND_T* kind = cSpecNpcPet::getKind(0);
        ASSERT_EQ(kind->mDay.size(), 1u);
        EXPECT_EQ(kind->mDay[0].mSeasonMask, c.mMask) << c.mText;
        EXPECT_EQ(kind->mDay[0].mWeatherMask, c.mMask) << c.mText;
    }

    // Sun only: rain forbids it, except on a stage whose time stands still.
    readDaySpots({spot("A", "", "OXXX")});
    setWeather(cSpecDate::WEATHER_RAIN);
    EXPECT_EQ(chosen(0), "-");
    // mbStage stays set to the end of the test, so the last check shows that the stage alone does
    // not lift the weather rule.
    mWorld.mbStage = true;
    mWorld.mbTimeDisable = true;
    EXPECT_EQ(chosen(0), "A");
    mWorld.mbTimeDisable = false;
    EXPECT_EQ(chosen(0), "-");
}

TEST_F(PetsTest, PetJsonReadsItsMembersAndSkipsWrongShapes) {
    // The log starts afresh, so the warnings searched below come from this text.
    restartLogger();
    readPets(R"({"-":[
        {"mName":"Inu","mColorVariation":"2","Day":[
            {"Flag":"-, Run","Season":"OX","mBg":"Home","Translate":"1,2,3,90","AnmNo":"Sleep"},
            5,
            {"mBg":"Short","Translate":"4,5","AnmNo":"Dance"},
            {"mBg":7,"AnmNo":"Sit"}],
         "Night":{"mBg":"Home"}},
        {"mName":3,"mColorVariation":[1],"Day":[{"mBg":"Home"}]}]})");
    const std::string warnings = logSinceMark();
    const NPC_PET_KIND_T& dog = *cSpecNpcPet::getKind(0);
    EXPECT_EQ(dog.mName, "Inu");
    EXPECT_EQ(dog.mNameHash, Vx::hashString("Inu"));
    EXPECT_EQ(dog.mColorVariation, 2);
    // Of four elements the 5 is dropped and the others close up: mDay[1] is the "Short" spot and
    // mDay[2] the one whose mBg is a number.
    ASSERT_EQ(dog.mDay.size(), 3u) << "the number is skipped";
    EXPECT_EQ(dog.mDay[0].mBgHash, Vx::hashString("Home"));
    // "OX" clears bit 1 and the missing letters leave bits 2 and 3 set: 0xF - 0x2 = 0xD.
    EXPECT_EQ(dog.mDay[0].mSeasonMask, 0xD);
    EXPECT_EQ(dog.mDay[0].mWeatherMask, 0xF);
    EXPECT_EQ(dog.mDay[0].mPosition.x, 1.0f);
    EXPECT_EQ(dog.mDay[0].mPosition.z, 3.0f);
    EXPECT_EQ(dog.mDay[0].mAngle, 90.0f);
    EXPECT_EQ(dog.mDay[0].mAnmNo, 242);
    EXPECT_EQ(dog.mDay[1].mPosition.x, 4.0f);
    EXPECT_EQ(dog.mDay[1].mPosition.y, 5.0f);
    EXPECT_EQ(dog.mDay[1].mPosition.z, 0.0f) << "missing numbers are 0";
    EXPECT_EQ(dog.mDay[1].mAngle, 0.0f);
    // "Dance" is not a known animation here and gives 0, yet the spot itself is kept.
    EXPECT_EQ(dog.mDay[1].mAnmNo, 0);
    EXPECT_EQ(dog.mDay[2].mBg, "") << "a stage that is no text is skipped";
    EXPECT_EQ(dog.mDay[2].mAnmNo, 241);
    EXPECT_TRUE(dog.mNight.empty());
    const NPC_PET_KIND_T& cat = *cSpecNpcPet::getKind(1);
    EXPECT_EQ(cat.mName, "");
    EXPECT_EQ(cat.mColorVariation, 0);
    EXPECT_EQ(cat.mDay.size(), 1u) << "the rest of the element is read";
    // The flag text is split at the comma and the blank is dropped: "-" passes silently while
    // "Run" is named alone.
    EXPECT_NE(warnings.find("cSpecNpcPet DEPLOY_T: Unknown flag (Run)"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("Unknown flag (-)"), std::string::npos);
    EXPECT_NE(warnings.find("Translate needs four numbers (4,5)"), std::string::npos) << warnings;

    // Each wrong shape is reported with the file's name.
    const struct {
        const char* mElement;
        const char* mLog;
    } cases[] = {
        {R"({"Day":[5]})", "Day[0] of pet 0 is not an object (Param/Game/Schedule/Pet.json)"},
        {R"({"Night":{"mBg":"Home"}})", "Night of pet 0 is not an array (Param/Game/Schedule/Pet.json)"},
        {R"({"Day":[{"mBg":7}]})", "mBg of pet 0 is not text"},
        {R"({"mName":3})", "mName of pet 0 is not text"},
        {R"({"mColorVariation":[1]})", "mColorVariation of pet 0 is not a number"},
    };
    for (const auto& c : cases) {
        // Restarted for each case, so a message from an earlier case cannot satisfy this one.
        restartLogger();
        readPets(std::string(R"({"-":[)") + c.mElement + "]}");
        const std::string lines = logSinceMark();
        EXPECT_NE(lines.find(c.mLog), std::string::npos) << c.mElement << "\n" << lines;
    }

    cSpecNpcPet::setupKind(10, {});
    EXPECT_NE(logSinceMark().find("cSpecNpcPet::setupKind: no pet 10"), std::string::npos);
}

TEST_F(PetsTest, HeldPetsReportThreeAndAreNotPicked) {
    // All pets start absent, so the masks below hold only the three dogs set next.
    for (cSpecNpcPet& pet : npc().mPets) pet.mState = cSpecNpcPet::STATE_ABSENT;
    for (uint8_t dog : {1, 3, 4}) npc().mPets[dog].mState = cSpecNpcPet::STATE_PRESENT;
    // The lowest free dogs come first: bits 1 and 3 make 0x2 + 0x8 = 0xA. Asking for nine yields
    // just the three there are, 0x1A.
    EXPECT_EQ(npc().pickFreePets(0, 2), 0xAu);
    EXPECT_EQ(npc().pickFreePets(0, 9), 0x1Au);
    EXPECT_EQ(npc().pickFreePets(1, 2), 0u);
    EXPECT_EQ(npc().countPresentDogs(), 3);

    cSpecNpcPet& held = npc().mPets[1];
    held.registRestraint("Event_A");
    held.registRestraint("Event_A");
    EXPECT_EQ(held.mRestraints[0], Vx::hashString("Event_A"));
    EXPECT_EQ(held.mRestraints[1], 0u) << "one slot per name";
    EXPECT_EQ(held.getReportedState(), 3);
    // Dog 1 is held, so the choice moves on to dogs 3 and 4: 0x8 + 0x10 = 0x18.
    EXPECT_EQ(npc().pickFreePets(0, 2), 0x18u);
    // A held dog that is not in the village still counts as there.
    npc().mPets[0].registRestraint("Event_B");
    EXPECT_EQ(npc().countPresentDogs(), 4);

    // Seven more names join Event_A and fill all eight slots, so the ninth is logged and dropped.
    for (int i = 1; i < 8; ++i) held.registRestraint("Event_" + std::to_string(i));
    mark();
    held.registRestraint("Event_Ninth");
    EXPECT_NE(logSinceMark().find("cSpecNpcPet::registRestraint: count overflow (Inu <- Event_Ninth)"),
              std::string::npos);
    EXPECT_EQ(
        std::count(std::begin(held.mRestraints), std::end(held.mRestraints), Vx::hashString("Event_Ninth")),
        0);

    held.releaseRestraint("Event_A");
    EXPECT_EQ(held.getReportedState(), 3) << "other names still hold it";
    for (int i = 1; i < 8; ++i) held.releaseRestraint("Event_" + std::to_string(i));
    // With the last name gone the pet reports PRESENT again, the state it was given at the start.
    EXPECT_EQ(held.getReportedState(), cSpecNpcPet::STATE_PRESENT);
    EXPECT_EQ(npc().pickFreePets(0, 2), 0xAu);
}

TEST_F(PetsTest, PlacedAnimalsAreKeptOncePerName) {
    // The reference is read only before the next registration adds an entry to mPlacedAnimals.
    PLACED_ANIMAL_T& first = npc().registPlacedAnimal("Kuma", 1);
    EXPECT_EQ(first.mHash, Vx::hashString("Kuma"));
    EXPECT_EQ(first.mPosition.x, 0.0f);
    EXPECT_EQ(first.mAngle, 0.0f);
    EXPECT_EQ(first.mAnmNo, -1);
    EXPECT_TRUE(npc().setPlacedAnimal(Vx::hashString("Kuma"), Vx::Vec3{1.0f, 2.0f, 3.0f}, 45.0f, 7));
    npc().registPlacedAnimal("Shika", 0);
    PLACED_ANIMAL_T& again = npc().registPlacedAnimal("Kuma", 4);
    ASSERT_EQ(npc().mPlacedAnimals.size(), 2u);
    // A second registration under a known name replaces the flag, 1 by 4, and leaves the position
    // and animation alone.
    EXPECT_EQ(again.mFlag, 4);
    EXPECT_EQ(again.mPosition.y, 2.0f) << "the spot is kept";
    EXPECT_EQ(again.mAnmNo, 7);
    EXPECT_FALSE(npc().setPlacedAnimal(Vx::hashString("Tori"), Vx::Vec3{}, 0.0f, 0));
}

}  // namespace
}  // namespace yoha::test
