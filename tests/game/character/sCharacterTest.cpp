/*
 * Checks how the character manager files its records and counts references to the archives of each
 * kind and colour. The load tests run a file manager and sound front end over a folder written in
 * set-up, and compare two views: the archives the file manager holds and the counts in the
 * database. The set-up tests write lists, character files and colour fades, run setupDatabase once
 * on a new manager and look at its records and log. Data has to be written before setupDatabase
 * runs, and the manager has to go before the file manager.
 */
#include "character/sCharacter.h"
#include "character/tPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "audio/cAudioChannel.h"
#include "character/tCharacter.h"
#include "framework/file/FileTestSupport.h"
#include "game/sound/GameAudioSupport.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

namespace T = yoha::tools;
using Colors = std::vector<uint8_t>;

// Builds one resource entry: the archive path goes in as the first key and the extra keys follow
// in the order given. In a character file the entry at index 0 is the common resource and colour n
// sits at index n + 1.
T::CharacterResourceDesc archives(const std::string& paths, T::CharacterKeys more = {}) {
    T::CharacterResourceDesc resource{{{"ArchivePath", paths}}, {}};
    for (auto& key : more) resource.mKeys.push_back(std::move(key));
    return resource;
}

// --- loading by colour ----------------------------------------------------------------------

// A data folder read through the real file manager and the sound front end: "Fox" (voice
// bank FoxVoice with its Japanese archive on disk; colour 0 brings colours 1 and 2 along;
// colour 3 stays once loaded) and "Cat" (voice bank without a language archive on disk).
class ChrLoadTest : public ::testing::Test {
protected:
    // The order matters. The sound database has to be loaded before the character files are read,
    // because the Fox file names its voices by sound name and the record keeps their indices: one
    // numbered sound comes first, so Fox_a is 1 and Fox_b is 2.
    void SetUp() override {
        std::vector<T::SoundDbEntry> entries = GameAudioRig::numbered(1);
        for (const char* voice : {"Fox_a", "Fox_b"}) {
            const std::string path = std::string("Audio/Voice/") + voice + ".wav";
            entries.push_back({path, "VOICE"});
            mRig.writeData(path, GameAudioRig::wave());
        }
        mRig.writeData(entries[0].path, GameAudioRig::wave());
        // The End values are one past the last sound. With sounds 0 to 2, FoxVoice covers 1 and 2,
        // CatVoice covers 2 under its Jp keys and Se covers 0, so a test can play one sound inside
        // Fox's bank and one outside it.
        write("Audio/DBOnMemory.json",
              T::writeSoundDatabase(
                  entries, std::vector<T::SoundDbLoader>{{"FoxVoice", {{"Begin", "1"}, {"End", "3"}}},
                                                         {"CatVoice", {{"BeginJp", "2"}, {"EndJp", "3"}}},
                                                         {"Se", {{"Begin", "0"}, {"End", "1"}}}}));
        mRig.front->loadDatabases();
        mRig.file->waitIdle();

        T::CharacterFileDesc fox;
        fox.mResources = {archives("Character/Fox/Common.arc", {{"mLoadSound", "FoxVoice"}}),
                          archives("Character/Fox/Color00.arc", {{"RelativeColor", "1,2"}}),
                          archives("Character/Fox/Color01.arc"), archives("Character/Fox/Color02.arc"),
                          archives("Character/Fox/Color03.arc", {{"Flag", "UnreleaseArchiveNS"}})};
        fox.mVoice = {{"Dead", "Fox_a,Fox_b"}};
        T::CharacterFileDesc cat = simpleCharacter("Cat", 1);
        cat.mResources[0].mKeys.push_back({"mLoadSound", "CatVoice"});
        const WriteData writer = [this](const std::string& path, const std::string& bytes) {
            write(path, bytes);
        };
        writeCharacterList(writer, {writeCharacter(writer, "Enemy", "Fox", fox),
                                    writeCharacter(writer, "Enemy", "Cat", cat)});
        // Only the Japanese archive is written, and only for Fox. The tests rely on Common_En.arc
        // and Cat's Common_Jp.arc being absent to see what a missing language archive does.
        write("Character/Fox/Common_Jp.arc", characterArchive("Character/Fox/Common_Jp.arc"));

        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        // Points to the manager's own record, so it is valid only as long as mCharacters is. If
        // the lookup fails, the fatal assertion below keeps the test body from running with a null
        // pointer.
        mFox = mCharacters->findDatabase(Vx::hashString("Fox"));
        ASSERT_NE(mFox, nullptr);
    }
    // Destroys the manager while the rig still stands, since archives that are still referenced
    // are given back to the file manager at that point.
    void TearDown() override { mCharacters.reset(); }

    void write(const std::string& path, const std::string& bytes) {
        mRig.dir.write("dataWin/" + path, bytes);
    }
    // The kind's archives the file manager holds, by file name.
    std::vector<std::string> loaded(const std::string& kind = "Fox") const {
        // Asks for each name in a fixed order, so the result does not depend on the order in which
        // archives finished loading. Common_En is asked for as well, so a language archive loaded
        // by mistake would show up.
        std::vector<std::string> names;
        for (const char* file :
             {"Common", "Common_Jp", "Common_En", "Color00", "Color01", "Color02", "Color03"}) {
            if (mRig.file->isRegistered("Character/" + kind + "/" + file + ".arc")) names.push_back(file);
        }
        return names;
    }
    // The counts of the common resource and of colours 0 to 3.
    std::vector<uint32_t> counts() const {
        // The first number is the common resource, which gets one count for each collected colour;
        // the other four are the colours themselves. Apart from the flagged colour, whose own
        // count stays once raised, the first number is therefore the sum of the rest.
        std::vector<uint32_t> out = {mFox->mResource->getRefCount()};
        for (uint8_t c = 0; c < 4; ++c) out.push_back(mFox->getColorResource(c)->getRefCount());
        return out;
    }

    GameAudioRig mRig;
    std::unique_ptr<sCharacter> mCharacters;
    cChrDatabase* mFox = nullptr;
};

using Names = std::vector<std::string>;
using Counts = std::vector<uint32_t>;

TEST_F(ChrLoadTest, ReferencesByColourFromFirstLoadToFreeAll) {
    const uint32_t fox = Vx::hashString("Fox");
    EXPECT_EQ(mFox->mVoices[cChrDatabase::VOICE_DEAD], (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(mFox->collectColors({0}), (Colors{0, 1, 2}));
    // The requested colours come first, then the relatives of each request in turn, and nothing is
    // merged: asking for 0 twice gives 0, 0 and then 1, 2 twice. The duplicates are needed, as
    // each element becomes one count.
    EXPECT_EQ(mFox->collectColors({0, 0}), (Colors{0, 0, 1, 2, 1, 2}));

    // The first load: the main archive with the colours' archives and the language voice
    // archive as its dependents; one count per collected colour.
    ASSERT_TRUE(mCharacters->readResource(fox, {0}, 1));
    EXPECT_EQ(loaded(), (Names{"Common", "Common_Jp", "Color00", "Color01", "Color02"}));
    EXPECT_EQ(counts(), (Counts{3, 1, 1, 1, 0}));
    EXPECT_TRUE(mRig.file->isRegistered("Character/Fox/Color01.txt")) << "members of the dependents";

    // A later colour only adds references; a colour loaded for the first time is requested.
    ASSERT_TRUE(mCharacters->readResourceByName("Fox", 1, 1));
    EXPECT_EQ(counts(), (Counts{4, 1, 2, 1, 0}));
    ASSERT_TRUE(mCharacters->readResource(fox, {3}, 1));
    EXPECT_EQ(counts(), (Counts{5, 1, 2, 1, 1}));
    EXPECT_EQ(loaded(), (Names{"Common", "Common_Jp", "Color00", "Color01", "Color02", "Color03"}));

    // Releases down to the last reference keep everything; the flagged colour keeps its
    // archive and its count.
    ASSERT_TRUE(mCharacters->freeResource(fox, {1}));
    // Freeing colour 3 lowers the common count from 4 to 3 but leaves the colour's own count at 1,
    // because of its flag.
    ASSERT_TRUE(mCharacters->freeResource(fox, {3}));
    EXPECT_EQ(counts(), (Counts{3, 1, 1, 1, 1}));
    EXPECT_EQ(loaded().size(), 6u);

    // The last release stops the bank's voices and releases the archives.
    const sAudio::LOADER_T& bank = mRig.front->getLoaders()[0];
    // Loader 0 is FoxVoice and loader 2 is Se, in the order they were written to the database.
    // Both are loaded, then the wait and one frame run, so that sounds from both banks can play
    // side by side before the last release.
    bank.mCommon.load();
    mRig.front->getLoaders()[2].mCommon.load();
    mRig.file->waitIdle();
    mRig.frame();
    // Sound 2 lies in Fox's bank and sound 0 in Se, so the release below has one voice to stop and
    // one to leave alone.
    ASSERT_NE(mRig.front->play(0, 2, Vx::cAudioPlayParam::FLAG_NO_HISTORY), nullptr);
    ASSERT_NE(mRig.front->play(0, 0, Vx::cAudioPlayParam::FLAG_NO_HISTORY), nullptr);
    ASSERT_EQ(mRig.channelsOf(0).size(), 2u);
    // Frees 0 and, through its relatives, 1 and 2: the common count falls from 3 to 0, and only
    // then are the archives released. Color03 stays registered although the common resource it was
    // loaded with is gone.
    ASSERT_TRUE(mCharacters->freeResource(fox, {0}));
    EXPECT_EQ(counts(), (Counts{0, 0, 0, 0, 1}));
    EXPECT_EQ(loaded(), Names{"Color03"});
    ASSERT_EQ(mRig.channelsOf(0).size(), 1u) << "only the bank's voice stops";
    EXPECT_EQ(mRig.channelsOf(0)[0]->getSoundId(), 0);

    // An empty colour list requests the main archive but counts nothing, so the next call
    // requests it again.
    for (int call = 1; call <= 2; ++call) {
        ASSERT_TRUE(mCharacters->readResource(fox, {}, 1));
        // The file manager counts requests separately from the database. With no colours the
        // database count stays at 0, so the kind looks unloaded and each call adds one more
        // request for the archive.
        EXPECT_EQ(mRig.file->find("Character/Fox/Common.arc")->getRefCount(), call);
        EXPECT_EQ(counts(), (Counts{0, 0, 0, 0, 1}));
    }
    // The database counted nothing for these two calls, so the test gives the requests back
    // itself, two for the main archive and two for the language archive.
    mRig.file->releaseByPath("Character/Fox/Common.arc");
    mRig.file->releaseByPath("Character/Fox/Common.arc");
    mRig.file->releaseByPath("Character/Fox/Common_Jp.arc");
    mRig.file->releaseByPath("Character/Fox/Common_Jp.arc");
    EXPECT_EQ(loaded(), Names{"Color03"});

    // A bank whose language archive is not on disk loads without it.
    ASSERT_TRUE(mCharacters->readResource(Vx::hashString("Cat"), {0}, 1));
    EXPECT_EQ(loaded("Cat"), (Names{"Common", "Color00"}));

    // Everything at once, whatever the counts; the flagged archive stays.
    ASSERT_TRUE(mCharacters->readResource(fox, {0, 0}, 0));
    ASSERT_TRUE(mCharacters->readResource(fox, {2}, 0));
    mRig.file->waitIdle();
    // Asking for 0 twice collects six colours, 0 and 1 and 2 twice each, and asking for 2 adds one
    // more: 7 on the common resource, 2, 2 and 3 on the colours. The 1 on colour 3 is left from
    // earlier and has no share in the 7.
    EXPECT_EQ(counts(), (Counts{7, 2, 2, 3, 1}));
    mCharacters->freeAllResources();
    EXPECT_EQ(counts(), (Counts{0, 0, 0, 0, 1}));
    EXPECT_EQ(loaded(), Names{"Color03"});
    EXPECT_EQ(loaded("Cat"), Names{});
    EXPECT_FALSE(mRig.file->isRegistered("Character/Fox/Color00.txt"));
}

TEST_F(ChrLoadTest, ALanguageChosenLaterIsLoadedWithTheNextColour) {
    mRig.config->mVoiceLanguage = 1;  // no English archive on disk yet
    const uint32_t fox = Vx::hashString("Fox");
    ASSERT_TRUE(mCharacters->readResource(fox, {1}, 1));
    EXPECT_EQ(loaded(), (Names{"Common", "Color01"}));
    mRig.config->mVoiceLanguage = 0;
    ASSERT_TRUE(mCharacters->readResource(fox, {1}, 1));
    // The main archive was already loaded, yet the read asks for the Japanese archive because the
    // language is now 0. The count of 1 after this read and the next shows that it is requested
    // only when it is first needed.
    EXPECT_EQ(loaded(), (Names{"Common", "Common_Jp", "Color01"}));
    EXPECT_EQ(mRig.file->find("Character/Fox/Common_Jp.arc")->getRefCount(), 1);
    ASSERT_TRUE(mCharacters->readResource(fox, {1}, 1));
    EXPECT_EQ(mRig.file->find("Character/Fox/Common_Jp.arc")->getRefCount(), 1) << "requested once";
    // Both languages' archives go with the last release.
    mCharacters->freeResource(fox, {1});
    // Three reads raised the count to 3, so the first two frees leave the archives in place and
    // the third releases them.
    mCharacters->freeResource(fox, {1});
    mCharacters->freeResource(fox, {1});
    EXPECT_EQ(loaded(), Names{});
}

TEST_F(ChrLoadTest, FreeKillsTheKindsCharactersOfTheColourItUnloads) {
    struct Fake : tCharacter {};
    std::vector<std::unique_ptr<Fake>> fakes;
    // The five people cover the colour check: 0 and 1 are Fox in colour 1, since 0x21 has 1 in its
    // low nibble, 2 and 4 are Fox in other colours and 3 is a Cat in colour 1. The two that have
    // to die are in different teams, so the kill must not stop at one team.
    const struct {
        const char* kind;
        uint8_t color;
        uint8_t team;
    } people[] = {{"Fox", 1, 0}, {"Fox", 0x21, 2}, {"Fox", 2, 1}, {"Cat", 1, 1}, {"Fox", 0, 2}};
    for (const auto& person : people) {
        fakes.push_back(std::make_unique<Fake>());
        fakes.back()->mNameHash = Vx::hashString(person.kind);
        fakes.back()->mColor = person.color;
        mCharacters->getTeam(person.team).add(fakes.back().get());
    }
    auto killed = [&fakes] {
        std::vector<int> out;
        for (size_t i = 0; i < fakes.size(); ++i) {
            if (fakes[i]->getState() >= Vx::Task::STATE_DYING) out.push_back(static_cast<int>(i));
        }
        return out;
    };
    const uint32_t fox = Vx::hashString("Fox");
    ASSERT_TRUE(mCharacters->readResource(fox, {1}, 1));
    ASSERT_TRUE(mCharacters->readResource(fox, {1}, 1));
    ASSERT_TRUE(mCharacters->freeResource(fox, {1}));
    EXPECT_EQ(killed(), std::vector<int>{}) << "colour 1 is still referenced twice";
    // The second free takes the last reference to colour 1 and unloads it, which is when Fox
    // characters in that colour are killed, in team 0 and in team 2. The other colours and the Cat
    // stay alive.
    ASSERT_TRUE(mCharacters->freeResource(fox, {1}));
    EXPECT_EQ(killed(), (std::vector<int>{0, 1})) << "Fox in colour 1, by the low nibble";
    // The fakes go before the teams do.
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        // Each fake is tried against each team, so remove has to accept a character that is not a
        // member. Without this step the teams would keep pointers to destroyed characters, since
        // fakes is destroyed before the fixture's manager.
        for (auto& fake : fakes) mCharacters->getTeam(team).remove(fake.get());
    }
}

// --- set-up and bad data -----------------------------------------------------------------------

class ChrSetupTest : public FileFixture {
protected:
    WriteData writer() {
        return [this](const std::string& path, const std::string& bytes) { writeData(path, bytes); };
    }
};

// The list order is neither the category order nor the name order, so the expected tables can come
// out only from filing by folder and sorting by name.
TEST_F(ChrSetupTest, RecordsFiledByCategorySortedByNameWithTheColourFades) {
    const WriteData write = writer();
    std::vector<std::string> list;
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{{"Enemy", "Oni"},
                                                                                       {"PC", "Yorune"},
                                                                                       {"NPC", "Kiku"},
                                                                                       {"NpcGod", "Inari"},
                                                                                       {"Enemy", "Kappa"},
                                                                                       {"NpcPet", "Dog"},
                                                                                       {"Boss", "Orochi"},
                                                                                       {"Enemy", "Amanojaku"},
                                                                                       {"Misc", "Stray"}}) {
        list.push_back(writeCharacter(write, folder, name, simpleCharacter(name, 1)));
    }
    writeCharacterList(write, list);
    // The entries are found by their Type and not by their position. The three groups of each
    // entry are its own keys, the begin colours and the end colours, so Debuff has a begin set
    // only and Buff an end set only.
    write(sCharacter::kParamPath,
          T::writeCharacterParam({{{{"Type", "Debuff"}, {"mFadeTime", "4"}}, {{"mMaterial", "1,0,0,1"}}, {}},
                                  {{{"Type", "Dead"}, {"mFadeTime", "1"}}, {}, {}},
                                  {{{"Type", "Entry"}, {"mLoopTime", "2"}}, {}, {}},
                                  {{{"Type", "Buff"}, {"mFadeTime", "3"}}, {}, {{"mRim", "0,1,0,1"}}}}));
    sCharacter characters;
    EXPECT_EQ(characters.mReady.load(), 0);
    characters.setupDatabase();
    EXPECT_EQ(characters.mReady.load(), 1);
    EXPECT_EQ(characters.mDatabases.size(), 9u);
    // The index is the category number: PC 0, NPC 1, NpcGod 2, NpcPet 3, Enemy 4, Boss 5. The loop
    // below indexes this table up to kCategoryCount, so a new category needs a new row here.
    const std::vector<std::vector<std::string>> expected = {
        {"Yorune"}, {"Kiku"}, {"Inari"}, {"Dog"}, {"Amanojaku", "Kappa", "Oni"}, {"Orochi"}};
    for (size_t c = 0; c < cChrDatabase::kCategoryCount; ++c) {
        EXPECT_EQ(characters.mCategories[c].mNames, expected[c]) << c;
        // mNames and mDatabases are parallel arrays, so sorting has to move both together.
        for (size_t i = 0; i < characters.mCategories[c].mDatabases.size(); ++i)
            EXPECT_EQ(characters.mCategories[c].mDatabases[i]->mName, expected[c][i]);
    }
    // A folder that is no category keeps the record out of the category lists, but it can still be
    // found by its hash, and it counts among the nine.
    EXPECT_EQ(characters.findDatabase(Vx::hashString("Stray"))->mCategory, cChrDatabase::kNoCategory);
    EXPECT_EQ(characters.mColorFades[sCharacter::COLOR_FADE_DEAD].mFadeTime, 1.0f);
    EXPECT_EQ(characters.mColorFades[sCharacter::COLOR_FADE_ENTRY].mLoopTime, 2.0f);
    EXPECT_EQ(characters.mColorFades[sCharacter::COLOR_FADE_BUFF].mEnd.mRim.g, 1.0f);
    EXPECT_EQ(characters.mColorFades[sCharacter::COLOR_FADE_DEBUFF].mBegin.mMaterial.g, 0.0f);
    EXPECT_FALSE(mFile->isRegistered(cChrDatabase::kListPath)) << "the list is given back";
    EXPECT_FALSE(mFile->isRegistered(sCharacter::kParamPath));
    EXPECT_FALSE(mFile->isRegistered("Character/Enemy/Oni.json"));
}

// Each row writes its own list and files; a fresh manager sets them up.
TEST_F(ChrSetupTest, BadDataIsLoggedAndSkipped) {
    // write puts the row's files on disk before the manager exists; check gets the manager after
    // set-up together with the log as it stood then.
    struct Row {
        const char* what;
        std::function<void(const WriteData&)> write;
        std::function<void(sCharacter&, const std::string& log)> check;
    };
    const uint32_t a = Vx::hashString("A");
    const uint32_t b = Vx::hashString("B");
    auto twoKinds = [](const WriteData& w, T::CharacterFileDesc first) {
        writeCharacterList(w, {writeCharacter(w, "Enemy", "A", first),
                               writeCharacter(w, "Enemy", "B", simpleCharacter("B", 1))});
    };
    // Puts raw JSON between two good entries, so the first bad entry has index 1, the number the
    // log has to name.
    auto listAround = [](const std::string& middle) {
        return std::string(R"({"-":["Character/Enemy/A.json",)") + middle + R"(,"Character/Enemy/B.json"]})";
    };
    auto kindA = [](T::CharacterKeys main) {
        T::CharacterFileDesc desc = simpleCharacter("A", 2);
        desc.mMain = std::move(main);
        return desc;
    };
    auto loadedA = [this](const char* file) {
        return mFile->isRegistered(std::string("Character/A/") + file);
    };
    const Row rows[] = {
        {"a list entry that is not a text",
         [&](const WriteData& w) {
             twoKinds(w, simpleCharacter("A", 1));
             // Has to come after twoKinds, which writes a proper list to the same path; this one
             // replaces it.
             w(cChrDatabase::kListPath, listAround(R"(7,{"x":"y"})"));
         },
         [&](sCharacter& s, const std::string& log) {
             EXPECT_TRUE(contains(
                 log, "sCharacter::setupDatabase: Entry 1 is not a text (Resource/ResList_Character.json)"))
                 << log;
             EXPECT_TRUE(contains(log, "Entry 2 is not a text")) << log;
             EXPECT_EQ(s.mDatabases.size(), 2u);
         }},
        {"a list that is not an array",
         [&](const WriteData& w) { w(cChrDatabase::kListPath, R"({"-":"Character/Enemy/A.json"})"); },
         [&](sCharacter& s, const std::string& log) {
             EXPECT_TRUE(contains(log, "(Resource/ResList_Character.json)")) << log;
             EXPECT_TRUE(s.mDatabases.empty());
         }},
        {"empty arrays count as absent",
         [&](const WriteData& w) {
             twoKinds(w, {});
             w("Character/Enemy/A.json", R"({"-":[],"Model":[],"Voice":[],"Ex":[],"Resource":[],"Body":[]})");
         },
         [&](sCharacter& s, const std::string& log) {
             ASSERT_NE(s.findDatabase(a), nullptr);
             EXPECT_FALSE(contains(log, "ERROR")) << log;
             EXPECT_FALSE(contains(log, "Ex Error")) << log;
             EXPECT_TRUE(s.findDatabase(a)->mColorResources.empty());
             EXPECT_EQ(s.findDatabase(a)->mModel->mName, "") << "no main block";
             EXPECT_TRUE(s.readResource(a, {0}, 1));
             // The parameter log was read right after set-up; this->log() reads the log again and
             // so includes what readResource wrote.
             EXPECT_TRUE(contains(this->log(), "cChrDatabase::collectColors: No colour resource 0 (A)"));
         }},
        {"a file outside the category folders",
         [&](const WriteData& w) {
             writeCharacterList(w, {writeCharacter(w, "Misc", "A", simpleCharacter("A", 1))});
         },
         [&](sCharacter& s, const std::string& log) {
             ASSERT_NE(s.findDatabase(a), nullptr);
             EXPECT_EQ(s.findDatabase(a)->mCategory, 255);
             for (const auto& category : s.mCategories) EXPECT_TRUE(category.mDatabases.empty());
             EXPECT_TRUE(contains(log, "cChrDatabase::setup: No category folder (Character/Misc/A.json)"))
                 << log;
             EXPECT_EQ(s.findDatabase(a)->mModel->mCategory, "");
             EXPECT_TRUE(s.readResource(a, {0}, 1));
             EXPECT_TRUE(loadedA("Color00.arc"));
         }},
        {"colour fades: an entry that is not an object, an unknown type, a bad colour set",
         [&](const WriteData& w) {
             twoKinds(w, simpleCharacter("A", 1));
             // Entry 0 is a number, Glow is no known type, and Buff has a text where the Begin set
             // belongs. Dead comes last and shows that reading goes on after each of them.
             w(sCharacter::kParamPath,
               R"({"ColorFade":[3,{"Type":"Glow","mFadeTime":"9"},{"Type":"Buff","mFadeTime":"2","Begin":"x"},)"
               R"({"Type":"Dead","mFadeTime":"5"}]})");
         },
         [&](sCharacter& s, const std::string& log) {
             EXPECT_TRUE(contains(
                 log,
                 "sCharacter::setupDatabase: ColorFade 0 is not an object (Param/Character/Character.json)"))
                 << log;
             EXPECT_TRUE(contains(log, "sCharacter::setupDatabase: Unknown ColorFade Type Glow")) << log;
             EXPECT_TRUE(contains(log, "ColorFade Buff")) << log;
             // The 2 from the file is not taken over, because an entry with a bad colour set is
             // dropped whole.
             EXPECT_EQ(s.mColorFades[sCharacter::COLOR_FADE_BUFF].mFadeTime, 0.0f) << "left as it was";
             EXPECT_EQ(s.mColorFades[sCharacter::COLOR_FADE_DEAD].mFadeTime, 5.0f);
             EXPECT_EQ(s.mDatabases.size(), 2u);
         }},
        {"MoveSpeed with more than three values",
         [&](const WriteData& w) {
             twoKinds(w, kindA({{"MoveSpeed", "1 2 3 4"}}));
         },
         [&](sCharacter& s, const std::string& log) {
             EXPECT_EQ(s.findDatabase(a)->mMoveSpeed[2], 3.0f);
             EXPECT_TRUE(contains(log, "MoveSpeed holds more than three values A, 1 2 3 4")) << log;
         }},
        {"colours that name no colour resource",
         [&](const WriteData& w) {
             T::CharacterFileDesc desc = simpleCharacter("A", 2);
             desc.mResources[1].mKeys.push_back({"RelativeColor", "1,9"});
             twoKinds(w, desc);
         },
         [&](sCharacter& s, const std::string&) {
             EXPECT_TRUE(s.readResource(a, {5, 0}, 1));
             // Of 5 and 0 only 0 exists, and of its relatives 1 and 9 only 1 does, so two colours
             // are counted. The free below drops 7 in the same way and takes the count back from 2
             // to 0.
             EXPECT_EQ(s.findDatabase(a)->mResource->getRefCount(), 2u) << "colours 0 and 1";
             EXPECT_TRUE(loadedA("Color01.arc"));
             EXPECT_TRUE(s.freeResource(a, {7, 0}));
             EXPECT_EQ(s.findDatabase(a)->mResource->getRefCount(), 0u);
             EXPECT_FALSE(loadedA("Common.arc"));
             const std::string lines = this->log();
             EXPECT_TRUE(contains(lines, "cChrDatabase::collectColors: No colour resource 5 (A)")) << lines;
             EXPECT_TRUE(
                 contains(lines, "cChrDatabase::collectColors: No colour resource 9 (A, relative of 0)"));
             EXPECT_TRUE(contains(lines, "cChrDatabase::collectColors: No colour resource 7 (A)"));
         }},
        {"a common resource without an archive path",
         [&](const WriteData& w) {
             T::CharacterFileDesc desc = simpleCharacter("A", 1);
             desc.mResources[0].mKeys = {{"mLoadSound", "Voice"}};
             twoKinds(w, desc);
         },
         [&](sCharacter& s, const std::string&) {
             EXPECT_TRUE(s.readResource(a, {0}, 1));
             EXPECT_FALSE(loadedA("Color00.arc"));
             // Without the main archive nothing is loaded or counted, not even the colour that has
             // a path of its own.
             EXPECT_EQ(s.findDatabase(a)->mResource->getRefCount(), 0u);
             EXPECT_TRUE(contains(this->log(), "cChrDatabase::readResource: No archive path (A)"));
         }},
        {"related characters in a cycle",
         [&](const WriteData& w) {
             // Reading A/0 leads to B, B leads back to A/0, and A also names its own colour 1.
             // Without a stop this walk would never end.
             T::CharacterFileDesc first = kindA({{"RelatedCharacter", "B,A/1"}});
             T::CharacterFileDesc second = simpleCharacter("B", 1);
             second.mMain = {{"RelatedCharacter", "A/0"}};
             writeCharacterList(
                 w, {writeCharacter(w, "Enemy", "A", first), writeCharacter(w, "Enemy", "B", second)});
         },
         [&](sCharacter& s, const std::string&) {
             EXPECT_TRUE(s.readResource(a, {0}, 1));
             EXPECT_TRUE(contains(this->log(),
                                  "sCharacter::readResource: A met again through its related characters"));
             // A/0 is not counted again when B leads back to it, while A/1 is counted as a colour
             // of its own. The free has to take the same walk with the same stop, or the counts
             // would not come back to 0.
             EXPECT_EQ(s.findDatabase(a)->mResource->getRefCount(), 2u) << "A/0 once, A/1 once";
             EXPECT_EQ(s.findDatabase(b)->mResource->getRefCount(), 1u);
             EXPECT_TRUE(s.freeResource(a, {0}));
             EXPECT_EQ(s.findDatabase(a)->mResource->getRefCount(), 0u);
             EXPECT_EQ(s.findDatabase(b)->mResource->getRefCount(), 0u);
             EXPECT_FALSE(loadedA("Common.arc"));
             EXPECT_TRUE(contains(this->log(),
                                  "sCharacter::freeResource: A met again through its related characters"));
         }},
        {"a name listed twice and species blocks",
         [&](const WriteData& w) {
             T::CharacterFileDesc first = simpleCharacter("A", 1);
             first.mEx = {{"mSpeed", "1"}};
             T::CharacterFileDesc yorune;
             yorune.mEx = {{"mSpeed", "1"}};
             // Both files are called A but lie in different folders, so both exist on disk and the
             // list order decides which record stays.
             writeCharacterList(
                 w, {writeCharacter(w, "Enemy", "A", first), writeCharacter(w, "PC", "Yorune", yorune),
                     writeCharacter(w, "Boss", "A", simpleCharacter("A", 2))});
         },
         [&](sCharacter& s, const std::string& log) {
             EXPECT_TRUE(contains(log, "cChrDatabase: Ex Error")) << log;
             // The heroine's block is read by the player's class; without its arrays it holds
             // the default rows.
             EXPECT_NE(dynamic_cast<const tPlayer::cDatabaseEx*>(
                           s.findDatabase(Vx::hashString("Yorune"))->mEx.get()),
                       nullptr);
             EXPECT_EQ(s.findDatabase(a)->mCategory, 5) << "the later file";
             EXPECT_TRUE(s.mCategories[4].mDatabases.empty());
             EXPECT_EQ(s.mCategories[5].mNames, std::vector<std::string>{"A"});
             EXPECT_TRUE(contains(log, "sCharacter::setupDatabase: A listed again (Character/Boss/A.json)"))
                 << log;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Written before the row's own files, so that the colour fades of one row do not reach the
        // next; a row that needs fades overwrites it.
        writeData(sCharacter::kParamPath, R"({"ColorFade":[]})");
        row.write(writer());
        // Restarted after writing and before set-up, so the checks see only the lines of this row.
        restartLogger();
        {
            // The inner block destroys the manager before the archives are checked below. Some
            // rows read A and never free it, so only the destructor can have given those archives
            // back.
            sCharacter characters;
            characters.setupDatabase();
            EXPECT_EQ(characters.mReady.load(), 1);
            row.check(characters, log());
        }
        for (const char* file : {"Common.arc", "Color00.arc", "Color01.arc"})
            EXPECT_FALSE(mFile->isRegistered(std::string("Character/A/") + file)) << "freed with the manager";
    }
}

// A file of the wrong shape is refused whole; the rest of the list loads.
TEST_F(ChrSetupTest, CharacterFilesOfTheWrongShape) {
    const char* const shapes[] = {
        R"({"Resource":{"ArchivePath":"x.arc"}})",
        R"({"Resource":[{"Path":["a/b.zkanm",3]}]})",
        R"({"-":["Flag"]})",
        R"(["-"])",
        R"({"Body":[{},2]})",
        R"({"Model":[{"Lookat":{"mName":"Neck"}}]})",
        R"({"Voice":{"Dead":"a"}})",
        // An "Ex" of the wrong shape only loses the species block (SpeciesExTest).
        R"({"Genus":[[]]})",
        R"({"Model":[{"FootWear":[{},"Geta"]}]})",
    };
    const WriteData write = writer();
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        // The same file is rewritten for each shape and sits between two good files in the list,
        // so B shows that loading goes on after the refusal.
        write("Character/Enemy/C.json", shape);
        writeCharacterList(
            write, {writeCharacter(write, "Enemy", "A", simpleCharacter("A", 1)), "Character/Enemy/C.json",
                    writeCharacter(write, "Enemy", "B", simpleCharacter("B", 1))});
        restartLogger();
        sCharacter characters;
        characters.setupDatabase();
        EXPECT_EQ(characters.mReady.load(), 1);
        const std::string lines = log();
        EXPECT_TRUE(contains(lines, "[ERROR")) << lines;
        EXPECT_TRUE(contains(lines, "(Character/Enemy/C.json)")) << lines;
        EXPECT_EQ(characters.findDatabase(Vx::hashString("C")), nullptr);
        EXPECT_FALSE(mFile->isRegistered("Character/Enemy/C.json")) << "given back";
        EXPECT_EQ(characters.mCategories[4].mNames, (std::vector<std::string>{"A", "B"}));
    }
}

}  // namespace
}  // namespace yoha::test
