/*
 * Checks how a cChrDatabase record is built from a character JSON file, and how the text form of a
 * related-character list is parsed. Parser cases compare text with text through describe. Record
 * cases share a fixture: it loads a sound database first, then each case's description is written
 * out as JSON under a category folder, a record is constructed from that path, and the record is
 * checked, in some cases together with the log text it produced. The sound database has to be
 * loaded before any record is read, because voice names are expected to come back as its entry
 * numbers.
 */
#include "character/cChrDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CharacterTestSupport.h"
#include "file/cPath.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "game/file/GameTableSupport.h"
#include "game/sound/GameAudioSupport.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::GameAudioRig;
namespace T = yoha::tools;

// Entries written "Name[c,c]" so a whole list compares in one line.
std::string describe(const std::vector<RELATED_CHARACTER_T>& list) {
    std::string text;
    for (const RELATED_CHARACTER_T& entry : list) {
        // The hash is checked here so that every parser case covers it. The check is non-fatal, so
        // the text comparison still runs afterwards.
        EXPECT_EQ(entry.mNameHash, Vx::hashString(entry.mName)) << entry.mName;
        if (!text.empty()) text += " ";
        text += entry.mName + "[";
        for (size_t i = 0; i < entry.mColors.size(); ++i) {
            // to_string widens the 8-bit colour to int, so 44 prints as "44" and not as a
            // character.
            text += (i ? "," : "") + std::to_string(entry.mColors[i]);
        }
        text += "]";
    }
    return text;
}

TEST(ChrParseCharacterList, ItemsNamesAndColours) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A name without a slash gets the single colour 0, while a slash makes the list explicit, even
    // when it is empty. In "0x10/010/300" the pieces are hexadecimal 16, octal 8, and 300 - 256 =
    // 44.
    const Case cases[] = {
        {"", ""},
        {"Kappa", "Kappa[0]"},
        {"Kappa/1/2,Oni", "Kappa[1,2] Oni[0]"},
        {"Kappa/", "Kappa[]"},                     // a trailing slash: no colours
        {"Kappa/0x10/010/300", "Kappa[16,8,44]"},  // any base, cut to 8 bits
        {"Kappa//3", "Kappa[3]"},                  // an empty piece is no colour
        {"A,,B,", "A[0] B[0]"},                    // empty items dropped
        {" Kappa, Oni/1", " Kappa[0]  Oni[1]"},    // nothing trimmed
        {"Kappa/x/2", "Kappa[0,2]"},               // a piece that is no number reads 0
        {"/4", "[4]"},
    };
    // The quotes around the input make leading blanks and the empty text visible in a failure
    // message.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(chr_parseCharacterList(c.text)), c.expected) << '"' << c.text << '"';
    }
}

// A data folder with the voice bank "FoxVoice" (voices Fox_a, Fox_b, Fox_c) in the front
// end's loader groups. Each record is read from a fresh character file.
class ChrRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<T::SoundDbEntry> entries = GameAudioRig::numbered(1);
        for (const char* voice : {"Fox_a", "Fox_b", "Fox_c"})
            entries.push_back({std::string("Audio/Voice/") + voice + ".wav", "VOICE"});
        // The voices follow the one numbered entry, so the tests expect Fox_a, Fox_b and Fox_c as
        // 1, 2 and 3. The group runs from Begin 1 to End 4, one past Fox_c.
        write("Audio/DBOnMemory.json",
              T::writeSoundDatabase(
                  entries, std::vector<T::SoundDbLoader>{{"FoxVoice", {{"Begin", "1"}, {"End", "4"}}}}));
        // Loading must have finished before a test body constructs a record, hence the wait.
        mRig.front->loadDatabases();
        mRig.file->waitIdle();
    }
    void write(const std::string& path, const std::string& bytes) {
        mRig.dir.write("dataWin/" + path, bytes);
    }
    std::unique_ptr<cChrDatabase> read(const std::string& folder, const std::string& name,
                                       const T::CharacterFileDesc& desc) {
        const std::string path = "Character/" + folder + "/" + name + ".json";
        write(path, T::writeCharacterFile(desc));
        // Taken after the file is written and just before construction, so logSinceMark starts
        // with the messages of this record. A later read moves the mark, so check the log before
        // reading the next one.
        mMark = mRig.logText().size();
        return std::make_unique<cChrDatabase>(name, Vx::cPath(path));
    }
    std::string logSinceMark() const { return mRig.logText().substr(mMark); }

    GameAudioRig mRig;
    size_t mMark = 0;
};

T::CharacterFileDesc withMain(T::CharacterKeys keys) {
    T::CharacterFileDesc desc;
    desc.mMain = std::move(keys);
    return desc;
}
T::CharacterFileDesc withVoice(T::CharacterKeys voice) {
    T::CharacterFileDesc desc;
    // The voice names are looked up in the bank given by mLoadSound, so a voice block needs this
    // resource block beside it.
    desc.mResources = {{{{"ArchivePath", "Character/Rec/Common.arc"}, {"mLoadSound", "FoxVoice"}}, {}}};
    desc.mVoice = std::move(voice);
    return desc;
}

using Voices = std::vector<int16_t>;

TEST_F(ChrRecordTest, RecordsFromTheirFiles) {
    const Voices ab = {1, 2};
    struct Case {
        const char* what;
        const char* folder;
        T::CharacterFileDesc desc;
        std::function<void(const cChrDatabase&, const std::string& log)> check;
    };
    T::CharacterFileDesc twoGenus;
    // The block without Color applies to every colour, the second one to colour 2 alone. Tentacle
    // is not a known genus and must be logged without adding a bit.
    twoGenus.mGenus = {{{"Value", "Fly,Undead"}}, {{"Color", "2"}, {"Value", "BeastFoot2,Tentacle"}}};
    T::CharacterFileDesc bodies = withMain({{"Weight", "Heavy"}});
    // The first body has no Weight and so tests the fallback to the main block's Heavy; the second
    // overrides it.
    bodies.mBodies = {{{"mName", "A"}},
                      {{"Weight", "ExHeavy"}, {"mHp", "2.5"}, {"DamageElementFire", "0x20"}}};

    // The category is the first table entry found among the path's folders, compared with case.
    // "Enemy/PC" gives 0 because PC stands before Enemy in the table, while "Enemy/Pc" matches
    // only Enemy and gives 4.
    const Case cases[] = {
        {"flags split at the comma alone", "Enemy", withMain({{"Flag", "Fly,FlyOnly"}}),
         [](const cChrDatabase& r, const std::string& log) {
             EXPECT_EQ(r.mFlag, 3u);
             EXPECT_FALSE(contains(log, "Unknown Flag")) << log;
         }},
        {"a blank after the comma is part of the name", "Enemy", withMain({{"Flag", "Fly, FlyOnly"}}),
         [](const cChrDatabase& r, const std::string& log) {
             EXPECT_EQ(r.mFlag, 1u);
             // Two blanks are expected: one from the message, one kept from the unmatched name.
             EXPECT_TRUE(contains(log, "cChrDatabase::setup: Unknown Flag Rec,  FlyOnly")) << log;
         }},
        {"category by folder",
         "NpcGod",
         {},
         [](const cChrDatabase& r, const std::string&) { EXPECT_EQ(r.mCategory, 2); }},
        {"category by table order",
         "Enemy/PC",
         {},
         [](const cChrDatabase& r, const std::string&) { EXPECT_EQ(r.mCategory, 0) << "PC before Enemy"; }},
        {"category by case",
         "Enemy/Pc",
         {},
         [](const cChrDatabase& r, const std::string&) { EXPECT_EQ(r.mCategory, 4); }},
        {"model texts default to the name", "Boss", withMain({{"ModelName", ""}, {"ModelFolder", ""}}),
         [](const cChrDatabase& r, const std::string&) {
             // An empty ModelName takes the record name, and the folder then takes the model name.
             EXPECT_EQ(r.mModel->mName, "Rec");
             EXPECT_EQ(r.mModel->mFolder, "Rec");
             EXPECT_EQ(r.mModel->mCategory, "Boss");
         }},
        {"model folder defaults to the model name", "Boss",
         withMain({{"ModelName", "Big"}, {"ModelCategory", "Npc"}}),
         [](const cChrDatabase& r, const std::string&) {
             EXPECT_EQ(r.mModel->mName, "Big");
             EXPECT_EQ(r.mModel->mFolder, "Big");
             EXPECT_EQ(r.mModel->mCategory, "Npc");
         }},
        {"no main block leaves the model texts empty",
         "Boss",
         {},
         [](const cChrDatabase& r, const std::string&) {
             // The defaulting of model texts depends on the main block being present; the numeric
             // fields have their defaults without it.
             EXPECT_EQ(r.mModel->mName, "");
             EXPECT_EQ(r.mMoveSpeed[2], 1.0f);
             EXPECT_EQ(r.mMultiJump, 1);
             EXPECT_EQ(r.mVoiceDecayDistance, 1200.0f);
         }},
        {"Attack fills three lists before AttackS adds", "Enemy",
         withVoice({{"Attack", "Fox_a,Fox_b"}, {"AttackS", "Fox_c"}}),
         [ab](const cChrDatabase& r, const std::string& log) {
             // Attack goes to lists 0, 1 and 2, and AttackS appends Fox_c to list 2 only.
             EXPECT_EQ(r.mVoices[0], ab);
             EXPECT_EQ(r.mVoices[1], ab);
             EXPECT_EQ(r.mVoices[2], (Voices{1, 2, 3}));
             EXPECT_FALSE(contains(log, "Voice Unknown")) << log;
         }},
        {"Attack is visited before AttackW", "Enemy", withVoice({{"AttackW", "Fox_a"}, {"Attack", "Fox_b"}}),
         [](const cChrDatabase& r, const std::string&) {
             // AttackW is written first in the case, yet its voice 1 comes after Attack's voice 2,
             // so the order of the keys in the case does not decide.
             EXPECT_EQ(r.mVoices[0], (Voices{2, 1}));
             EXPECT_EQ(r.mVoices[1], Voices{2});
             EXPECT_EQ(r.mVoices[2], Voices{2});
         }},
        {"unknown voices and keys", "Enemy",
         withVoice({{"Damage", "Fox_c,Nope"}, {"Dead", "Fox_a"}, {"Laugh", "Fox_b"}}),
         [](const cChrDatabase& r, const std::string& log) {
             // Damage fills lists 3 to 5. The unknown Nope is dropped and logged while Fox_c
             // beside it is kept.
             for (int list : {3, 4, 5}) EXPECT_EQ(r.mVoices[list], Voices{3}) << list;
             EXPECT_EQ(r.mVoices[6], Voices{1});
             EXPECT_TRUE(r.mVoices[0].empty());
             EXPECT_TRUE(contains(log, "cChrDatabase::setup: Voice Unknown FoxVoice, Nope")) << log;
         }},
        {"genus for every colour and for colour 2", "Enemy", twoGenus,
         [](const cChrDatabase& r, const std::string& log) {
             EXPECT_EQ(r.mGenus, (1u << 2) | (1u << 4));
             EXPECT_EQ(r.getGenus(0), r.mGenus);
             // Colour 2 adds its own bit to the common ones: 4 + 16 = 20 becomes 21.
             EXPECT_EQ(r.getGenus(2), r.mGenus | 1u);
             EXPECT_EQ(r.mColorGenus.size(), 1u);
             EXPECT_TRUE(contains(log, "cChrDatabase::setup: Unknown Genus Rec, Tentacle")) << log;
         }},
        {"height in hexadecimal, sitting height follows", "Enemy", withMain({{"mHeight", "0x20"}}),
         [](const cChrDatabase& r, const std::string&) {
             EXPECT_EQ(r.mHeight, 32);
             EXPECT_EQ(r.mHeightSit, 32);
         }},
        {"height in octal, sitting height of its own", "Enemy",
         withMain({{"mHeight", "012"}, {"mHeightSit", "-5"}}),
         [](const cChrDatabase& r, const std::string&) {
             EXPECT_EQ(r.mHeight, 10);
             EXPECT_EQ(r.mHeightSit, -5);
         }},
        {"body weights", "Enemy", bodies,
         [](const cChrDatabase& r, const std::string&) {
             // Fatal because the lines below index the list. It leaves only this lambda, so the
             // remaining cases still run.
             ASSERT_EQ(r.mBodies.size(), 2u);
             EXPECT_EQ(r.mWeight, 2);
             EXPECT_EQ(r.getBodyWeight(0), 2) << "a block without Weight";
             EXPECT_EQ(r.getBodyWeight(1), 3);
             EXPECT_EQ(r.getBodyWeight(2), 2) << "beyond the last block";
             EXPECT_EQ(r.mBodies[0].mName, "A");
             EXPECT_EQ(r.mBodies[0].mBackDamage, 120);
             EXPECT_EQ(r.mBodies[1].mHp, 2.5f);
             // Only element 1 was given, so element 0 keeps its default of 100.
             EXPECT_EQ(r.mBodies[1].mDamageElement[1], 32);
             EXPECT_EQ(r.mBodies[1].mDamageElement[0], 100);
         }},
        {"main block values", "Enemy",
         withMain({{"mFieldOffset", "1,2,3"},
                   {"MoveSpeed", "2 3"},
                   {"mMultiJump", "0x3"},
                   {"Weight", "Huge"},
                   {"RelatedCharacter", "Kid/1/2,Pet"}}),
         [](const cChrDatabase& r, const std::string&) {
             EXPECT_EQ(r.mFieldOffset.z, 3.0f);
             EXPECT_EQ(r.mMoveSpeed[0], 2.0f);
             EXPECT_EQ(r.mMoveSpeed[1], 3.0f);
             // Two speeds were given, so the third keeps its default.
             EXPECT_EQ(r.mMoveSpeed[2], 1.0f);
             EXPECT_EQ(r.mMultiJump, 3);
             // An unknown weight name yields 255.
             EXPECT_EQ(r.mWeight, 255);
             ASSERT_EQ(r.mRelatedCharacters.size(), 2u);
             EXPECT_EQ(r.mRelatedCharacters[0].mColors, (std::vector<uint8_t>{1, 2}));
         }},
    };
    // All cases share one fixture and the name Rec, so cases with the same folder overwrite one
    // file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = read(c.folder, "Rec", c.desc);
        EXPECT_EQ(record->mName, "Rec");
        EXPECT_EQ(record->mNameHash, Vx::hashString("Rec"));
        c.check(*record, logSinceMark());
    }
}

TEST_F(ChrRecordTest, ScriptAndModelPaths) {
    const auto record = read("NPC", "Kiku", withMain({{"ModelFolder", "Girl"}}));
    // Scripts follow the record name and ignore ModelFolder. Kind 5 is past the last known kind
    // and gives an empty path.
    const char* const expected[] = {"Script/chr/NPC/Kiku/Kiku.vxs",  "Script/chr/NPC/Kiku/KikuTdown.vxs",
                                    "Script/ai/NPC/Kiku/Kiku.vxs",   "Script/chr/NPC/Kiku/Kiku.atk",
                                    "Script/chr/NPC/Kiku/Kiku.shot", ""};
    for (uint32_t kind = 0; kind < 6; ++kind) EXPECT_EQ(record->makeScriptPath(kind), expected[kind]) << kind;
    // Colour 255 selects the Common folder; other colours become a two-digit folder name.
    EXPECT_EQ(record->makeModelPath(255, "Kiku.zkmdl"), "Model/Character/NPC/Girl/Common/Kiku.zkmdl");
    EXPECT_EQ(record->makeModelPath(3, "Kiku.zkmdl"), "Model/Character/NPC/Girl/03/Kiku.zkmdl");

    // Outside the category folders the category name is empty.
    const auto outside = read("Misc", "Stray", {});
    EXPECT_EQ(outside->mCategory, cChrDatabase::kNoCategory);
    // The empty category name leaves a double slash in the path.
    EXPECT_EQ(outside->makeScriptPath(0), "Script/chr//Stray/Stray.vxs");
    EXPECT_TRUE(
        contains(logSinceMark(), "cChrDatabase::setup: No category folder (Character/Misc/Stray.json)"))
        << logSinceMark();
}

TEST_F(ChrRecordTest, EnemyDropRowsWhenTheTableIsLoaded) {
    // Must come before the table is read below, since it covers the state without one.
    EXPECT_EQ(read("Enemy", "Kappa", {})->mEnemyDrop, nullptr) << "no table";

    // The callback has to be registered before the read, as it turns the CSV into drop rows.
    mRig.file->addReadCallback(new cFileReadCbCsvEnemyDrop());
    write(cChrDatabase::kEnemyDropPath,
          yoha::test::csvTable(
              {"Name", "LvMin", "LvMax", "Time", "Stage", "Body", "Color", "Item", "Count", "Chance", "Try"},
              {{"Kappa", "1", "0", "Day", "-", "-", "-", "M:Wood", "2", "50", "1"}}));
    // A synchronous read, so the rows are in place when the next record is constructed.
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    ASSERT_GE(mRig.file->read(Vx::cPath(cChrDatabase::kEnemyDropPath), sync), 0);
    const auto kappa = read("Enemy", "Kappa", {});
    ASSERT_NE(kappa->mEnemyDrop, nullptr);
    ASSERT_EQ(kappa->mEnemyDrop->size(), 1u);
    EXPECT_EQ((*kappa->mEnemyDrop)[0].mKey, Vx::hashString("Kappa"));
    // A character without rows gets a null pointer, not an empty list, even with the table loaded.
    EXPECT_EQ(read("Enemy", "Oni", {})->mEnemyDrop, nullptr) << "no rows of its own";
}

}  // namespace
