// Writes the seed corpora and dictionaries of the fuzz targets with the project's own writers:
// the archive writer, the save layer (the game's own save of a fresh state, and the layer's
// writer with other flags), the configuration writers, the script assembler, and the table
// and JSON texts of the tests' fixtures.
//
//   yoha-fuzz-seeds FUZZ_FOLDER    writes FUZZ_FOLDER/corpus/<target>/* and FUZZ_FOLDER/<target>.dict
//
// The same build writes the same files, so the corpus in the repository can be remade at will.
#include <picojson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "attack/AttackFileWriter.h"
#include "audio/SoundDatabaseWriter.h"
#include "audio/SoundWriter.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrAbility.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "cinema/CinemaFileWriter.h"
#include "collision/cCollisionGridWriter.h"
#include "combat/cAttackData.h"
#include "combat/cShotData.h"
#include "combat/sItemObject.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"
#include "event/cEvComAttack.h"
#include "event/cEvComCameraTarget.h"
#include "event/cEvComCrash.h"
#include "event/cEvComEnemyGenerator.h"
#include "event/cEvComFlagChanger.h"
#include "event/cEvComFx.h"
#include "event/cEvComHud.h"
#include "event/cEvComItemGenerator.h"
#include "event/cEvComMC_Roll.h"
#include "event/cEvComMC_Straight.h"
#include "event/cEvComMaterialSource.h"
#include "event/cEvComMove.h"
#include "event/cEvComPointLight.h"
#include "event/cEvComScript.h"
#include "event/cEvComSG_Polygon.h"
#include "event/cEvComSensor.h"
#include "event/cEvComShotGenerator.h"
#include "event/cEventAttackCollisionCapsule.h"
#include "event/cEventAttackCollisionObb.h"
#include "event/cEventAttackCollisionSphere.h"
#include "event/cEventObject.h"
#include "event/iCrashObject.h"
#include "event/iEventComponent.h"
#include "farming/cBackupSpecTanbo.h"
#include "farming/cSpecTanbo.h"
#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "file/sSave.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cTexture.h"
#include "graphics/cToneMap.h"
#include "graphics/sLight.h"
#include "graphics/sTexture.h"
#include "grass/cGrassWriter.h"
#include "hud/HudLayoutWriter.h"
#include "hud/tHudClock.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iSkill.h"
#include "model/ModelOptionWriter.h"
#include "model/cModelWriter.h"
#include "particle/cWaterMaterial.h"
#include "quest/cQuest.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceCsvQuest.h"
#include "sConfig.h"
#include "script/CmdLineAsm.h"
#include "script/VxsAssembler.h"
#include "shot/ShotFileWriter.h"
#include "stage/StageFileWriter.h"
#include "stage/WaveRecordWriter.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBgObjectLayerBelt.h"
#include "stage/cBgObjectPath.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectPoint.h"
#include "stage/cBgObjectSphere.h"
#include "stage/cBoFlagChecker.h"
#include "stage/cBoHook.h"
#include "stage/cBoPhysics.h"
#include "stage/iBgObject.h"
#include "stage/iBoMaterial.h"
#include "stage/sBg.h"
#include "state/cBackupSpecEvent.h"
#include "state/cGameData.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/cSystemData.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "support/FuzzEventComponent.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "table/cBolbPointWriter.h"
#include "table/cCsvTableWriter.h"
#include "table/cDinnerJsonWriter.h"
#include "table/cPetJsonWriter.h"
#include "texture/TexturePack.h"
#include "village/cFoodBuff.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudGauge.h"
#include "widget/iHudTexNum.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudChoice.h"
#include "widget/tHudCircle.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudMsgBox.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"
#include "widget/tHudWindow.h"

namespace {

namespace fs = std::filesystem;

fs::path gOut;

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    writeBytes(gOut / "corpus" / target / name, bytes);
}

std::string asString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// libFuzzer's dictionary format: one quoted entry a line, bytes outside printable ASCII
// (and the quote and backslash) escaped.
void dictionary(const std::string& target, const std::set<std::string>& words) {
    std::string text = "# Written by yoha-fuzz-seeds.\n";
    for (const std::string& word : words) {
        if (word.empty()) continue;
        text += '"';
        for (const unsigned char c : word) {
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
                text += escaped;
            } else {
                text += static_cast<char>(c);
            }
        }
        text += "\"\n";
    }
    writeBytes(gOut / (target + ".dict"), text);
}

// Every object key of a JSON text, quoted as it stands in a file.
void collectKeys(const picojson::value& value, std::set<std::string>& keys) {
    if (value.is<picojson::object>()) {
        for (const auto& [key, member] : value.get<picojson::object>()) {
            keys.insert("\"" + key + "\"");
            collectKeys(member, keys);
        }
    } else if (value.is<picojson::array>()) {
        for (const picojson::value& element : value.get<picojson::array>()) collectKeys(element, keys);
    }
}

void collectKeys(const std::string& text, std::set<std::string>& keys) {
    picojson::value root;
    const std::string error = picojson::parse(root, text);
    if (!error.empty()) throw std::runtime_error("writer produced bad JSON: " + error);
    collectKeys(root, keys);
}

// ---------------------------------------------------------------------------------------------

void archiveSeeds() {
    const std::vector<uint8_t> nested = [] {
        yoha::tools::cArchiveWriter inner;
        inner.add("Inner/deep.json", std::string_view(R"({"x":"1"})"));
        return inner.build();
    }();
    const struct {
        const char* mName;
        yoha::tools::ArchiveOptions mOptions;
    } kinds[] = {{"plain.arc", {false, false}},
                 {"lz4.arc", {true, false}},
                 {"scrambled.arc", {false, true}},
                 {"lz4-scrambled.arc", {true, true}}};
    for (const auto& kind : kinds) {
        yoha::tools::cArchiveWriter writer(kind.mOptions);
        writer.add("Param/a.json", std::string_view(R"({"List":[{"x":"1"}]})"));
        writer.add("Param/Game/t.csv", std::string_view("Name,Value\rA,1\rB,0x10\r"));
        writer.add("Data/b.bin", std::string(300, 'b'));
        writer.add("Model/tree.zkmdl", std::string_view("model"), 1);
        writer.add("Arc/inner.arc", std::span<const uint8_t>(nested));
        seed("archive", kind.mName, asString(writer.build()));
    }
    seed("archive", "empty.arc", asString(yoha::tools::cArchiveWriter().build()));
    dictionary("archive", {"KVR0", std::string("\x03\x00", 2), ".arc", ".json", ".csv", ".zkmdl", "Param/"});
}

// A capturing back-end for the save layer's writer: the file it would store.
class CaptureSave : public Vx::sSave {
public:
    ~CaptureSave() override { stopSaveThread(); }
    bool writeRaw(WRITEINFO_T&, const HEADER_T*, std::span<const uint8_t> bytes) override {
        mBytes.assign(bytes.begin(), bytes.end());
        return true;
    }
    std::string mBytes;
};

// An event block with an element in every list and a quest with a record of each value type.
void fillEventBlock(cBackupSpecEvent& block) {
    block.mVars = {"101_Do_Main_Cove_First:b:1", "ExampleCount:s:0x10", "Ratio:f:0.750000"};
    block.mEventFlagRequests = {{Vx::hashString("ExampleCount"), 0}};
    block.mOnces = {2, 16};
    auto quest = std::make_unique<cBackupSpecEvent_Quest>();
    quest->mProgress = 2;
    quest->mProgressSub = 1;
    quest->mScriptPath = "Main/Q_Cove.vxs";
    auto standard = std::make_unique<cBackupSpecEvent_QuestValueStandard>();
    standard->mName = "Wood";
    standard->mTypeName = "s32";
    standard->mValue = "1";
    standard->mQuota = "3";
    quest->mValues.push_back(std::move(standard));
    auto flag = std::make_unique<cBackupSpecEvent_QuestValueEventFlag>();
    flag->mName = "Lamp";
    flag->mEventFlagHash = Vx::hashString("Lamp");
    quest->mValues.push_back(std::move(flag));
    auto integer = std::make_unique<cBackupSpecEvent_QuestValueEventInt>();
    integer->mName = "Count";
    integer->mQuota = 5;
    quest->mValues.push_back(std::move(integer));
    auto receive = std::make_unique<cBackupSpecEvent_QuestValueEventReceive>();
    receive->mName = "Talk";
    receive->mFlag = 1;
    receive->mParamI = "12 -1";
    receive->mQuota = 2;
    quest->mValues.push_back(std::move(receive));
    block.mQuests.push_back(std::move(quest));
    block.mCompleteQuests = {"Main:123", "Yohamon:0x10"};
    block.mArrives = {Vx::hashString("Cove")};
    block.mWMLandmarks = {std::to_string(Vx::hashString("Home")) + ":2",
                          std::to_string(Vx::hashString("Cove")) + ":1"};
    block.mTravels = {{"Cove_A", {"1", "0:3", "1:5:30.000000"}}};
    block.mEnemyGeneratorBreaks = {{Vx::hashString("Cove"), 12, 1, 100.5f}};
    block.mMinings = {{10, 1, Vx::hashString("Ore"), Vx::hashString("Cove"), 3}};
    block.mNaturalResources = {
        {5, Vx::hashString("Herb"), Vx::hashString("Field"), 2, Vx::Vec3{1.0f, 2.5f, -3.0f}}};
    block.mChapter = 1;
    block.mDaily_LastBegin = 30.5f;
    block.mQuestInfo = Vx::hashString("Q_Cove");
    block.mWMCursorBgNameHash = Vx::hashString("Cove");
    block.mTravelComplete = 12;
    block.mNaturalResource_Handle = 5;
    block.mEngawaDemoTableCount = 6;
    block.mEngawaDemoTablePosition = 2;
    block.mEngawaDemoRandomSeed = 99;
}

// A game body further on in the inventory: an object of every kind on the sample item tables
// (a weapon with a placed shikon and slot progress, a dish with its main food), a dated
// granary stack, learned skills, trade goods and gathering and mining records.
std::string inventoryBody() {
    sSpec spec;
    const auto texts = yoha::tools::writeSampleItemTables(2);
    std::vector<std::unique_ptr<Vx::cResourceCsv>> owned;
    const Vx::cResourceCsv* pointers[cSpecDb::kCategoryCount] = {};
    for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
        const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
        owned.push_back(std::make_unique<Vx::cResourceCsv>(text.data(), static_cast<uint32_t>(text.size()),
                                                           Vx::cPath(cSpecDb::kTablePaths[category])));
        pointers[category] = owned.back().get();
    }
    cSpecDb& db = *spec.getDb();
    db.setup(pointers);
    const auto first = [&db](uint8_t category) -> const iDatabase* {
        const DatabaseMap& entries = db.getDatabases(category);
        return entries.empty() ? nullptr : entries.begin()->second.get();
    };
    const auto add = [&db](const iDatabase* entry, uint16_t count) {
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = entry;
        request.mCount = count;
        request.mFlags = 0x7F;
        return db.addItem(request);
    };
    for (uint8_t category = 0; category < 7; ++category) {
        cDbItem* item = first(category) ? add(first(category), 2) : nullptr;
        if (auto* food = dynamic_cast<cItemMainFood*>(item)) food->mpMainFood = first(1);
        if (auto* weapon = dynamic_cast<cWeapon*>(item)) weapon->mEnemyDestroy = 12;
        if (auto* equip = dynamic_cast<iEquip*>(item)) {
            equip->mSlots[0].mLevel = 0;
            equip->mSlots[0].mProgress = {3, 1, 0, 2};
        }
    }
    for (cDbItem* item : db.getItems()) {
        auto* shikon = dynamic_cast<cItemEnchant*>(item);
        cDbItem* weapon = first(3) ? db.getItem(static_cast<size_t>(db.findItemIndex(first(3)))) : nullptr;
        if (shikon && weapon) shikon->mSend.setPlacement(weapon->getHandle(), 1);
    }
    if (first(1)) {
        auto stack = std::make_unique<cReserveFood>(first(1), db.newHandle());
        stack->setCount(3);
        db.insertGranary(std::move(stack));
    }
    for (const auto& skill : db.mSkills) static_cast<iSkill*>(skill.get())->mLevel = 2;
    if (first(0)) {
        db.getTrade().getGoods() = {{first(0), 4, 1}};
        db.mCollectingItems = {{0, first(0)->mCode, 2}};
    }
    db.getTrade().setTradeDay(3);
    db.mCollectingDay = 3;
    db.mCollectingMember = 0x03;
    db.mTimeMining[0] = {0x1234u, 50.5f};
    db.mNewItems = {1};
    db.mAlreadyGrowShikons = {7};
    db.addKohaku(250, false);
    // A full meal state: five menus with their main food and uses of the granary stack, the
    // buff they give with an enchant, and dishes eaten.
    cSpecFood& food = *spec.getFood();
    const iDatabase* dish = first(2);
    for (uint8_t i = 0; i < cSpecFood::kMenuCount; ++i) {
        cFoodMenu& menu = food.mMenus[i];
        menu.mpDatabase = dish;
        menu.mpMainFood = first(1);
        if (!db.getGranary().empty()) {
            const cReserveFood& stack = *db.getGranary().front();
            menu.mUses = {
                cFoodStuffUse(stack.getHandle(), stack.getDatabase(), static_cast<uint16_t>(i + 1))};
        }
    }
    food.mBuff = food.buildFoodBuff();
    if (first(5)) food.mBuff.mEnchants.push_back({first(5)->mCode, 4, 0, 255, 0});
    food.mEatCookings = {dish ? dish->mCode : 1u, 2u, 4294967295u};
    food.mHungry = 0.625f;
    food.mLastDinnerHour = 1234.5f;
    cGameData game;
    game.capture();
    return game.toJson();
}

void saveAndConfigSeeds() {
    const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
    Vx::sTimer timer(clock);
    Vx::cRandomPool pool(1, 12345);
    fs::create_directories("dataWin/Savedata");

    std::string gameBody;
    std::string playedBody;
    std::string systemBody;
    {
        Vx::sFile file(1);
        sSpec spec;
        ::sConfig config;
        {
            // The game's own save of a fresh state: slot 0, the system file and, as the first
            // save of slot 0 in a run, the configuration file.
            ::sSave save;
            save.saveGame(0, false, 0.0f);
            for (int i = 0; i < 10000 && !save.isIdle(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            save.waitQueueEmpty();
        }
        seed("save", "game00", readBytes("dataWin/Savedata/game00"));
        seed("save", "system", readBytes("dataWin/Savedata/system"));
        seed("config", "YohaConfig.json", readBytes("YohaConfig.json"));

        cGameData game;
        game.capture();
        gameBody = game.toJson();
        // A state further on: collected places (the save's one list of bare numbers), tower
        // and wave progress and a forecast.
        spec.getPlayData()->addCollecting(12);
        spec.getPlayData()->addCollecting(40000);
        spec.getPlayData()->mAmagaeshi.mAmagaeshi_Round = 1;
        spec.getPlayData()->mAmagaeshi.setFloor(23);
        spec.getPlayData()->mAmagaeshi.mAmagaeshi_LastClearTimes[0] = 812.5f;
        spec.getPlayData()->mHanasaka.mHanasaka_RewardWave = 15;
        spec.getDate()->mWeatherReport.mPercents[1] = {0.35f, 0.1f};
        // A villager gathering with the fourth dog, a cat held by two events, the ducks missing.
        cSpecNpc& village = *spec.getNpc();
        village.mPets[3].mState = cSpecNpcPet::STATE_AWAY;
        village.mPeoples[2].mpWork =
            std::make_unique<cNpcWorkCollect>(2, Vx::hashString("Field"), "Field", &village.mPets[3]);
        static_cast<cNpcWorkCollect&>(*village.mPeoples[2].mpWork).mUpdateSection = 3;
        village.mPets[6].registRestraint("Event_A");
        village.mPets[6].registRestraint("Event_B");
        village.mPeoples[5].mNpcF = 1;
        village.mAigamoFlag = 3;
        game.capture();
        fillEventBlock(game.getEvent());
        playedBody = game.toJson();
        cSystemData system;
        system.capture();
        systemBody = system.toJson();

        config.mLanguage = 3;
        config.mFlags = ::sConfig::FLAG_TEMPERATURE_F | ::sConfig::FLAG_AUTO_SAVE_LATEST;
        config.mFpsLimit = 30;
        config.mLastSaveSlot = 2;
        seed("config", "changed.json", config.makeFileText());
    }
    {
        Vx::sConfig engine;
        seed("config", "engine.json", engine.makeFileText());
    }
    const std::string inventoryText = inventoryBody();
    seed("json", "gamebody.json", gameBody);
    seed("json", "systembody.json", systemBody);
    seed("json", "inventorybody.json", inventoryText);

    // The layer's writer with the other flag sets: a plain body with and without checksum.
    {
        CaptureSave capture;
        const struct {
            const char* mName;
            const std::string* mpBody;
            uint32_t mVersion;
            const char* mIdentifier;
            uint8_t mFlags;
        } files[] = {
            {"game00-plain", &gameBody, ::sSave::kGameVersion, ::sSave::kGameIdentifier,
             Vx::sSave::WRITE_CHECKSUM},
            {"system-plain", &systemBody, ::sSave::kSystemVersion, ::sSave::kSystemIdentifier, 0},
            {"game00-played", &playedBody, ::sSave::kGameVersion, ::sSave::kGameIdentifier,
             Vx::sSave::WRITE_CHECKSUM},
            {"game00-inventory", &inventoryText, ::sSave::kGameVersion, ::sSave::kGameIdentifier,
             Vx::sSave::WRITE_CHECKSUM},
        };
        for (const auto& f : files) {
            Vx::sSave::WRITEINFO_T record;
            record.mpData = f.mpBody->data();
            record.mSize = static_cast<uint32_t>(f.mpBody->size());
            record.mVersion = f.mVersion;
            record.mFileName = f.mName;
            record.mIdentifier = f.mIdentifier;
            record.mFlags = f.mFlags;
            if (!capture.write(record)) throw std::runtime_error("the save writer refused a seed");
            seed("save", f.mName, capture.mBytes);
        }
    }

    std::set<std::string> saveWords = {::sSave::kGameIdentifier, ::sSave::kSystemIdentifier, "\"_f\""};
    collectKeys(gameBody, saveWords);
    collectKeys(systemBody, saveWords);
    collectKeys(playedBody, saveWords);
    collectKeys(inventoryText, saveWords);
    dictionary("save", saveWords);

    std::set<std::string> configWords;
    collectKeys(readBytes(gOut / "corpus" / "config" / "changed.json"), configWords);
    collectKeys(readBytes(gOut / "corpus" / "config" / "engine.json"), configWords);
    configWords.insert("0x");
    dictionary("config", configWords);
}

void tableSeeds() {
    // The converted CSV dialect: rows end with a carriage return, "\1" stands for a comma.
    seed("csv", "columns.csv",
         "Name,Pos_X,Pos_Y,Pos_Z,Col_R,Col_G,Col_B,Col_A,Colour\r"
         "Tree,1.5,2,-3,0.5,0.25,1,0.75,255 0 0\r"
         "Rock,,4,5,1,1,1,1,0x10 0x20 0x30 0x40\r"
         "Short,1\r");
    static const char kDialect[] = "a,b,c\rx\\1y,,\\1\\1\r,2,3\r,\r1,2\n3,4\r\r5,6\0tail";
    seed("csv", "dialect.csv", std::string(kDialect, sizeof(kDialect) - 1));
    seed("csv", "flags.csv",
         "Name,Type,Default,Target,Scenario\r305_Kappa_TanboHelp,bool,0,1,305\r12a_X,s32,0,5,-\r"
         "X_12,f32,0.5,1.0,-\r");
    {
        // The foot sound table: the same bytes go through the footing's set-up too.
        yoha::tools::cCsvTableWriter feet(
            {"Owner", "Bg", "Walk", "Takeon", "Jump", "Down", "Bound", "BoundS", "Stylish", "Rush"});
        feet.addCells({"Waraji", "Dirt", "StepA StepB", "Thud", "-", "Thud", "Lost"});
        feet.addCells({"Heavy", "Water", "Splash Splash", "", "Splash"});
        feet.addCells({"Sandal", "Mud", "Squelch"});
        feet.addCells({"Geta", "Lava", "Hot"});
        seed("csv", "footsound.csv", feet.write());
    }
    dictionary("csv", {"\r", ",", "\\1", "_X", "_Y", "_Z", "_R", "_G", "_B", "_A", "0x", "Owner", "Bg",
                       "Walk", "Waraji", "Heavy", "Dirt", "Water", "Mud"});

    seed("csvtext", "languages.csvtxt",
         "Code,Japanese,English,ChineseT,ChineseS,Korean,Spanish\r"
         "Title,T0,T1,T2,T3,T4,T5\r"
         "Talk_1,A0,A1,A2,A3,A4,A5\r"
         "Talk_2,B0,B1,B2,B3,B4,B5\r"
         "Talk_1,C0,C1,C2,C3,C4,C5\r"
         "Hint_Night_00,N0,N1\r");
    seed("csvtext", "unnamed.csvtxt", "Code,Text\rMenu_,x\r_0,y\rName,z\\1w\r");
    dictionary("csvtext",
               {"Japanese", "English", "ChineseT", "ChineseS", "Korean", "Spanish", "_0", "_", "\r", ","});

    seed("json", "list.json", R"({"List":[{"x":"1"}]})");
    seed("json", "getters.json",
         R"({"-":[{"mPos":"1,2,3","mPos7":"1,2,3,4,5,6,7","mRange":"1,5","mEase":"0,1,2,3",)"
         R"("mColor":"1,0,0,1,0,1,0,1","mEyeLimitUv":"0,0,1,1","flag":"1","hex":"0xFFFFFFFF",)"
         R"("octal":"017","f":"1.5","n":-2.5e3,"t":true,"s":"text"}],"LevelData":[{"mParameter":"150"}]})");
    {
        // Food buffs as the writer lays them out, from the sample tables' foods and dishes.
        sSpec spec;
        const auto texts = yoha::tools::writeSampleItemTables(2);
        std::vector<std::unique_ptr<Vx::cResourceCsv>> owned;
        const Vx::cResourceCsv* pointers[cSpecDb::kCategoryCount] = {};
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
            owned.push_back(std::make_unique<Vx::cResourceCsv>(
                text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(cSpecDb::kTablePaths[category])));
            pointers[category] = owned.back().get();
        }
        spec.getDb()->setup(pointers);
        cFoodBuff buff;
        for (const uint8_t category : {uint8_t{1}, uint8_t{2}}) {
            for (const auto& [hash, entry] : spec.getDb()->getDatabases(category)) {
                if (const auto* food = dynamic_cast<const cFoodDatabase*>(entry.get())) {
                    buff.addBuffData(food->mBuff);
                }
                if (const auto* dish = dynamic_cast<const cCookingDatabase*>(entry.get())) {
                    buff.addBuffData(dish->mBuff);
                    buff.addBuffData(dish->mSeasonBuff);
                }
            }
        }
        std::string text;
        buff.writeJson(text, 1);
        seed("json", "foodbuff.json", "{\n" + text + "}\n");
        seed("json", "dinner.json", yoha::tools::cDinnerJsonWriter::table().write());
        seed("json", "dinner-odd.json",
             R"({"Yorune":[{"Chopsticks":[{"mModelPath":"H","Attaches":[{"mSrcName":1},7]}],)"
             R"("Dishes":["A",{"mModelPath":"B","Attach":[{"mTranslate":"1,2,3"}]},3],)"
             R"("Deploys":[{"mTranslate":[1,"x",{}],"mRotate":"90"},5]}],"Dud":{"Dishes":[]},"Duvad":[4]})");
        seed("json", "foodbuff-odd.json",
             R"({"Sources":["F:Meat_0","F:","X:Meat_0",5],"Enchants":[{"Code":"Ench_1","mPower":"8"},3],)"
             R"("ValueAdds":"10 0 0 -5 0 0 20 9","ValueMuls":7})");
    }
    // Cut-scenes: the list and the definitions the cut-scene writer makes, and one of the
    // wrong shape.
    for (const auto& [path, text] : yoha::tools::writeSampleCinemaFiles()) {
        std::string name = path.substr(std::string("Param/Cinema/").size());
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        seed("json", "cinema_" + name, text);
    }
    seed("json", "cinema_wrong_shape.json",
         R"({"Demo":["A",3,{}],"-":[{"mBgDir":["x"],"ExArchives":",,a.arc,"},7],)"
         R"("Resource":["a/Anm_Camera.zkanm","a/Anm_Camera_Cut999.zkanm","b/x.zkanm","a/m.zkmdl",{}]})");
    dictionary("json", {"{",
                        "}",
                        "\"Chopsticks\"",
                        "\"Attaches\"",
                        "\"Dishes\"",
                        "\"Deploys\"",
                        "\"Dud\"",
                        "[",
                        "]",
                        "\"-\"",
                        "\"mColor\"",
                        "\"mEyeLimitUv\"",
                        "0x",
                        "true",
                        "null",
                        "\\u00",
                        ",",
                        ":",
                        "\"Sources\"",
                        "\"Enchants\"",
                        "\"ValueAdds\"",
                        "\"ValueMuls\"",
                        "\"Code\"",
                        "\"mPower\"",
                        "F:",
                        "C:",
                        "\"ToneMap\"",
                        "\"Bloom\"",
                        "\"DepthOfField\"",
                        "\"BlendDensity\"",
                        "\"GaussDispersion\"",
                        "Water",
                        "Default",
                        "Doro",
                        "Shio",
                        "mTanemomiColorBottom",
                        "mDiffuseColor",
                        "mFresnelRangeAlpha",
                        "mCurvePower",
                        "Demo",
                        "Resource",
                        "ExArchives",
                        "mBgDir",
                        "Anm_Camera",
                        "Cut",
                        ".zkanm",
                        ".zkmdl",
                        "\"Lantern\"",
                        "\"mMoveTime\"",
                        "\"mMoveLength\"",
                        "\"mRotateTime\"",
                        "\"Models\"",
                        "\"Parameter\"",
                        "\"mBody_SpecularColor\"",
                        "\"mEffect_MaterialColor\"",
                        "\"Hp\"",
                        "\"Strength\"",
                        "\"Vital\"",
                        "\"Eat\"",
                        "\"Luck\"",
                        "\"Magic\"",
                        "\"Sea\"",
                        "\"mNormal[0].mRepeat\"",
                        "\"mNormal[0].mSpeed\"",
                        "\"mNormal[1].mRepeat\"",
                        "\"mNormal[1].mSpeed\"",
                        "\"mNormal[1].mAlpha\"",
                        "\"mAmbient\"",
                        "\"mReflection\"",
                        "\"mDiffuse\"",
                        "\"mSpecular\"",
                        "\"mSpecularPower\"",
                        "\"mFresnelBias\"",
                        "\"mFlickerSpeed\"",
                        "\"mFlickerCycle\"",
                        "\"mFlickerAmplitude\""});

    // The state tables, in the target's order, each after the separator line.
    const std::string separator = "\n--next--\n";
    const std::string tables[] = {
        "Name,Type,Default,Target,Scenario\r201_InasakuComplete,bool,0,1,-\rFreePlay,bool,0,1,-\r"
        "305,bool,0x1,0,0x130\r12a_X,s32,0,5,-\rX_12,f32,0.5,1.0,-\r101_Do_Main_Cove_First,bool,0,1,-\r",
        "Name,Number,Stage,Area,Flag\rFirst,101,Cove,-,101_Do_Main_Cove_First\rSecond,0xC9,-,-,-\r",
        R"({"-":[{"Home":"1,0x10","Nowhere":"7","_e":"0"},5]})",
        R"({"-":[{"EventFlag":"201_InasakuComplete","Date":"1/Spring/3","Hour":"12"}]})",
        R"({"LevelData":[{"mParameter":"150","mEnemyAttack":"1.5","mNutorient":"0.5"},)"
        R"({"mParameter":"300","mEnemyAttack":"2","mNutorient":"0.75"}]})",
        R"({"World_TimeRange":[{"Morning":"0,60","Day":"60,180"}],)"
        R"("Skill_XpTable":[0,100,200.5,"300",-1],"Skill_StyleRankThreshold":[0.5,1],"Skill_StyleBoost":{"x":1},)"
        R"("FoodBuff_DopingValue":[{"Hp":"1.5","Strength":"2","Vital":"0x10","Eat":"10","Luck":5,"Magic":"-3"},)"
        R"({"Eat":"nan","Luck":"1e40"}]})",
        "Name,Bg,Pos,Rot,Col,Anm,Per,Time,Member,Any,All,None,NotAll,Flag\r"
        "Idle,Home,0 0 0,0,0,1,100,*Day,*Family,101_A,-,102_B\n103_C,104_D,Idle\r"
        "Odd,Home\nField,0 0 0\n1 2 3,0,0,1\n2,50\n50,Morning\nNight,Dud,-,-,-,-,Sleepy\r",
        R"({"NeedTravel":["10:0x20","no colon","0x0B:-5","300:7"]})",
        R"({"FloorEnemy":["Kappa,Oni/1/2","Kappa/","Tengu/0x10//3"]})",
        "Name,Kohaku,Item\rR_Cove,0x64,M:Wood\nF:Grain_Genmai/3\nK:Key/0x10\rR_None,0,-\r"
        "R_Odd,-5,a:Slash\nZ:\n\nW:A/B/300\rR_None,7,-\r",
        "Key,Japanese,English\rQ_Cove,J,Cove\rQ_Cove_Summary,-,-\rQ_Cove-0a-Item "
        "M:Wood,T,T\rQ_Rice,J2,Rice\r",
        "Name,Season,Zone,Spawn,Max,Item,Icon\rHerb,SS--,Field\nPond,1~2,3,M:Herb,-\rKamoTamago,SSAW,Field,2~"
        "2,4,F:Egg,-\r"
        "Nozone,SSAW, ,1~1,2,-,-\rLost,--AW,Nowhere,0~3,1,-,-\r",
        R"({"Zones":[{"Name":"Field","mBgName":"Home","Areas":[{"Mode":"Rect","mCenter":"10,5,20","mAngle":"90",)"
        R"("mSize":"1,100"},{"Mode":"Circle","mCenter":"-4,0,8","mSize":"3,0"}]},{"Name":"Pond","Areas":[]},)"
        R"({"Name":"Odd","Areas":[{"Mode":"Square"},7]},{"Name":""},3]})",
        // The landmark table: a home, a dungeon whose floors agree, a collecting place whose
        // floors do not, the two codes that close each other and a code given twice.
        "Code,Type,NameJp,NameEn,CommentJp,Position_X,Floor_BgName,Floor_BgArea,Floor_Move,Floor_NameJp,"
        "AppearTravelCount,AppearEventFlag,AppearChapter\r"
        "Home,Home,J,Home\n----\nPage,C,1,Home,-,OK,-,-,-,-\r"
        "Kin_Main,DungeonMain,J,Gold,C,2,Kin_Main_01\nCove_01,Start\n-,OK\nok,F1\n-,0x5,201_InasakuComplete,"
        "0x190\r"
        "Dive,Collect,J,Dive,C,3,Dive_01\nDive_02,A,OK,-,0,-,298\r"
        "Kin_Main_Before,DungeonSub,J,Gate,C,4,-,-,-,-,0,FreePlay\nNoSuchFlag,300\r"
        "Home,Lake,J,Again,C,5,-,-,-,-,-5,-,-\r",
        // A travel table of the stage "Kin_Main": one row of every kind, an unknown kind and a
        // row with texts that stop early.
        "Bg,Kind,Sub,Target,Point,Reveal,Cond,TextJp,TextEn,TextCT\r"
        "Kin_Main_01,Reach,Point,0 0 0,10,0,Day Night TimeLimit_2\rKin_Main_01,Reach,Height,-5,3,0,-\r"
        "Kin_Main_01,Action,Parry,2,4,0,-\rKin_Main_01,EnemyDestroy,-,3,5,0,Boss Genus_Fly Name_1\r"
        "Kin_Main_01,EnemyDamage,-,Kappa 100,5,0,Attribute_Slash BgDamage\r"
        "Cove_01,EnemyDebuff,-,Kappa,5,0,TimeLimit_1e30\rCove_01,GetItem,-,M:Wood 3,6,0,Spring Day1\r"
        "Cove_01,GetKohaku,-,0x7FFFFFFF,7,0,Day1\rCove_01,BgGimmick,KinokoBound,2,8,0,-\r"
        "Cove_01,MinePoint,Gather,33,9,0,-\rCove_01,EventFlag,-,201_InasakuComplete,250,0,-\r"
        "Cove_01,PlayerEnchant,-,Fire\nIce,1,0,-,J,-,CT\rCove_01,Dance,-,-,1,0,-\rKin_Main_01,Reach,Through,-"
        ",1,2,-,J\r",
    };
    std::string all;
    for (const std::string& table : tables) {
        if (!all.empty()) all += separator;
        all += table;
    }
    seed("statetables", "all", all);
    seed("statetables", "flags-only", tables[0]);
    // The tower's files (tables 7 and 8) of the wrong shape after the tables before them.
    std::string wrongTower;
    for (size_t i = 0; i < 7; ++i) wrongTower += tables[i] + separator;
    wrongTower += R"({"NeedTravel":["1:2",3]})" + separator + R"({"FloorEnemy":"Kappa"})";
    seed("statetables", "tower-wrong-shape", wrongTower);
    // The doping table (in the sixth file) of the wrong shape.
    std::string wrongDoping;
    for (size_t i = 0; i < 5; ++i) wrongDoping += tables[i] + separator;
    wrongDoping += R"({"FoodBuff_DopingValue":[{"Hp":"1"},7,{"Eat":[2]}]})";
    seed("statetables", "doping-wrong-shape", wrongDoping);
    dictionary("statetables", {separator,
                               "bool",
                               "s32",
                               "f32",
                               "Spring",
                               "Summer",
                               "Autumn",
                               "Winter",
                               "\"LevelData\"",
                               "\"World_TimeRange\"",
                               "\"EventFlag\"",
                               "\"Date\"",
                               "\"Hour\"",
                               "*Day",
                               "*Family",
                               "Idle",
                               "0x",
                               "\r",
                               "M:",
                               "F:",
                               "/",
                               "_Summary",
                               "~",
                               "SSAW",
                               "\"NeedTravel\"",
                               "\"FloorEnemy\"",
                               ":",
                               "\"Zones\"",
                               "\"Areas\"",
                               "\"Mode\"",
                               "\"Rect\"",
                               "\"Circle\"",
                               "\"mCenter\"",
                               "\"mAngle\"",
                               "\"mSize\"",
                               "KamoTamago",
                               "Collect",
                               "DungeonMain",
                               "Kin_Main",
                               "Kin_Main_Before",
                               "\n----\n",
                               "OK",
                               "Reach",
                               "Action",
                               "EnemyDestroy",
                               "GetItem",
                               "GetKohaku",
                               "BgGimmick",
                               "MinePoint",
                               "EventFlag",
                               "PlayerEnchant",
                               "TimeLimit_",
                               "Genus_",
                               "Attribute_",
                               "Day1",
                               "\"Skill_XpTable\"",
                               "\"Skill_StyleRankThreshold\"",
                               "\"Skill_StyleBoost\"",
                               "\"FoodBuff_DopingValue\"",
                               "\"Hp\"",
                               "\"Strength\"",
                               "\"Vital\"",
                               "\"Eat\"",
                               "\"Luck\"",
                               "\"Magic\"",
                               "nan",
                               "inf"});
}

void gameTableSeeds() {
    // Layer-belt files from the belt writer: two belts with a gap after each header, none, one.
    {
        yoha::tools::BolbBelt second = yoha::tools::makeBolbBelt(7, 3, 4, 100);
        second.mHeaderSize = 14;
        const auto two = yoha::tools::writeBolbPoint({yoha::tools::makeBolbBelt(5, 2, 6, 1), second}, 8);
        seed("bolb", "two.bolb", asString(two));
        seed("bolb", "none.bolb", asString(yoha::tools::writeBolbPoint({})));
        seed("bolb", "one.bolb", asString(yoha::tools::writeBolbPoint({yoha::tools::makeBolbBelt(1, 1, 3)})));
    }
    dictionary("bolb",
               {std::string("\x0A\x00", 2), std::string("\xFF\xFF", 2), std::string("\xFF\xFF\xFF\xFF", 4)});

    // The CSV tables: the first byte picks the kind in the target's order (bit 7: the items
    // are checked against the databases).
    const struct {
        uint8_t mKind;
        const char* mName;
        const char* mText;
    } tables[] = {
        {0, "credits",
         "Code,PostJp,PostEn,NameJp,NameEn\rCast_0,PJ,Cast\n-,-,-\rCast_1,P1,Hero,N1,Alice\nAlias\r"
         "Free_0,PF,Thanks,NF,Carol\rSolo,PS,Alone,NS,Dave\r"},
        {1, "footsound",
         "Owner,Bg,Walk,Takeon,Jump,Down,Bound,BoundS,Stylish,Rush\r"
         "Geta,Stone,StepA StepB,TakeA,-,DownA,-,-,-,RushA\rSandal,Dirt,Lost\rHoof,Lava,Hot\r"},
        {2, "enemydrop",
         "Name,LvMin,LvMax,Time,Stage,Body,Color,Item,Count,Chance,Try\r"
         "Kappa,3,0,Day,-,-,0\\12,M:Wood\nF:Fish,2\n1,50\n12.5,1\n3\r"
         "Oni,1,5,Night,Cove,1\\133,-,X:Foo\nW:Club\nA:Hat,1\n2,1\n2,1\n2\r"},
        {3, "natural",
         "Name,Season,Zone,Spawn,Max,Item,Icon\rBamboo,ab-d,ZoneA\nZoneB,1~3,4,M:Bamboo,Icon\r"
         "Bamboo,abc,ZoneC,5,0x10,-,-\rRock,----,-,0~0,1,Z:Stone,Icon\r"},
        {0x84, "reward",
         "Category,Code,Count,Rarity,Flag\rItem\nFood,Wood\nFish,2\n1,aa,First\r"
         "Item\nBogus,Stone\nX,1\n1,a,OnlyOne\nWeird\rWeapon,Sword,1,abcd,-\rItem,Ghost,1\r"},
        {5, "trade",
         "Category,Code,Season,Stock,Chance,Need\rItem,Wood,-b--,2~2,100,-\r"
         "KeyItem,LinkedKey,abcd,1~1,5,V_True\nV_Int2\rBogus,X,abc,5,5,-\rFood,Fish,abcd,3~1,50,V_Float\r"},
        {6, "schedule",
         "Name,Bg,Pos,Rot,Col,Anm,Per,Time,Member,Any,All,None,NotAll,Flag\r"
         "Idle,Home,0 0 0,0,0,1,100,*Day,*Family,V_True,-,Missing\nV_Int2,V_Float,Idle\nDaily\r"
         "Odd,Home\nField,0 0 0\n1 2 3,0,0,1\n2,50\n50,Morning\nNight,Dud,-,-,-,-,Sleepy\r"},
        {7, "quest",
         "Key,Japanese,English\rQ_Fish,J1,E1\rQ_Fish_Summary,S,S\rQ_Fish-0a-Item M:Wood,T,T\rQ_Rice,J2,E2\r"},
        {8, "travel", "Bg,Kind,Sub,Target,Point,Reveal,Cond,Jp,En\rArea_1,Reach,Point,1 2 3,5,0,Day,J,E\r"},
        {9, "landmark", "Code,Stage,Flag\rLm_1,Cove,101_Open\r"},
        {10, "scene", "Name,Time,Season\rNoon,12,Spring\r"},
    };
    for (const auto& table : tables) {
        seed("gametables", table.mName, std::string(1, static_cast<char>(table.mKind)) + table.mText);
    }
    {
        // Enemy tickets with every condition word, and the other kinds whose texts take
        // conditions, with and without own texts.
        yoha::tools::cCsvTableWriter travel(
            {"Bg", "Kind", "Sub", "Target", "Point", "Reveal", "Cond", "TextJp", "TextEn"});
        travel.addCells({"Area_1", "EnemyDestroy", "-", "Kappa 3", "5", "0",
                         "Boss Day Night BgDamage Name_2 Genus_Aquatic Attribute_Magic TimeLimit_30"});
        travel.addCells(
            {"Area_1", "EnemyDamage", "-", "120", "5", "0", "Genus_Undead Attribute_None TimeLimit_"});
        travel.addCells(
            {"Area_1", "EnemyDebuff", "-", "Kappa", "5", "0", "Genus_Bird Attribute_Fire Name_x"});
        travel.addCells({"Area_2", "GetItem", "-", "A:Hat 1", "1", "0", "TextTreasure Day1 Winter"});
        travel.addCells({"Area_2", "GetItem", "-", "M:Ghost 1", "1", "0", "Day1"});
        travel.addCells({"Area_2", "PlayerEnchant", "-", "Fire\nIce", "1", "0", "-"});
        travel.addCells({"Area_2", "Reach", "Through", "-", "1", "0", "Day TimeLimit_2", "J", "E"});
        seed("gametables", "travel-enemy", std::string(1, '\x08') + travel.write());
    }
    {
        // Collecting places: base and mode lists, tenths, codes with spaces, "-" cells, a line
        // without a space, an unknown letter, a repeated name.
        using W = yoha::tools::cCsvTableWriter;
        W collect({"Name", "Time", "Roll", "Base", "Mode0", "Mode1", "Mode2", "Mode3"});
        collect.addCells({"Moku_Saisyu", "30", "-", W::list({"M Wood 12.5", "F Fish 100"}),
                          W::list({"M Big Stone 2.3", "s Stone 0.05"}), "-", W::list({"K Key 1", "MWood", "X Wood 5"}),
                          "A Hat 7000"});
        collect.addCells({"Moku_Saisyu", "0x10", "2", "W Sword 50"});
        collect.addCells({"Empty", "-", "-", "-"});
        seed("gametables", "collect", std::string(1, '\x0B') + collect.write());
    }
    dictionary("gametables", {"\r",           "\n",     ",",        "\\1",     "-",      "~",
                              "M:",           "K:",     "First",    "OnlyOne", "*Day",   "*Family",
                              "*All",         "Daily",  "Idle",     "Geta",    "Stone",  "PostJp",
                              "EnemyDestroy", "Boss",   "BgDamage", "Name_",   "Genus_", "Attribute_",
                              "TimeLimit_",   "NameJp", "Cast_",    "Free_",   "Item",   "KeyItem",
                              "V_True",       "V_Int2", "_Summary",
                              "M ", "F ", "C ", "W ", "A ", "E ", "K ", "a ", "s "});
}

// Quest tables from the table writer (quests, summaries, requirement texts with item and
// require marks, damaged marks and keys), each with packed values of every kind from
// writeBinary behind a "--next--" line.
void questTableSeeds() {
    yoha::tools::cCsvTableWriter table({"Key", "Japanese", "English", "Spanish"});
    table.addCells({"Early_Summary", "S0", "S0"});
    table.addCells({"Q_Cove", "J-Cove", "Cove", "Cala"});
    table.addCells({"Q_Cove_Summary", "JS", "Summary", "Resumen"});
    table.addCells({"Q_Cove-0a-Item Wood", "J ~Item~", "Bring ~Item~", "Trae ~Item~"});
    table.addCells({"Q_Cove-1b-Food Fish", "~Item~ ~Require0~", "~Require0~", "-"});
    table.addCells({"Q_Cove-2a", "J:~Require~", "List:~Require~ end", "~Require"});
    table.addCells({"Q_Cove-2b-Wood", "~Item~ ~Require2~", "E ~Require2~", "-"});
    table.addCells({"Q_Cove-3a-Thing Wood", "~Item~", "-", "-"});
    table.addCells({"Q_Cove-3b", "~Require256~", "-", "-"});
    table.addCells({"Q_Cove-3c", "~Require0x10", "-", "-"});
    table.addCells({"Q_Gone-0a-Item Wood", "J", "E", "S"});
    table.addCells({"Q_Rice", "J-Rice", "Rice"});
    table.addCells({"Q_Rice-0a-Item Stone", "~Require1~", "~Require1~", "~Require1~"});
    table.addCells({"Q_Rice-", "x", "x", "x"});
    const std::string text = table.write();

    cSpecEvent event;
    const cResourceQuest row;
    cQuest quest(row, -1, "Script/quest/Zuro/Q.vxs", event);
    std::vector<std::unique_ptr<iQuestValue>> values;
    values.push_back(std::make_unique<cQuestValue<bool>>(quest, "Lit", 1, 1));
    values.push_back(std::make_unique<cQuestValue<int>>(quest, "Item Wood", 3, 5));
    values.push_back(std::make_unique<cQuestValue<float>>(quest, "Ratio", 0.5f, 1.0f));
    values.push_back(std::make_unique<cQuestValueEventFlag>(quest, "Flag", Vx::hashString("Lamp")));
    values.push_back(std::make_unique<cQuestValueEventInt>(quest, "Int", Vx::hashString("Count"), 5));
    values.push_back(std::make_unique<cQuestValueEventReceive>(quest, "Receive", 2, 1, 3, 4));
    std::string packed;
    for (const std::unique_ptr<iQuestValue>& value : values) {
        std::vector<uint8_t> bytes(value->getBinarySize());
        uint8_t* cursor = bytes.data();
        value->writeBinary(cursor);
        packed += asString(bytes);
    }
    const std::string separator(yoha::fuzz::kFileSeparator);
    seed("quest_tables", "table-and-values", text + separator + packed);
    seed("quest_tables", "table-only", text);
    seed("quest_tables", "short-values", text + separator + packed.substr(0, 7));
    seed("quest_tables", "values-only", separator + packed);
    dictionary("quest_tables",
               {"\r",       "\n",      ",",        "-",     "~",     "~Item~",   "~Require", "~Require0~",
                "_Summary", "0a",      "1b",       "Item ", "Food ", "Cooking ", "KeyItem ", "Japanese",
                "English",  "Spanish", "--next--", "bool",  "s32",   "f32"});
}

// Scene tables from the table writer: a day of lit and fogged time rows, extra rows with
// the post filters of each mesh kind, and model and object values.
void bgSceneSeeds() {
    using yoha::tools::cCsvTableWriter;
    const std::vector<std::string> light = {"Name",
                                            "Season",
                                            "Weather",
                                            "Time",
                                            "Light_HemiSky_R",
                                            "Light_HemiSky_A",
                                            "Light_Dir_R",
                                            "Light_Dir_X",
                                            "Light_Dir_Y",
                                            "Light_Dir_Z",
                                            "Light_Rim_G",
                                            "Light_Camera_Threshold_Max",
                                            "Fog_DistanceA_Near",
                                            "Fog_DistanceA_Far",
                                            "Fog_Height_High",
                                            "Fog_Height_Low"};
    cCsvTableWriter day(light);
    const char* const times[] = {"Dawn", "Morning", "Afternoon", "Dusk", "Night", "All"};
    int v = 1;
    for (const char* time : times) {
        day.addRow({{"Name", "-"},
                    {"Season", v % 2 ? "All" : "Spring"},
                    {"Weather", v % 3 ? "All" : "Rain"},
                    {"Time", time},
                    {"Light_HemiSky_R", "1"},
                    {"Light_HemiSky_A", "0.5"},
                    {"Light_Dir_R", std::to_string(v)},
                    {"Light_Dir_X", "0.5"},
                    {"Light_Dir_Y", "-1"},
                    {"Light_Dir_Z", "0.25"},
                    {"Light_Rim_G", "0.3"},
                    {"Light_Camera_Threshold_Max", "0.9"},
                    {"Fog_DistanceA_Near", std::to_string(100 * v)},
                    {"Fog_DistanceA_Far", std::to_string(200 * v)},
                    {"Fog_Height_High", v % 2 ? "0" : "100"},
                    {"Fog_Height_Low", v % 2 ? "0" : "-50"}});
        ++v;
    }
    seed("bg_scene_table", "day.csvbs", day.write());

    const std::string top = "ColorCinesco_MeshTop_";
    const std::string bottom = "ColorCinesco_MeshBottom_";
    cCsvTableWriter filters({"Name",
                             "Light_HemiSky_R",
                             "ColorCinesco_Space",
                             "ColorCinesco_Rotate",
                             "ColorCinesco_RotateRadius",
                             "ColorCinesco_MeshType",
                             top + "Scale",
                             top + "Blend",
                             top + "ColorOut",
                             top + "ColorIn",
                             top + "ColorCO",
                             top + "ColorLO",
                             top + "ColorRO",
                             top + "ColorCI",
                             top + "ColorLI",
                             top + "ColorRI",
                             top + "HueOffsetMin",
                             top + "HueOffsetMax",
                             bottom + "ColorOut",
                             bottom + "ColorIn",
                             "GodRay_Color",
                             "GodRay_Center",
                             "GodRay_Blend",
                             "GodRay_Power",
                             "GodRay_ToneExposure"});
    filters.addRow({{"Name", "Plane"},
                    {"Light_HemiSky_R", "1"},
                    {"ColorCinesco_Space", "0.5"},
                    {"ColorCinesco_Rotate", "170"},
                    {"ColorCinesco_MeshType", "Plane"},
                    {top + "Scale", "2"},
                    {top + "Blend", "Screen"},
                    {top + "ColorOut", "255 128 0 255"},
                    {top + "ColorIn", "0x10 020 16 255"},
                    {bottom + "ColorOut", "1 2 3 4"},
                    {bottom + "ColorIn", "5 6 7 8"},
                    {"GodRay_Color", "0.5 0.25 1 0.75"},
                    {"GodRay_Center", "0.5 0.25"},
                    {"GodRay_Blend", "Multiply x2"},
                    {"GodRay_Power", "0.8"}});
    filters.addRow({{"Name", "Six"},
                    {"ColorCinesco_MeshType", "Plane"},
                    {top + "ColorCO", "1 0 0 255"},
                    {top + "ColorLO", "2 0 0 255"},
                    {top + "ColorRO", "3 0 0 255"},
                    {top + "ColorCI", "4 0 0 255"},
                    {top + "ColorLI", "5 0 0 255"},
                    {top + "ColorRI", "6 0 0 255"},
                    {"GodRay_Color", "1 1 1 1"},
                    {"GodRay_ToneExposure", "1.5"}});
    filters.addRow({{"Name", "Ring"},
                    {"ColorCinesco_Rotate", "-170"},
                    {"ColorCinesco_MeshType", "Ring"},
                    {top + "ColorOut", "0 0 255 255"},
                    {top + "ColorIn", "255 0 0 0"},
                    {top + "HueOffsetMin", "-10"},
                    {top + "HueOffsetMax", "20"},
                    {"GodRay_Color", "0.5 0.5"}});
    filters.addRow({{"Name", "Flip"},
                    {"ColorCinesco_MeshType", "FlipRing"},
                    {top + "ColorOut", "1 1 1 1"},
                    {top + "ColorIn", "2 2 2 2"},
                    {bottom + "ColorOut", "3 3 3 3"},
                    {"GodRay_Center", "0.5"}});
    seed("bg_scene_table", "filters.csvbs", filters.write());

    cCsvTableWriter models(
        {"Name", "Season", "Model~Tree*~Leaf~MaterialColor_R", "Model~Tree*~Leaf~MaterialColor_G",
         "Model~Rock~Stone~Roughness", "Model~Rock~Stone~Fresnel", "Model~Rock~Stone~ExData",
         "Model~Rock~Stone~MaskThreshold", "Model~Rock~Stone~SmoothRange", "Model~Rock~Stone~MaskOffset",
         "Model~Rock~Stone~SpecularColor_A", "Bgobj~Gate~MaterialColor_B", "Bgobj~Gate~Roughness",
         "Model~Bad~Code", "Model~Rock~Stone~Shiny"});
    models.addRow({{"Name", "-"},
                   {"Season", "Winter"},
                   {"Model~Tree*~Leaf~MaterialColor_R", "0.5"},
                   {"Model~Rock~Stone~Roughness", "0.3"},
                   {"Model~Rock~Stone~MaskOffset", "0.7"},
                   {"Bgobj~Gate~MaterialColor_B", "0.25"}});
    models.addRow(
        {{"Name", "Ex"}, {"Model~Tree*~Leaf~MaterialColor_G", "0.75"}, {"Model~Rock~Stone~Fresnel", "2"}});
    seed("bg_scene_table", "models.csvbs", models.write());

    dictionary("bg_scene_table", {"\r",
                                  "\n",
                                  ",",
                                  "-",
                                  "~",
                                  "*",
                                  "Name",
                                  "Season",
                                  "Weather",
                                  "Time",
                                  "All",
                                  "Spring",
                                  "Summer",
                                  "Autumn",
                                  "Winter",
                                  "Sun",
                                  "Cloud",
                                  "Rain",
                                  "Snow",
                                  "Dawn",
                                  "Sunrise",
                                  "Morning",
                                  "Afternoon",
                                  "SunsetY",
                                  "SunsetR",
                                  "Dusk",
                                  "Night",
                                  "_R",
                                  "_G",
                                  "_B",
                                  "_A",
                                  "_X",
                                  "_Y",
                                  "_Z",
                                  "Light_HemiSky",
                                  "Light_HemiGround",
                                  "Light_HemiDir",
                                  "Light_Dir",
                                  "Light_Rim",
                                  "Light_Camera",
                                  "Light_Camera_Threshold_Min",
                                  "Light_Camera_Threshold_Max",
                                  "Fog_DistanceA",
                                  "Fog_DistanceB",
                                  "Fog_Height",
                                  "_Near",
                                  "_Far",
                                  "_High",
                                  "_Low",
                                  "ColorCinesco_Space",
                                  "ColorCinesco_Rotate",
                                  "ColorCinesco_RotateRadius",
                                  "ColorCinesco_MeshType",
                                  "ColorCinesco_MeshTop_",
                                  "ColorCinesco_MeshBottom_",
                                  "Scale",
                                  "Blend",
                                  "ColorOut",
                                  "ColorIn",
                                  "ColorCO",
                                  "ColorLO",
                                  "ColorRO",
                                  "ColorCI",
                                  "ColorLI",
                                  "ColorRI",
                                  "HueOffsetMin",
                                  "HueOffsetMax",
                                  "Plane",
                                  "Ring",
                                  "FlipRing",
                                  "GodRay_Color",
                                  "GodRay_Center",
                                  "GodRay_Blend",
                                  "GodRay_Power",
                                  "GodRay_ToneExposure",
                                  "Model~",
                                  "Bgobj~",
                                  "Roughness",
                                  "Fresnel",
                                  "MaterialColor",
                                  "SpecularColor",
                                  "ExData",
                                  "MaskThreshold",
                                  "SmoothRange",
                                  "MaskOffset",
                                  "None",
                                  "AlphaTest",
                                  "Normal",
                                  "Add",
                                  "Subtract",
                                  "Multiply",
                                  "Multiply x2",
                                  "Screen",
                                  "PreMul_Normal",
                                  "PreMul_Add",
                                  "PreMul_Subtract",
                                  "Exclusion",
                                  "Minimize",
                                  "Maximize",
                                  "0x",
                                  "nan",
                                  "inf"});
}

// The paddy's five tuning tables from the table writer; the first byte is the table's kind.
void soilworkSeeds() {
    using yoha::tools::cCsvTableWriter;
    const std::vector<std::string> qualities = {"Code",    "Yield",      "Taste",    "Hardness",
                                                "Viscose", "Appearance", "Fragrance"};
    const std::string various = cCsvTableWriter({"Code", "Type", "Values"})
                                    .addCells({"Soil_Nutorient_Capacity", "float", "120.5"})
                                    .addCells({"Soil_Nutorient_SubPhaseN", "float", "1 0.5  2"})
                                    .addCells({"GetRice_Min_Default", "int", "0x10"})
                                    .addCells({"GetRice_Min_Default", "int", "7"})
                                    .addCells({"Odd", "double", "1"})
                                    .addCells({"Empty", "float"})
                                    .write();
    const std::string grow = cCsvTableWriter(qualities)
                                 .addCells({"Grow_Sun", "100", "25", "0", "-50", "x", "1"})
                                 .addCells({"Grow_Short", "50"})
                                 .write();
    const std::string buff = cCsvTableWriter(qualities)
                                 .addCells({"Live_Kamo", "1", "1", "1", "1", "1", "1"})
                                 .addCells({"State_Imochi", "0", "0.5", "2", "1", "1", "1"})
                                 .write();
    const std::string live = cCsvTableWriter({"Code", "Low", "High"})
                                 .addCells({"NutorientDrain_Hie", "0.5", "2"})
                                 .addCells({"Fecundity_Hie", "3"})
                                 .write();
    const std::string state = cCsvTableWriter({"Code", "Low", "High"})
                                  .addCells({"Toufuku_Immunity_Sub", "-1", "1"})
                                  .addCells({"KajyoSeiiku_Nutorient_Sub", "0.25"})
                                  .write();
    const std::string tables[] = {various, grow, buff, live, state};
    const char* const names[] = {"various", "grow", "growbuff", "live", "state"};
    for (size_t kind = 0; kind < std::size(tables); ++kind) {
        seed("soilwork", names[kind], std::string(1, static_cast<char>(kind)) + tables[kind]);
    }
    dictionary("soilwork", {"\r", ",", " ", "\\1", "int", "float", "0x", "Live_", "State_", "e+", "nan"});
}

// The item and skill tables from the table writer's sample set, two rows (and a template row)
// each; the first byte is the category.
void itemTableSeeds() {
    const auto tables = yoha::tools::writeSampleItemTables(2);
    for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
        const std::string path = cSpecDb::kTablePaths[category];
        const std::string name = fs::path(path).stem().string();
        seed("itemtables", name, std::string(1, static_cast<char>(category)) + tables.at(path));
    }
    // Foods and dishes whose ingredient texts use every delimiter, nested and unbalanced
    // parentheses, the extension codes and counts.
    const char* const sources[] = {"Meat_Boar/2&(Grain|Flag_Rice)|Seafood",
                                   "((Meat_Boar|Meat_Deer)&Grain_Rice/0x3)",
                                   "Meat_Boar|Meat_Deer)",
                                   "(((Grain",
                                   "*Ex",
                                   "*Ex:Saiken&Meat_Boar/0",
                                   "*Ex:Foo|Flag_Oops|Oddity|Meat_Nothing",
                                   " Meat_Boar & Vegetable / 2 ",
                                   "(Meat_Boar)&Grain_Rice",
                                   "Grain_Rice&&|()Meat/300",
                                   "-"};
    const char* const mains[] = {"Grain", "Flag_Rice|Meat_Boar/2", "*Ex", "(Grain)", "Grain&Meat_Deer", "-"};
    using yoha::tools::cCsvTableWriter;
    cCsvTableWriter foods({"Code", "Source", "FoodFlag", "BuffHpMax", "BuffWp", "BuffStrength", "BuffVital",
                           "BuffMagic", "BuffLuck", "BuffHungry", "BuffEnchant"});
    for (const char* code : {"Meat_Boar", "Meat_Deer", "Grain_Rice"}) {
        foods.addRow({{"Code", code}, {"Source", "-"}});
    }
    cCsvTableWriter dishes({"Code", "Source", "SourceMain", "SeasonBuff"});
    for (size_t i = 0; i < std::size(sources); ++i) {
        foods.addRow({{"Code", "Process_" + std::to_string(i)},
                      {"Source", sources[i]},
                      {"FoodFlag", "Rice"},
                      {"BuffHpMax", "*20"},
                      {"BuffStrength", "50"},
                      {"BuffEnchant", "Ench_1 Ench_2/9"}});
        dishes.addRow({{"Code", "Staple_" + std::to_string(i)},
                       {"Source", sources[i]},
                       {"SourceMain", mains[i % std::size(mains)]},
                       {"SeasonBuff", "-"}});
    }
    seed("itemtables", "FoodSources", std::string(1, '\1') + foods.write());
    seed("itemtables", "CookingSources", std::string(1, '\2') + dishes.write());
    // Weapon and Enchant rows whose "Enchant_Unlock" cells hold every token kind, the
    // malformed forms and every token cut short at each of its separators.
    const std::vector<std::string> tokens = {"Xp:EDName:Boar/30",
                                             "Xp:EDName/10",
                                             "Xp:EDGenus:Fly/50",
                                             "Xp:EDGenus:Bird/5",
                                             "Xp:ItemGet:F:Grain_Rice/20",
                                             "Xp:ItemGet:a:Spatk01/1",
                                             "Xp:ItemDrop/3",
                                             "Xp:Mining/2",
                                             "Xp:PlantCollection/4",
                                             "Xp:SkillAttack-Finish:Spatk01/10",
                                             "Xp:SkillAttack-Hit:Spatk01/1",
                                             "Xp:SkillAttack:Spatk01/1",
                                             "Xp:EatMenu/5",
                                             "Xp:Gather/5",
                                             "Xp:Mining",
                                             "Item:M:Wood/3",
                                             "Kohaku/500",
                                             "Kohaku/-300",
                                             "Kohaku",
                                             "Shop:Kaji/2",
                                             "Shop:Hataori/1",
                                             "Shop:Trade/4",
                                             "Shop:Forge/2",
                                             "Shop:Kaji",
                                             "Gold/5",
                                             "Xp",
                                             "Item"};
    std::vector<std::string> cells;
    for (const std::string& token : tokens) {
        std::string cell = token;
        for (size_t i = 0; i < token.size(); ++i) {
            if (token[i] == ':' || token[i] == '/' || token[i] == '-') cell += " " + token.substr(0, i + 1);
        }
        cells.push_back(cell);
    }
    cCsvTableWriter weapons(
        {"Code", "Enchant_Kind", "Enchant_Level0", "Enchant_Unlock0", "Enchant_Level1", "Enchant_Unlock1"});
    cCsvTableWriter enchants({"Code", "Value1", "Value2", "Enchant_Level0", "Enchant_Unlock0",
                              "Enchant_Level1", "Enchant_Unlock1"});
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string code = "Sword_" + std::to_string(i) + "_1H";
        weapons.addRow({{"Code", code},
                        {"Enchant_Kind", "Ench_1\nempty"},
                        {"Enchant_Level0", "0\n0"},
                        {"Enchant_Unlock0", cells[i] + "\n-"},
                        {"Enchant_Level1", "1:5\n1"},
                        {"Enchant_Unlock1", cells[(i + 1) % cells.size()] + "\n" + cells[i]}});
        enchants.addRow({{"Code", "Ench_" + std::to_string(i)},
                         {"Value1", "10"},
                         {"Value2", "20"},
                         {"Enchant_Level0", "0"},
                         {"Enchant_Unlock0", cells[i]},
                         {"Enchant_Level1", "1"},
                         {"Enchant_Unlock1", "-"}});
    }
    seed("itemtables", "WeaponUnlocks", std::string(1, '\3') + weapons.write());
    seed("itemtables", "EnchantUnlocks", std::string(1, '\5') + enchants.write());
    dictionary("itemtables", {"\r",
                              "\n",
                              ",",
                              "\\1",
                              "-",
                              "*",
                              "|",
                              "~Auto~",
                              "~Code",
                              "*Auto",
                              "EX:Saiken",
                              "M:",
                              "F:",
                              "/",
                              ":",
                              "Code",
                              "Container",
                              "Icon",
                              "Mnr_Ha",
                              "Hidden",
                              "BuffHpMax",
                              "SeasonBuffHpMax",
                              "SeasonBuff",
                              "Enchant_Kind",
                              "Enchant_Level0",
                              "Enchant_Unlock0",
                              "Level1",
                              "Values",
                              "PanaceaPollution_",
                              "Baseatk",
                              "Spatk",
                              "Exatk",
                              "empty",
                              "Meat",
                              "Body",
                              "&",
                              "(",
                              ")",
                              "*Ex",
                              "*Ex:Saiken",
                              "Flag_",
                              "Source",
                              "SourceMain",
                              "Grain",
                              "Enchant_Level1",
                              "Enchant_Unlock1",
                              "Xp:",
                              "Item:",
                              "Kohaku/",
                              "Shop:",
                              "EDName",
                              "EDGenus:",
                              "ItemGet:",
                              "ItemDrop",
                              "Mining",
                              "PlantCollection",
                              "SkillAttack-",
                              "Hit",
                              "Finish",
                              "EatMenu",
                              "BeastFoot4",
                              "Fly",
                              "Kaji",
                              "Hataori",
                              "Trade"});
}

// A new game's contents from the writer: items of every kind (and bad lines), skills.
void defaultItemSeeds() {
    using yoha::tools::writeDefaultItemJson;
    seed("defaultitem", "basic.json",
         writeDefaultItemJson({"Item:Mat_0:5", "Food:Meat_0:3", "Weapon:Sword_1_1H:1", "Weapon:Sword_0_2H:1",
                               "Armor:Hat_0_2H:1", "KeyItem:Key_0:1", "Enchant:Ench_0:2"},
                              {"AN:Spatk_0", "HD:Spatk_1"}));
    seed("defaultitem", "bad_lines.json",
         writeDefaultItemJson({"Item:Mat_0", "Bogus:Mat_0:1", "Item:Nothing:1", "Cooking:Staple_0:99999"},
                              {"AN", "XX:Spatk_0", "AU:Nothing"}));
    seed("defaultitem", "empty.json", writeDefaultItemJson({}, {}));
    seed("defaultitem", "wrong_shapes.json", R"({"Basic":[{"Items":[1,"Item:Mat_1:2"],"Skills":{}}]})");
    dictionary("defaultitem", {"Basic",
                               "Items",
                               "Skills",
                               ":",
                               "Item",
                               "Food",
                               "Cooking",
                               "Weapon",
                               "Armor",
                               "Enchant",
                               "KeyItem",
                               "SkillAttack",
                               "SkillSoilwork",
                               "AN",
                               "ALR",
                               "AU",
                               "AD",
                               "HF",
                               "HB",
                               "HU",
                               "HD",
                               "Mat_0",
                               "Meat_0",
                               "Sword_1_1H",
                               "Hat_0_2H",
                               "Key_0",
                               "Spatk_0"});
}

void scriptSeeds() {
    const struct {
        const char* mName;
        const char* mText;
    } scripts[] = {
        {"threads.vxs",
         ".script 3 0 4\n    1.5 n16=2, @t\n    1.5 n16=3, @t\n    1.0 n16=1\n    0.3\nt:  0.0\n"},
        {"print.vxs",
         ".script 1 0 4\n    0.4 \"hello\"\n    0.5 r9\n    0.6\n    0.0\ntext: .string \"printed\"\n"},
        {"calls.vxs", ".script 1 0 8\n    2.10 @sub\n    2.11 @sub2\n    0.0\nsub: 2.19\nsub2: 2.20\n"},
        {"loop.vxs", ".script 1 0 4\ntop: 1.0 n16=1\n    2.9 @top\n"},
        // Loops of commands the interpreter does from their decoded form, never waiting: only the
        // budget ends them.
        {"spin.vxs",
         ".script 1 8 8\ntop: 4.9 r10, r10, #1\n    5.3 r11, r11, #0.5\n    4.2 r10, #0\n    2.2 @top\n"},
        {"spin-loop.vxs", ".script 1 8 8\n    4.1 r2, #-1\nloop: 4.4 [r37+0]\n    6.12 #@loop\n"},
        {"switch.vxs", ".script 1 0 4\n    2.30 $1, @a\na:  2.31 $2, @b, $100, @c, $0\nb:  0.0\nc:  0.0\n"},
        {"child.vxs",
         ".script 1 0 4\n    3.1 #5, @child\n    0.0\nchild: .script 1 0 4\n    1.0 n16=1\n    0.0\n"},
        {"message.vxs",
         ".script 1 0 4\n    3.3 #-1, #7, #11, #0x3F800000, #-5\n    3.5 r9, #3, #8, #1, #2\n    0.0\n"
         "msg: 3.8 $0\n    3.9 $1\n    3.10 $0\n    3.11 #11, $0\n    0.0\n"},
        {"memory.vxs",
         ".script 2 8 16\n    2.10 @f\n    0.0\nf:  1.0 n16=2\n    2.19\n.word 1, 2, 3\n.float 1.5\n"},
        {"integers.vxs",
         ".script 1 8 8\n    4.14 r10, #1, #63\n    4.10 r11, r10, #1\n    4.9 r11, r11, #1\n    4.12 r12, "
         "r10, #-1\n"
         "    4.13 r12, r10, #-1\n    4.12 r12, #5, #0\n    4.13 r12, #5, #0\n    4.16 r12, #10, #30\n"
         "    4.29 [r37+0], #5, #0, #3\n    4.30 [r37+0], #2, #0, #3\n    4.31 r12, #1, #2, #3, #4\n    4.0 "
         "r10\n"
         "    0.0\n"},
        {"floats.vxs",
         ".script 1 8 8\n    5.6 r10, #0.0, #0.0\n    5.17 r11, r10\n    5.1 r10, #1.0e30\n    5.17 r11, "
         "r10\n"
         "    5.18 r11, #-2.5\n    5.10 r10, #20.0, #0.0, #360.0\n    5.22 r10\n    5.23 r10, #1.0, #1.0, "
         "#2.0\n"
         "    5.24 #0.5, $10, $3, $0.5, $0.0, $1.0\n    5.0 r6\n    0.0\n"},
        {"addresses.vxs",
         ".script 2 8 8\n    6.4 r10, r11\n    4.1 [r10+0], #9\n    6.4 r10, [r11+0]\n    6.7 #5\n    6.8 "
         "r12\n"
         "    6.8 r12\n    6.5 r13, #@f\n    6.6 r13, r13\n    6.13 r13\n    6.16 #2, #@f\n    4.1 r2, #0\n"
         "top: 1.0 n16=1\n    6.12 #@top\n    6.9 #100000\nf:  6.10 #@g\n.word 0\n    2.19\ng:  0.0\n"},
        {"input.vxs",
         ".script 1 0 4\n    9.0 #-1, #-1\n    9.1 #255, #3\n    9.3 #7, #1\n    9.5 #0xFF\n    9.8\n    9.9 "
         "#7\n"
         "    9.12 #200\n    9.13 #65\n    9.16 #-3\n    9.17\n    9.27\n    9.28\n"},
        {"vectors.vxs",
         ".script 1 16 8\n    7.1 [r37+0], $1.0, $2.0, $3.0\n    7.3 r12, [r37+0]\n    7.4 r15, r12, "
         "[r37+0]\n"
         "    7.11 r18, r21\n    7.13 r12, r15\n    7.16 r12, #1.0, #3.0\n    7.15 r12, #1, #30.0, #45.0\n"
         "    7.17 r9, r12, r13, r14\n    7.17 r37, r12, r13, [r37+8]\n    7.18 [r37+24], $1.0, $2.0, $3.0, "
         "$4.0\n"
         "    7.20 r12, [r37+24], #0.5\n    7.3 r12, [r9+0]\n    7.0 r12\n    7.21\n"},
        {"texts.vxs",
         ".script 1 16 8\n    8.0 r37, \"Rank \"\n    8.5 [r37+56], r37, #12, #2, #0, \"pts\"\n"
         "    8.4 [r37+88], #123456, #9, #2, \"Gold\", \"\"\n    8.1 r10, \"same\"\n    8.3 r10, r37\n"
         "    8.2 r9, \"x\"\n    8.4 r10, #1, #1, #0, \"\", \"\"\n    8.0 r9, \"lost\"\n    8.6 \"Hero\"\n"
         "    8.6\n.word 0x41414141\n"},
        {"flow.vxs",
         ".script 1 0 8\n    18.0\n    18.1\n    18.2\n    18.3 #10\n    18.5 $4, $0xFF102030\n    18.9 $0, "
         "$0\n"
         "    18.10 #3, #0x80FFFFFF\n    18.11 $5\n    18.15 \"Forest\"\n    8.1 r10, \"Cave\"\n    18.16 "
         "r10, #0\n"
         "    18.17\n    18.18 $1\n    18.19 $2, $3, \"Name\"\n    18.23 \"Text/System.csvtxt\", \"Save\"\n"
         "    18.24\n    18.25\n    18.26\n    18.27\n    18.28\n    18.29\n    18.14\n    18.13\n    "
         "18.12\n    0.0\n"},
        {"files.vxs",
         ".script 1 0 8\n    19.0 \"A.txt\"\n    19.4\n    19.5\n    19.2 \"A.txt\"\n    19.6 \"B.txt\", "
         "\"\"\n"
         "    19.10 \"Ev\"\n    19.11 \"Ev\"\n    19.12 #3\n    4.1 r10, r6\n    19.15 r10, #1\n    19.15 "
         "r10, #0\n"
         "    19.15 #64, #1\n    19.13\n    19.14 r10\n    19.14 r10\n    0.0\n"},
        // Group 28 on the target's paddy: the reset record and a reset, the basin, the step
        // handles, the hand and planting, threshing with the treadle's block, hulling, the soil.
        {"paddy-reset.vxs",
         ".script 1 4 16\n    28.0 $4\n    4.1 r10, r6\n    28.2 r10, #1\n    28.1 r10, #1\n    28.4 r10, "
         "#3, #0x205\n    28.6 r10\n    28.8 #4\n    4.1 r11, r6\n    28.5 #0\n    28.18 r11\n    28.19 "
         "r11, #3\n    28.7\n    28.9 #1\n    28.10 #5\n    28.17 #1\n    0.0\n"},
        {"paddy-basin.vxs",
         ".script 1 4 16\n    28.28 $10.0, $0.0, $20.0\n    4.1 r10, r6\n    28.8 #2\n    28.29 r6\n    "
         "28.30 r10, #90.0\n    28.31 r10\n    28.32 r10\n    28.33 r10\n    28.34 r10\n    28.35 r10, r11, "
         "$1.0, $0.0, $2.0\n    28.36 r10\n    28.37\n    0.0\n"},
        {"paddy-steps.vxs",
         ".script 1 4 16\n    28.8 #1\n    4.1 r10, r6\n    28.20 r10\n    28.21 r10, #1\n    28.22 r10\n    "
         "28.23 r10\n    28.24 r10\n    28.25 r10\n    28.27 r10\n    28.72 r11, $0.0, $0.0, $0.0, $1.0, "
         "$1.0, "
         "$1.0, \"Hand\"\n    28.73\n    28.75\n    28.76\n    28.77\n    0.0\n"},
        {"paddy-planting.vxs",
         ".script 1 4 16\n    28.41\n    28.38\n    4.1 r10, r6\n    28.86\n    4.10 r12, r10, r6\n    "
         "28.39 r12\n    28.40\n    28.42\n    28.43\n    28.82\n    28.88 #0, #0\n    28.87\n    28.74\n    "
         "28.44\n    28.45 #1\n    28.46\n    28.78\n    28.79\n    28.80\n    28.81\n    0.0\n"},
        {"paddy-harvest.vxs",
         ".script 1 4 16\n    28.84\n    28.85\n    28.89\n    28.94\n    28.83 r11\n    28.90 r11\n    "
         "28.91 r11\n    28.92 r11\n    28.93 r11\n    28.47\n    28.48 #9\n    28.49 #-3\n    28.50\n    "
         "28.52 @block\n    28.53\n    28.54 r11, r11\n    28.55 #1.5\n    28.56\n    28.51\n    28.95 #7\n  "
         "  "
         "28.96\n    0.0\nblock: .float 90.0, 180.0, 57.29578, 12.5, 45.0\n    .word -7\n"},
        {"paddy-hulling.vxs",
         ".script 1 4 16\n    28.8 #10\n    28.21 r6, #9\n    28.58\n    28.57\n    5.2 r6, #11.0\n    "
         "28.59\n    28.60 r11\n    28.26 r11\n    28.11\n    28.12\n    28.13\n    28.15\n    "
         "28.14\n    28.70\n    0.0\n"},
        // Group 28's state commands: the crops, soil, water, manure and its trial, the results.
        {"paddy-state.vxs",
         ".script 1 4 16\n    28.61 #0\n    28.62 #1, #0.5\n    28.63 #1, #0\n    28.64\n    28.65\n"
         "    28.66\n    28.67 #0.1\n    28.68 #2\n    28.69 #2, #2.0\n    28.71 #0.5\n    28.97\n"
         "    28.98 #0.5\n    28.99 #1\n    28.100\n    28.101 #0\n    28.102\n    28.103 #0\n    28.109\n"
         "    28.106 \"Wood\"\n    28.107\n    28.108\n    28.110\n    28.111\n    28.112 #0, #1\n"
         "    28.113\n    28.116 #3\n    28.115\n    28.117\n    28.118 r11, #1\n    28.119\n    28.120 r11\n"
         "    28.114\n    28.105\n    28.104\n    28.121\n    28.122\n    28.123\n    28.124\n    28.125\n"
         "    28.126 #3\n    28.127\n    0.0\n"},
        // Group 29: hunger, menus, buffs and a dinner scene with its dishes.
        {"food.vxs",
         ".script 1 4 16\n    29.0\n    29.1 #0.5\n    29.2 #0\n    29.3\n    29.5\n    29.6\n    29.8\n"
         "    29.9\n    29.12 #0x80, \"Staple_Genmaimeshi\", \"\"\n    29.10 #0, \"Staple_Genmaimeshi\", \"\"\n"
         "    29.11 #0\n    29.13 r6, #2\n    29.14 #1, #9\n    29.15 \"Rice\"\n    29.16 #0\n    29.17 #0\n"
         "    29.18 #1\n    29.19 #0\n    29.20\n    29.21\n    29.11 #0\n    29.22 r6\n    29.23 r6\n"
         "    29.24 r6\n    29.25 r6, #1\n    29.26 #1, #0, #1\n    29.27 \"Shikon_A\"\n    29.28 #2, \"Shikon_A\"\n"
         "    29.30\n    29.31\n    29.32 $1\n    29.33 $0, $1\n    29.34 $0\n    29.35 $0\n    29.36 $0\n"
         "    29.42 r6, #1\n    29.43 r6, #-2.0\n    29.43 r6, #0.5\n    29.37 $0\n    29.38 #1, b2=0\n"
         "    29.39 $0\n    29.40 #-1, b2=0\n    29.41\n    29.44 #0\n    29.7\n    29.29\n    29.4\n    0.0\n"},
        // Group 27: villagers, pets, ducks, placement records and the animal statistic.
        {"village.vxs",
         ".script 1 4 16\n    27.0\n    27.3 $3, \"Quest\"\n    27.4 \"\"\n    27.5\n    27.6\n    27.7 #2\n"
         "    27.8 #1\n    27.9 #1\n    27.10\n    27.11 #1\n    27.12\n    27.13 #0\n    27.14 #0, \"Home\"\n"
         "    27.15 #0\n    27.16 #0\n    27.17 #0, \"Home\"\n    27.18 #0\n    27.19\n    27.20 $1\n"
         "    27.21 #0\n    27.22 #0\n    27.23 #0\n    27.24 #0\n    27.25 #0, #1\n    27.26 #0\n"
         "    27.27 #0, \"Hold\"\n    27.28 #0, \"Hold\"\n    27.29\n    27.30\n    27.31 #0, #2\n    27.32\n"
         "    27.33 \"Boar\", $1\n    27.34 r6, $1.0, $0.0, $2.0\n    27.35 r6, $45.0\n    27.36 r6, $-1\n"
         "    27.37 r6\n    27.2 #1\n    27.1\n    0.0\n"},
        {"save.vxs",
         ".script 1 0 8\n    20.0\n    20.1\n    20.2\n    20.3 #1\n    20.6 #0, #3, $1\n    20.8\n    20.9\n"
         "    20.10 #1\n    20.11 #0, #300\n    20.12 #255\n    20.13\n    20.15 #1, #2\n    20.16 #1, #0, "
         "#3\n"
         "    20.17 #1, #2\n    20.14 #255\n    0.0\n"},
        // Groups 32 and 33 on the driver's in-game process (its fixture character's handle in
        // shared register 42): the clock, scene flags, area times, the filter look and physics
        // piece records, damage numbers, the credits, the arrival record and the stage texts.
        {"process.vxs",
         ".script 1 8 64\n    32.0 r10, #1, #6\n    32.1 r10, #0.0, #1.0\n    32.8 \"first\", \"second\"\n"
         "    32.6\n    32.7\n    32.9\n    32.10\n    32.11 $5, $0.5\n    32.12 $10\n    32.13 $10, $0.5, $0\n"
         "    32.14\n    32.15 #1, #0\n    32.16 #0.0\n    32.17\n    32.18 #0.0\n    32.19\n    32.20 #2.0\n"
         "    32.21\n    32.22 $1\n    32.23\n    32.24 $0\n    32.25 #0xFFFF\n    32.26 #0x10\n    32.27 #0x10\n"
         "    32.28 #0\n    32.31 $0\n    32.32 #0, #0, r12, r11\n    32.33\n    32.34 @look\n    32.35\n"
         "    32.36 r11, @piece\n    32.37 $0.0, $1.0, $0.0\n    32.38 \"Model/Bg/None.zkmdl\"\n    32.39 r43, #12\n"
         "    32.40 r43, #0, \"Poison\"\n    32.41 r43, #3, \"Text/Game.csvtxt\", \"Key\"\n    32.42 r43\n"
         "    32.4 \"\", \"\"\n    0.0\nlook: .word 0x24\n    .float 1.0, -2.0, 0.5, 0.75, 0.75, 1.0, 0.5\n"
         "piece: .float 1.0, 1.0, 1.0, 2.0\n    .word 0x00030001\n    .float 0.0, 10.0, 1.0, 2.0, 0.0, 3.0\n"
         "    .word 0, 0\n"},
        {"process-credits.vxs",
         ".script 1 8 64\n    32.43\n    32.46 \"Param/Game/Credits.csvcr\"\n    32.47 \"x\"\n    32.48 $10\n"
         "    32.49\n    32.53\n    32.54\n    32.55 $0.0, $0.0, $0.0, $2.0, $0.0, $100.0, $-500.0, $0.0, $100.0, "
         "$0.0\n    32.57\n    32.58\n    32.59 $0\n    32.51 #0, #0.5\n    32.50 #0, #0.01\n"
         "    32.56 r41, \"Cast_1\"\n    32.52 #0.0\n    32.45\n    32.44\n    0.0\n"},
        // Group 51 on the driver's current stage: names, flags, hooks, the scene's rows,
        // overwrites, weather and volume, databases, a ray, objects and records (the handles are
        // what the commands found, or nothing).
        {"stage-object.vxs",
         ".script 1 8 64\n    51.0 \"Fuzz\"\n    51.1 \"Fuzz\"\n    51.4 \"Lamp\"\n    51.6 #1, \"Lamp,Door\"\n"
         "    51.7\n    51.8\n    51.9 #0\n    51.10 #3, #1\n    51.13 #0, #1.0, #2.0, #3.0\n"
         "    51.14 [r37+0], #100.0, \"Script\"\n    51.15 #1\n    51.15 #0\n    51.16 $0xFF102030\n    51.17\n"
         "    51.18\n    51.19 \"Fuzz\"\n    51.39 r6, #0xFFFF\n    51.40 r6\n    51.42 r6, r37\n"
         "    51.21 [r37+0], [r37+24]\n    51.22\n    51.23\n    51.24 #1, #2, #3\n    51.25 $30, \"X\"\n"
         "    51.26 $0, \"X\", \"Y\"\n    51.28\n    51.29 #1\n    51.30 #0.5\n    51.31 #1.0\n"
         "    51.32 #10.0, #0.0\n    51.34 #7, $4, \"Near\"\n    51.36 #1.5, $6, \"High\"\n"
         "    51.37 [r37+0], $1, \"Direction\"\n    51.38 [r37+0], $3, \"Color\"\n    51.33\n"
         "    51.43 \"Box\"\n    51.47 r6, #1\n    51.48 r6, #2\n    51.52 r6, [r37+0]\n    51.53 r6, [r37+0]\n"
         "    51.58 r6, [r37+0]\n    51.46 \"Quad\"\n    51.65 r6, \"Mat\"\n    51.66 r6, \"Mesh\"\n"
         "    51.67 r6, #0\n    51.68 r6, r37\n    51.3 #0\n    0.0\n"},
        // Group 52 on the driver's flower stage: records from the image, a match, a wave and
        // its rewards; the home commands find no home stage there.
        {"stage-location.vxs",
         ".script 1 8 64\n    52.0\n    52.1\n    52.2 #2\n    52.11 $0.0, $0.0, $0.0, $100.0, $1.0\n"
         "    52.20\n    52.39 @param\n    52.40 $0, $3, @wave\n    52.40 $1, $19, @wave\n    52.22 #1\n"
         "    52.27 #9\n    52.25 #0\n    52.28\n    52.29\n    52.30\n    52.33 #60.0\n    52.35 #-30.0\n"
         "    52.41\n    52.44\n    52.45\n    52.46 #2\n    52.31\n    52.36\n    52.37\n    52.48\n"
         "    52.49 $1\n    52.42\n    52.43 r43, $30, $10.0\n    52.38 r41\n    52.39 $0x7FFFFFF0\n    0.0\n"
         "param: .word 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"
         "wave: .word 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\n"},
        // Group 24 on the target's game state (the heroine is character 0): item references,
        // adding, crafting, enchant slots, grants, skills, the lamp and the collected items.
        {"items.vxs",
         ".script 1 8 64\n    24.8 $0, $3, $0, \"Wood\"\n    24.0 $0x4D, \"Wood\"\n    24.1 $1, \"Meat\"\n"
         "    24.2 r6\n    24.3 r6\n    24.4 r6, r37, $16\n    24.5 r6\n    24.6 r6\n    24.7 r6\n"
         "    24.9 #0, #2, #0, \"Wood\"\n    24.10 r37, #0, #1, #0\n    24.11 r6, #1, #0\n"
         "    24.12 $0, $1, \"Wood\"\n    24.13\n    24.14 r6, #0, #0\n    24.15 #0, #0\n"
         "    24.16 r42, #0, #255, #0\n    24.17 r6\n    24.18 r6\n    24.19\n    24.20\n    24.21\n"
         "    24.22 r43, #0.5\n    24.23\n    24.24 r6\n    24.25 r6\n    24.26 r6\n    24.27 r6, \"Wood\"\n"
         "    24.28 r6\n    24.29 r6\n    24.30 r6, #0\n    24.31 r6, #1\n    24.32 r6, #2\n    24.33 r6, #3\n"
         "    24.34 r6, #1, #0\n    24.35 r6\n    24.36\n    24.37 #0, #1\n    24.38 #0, #1\n    24.39 #0, #1\n"
         "    24.40 #0, #2\n    24.41 #0, #1\n    24.42 #0, #4\n    24.43 #0, #0\n    24.44 #0\n"
         "    24.45 #0, #0, #1\n    24.46 #0\n    24.47 #0, \"Fire\"\n    24.48 #0\n    24.49 #0\n"
         "    24.50 #0, r40\n    24.51 #0\n    24.52 #0, #2, \"Key\", \"Shikon_A\"\n    24.53 r6, #3\n"
         "    24.54 r6, #0\n    24.55 $7, \"Spin\"\n    24.56 r6\n    24.57\n    24.58 r6\n    24.59 r6\n"
         "    24.60 r6, #1\n    24.61 r6, #-20\n    24.62 r43, r6, \"Power\"\n    24.63 #0, #0\n"
         "    24.64 r6, #0, #0\n    24.65 \"Taokoshi_A\"\n    24.66 r6\n    24.67 #0, \"Taokoshi_A\"\n"
         "    24.68 #1, \"Taokoshi_A\"\n    24.69 r40\n    24.70 r40\n    0.0\n"},
        // Group 31 on the target's configuration: values, frame-rate choices, presets, the
        // resolution, pad assignments, the skip wait, achievements and the difficulties.
        {"settings.vxs",
         ".script 1 8 64\n    31.0\n    31.1\n    31.2\n    31.3 #1\n    31.4\n    31.5 #0\n    31.6\n"
         "    31.7 #1\n    31.8\n    31.9 #0\n    31.10\n    31.11 #1\n    31.12 r41\n    31.13\n"
         "    31.14 #30\n    31.15 #-1\n    31.16 #1280, #720\n    31.17 #1\n    31.18 r37\n    31.19\n"
         "    31.20 #0\n    31.21\n    31.22 #1\n    31.23\n    31.24 #1\n    31.25\n    31.26 #3\n"
         "    31.27\n    31.28 #0\n    31.29\n    31.30 #1\n    31.31\n    31.32 #1\n    31.33\n"
         "    31.34 #0\n    31.35\n    31.36 #1\n    31.37\n    31.38 #1\n    31.39\n    31.40 #2\n"
         "    31.41\n    31.42 #1\n    31.43\n    31.44 #1\n    31.45\n    31.46 #0\n    31.47\n"
         "    31.48 #1\n    31.49\n    31.50 #0\n    31.51\n    31.52 #1\n    31.53\n    31.54 #0\n"
         "    31.55 #7\n    31.56 #7, #40\n    31.56 #13, #2\n    31.57 #3\n    31.58\n    31.59\n"
         "    31.61 #1\n    31.62 #3\n    31.63 \"Ach\"\n    31.64 #5, \"Stat\"\n    31.65 #1.5, \"Stat\"\n"
         "    31.66 #-5, \"Stat\"\n    31.67 #0.5, \"Stat\"\n    31.68 #0\n    31.69\n    31.70 #2\n"
         "    31.71\n    31.72 #1\n    31.73 \"x\"\n    31.74 \"y\"\n    31.60\n    0.0\n"},
        {"stage.vxs",
         ".script 1 8 64\n    33.8 #0\n    33.9 #0xFF\n    33.10 #2\n    33.11 #1\n"
         "    33.12 $1.0, $2.0, $3.0, $0.0, $90.0, $0.0\n    33.13\n    33.14 $0xFF00FF00\n    33.15 $0x1FFFF\n"
         "    33.17\n    33.18 #60\n    33.19 #0\n    33.20\n    33.21 r6, \"Home\"\n    33.22 r6, \"\"\n"
         "    33.5 r12, r13\n    33.6 \"Home\", \"\"\n    33.7 \"Home\"\n    33.4 r37, r37, r12, r13\n"
         "    33.23 $0, \"Yorune/0,Kamo\"\n    33.3 #0, #0\n    33.1 \"\", \"\"\n    33.2 r12, r13\n"
         "    33.0 \"Script/event/None.vxs\"\n    0.0\n"},
        // Quests: a start that finds no quest table, values and lists on the handles it gives,
        // and the quest-info display with its notices.
        {"quest.vxs",
         ".script 1 8 16\n    21.0 \"Q_Cove\"\n    21.1 \"Script/quest/Main/Q_Cove.vxs\"\n    4.1 r10, r6\n"
         "    21.3 r10\n    21.4 r10, #2\n    21.11 r10, #0, #2, \"Count\"\n    4.1 r11, r6\n"
         "    21.29 r11, #1\n    21.33 r11, #1.5\n    21.38 r10, #1\n    4.1 r12, r6\n"
         "    21.41 r12, #0, #2, \"Wood\"\n    21.42 r6, #1, #0, \"Wood\"\n    21.39 r12\n    21.40 r12\n"
         "    21.19 r10, r10\n    21.20 r10, r10\n    21.22 r10, #1\n    21.43\n    21.44 r10\n    21.45\n"
         "    21.46 #1\n    21.47\n    21.48\n    21.49\n    21.50\n    21.51\n    21.52 #0\n    21.53\n"
         "    21.57 r6\n    21.58 r6\n    21.60 r6\n    21.54 #2\n    21.55 #0\n    21.61 #0\n"
         "    21.21 \"R_None\"\n    21.62\n    0.0\n"},
        // Cut-scenes: a load of a name the list lacks, and every task and actor command on handles
        // that name none.
        {"cinema.vxs",
         ".script 1 8 16\n    22.0 \"Op\"\n    22.1\n    22.2\n    22.3\n    22.4\n    22.5 r10\n"
         "    22.7 r10, #0\n    22.8 r10\n    22.9 r10, \"Mid\"\n    22.11 r10, \"Mid\"\n    22.13 r10\n"
         "    22.14 r10, \"Text/Op.csvtxt\", \"Op\"\n    22.16 r10, \"Noon\"\n    22.17 r10, $10, \"Dusk\"\n"
         "    22.20 r10, \"Girl\"\n    22.23 r6, #1\n    22.24 r6, $1.0, $2.0, $3.0\n"
         "    22.25 r6, $1, $8, $0, $2.0, $3.0\n    22.10 r10, \"Mid\"\n    22.30\n    0.0\n"},
        // The demo and its conversation on the driver's in-game process.
        {"demo.vxs",
         ".script 1 8 16\n    34.1\n    34.2\n    34.6 #0x30\n    34.5 #0x20\n    34.7 #0x10\n"
         "    34.9 $63, $1\n    34.9 $64, $1\n    34.8 $63\n    34.10 #63\n    34.12 #5, \"A\"\n"
         "    34.11 \"A\"\n    34.13 \"Text/Talk.csvtxt\", \"Hello\"\n    34.14\n    34.20 #3\n"
         "    34.19 #1\n    34.21 #1\n    34.22\n    34.23 \"Hello_1\"\n    34.25\n    34.26\n"
         "    34.27 \"Yorune\"\n    34.29 #3, \"Kohaku\"\n    34.28 \"Kohaku\"\n    34.15\n    34.16\n"
         "    34.17\n    34.18\n    34.4 \"Next\"\n    34.0\n    34.3\n    34.30\n    0.0\n"},
        // HUD group 58 on the driver's fixture group (id in shared register 40, its first widget
        // in 41) and on what the script opens and makes itself.
        {"hud-widgets.vxs",
         ".script 1 8 16\n    58.5 r41, #0x24\n    58.4 r41, #0x4\n    58.13 r41, #65530\n    58.14 r41, "
         "#10\n    58.15 r41, #0\n    58.16 r41, #0.5\n    58.18 r41\n    58.19 r41, r6\n    58.21 r41\n"
         "    58.26 r41, $1.0, $2.0, $3.0\n    58.25 r41, r41, $0.0, $0.0, $1.0\n    58.43 r41, #1\n"
         "    58.45 r41, #100\n    58.47 r41, $0.5\n    58.48 r41, $1, $10, $0, $0.0, $1.0\n"
         "    58.36 r41, \"A\"\n    58.35 r41, \"A\"\n    58.0 #0, #1, \"Font\"\n    58.42 r6\n    0.0\n"},
        {"hud-group.vxs",
         ".script 1 8 16\n    58.52 r40, #1\n    58.53 r40, \"Root\"\n    58.60 r40, #3, #7\n    58.65 r40, "
         "#4, #1.5\n    58.58 r40, #3\n    58.59 r40, #4\n    58.61 r40, #3, #2\n    58.62 r40, #9, #1\n"
         "    58.66 r40, #1\n    58.69 r40, #6\n    58.71 r40, $0xFF00FF00\n    58.72 r40, $1, $10, $0, $0.0, "
         "$-1\n    58.74 r40, $0.5\n    58.75 r40, $3, $60, $3, $-1.0, $1.0\n    58.73 r40\n    58.78 r40, "
         "#-2\n    58.77 r40\n    58.81 r40, #20, #3\n    58.84 r40\n    58.85 r40\n    58.83 r40\n"
         "    58.55 r40, #1, #2\n    58.57 r40\n    58.50 r40\n    58.18 r41\n    0.0\n"},
        {"hud-nodes.vxs",
         ".script 1 8 16\n    58.86\n    4.1 r10, r6\n    58.89 r10, $1.0, $2.0, $3.0\n    58.28 r41, r10\n"
         "    58.76 r40, r10\n    58.88 r10, #2\n    58.90 r10, r20\n    58.91 r10, $1, $10, $0, $0.0, $0.0, "
         "$0.0, $0.0, $1.0, $1.0, $1.0\n    58.92 r10, $1, $5, $0, $0.0, $2.0, $2.0, $2.0\n    58.87 r10\n"
         "    58.93 $0\n    58.94 #2.5, $3\n    58.95 $1, $1, $8, $0, $0.0, $1.0, $5.0\n    58.96 $9000, $1, "
         "$4, $0, $0.0, $3.0\n    58.29 #0\n    58.30 #1\n    58.31 #0\n    58.54 r40, r6\n    58.99\n"},
        {"hud-scripts.vxs",
         ".script 1 8 16\n    58.49 \"Param/Hud/Fuzz.json\"\n    58.37 #1, \"Script/hud/GuideCursor.vxs\"\n"
         "    58.38 #2, #5, \"Script/hud/GuideCursor.vxs\"\n    58.39 #1, \"Script/hud/None.vxs\", \"x\"\n"
         "    58.41 #1, #2, \"GuideCursor.vxs\"\n    58.40 r6\n    58.97 $1.0, $2.0, $3.0, \"\", \"\"\n"
         "    58.3\n    58.32\n    58.33\n    58.34\n    58.10 #63\n    58.79 #0, r40\n    58.80 #0, r40\n"
         "    58.98 r41\n    0.0\n"},
        // HUD group 59 on widgets of each kind the script makes, and on the fixture's plain
        // widget (a kind none of these commands works on).
        {"hud-widget-kinds.vxs",
         ".script 1 8 16\n    58.0 #0, #1, \"Choice\"\n    4.1 r10, r6\n    59.57 r10\n    59.58 r10, #3\n"
         "    59.64 r10, #5, #1\n    59.65 r10, #-1\n    59.67 r10, #3\n    59.54 r10, #1\n"
         "    59.61 r10, $2, $0, $0x7FFFFFF0\n    59.34 r10, \"A\"\n    59.36 r10, \"B\"\n    59.40 r10\n"
         "    59.41 r10\n    59.31 r10\n    59.25 r10, $0, $1\n    58.0 #0, #1, \"GaugeRect\"\n"
         "    59.47 r6, #0.0, #1.0\n    59.46 r6, #2.0\n    59.50 r6\n    58.0 #0, #1, \"VScroll\"\n"
         "    59.70 r6, \"a\\nb\", \"\"\n    59.71 r6\n    58.0 #0, #1, \"RadarChart\"\n"
         "    59.78 r6, $7, $9, $1\n    59.77 r6, $0, $1, $10, $0, $0.0, $0.5\n    58.0 #0, #1, \"TexNumI\"\n"
         "    59.42 r6, \"T.zktex\", $0.0, $0.0, $1.0, $1.0, $0, $0\n    59.44 r6, #-5\n"
         "    59.0 r41, \"T.zktex\", $0.0, $0.0, $1.0, $1.0, $8.0, $8.0\n"
         "    59.13 r41, $407, $3, $0, $0.0, $0.0\n    59.15 r41, \"x\"\n    59.100 r41, r41, #1.0\n"
         "    0.0\n"},
        {"hud-selectors.vxs",
         ".script 1 8 16\n    59.83 #0, #3, #255, #0, #0, r41, #1\n    4.1 r10, r6\n    59.88 r10\n"
         "    59.89 r10, r6\n    4.1 r11, r6\n    59.91 r10\n    59.90 r6, r10\n    59.92 r10\n"
         "    59.87 r10, #1\n    59.93 r10, $1, $90.0, $0.0\n    59.94 r10, $2.0\n"
         "    59.95 r10, $1, $4, $0, $0.0, $6.0\n    59.96 r41, r10\n    59.97 r10\n    59.98 r11, r10\n"
         "    59.99 r10\n    59.83 #0, #9, #255, #0, #0, #0, #2\n    59.99 r6\n    59.84 r10\n    0.0\n"},
        {"hud-menu.vxs",
         ".script 1 8 16\n    60.29 r42\n    60.27 r42\n    4.1 r10, r6\n    60.41 r10\n    4.1 r11, r6\n"
         "    60.60 r11, #0, #9, #1, #1\n    60.59 r11, #10\n    60.42 r10\n    4.1 r12, r6\n"
         "    60.62 r12, #0.0, #9.0, #0.5, #0\n    60.61 r12, #-1.0, #3\n    60.43 r10\n    4.1 r13, r6\n"
         "    60.74 r13, \"a\"\n    60.77 r13, #4, \"Text/Game.csvtxt\", \"B\"\n    60.65 r13, #4, #2\n"
         "    60.79 r13, #1, #9\n    60.78 r13, #1\n    60.44 r10\n    60.80 r6\n    60.53 r10, r10, #0\n"
         "    60.54 r42, r10\n    60.52 r10, #2\n    60.30 r42, #0, #9, @sub\n    60.49 r10, @sub\n"
         "    60.23 r42, #0\n    60.6 r42, #1\n    60.19 r42\n    60.8 r42\n    60.13 r42\n"
         "    60.14 r42, @sub, @sub, @sub, @sub\nsub:\n    60.34 r42, #0, #2\n    60.37 r42, #9, #1\n"
         "    60.57 r11\n    60.58 r11\n    60.90 r42, r39\n    60.91 r42\n    0.0\n"},
        {"hud-transform.vxs",
         ".script 1 8 16\n    61.6 r41, $4, $1, $10, $0, $0.0, $10.0\n    61.6 r41, $7, $1, $10, $0, $0.0, $1.0\n"
         "    61.2 r41, $1.0, $2.0, $3.0\n    61.3 r41, #1.0, #2.0, #3.0\n    61.19 r41, $1, $10, $0, $0.0, "
         "$3.0, $1.0, $1.0\n    61.0 r41, $1\n    61.9 r41, #20, #3\n    61.20 r41, r41, #0.5\n"
         "    61.36 r41, $1, $10, $0, $0.0, $4.0, $3.0, $4.0, $3.0\n    61.37 r41, $2, $10, $3, $-1.0, $9.0, "
         "$9.0\n    61.29 r41, #12.0\n    61.28 r41, r42, $1.0, $2.0\n    61.38 r41, r42\n    61.39 r41\n"
         "    0.0\n"},
        {"hud-color.vxs",
         ".script 1 8 16\n    62.1 r41, $0xFF112233\n    62.0 r41\n    62.2 r41, r6\n    62.3 r41, $1, $10, $0, "
         "$0.0, $0xFF000000\n    62.5 r41, #0.5, $0, $0xFF804020\n    62.6 r41, $0x102, $1\n"
         "    62.7 r41, $1, $10, $0, $0.0, $7, $5\n    62.10 r41, $3, $10, $0, $0.0, $1, $2\n"
         "    62.12 r41, #1, #2\n    62.14 r41, #0.5\n    62.16 r41, $1, $10, $0, $0.0, $0.0\n    62.17 r41\n"
         "    0.0\n"},
        // Group 35 on the target's world map (landmarks "Lm_0" to "Lm_2", the first a
        // collecting place with two floors): modes, lookups, floors, handles past their lists,
        // collecting, the cursor, the camera and an expedition.
        {"worldmap-screen.vxs",
         ".script 1 8 16\n    35.0\n    35.1 #1\n    35.1 #3\n    35.2 #1\n    35.3 #2\n    35.8\n"
         "    35.9\n    35.6 #@name\n    35.7 $0\n    35.4\n    35.5\n    0.0\nname: .string \"Lm_1\"\n"},
        {"worldmap-landmarks.vxs",
         ".script 1 8 16\n    8.6 \"Lm_0\"\n    35.7 r6\n    4.1 r10, r6\n    35.13 r10\n    35.14 r10\n"
         "    35.15 r10, \"Lm_0\"\n    35.16 r10, #1\n    4.1 r11, r6\n    35.16 r10, #9\n    35.17 r10\n"
         "    35.21 r11, r12, r13\n    35.22 r11\n    35.23 r11\n    35.23 r11\n    35.17 r41\n    0.0\n"},
        {"worldmap-move.vxs",
         ".script 1 8 16\n    8.6 \"Lm_2\"\n    35.7 r6\n    4.1 r10, r6\n    35.18 r10, $10, $2, $3.0\n"
         "    35.19 r10, $10, $2, $3.0, $30.0, $400.0\n    35.20 #0, $10, $2, $3.0\n    35.1 #1\n"
         "    35.12 r41, #2\n    35.12 r41, #40\n    35.10 #0\n    35.11 #0\n    35.10 #12\n    35.11 #-1\n"
         "    35.24\n    0.0\n"},
        // Groups 15-17: volumes, limits, loaders, plays, stops, finds and channel shaping
        // (handles from plays, then a stale one and a made-up one).
        {"sound-settings.vxs",
         ".script 1 8 16\n    15.0 #1\n    15.1 #0, $30, $0, $2.0, $0.5\n    15.1 #9, $30, $0, $2.0, $0.5\n"
         "    15.2 #2\n    15.3 #1, #9999\n    15.4\n    15.5\n    15.6 #0, #1, #0.5\n    15.7 $1, $2, $3, $4\n"
         "    15.8 $1, $2\n    15.9 \"Field\"\n    15.10 \"Field\"\n    15.10 \"None\"\n    0.0\n"},
        {"sound-play.vxs",
         ".script 1 8 16\n    16.0 #1\n    4.1 r10, r6\n    16.1 $0, $1, $2, $-1\n    16.2 #0x8000\n"
         "    16.3 #1, #4\n    16.4 #2\n    16.5 #0, #1\n    16.6 $0, \"Common/ch01_001\"\n    16.7 $1, $2\n"
         "    16.8 $1, $1, $2, $-1\n    16.15 r10\n    16.16 r6\n    16.17 #0\n    16.18 #-1\n"
         "    16.19 #7, #10\n    16.21 $7, $3\n    16.22\n    16.20 $0\n    16.9 r10, $0\n    16.10 $2, $5\n"
         "    16.11 $0, $0\n    16.12 #0\n    16.13 $0, $15\n    16.14 $0, $15\n    16.15 r10\n    0.0\n"},
        {"sound-channel.vxs",
         ".script 1 8 16\n    16.0 #1\n    4.1 r10, r6\n    5.1 r12, #1.0\n    5.1 r13, #2.0\n    5.1 r14, #3.0\n"
         "    17.0 r10, #1.5\n    17.1 r10, #0.0, #1.0\n    17.2 r10, #0.0, #1.0, #10\n    17.3 r10, #0.5, #5\n"
         "    17.4 r10, #-2.0\n    17.6 r10, #-3.0, #3.0, #5\n    17.8 r10, #0.5\n    17.10 r10, #0.5, #0.5, #5\n"
         "    17.11 r10, #1.0, #0\n    17.12 r10, r12, #10.0, #2.0, #3\n    17.13 r10, r12\n    17.14 r10, r41, "
         "$0.0, $1.0, $0.0, \"Head\"\n    17.15 r10, r41, r12, \"Head\"\n    17.16 r10\n    17.17 r10, r41\n"
         "    17.19 r10, #1.0\n    17.21 r10\n    17.23 r10, #2\n    17.24 r10, #5.0\n    17.26 r10, #0.0, #1.0, #4\n"
         "    17.27 #1, #10\n    17.28 r10, #0, #1.0\n    17.29 r10\n    17.30 r10\n    17.31 r10, #7\n"
         "    16.9 r10, $0\n    17.0 r10, #0.5\n    17.24 r41, #1.0\n    0.0\n"},
        // Groups 56 and 57: spawns, stores on a made-up character, groups by id, trails with a
        // table past the image, the capture, filters, depth of field, god ray, hits.
        {"effect-spawn.vxs",
         ".script 1 8 16\n    56.1 \"Effect/Fuzz/Ring.eft\"\n    4.1 r10, r6\n    56.2 \"Effect/Fuzz/Ring.eft\", "
         "$1.0, $2.0, $3.0\n    5.1 r12, #1.0\n    5.1 r13, #0.0\n    5.1 r14, #0.0\n"
         "    56.3 r12, \"Effect/Fuzz/Ring.eft\"\n    56.7 r12, r12, \"Effect/Fuzz/Ring.eft\"\n"
         "    56.8 r12, #1, #30.0, #40.0, \"Effect/Fuzz/Ring.eft\"\n    56.38 r10, #1\n    56.38 r10, #7\n"
         "    56.39 r10, #0.5\n    56.40 r10, $-100, $3, $-100, $4\n    56.41 r10, #2.0\n"
         "    56.42 r10, #1.0, #0.5, #0.25\n    56.36 r10\n    56.37 r10\n    56.35 r10\n    56.40 r10, $1, $2, $3, $4\n"
         "    56.33\n    56.34\n    56.0\n    0.0\n"},
        {"effect-slots.vxs",
         ".script 1 8 16\n    56.9 r41, \"Effect/Fuzz/Ring.eft\", \"Hand\", $0.0, $1.0, $0.0\n"
         "    56.18 r41, \"Effect/Fuzz/Ring.eft\", \"Hand\", $129\n    56.43 r41\n    56.44 r41, $1\n"
         "    56.45 r41, $0.5\n    56.47 r41, $1, $2, $3, $4\n    56.48 r41, #1\n    56.54 r41, $1.0, $1.0, $1.0\n"
         "    56.56 r41, #0.5, $1.0, $0.0, $0.0, $0.0, $1.0, $0.0, $0.0, $0.0, $1.0\n    56.57 r41, $3, $4\n"
         "    56.58 r41, @table, \"Hand\"\n    56.58 r41, $2147483632, \"Hand\"\n"
         "    56.59 r41, $1, $0.0, $1.0, $0.0, \"Hand\"\n    56.59 r41, $0\n    56.26 r41, \"Effect/Fuzz/Ring.eft\", "
         "$0.0, $0.0, $0.0, $2, $0.0, $90.0, $0.0\n    56.31 r41, \"Effect/Fuzz/Ring.eft\"\n    0.0\n"
         "table: .word 2\n.float 0.0, 1.0, 0.0, 0.0, 2.0, 0.0\n"},
        {"filter.vxs",
         ".script 1 8 16\n    57.0 #2\n    57.0 #300\n    57.1 #6, #1\n    57.1 #40, #1\n    57.2 #100.0\n"
         "    57.3 #1.0, #100.0\n    57.8 #1\n    57.9 $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $7.0, $8.0\n    57.10\n"
         "    57.11 #0.5\n    57.12 #0\n    57.13 $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $7.0\n"
         "    57.14 $0.5, $0.9, $0.02, $2.0\n    57.15 $10\n    57.16 $0.0, $1.0, $0.1, $0.2\n"
         "    57.17 $20, $0, $2.0, $0.0, $0.5, $0.1, $0.4\n    57.18 $1.0, $0.5, $0.0\n"
         "    57.19 $1, $10, $0, $2.0, $0.2, $0.4, $0.6\n    57.20 $0.5\n    57.21 $1, $10, $0, $2.0, $0.5\n"
         "    57.22 $1.0, $2.0\n    57.23 $0.5\n    57.24 $3\n    57.25 $0.1, $0.2, $0.3, $0.4\n    57.26 $1.0\n"
         "    57.27 $1.0\n    57.28 $0.0\n    5.1 r12, #1.0\n    57.29 r12, $5.0, $1.0, $2.0\n"
         "    57.30 r41, \"Hand\", $0.0, $0.0, $0.0, $5.0, $1.0, $2.0\n"
         "    57.31 r41, #10.0, \"Hand\", \"Tail\", $0.0, $0.0, $0.0, $0, $5.0, $1.0, $2.0\n"
         "    57.32 r41, #1, #0.0\n    57.33\n    0.0\n"},
        // Groups 10 to 14 on the target's camera registry and its game camera (id 0): cameras
        // made with and without targets, every-camera words, shakes, fades, eased moves, a key
        // path, adjustments of the live character in r43, components and a camera animation.
        {"camera-create.vxs",
         ".script 1 8 16\n    10.0 $1, $0.0, $0.0, $640.0, $360.0\n"
         "    10.1 $2, $0.0, $0.0, $320.0, $180.0, $64, $32\n    10.2 $3, $0.0, $0.0, $320.0, $180.0\n"
         "    10.4 $-1, $0.0, $100.0, $-500.0, $0.0, $0.0, $0.0, $45.0, $0.0\n    10.5 $1\n    10.6 r10, $1\n"
         "    10.7 r10, $7\n    10.8 $-1, $10.0\n    10.9 $1, $5000.0\n    10.10 $2, $1.0, $2.0\n    10.11 $1, $1\n"
         "    10.12 $7, $1\n    10.13 $1, $10, $3.0, $3.0, $3.0\n    10.14 #1, #5, #9.0, #1.0, #1.0\n"
         "    10.16 $1, $10, $0.5, $2.0\n    10.17 $1, $10, $1.0\n    10.15 $-1\n    10.18 $1\n"
         "    10.19 $1, $100.0, $900.0\n    10.20 $2, $0xFF000000\n    10.21 $2, $1, $30, $0, $0.0, $0xFFFFFFFF\n"
         "    10.3 $3\n    10.3 $9\n    10.22\n    0.0\n"},
        {"camera-move.vxs",
         ".script 1 8 16\n    10.0 $1, $0.0, $0.0, $640.0, $360.0\n    12.0 $1, $2.0\n"
         "    12.1 $1, $10, $0, $0.0, $0.0, $0.0, $0.0, $1.0, $2.0, $3.0\n    12.2 r10, r11, $1, $10, $1, $2.0\n"
         "    12.3 $-1, $0, $0, $0.0, $1.0, $1.0, $1.0\n    12.4 r10, $1, $5, $2, $2.0\n"
         "    12.5 $1, $10, $0, $0.0, $0.0, $0.0, $0.0, $1.0, $2.0, $3.0\n    12.6 r10, r11, $1, $10, $1, $2.0\n"
         "    12.7 $1, $0, $0, $0.0, $1.0, $1.0, $1.0\n    12.8 r10, $1, $5, $2, $2.0\n"
         "    12.9 $1, $10, $0, $0.0, $0.0, $30.0\n    12.10 $1, $0, $0, $0.0, $5.0\n    12.11 #3.0, $1, $5, $0, $0.0\n"
         "    12.12 $1, $10, $0, $0.0, $30.0, $60.0\n    12.13 $1, $5, $0, $0.0, $50.0\n    12.14 #45.0, $1, $5, $0, $0.0\n"
         "    10.12 $2, $1\n    12.15 $1, $10, $0, $0.0, $100.0, $300.0\n    12.16 $1, $10, $0, $0.0, $200.0\n"
         "    12.17 $1, $1, $10, $0, $0.0, $0.0, $90.0\n    12.18 $1, $2, $10, $0, $0.0, $45.0\n"
         "    12.19 $1, $3, $10, $0, $0.0, $90.0\n    12.20 $1, $1, $10, $0, $0.0, $0.0, $30.0\n"
         "    12.21 $1, $1, $10, $0, $0.0, $10.0\n    12.22 $1, $1, $10, $0, $0.0, $-10.0\n"
         "    12.23 r10, $-1, $20, $0, $0.0, $90.0, $100.0, $50.0\n    10.18 $1\n    12.24 $1\n    0.0\n"},
        {"camera-path.vxs",
         ".script 1 8 16\n    13.0 $0\n    13.1 $0, $0, $0, $0.0, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0\n"
         "    13.1 $0, $0, $10, $100.0, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0\n"
         "    13.1 $0, $1, $5, $0.0, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, $40.0\n    13.2 #0, #-1.0, $0\n"
         "    13.3 $0, $0x8000, $1\n    13.3 $0, $0, $1\n    13.4 $-1, $0\n    13.5 #2.0, $0\n    13.6 #0.5, $-1\n"
         "    13.7 #1.0, $0\n    13.8 #0.0, $0\n    13.9 $0\n    13.10 $0\n    0.0\n"},
        {"camera-game.vxs",
         ".script 1 8 16\n    14.0 $10\n    14.1 r43, $0.0, $50.0, $0.0, $10, $1.0\n    4.1 r10, r6\n"
         "    14.2 r43, \"Head\", $0.0, $1.0, $0.0, $5, $0.5\n    14.4 r43, $15\n    14.5 r43\n    14.6 r10, r43\n"
         "    14.3 r43, $0\n    14.7 \"Animation\"\n    4.1 r11, r6\n    14.8\n    14.9 \"Animation\"\n    14.10\n"
         "    14.11 r11, #60\n    14.12 r11\n    4.1 r12, r6\n    14.13 r11, #1\n    14.14 r11, #1\n"
         "    14.15 r11, #100.0\n    14.16 r11, #5.0\n    14.17 r11, \"Off\"\n"
         "    14.18 r11, $1.0, $2.0, $3.0, $4.0, \"Off\"\n    14.19 $10, $0, $0.0, $300.0, \"WorldMap\"\n"
         "    14.20 $10, $0, $0.0, $-1.0, \"WorldMap\"\n    11.4 r12\n    4.1 r13, r6\n    11.7 r13\n"
         "    11.8 r13, #1, \"Cam/Shot.zkanm\"\n    11.0 r12, r13, #1, #0.0\n    11.1 r12, #1\n    11.3 r12\n"
         "    11.6 r12, #1\n    11.5 r12, #1\n    11.2 r12\n    11.9 r12\n    0.0\n"},
        // Group 41 on the target's character (r43): lookups, the address queue, user values,
        // flag words and their snapshot, script bits, input words, the stage event, a stale
        // handle (r12) and the teams.
        {"character.vxs",
         ".script 1 8 16\n    41.14 r43\n    41.9 r6\n    41.10 \"Yorune\"\n    41.11 #0\n    41.12 #0\n"
         "    41.3 r43, #8\n    41.4 r43\n    41.4 r43\n    41.25 r43, #5, $1\n    41.24 r43, $1\n"
         "    41.24 r43, $7\n    41.27 r43, #0x40, $1\n    41.31 r43, #0x40, $1\n    41.30 r43, #1, $6\n"
         "    41.28 r43, #2, $3\n    41.29 r43, #2, $3\n    41.26 r43, #2, $3\n    41.33 r43, #1, #1\n"
         "    41.32 r43, #1\n    41.33 r43, #5, #1\n    41.37 r43, #0xFF, $2\n    41.37 r43, #0xFF, $9\n"
         "    41.7 r43\n    41.8 r43\n    41.15 r43\n    41.16 r43\n    41.17 r43, \"Dummy\"\n"
         "    41.18 r43\n    41.20 r43, #3\n    41.21 r43\n    41.22 r43, #2\n    41.34 r43\n"
         "    41.38 r43\n    41.39 r43, r43\n    41.40 r43\n    41.41 r43\n    41.43 r43, \"Fly\"\n"
         "    41.44 r43\n    41.45 r43\n    41.48 r43, \"Talk\"\n    41.49 r43, $1, \"Talk\"\n"
         "    41.50 r43, #1\n    41.51 r43\n    41.46 #4, $7\n    41.47 #4, $7\n    41.14 r12\n"
         "    41.24 r12, $0\n    41.0 #0, \"Nobody\"\n    41.1 #0, \"Nobody\"\n    41.36 \"Nobody,Dummy\"\n"
         "    41.6 #2\n    41.5 #2\n    41.13 #0, #0, \"Nobody\"\n    41.2 r43, #1, #2\n    41.35 #0\n"
         "    41.42 #0\n    41.52\n    0.0\n"},
        // Group 42 commands 0-63 on the target's character: actions, the answer word, name slots
        // and a jump table, waits, timers, named values, foot and attached effects, a loop sound
        // and speech.
        {"character-action.vxs",
         ".script 2 8 16\n    42.11 r43, #3\n    42.0 r43\n    42.1 r43\n    42.2 r43, #5\n    42.3 r43\n"
         "    42.4 r43, #1\n    42.5 r43, \"anm_walk\"\n    42.6 r43, #3\n    42.7 r43, #1\n    42.9 r43, \"\"\n"
         "    42.8 r43\n    42.13 r43, #1, \"A\"\n    42.14 r43, #1, \"A\"\n    42.15 r43, #1, @na, @ta, $0, $0\n"
         "ta: 42.16 r43, #4\n    42.18 r43, #0, #10.0, #0\n    42.18 r43, #14, #0.0, #0\n    42.19 r43, #1\n"
         "    42.20 r43, #1\n    42.21 r43\n    42.22 r43\n    42.23 r37, #9\n    42.24 r43, #4\n"
         "    42.25 r43, #3.0\n    42.26 r43, #5\n    42.27 r43\n    42.28 r43\n    42.29 r43\n"
         "    42.30 r43, #-1, $1\n    42.30 r43, #4, $0\n    42.31 r43, #1\n    42.32 r43\n    42.33 r43, #2\n"
         "    42.34 r43, #16\n    42.36 r43, #7, \"Mood\"\n    42.35 r43, \"Mood\"\n    42.38 r43, #1\n"
         "    42.41 r43, #1\n    42.42 r43, $0.0, $1.0, $0.0\n    42.43 r43, $0.0, $1.0, $0.0, \"Head\"\n"
         "    42.44 r43, $30.0, $10.0\n    42.45 r43\n    42.46 r43, #2.0\n    42.47 r43, #0.5\n"
         "    42.37 r43\n    42.39 r43\n    42.40 r43, #4\n    42.48 r43, #1, #0, #0, \"K\"\n"
         "    42.49 r43, #1, \"K\"\n    42.51 r43, \"K\"\n    42.50 r43, \"K\"\n"
         "    42.52 r43, $0, $10, $0, $0\n    42.52 r43, $0, $10, $0, $3\n    42.53 r43, #0\n"
         "    42.54 r43, #1, $5\n    42.54 r43, #1398, $5\n    42.55 r43, $6\n    42.56 r43, $6, $1, $2, $-1\n"
         "    42.57 r43, #3, #1\n    42.58 r43, #6, $1, $-1\n    42.59 r43\n    42.62 r43, \"a\", \"b\", $1\n"
         "    42.61 r43\n    42.63 r43, #1\n    42.60 r43\n    42.17 r43, #0, #1000.0, #0\n    42.12 r43\n"
         "    42.64 r43\n    0.0\nna: .string \"A\"\n"},
        // Group 42 from command 64 on the target's character: a voice line's sound settings, the
        // input switches and injected inputs, look targets of every kind (one character and all),
        // line of sight and relation bits, the enemy component, the forced movement and the
        // animation request.
        {"character-more.vxs",
         ".script 1 8 16\n    42.54 r43, #1, $5\n    4.1 r10, r6\n    42.64 r10, r43\n    4.1 r11, r6\n"
         "    42.65 r11, #0.5\n    42.66 r11, #0.2, #0.8\n    42.67 r11, #1.0\n    42.68 r11, #0.9, #1.1\n"
         "    42.69 r11, #500.0\n    42.70 r43\n    42.71 r43, #1\n    42.72 r43\n    42.73 r43, #1\n"
         "    42.74 r43\n    42.75 r43, r43\n    42.76 r43, #0, #1\n    42.76 r43, #3, #1\n    42.77 r43\n"
         "    42.78 r43, #1\n    42.79 r43, #1\n    42.80 r43, #1\n    42.81 r43\n    42.82 r43\n"
         "    42.83 r43\n    42.84 r43, \"Yorune\"\n    42.85 r43, r37\n    42.86 r43, $1.0, $2.0, $3.0\n"
         "    7.2 r12, #1.0, #0.0, #0.0\n    42.87 r43, r12\n    42.88 r43, $10.0, $5.0\n"
         "    42.89 r43, $1, $10, $0, $2.0, $0.0, $0.0, $30.0, $0.0\n    42.94 r43, #5\n    42.95 r43\n"
         "    42.96 r43, r43, $0.0, $0.0, $0.0, \"Head\"\n    42.90\n    42.91\n    42.92 \"Yorune\"\n"
         "    42.93 $0.0, $0.0, $0.0\n    42.97 r43, #1\n    42.98 r43, #1\n    42.99 r43, #1\n"
         "    42.100 r43\n    42.101 r43\n    42.102 r43, $10\n    42.103 r43, \"Boar\"\n    42.104 r43, #1\n"
         "    42.105 r43\n    42.106 r43, #3\n    42.107 r43\n    42.108 r43, #1\n    42.109 r43, #1\n"
         "    42.110 r43, #1\n    42.111 r43, #-1\n    42.112 r43, \"anm_walk\"\n    42.113 r43, #1.0\n"
         "    42.114 r43, #4\n    42.115 r43, #1.0\n    42.116 r43, #-1\n    42.117 r43, \"anm_run\"\n"
         "    42.118 r43, #6\n    42.119 r43\n    42.120 r43\n    0.0\n"},
        // Group 43 commands 0-53 on the target's character: body points, take-on joints, stops,
        // positions and the pending position, ground and plane placement, rotations, facing, the
        // stage's locators and the velocity components (index 5 too).
        {"character-transform.vxs",
         ".script 1 8 16\n    43.0 r43, $0.0, $1.0, $0.0, \"Neck\", \"Y\"\n    43.1 r43, \"Head\"\n"
         "    43.2 r43\n    43.3 r43\n    43.4 r43\n    43.5 r43, #1\n    43.6 r43\n    43.7 r43\n"
         "    43.8 r43, r12\n    43.9 r43, r12\n    43.10 r43, r12, $0.0, $1.0, $0.0, \"Head\"\n"
         "    43.11 r43, r12, $0.0, $90.0, $0.0, $2, \"Head\"\n    43.12 r43, #1.0, #2.0, #3.0\n"
         "    43.13 r43, #1.0\n    43.14 r43, #1.0\n    43.15 r43, #1.0\n    43.16 r43, #1.0, #2.0, #3.0\n"
         "    43.17 r43, #1.0\n    43.18 r43, #1.0\n    43.19 r43, #1.0\n    43.20 r43, #50.0, #0.0\n"
         "    43.21 r43, #1.0\n    43.22 r43, #1.0\n    43.23 r43, #1.0\n    43.24 r43, #0\n    43.25 r43\n"
         "    43.26 r43, r12\n    43.27 r43\n    43.28 r43\n    43.29 r43, #0.0, #90.0, #0.0\n"
         "    43.30 r43, #1.0\n    43.31 r43, #1.0\n    43.32 r43, #1.0\n    43.33 r43, #1.0, #1.0, #1.0\n"
         "    43.34 r43, #0.5\n    43.35 r43, #1\n    43.36 r43, #10.0\n    43.37 r43, r43\n    43.38 r43\n"
         "    43.39 r43\n    43.40 r43\n    43.41 r43\n    43.42 r43, \"-\"\n    43.43 r43, #1.0, $0\n"
         "    43.44 r43, #0.1, $1\n    43.45 r43, #0.1, $0\n    43.46 r43, #1.0, $2\n    43.47 r43, #1.0, $3\n"
         "    43.48 r43, #2.0, $4\n    43.49 r43, #2.0, $5\n    43.50 r43, $1\n    43.51 r43, $1\n"
         "    43.52 r43, #45.0, $3\n    43.53 r43, #45.0, $4\n    43.110 r43\n    0.0\n"},
        // Groups 46 and 47 on the driver's fixture character (shared register 43): attacks,
        // hit volumes, both collision lists, switching, the ghost, then status, lives,
        // containers, buffs, callbacks and notices; handles of deleted volumes and containers.
        {"chr-attack.vxs",
         ".script 1 8 16\n    46.0 r43\n    46.1 r43, $1, \"Slash\"\n    46.2 r43, #0, $0, \"Slash\"\n"
         "    46.3 r43, \"Kick\"\n    46.4 r43, #1.0, #2.0, #3.0, #4.0, \"Head\"\n    46.5 r43, \"Claw\"\n"
         "    46.6 r43\n    46.10 r43, $0.0, $0.0, $0.0, $5.0, \"Head\"\n    4.1 r10, r6\n"
         "    46.11 r43, $0.0, $0.0, $0.0, $0.0, $9.0, $0.0, $2.0, \"Hip\", \"Tail\"\n    4.1 r11, r6\n"
         "    46.12 r43, r10, $0\n    46.18 r10, \"Body\"\n    46.9 r43, \"Body\"\n    46.8 r43, #0\n"
         "    46.8 r43, #5\n    46.19 r10, $3\n    46.20 r10, #4\n    46.21 r10, $1\n    46.22 r10, #2\n"
         "    46.23 r10, #0\n    46.25 r43, r10, $1.0, $0.0, $0.0, \"Head\"\n    46.26 r43, r10, #7.0\n"
         "    46.26 r43, r11, #7.0\n    46.27 r43, r11, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, \"A\", \"B\"\n"
         "    46.28 r43, r11, #3.0\n    46.28 r43, r10, #3.0\n    46.17 r43\n    46.13 r43, #1\n"
         "    46.14 r43, \"Body\"\n    46.15 r43, $0.0, $0.0, $0.0, $1.0, \"Head\"\n"
         "    46.16 r43, $0.0, $0.0, $0.0, $0.0, $1.0, $0.0, $1.0, \"A\", \"B\"\n    46.24 r43, $10.0, $5.0\n"
         "    46.24 r43, $10.0, $5.0\n    46.30 r43, #3\n    46.29 r43\n    46.7 r43\n    46.18 r10, \"Gone\"\n"
         "    46.23 r10, #1\n    46.31 r43\n    0.0\n"},
        {"chr-status.vxs",
         ".script 1 8 16\n    47.0 r43, #1.5\n    47.1 r43, #2.0\n    47.2 r43, #0.5\n    47.3 r43\n"
         "    47.4 r43\n    47.5 r43, #-5.0, #1\n    47.7 r43, #100\n    47.6 r43, #0.5\n"
         "    47.8 r43, \"Claw\", \"Hand\", $0.0, $1.0, $0.0, $5.0\n    46.5 r43, \"Claw\"\n    47.10 r43\n"
         "    47.9 r43\n    47.11 r43, \"Kick\", $2, $0\n    47.12 r43\n    4.1 r10, r6\n"
         "    47.13 r10, $3, $12.34, $1, \"Herb\"\n    47.15 r43, $1, \"Horn\"\n    47.15 r43, $2, \"Tail\"\n"
         "    47.16 r43, #2\n    47.17 r43, #1, #0.5\n    47.18 r43, #1, #-3\n    47.19 r43, #1\n    47.20 r43\n"
         "    47.23 r43, #2\n    47.24 r43, #0\n    47.25 r43, #1\n    47.26 r43, #2\n    47.27 r43, #0\n"
         "    47.28 r43, #0\n    47.29 r43, #1, #0\n    47.30 r43, #0, #50.0\n    47.31 r43, #2, #0.25\n"
         "    47.32 r43, #0, #-10.0\n    47.33 r43, #1, #0.2\n    47.34 r43, #1, #30.0\n    47.35 r43, #1, #0\n"
         "    47.36 r43, #1, #1\n    47.37 r43, #1, #1\n    47.38 r43, #9, #1\n    47.39 r43, #1\n"
         "    47.40 r43, #1\n    47.21 r43, #1\n    47.22 r43, #1\n    47.22 r43, #-1\n    47.41 r43, \"\"\n"
         "    47.43 r43, \"Tsubakigama_Oil\"\n    4.1 r11, r6\n    47.42 r43, #0\n    47.44 r43, #0\n"
         "    47.46 r11, #30.0\n    47.47 r11, #3\n    47.48 r11, #1\n    47.49 r11, #6\n    47.50 r11, #2\n"
         "    47.51 r11, #2\n    4.1 r12, r6\n    47.56 r12, #25\n    47.51 r11, #3\n    47.57 r6, #1.5\n"
         "    47.52 r43, r11\n    47.53 r43, r11\n    47.55 r11, #4, #-7\n    47.54 r11, #4\n"
         "    47.55 r11, #5, #1\n    47.54 r11, #5\n    47.43 r43, \"Mystery\"\n    47.52 r43, r6\n"
         "    47.58 r43, $31, $2, $0, $0.5, \"Half\"\n    47.58 r43, $32, $2, $0, $0.25, \"Half\"\n"
         "    47.45 r43, \"Tsubakigama_Oil\"\n    47.46 r11, #1.0\n    47.56 r12, #1\n    47.14 r43\n"
         "    47.59 r43\n    0.0\n"},
        // Group 43 from 54, 44 and 45 on the two fixture characters (shared registers 43 and 44),
        // vectors in the shared area: moves, jumps, limits, attaches, rolls, turns and the
        // three-way branch; eased moves, the move target and curve; the point queries.
        {"chr-move.vxs",
         ".script 1 16 8\n    7.1 [r37+0], $10.0, $20.0, $0.0\n    7.1 [r37+24], $0.0, $0.0, $0.0\n"
         "    43.54 r43, r46, $2.0, $-1.0, $6.0, $-3.0, $10.0, $10.0\n    43.55 r43, #1.0, #0.0, #0.0, #0.0, #0.0\n"
         "    43.56 r43, [r37+0], #0.0, #0.0\n    43.57 r43, r46, #10.0, #5.0\n    43.58 r43, r46, #10.0, #0.0, \"Head\"\n"
         "    43.59 r43, [r37+24]\n    43.60 r43, #45.0\n    43.61 r43, #90.0\n    43.62 r43\n    43.63 r43, #5\n"
         "    43.64 r43, $0.0, $0.0, $0.0, $0.0, $90.0, \"Head\"\n    43.65 r43\n    43.66 r43\n    43.67 r43\n"
         "    43.69 r43, #3, #5.0, \"Foot\"\n    43.69 r43, #9, #5.0, \"Foot\"\n    43.70 r43, #3, \"Foot\"\n"
         "    43.70 r43, #1, \"Hand\"\n    43.71 r43, [r37+24]\n    43.68 r43, \"Foot\"\n"
         "    43.72 [r37+24], r43, r46, #3.0\n    43.73 r43\n    43.74 r43\n    43.75 r43\n"
         "    43.76 r43, r46, $0.0, $0.0, $0.0, $0, \"Head\"\n    43.77 r43\n"
         "    43.78 r43, r46, $0.0, $1.0, $0.0, $0, \"Head\"\n    43.79 r43, r46, $0.0, $0.0, $0.0, $-1.0, $10, $1, \"H\"\n"
         "    43.80 r43, r46, [r37+0], #-1.0, #0, #0, \"Head\"\n    43.81 r43, [r37+0], #-1.0, #-5, #1\n"
         "    43.82 r43, r46\n    43.83 r43, r46, \"Head\"\n    43.84 r43, [r37+0], \"Head\"\n"
         "    43.85 r43, $1.0, $2.0, $0.5\n    43.87 r43, $1.0, $2.0, $3.0, \"Head\"\n    43.88 r43, [r37+0], \"Head\"\n"
         "    43.89 r43, $1, $0, $0, $0.0, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, \"Head\"\n"
         "    43.90 r43, $1.0, $2.0, $3.0, \"Head\"\n"
         "    43.91 r43, $2, $10, $1, $2.0, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, \"Head\"\n    43.86 r43, \"Head\"\n"
         "    43.92 r43, [r37+0], #0.0\n    43.93 r43, r46, #-3.0\n    43.97 r43, #90.0, $0.0\n"
         "    43.97 r43, #-170.0, $1.0\n    43.95 r43\n    43.94 r43\n    43.98 r43, [r37+0], $2.0\n    43.96 r43\n"
         "    43.99 r43, r46, $1.0\n    43.100 r43, #30.0, $10, $1, $2.0, $1.0\n"
         "    43.101 r43, [r37+0], $-1, $0, $0.0, $1.0\n    43.102 r43, r46, $5, $0, $0.0, $1.0\n    43.103 r43\n"
         "    43.104 r43, #2.0\n    43.105 r43, #1\n    43.106 r43, #1\n    43.107 r43\n    43.108 r43, #1\n"
         "    43.109 r43, $0.0, $0.0, $0.0, @a, @b, @c\na: 43.109 r43, $1.0, $0.0, $0.0, @b, @b, @b\n"
         "b: 43.109 r43, $1.0, $0.0, $0.0, $4000, $4000, $4000\nc: 0.0\n"},
        {"chr-ease.vxs",
         ".script 1 16 8\n    7.1 [r37+0], $10.0, $20.0, $30.0\n    44.0 r43, $10, $1, $2.0, $0.0, $0.0, $0.0, "
         "$1.0, $0.0, $1.0\n    44.1 r43, $10, $0, $0.0, $5.0, $5.0, $5.0\n    44.2 r43, [r37+0], $10, $0, $0.0\n"
         "    44.3 r43, $10, $0, $0.0, $1.0, $1.0, $1.0\n    44.4 r43, $10, $0, $0.0, $0.0, $0.0, $0.0, $5.0, $5.0, $5.0\n"
         "    44.5 r43, $10, $0, $0.0, $0.0, $0.0, $0.0, $5.0, $5.0, $5.0\n    44.6 r43, $10, $0, $0.0, $0.0, $0.0, $-5.0\n"
         "    44.7 r43, $5, $0, $0.0, $1.0, $2.0\n    44.8 r43, $5, $0, $0.0, $1.0\n    44.9 r43, $5, $0, $0.0, $1.0\n"
         "    44.10 r43, $5, $0, $0.0, $1.0, $2.0\n    44.11 r43, $5, $0, $0.0, $1.0\n    44.12 r43, $5, $0, $0.0, $1.0\n"
         "    44.13 r43, $5, $0, $0.0, $1.0, $2.0\n    44.14 r43, $5, $0, $0.0, $1.0, $2.0\n"
         "    44.15 r43, $5, $0, $0.0, $1.0\n    44.16 r43, $5, $0, $0.0, $1.0\n"
         "    44.17 r43, $5, $0, $0.0, $0.0, $0.0, $0.0, $0.0, $90.0, $0.0\n    44.18 r43, $5, $0, $0.0, $0.0, $-170.0, $0.0\n"
         "    44.19 r43, [r37+0], $5, $0, $0.0\n    44.20 r43, $5, $0, $0.0, $0.0, $200.0, $0.0\n    44.21 r43, $60, $60.0\n"
         "    44.22 r43, $5, $0, $0.0\n    43.97 r43, #90.0, $1.0\n    44.23 r43, $5, $0, $0.0\n"
         "    44.24 r43, $2, $10, $1, $2.0, $0.0, $5.0\n    44.25 r43, $1, $10, $0, $0.0, $3.0\n"
         "    44.26 r43, $1, $10, $0, $0.0, $-1.0\n    44.29 r43, #0.0\n    44.30 r43, $10.0, $0.0, $0.0\n"
         "    44.31 r43, [r37+0]\n    44.32 r43\n    44.33 r43, #5\n    44.34 r43, \"There\"\n    44.35 r43\n"
         "    44.36 r43\n    44.37 r43, #2, #1.5\n    44.38 r43, #0.5\n    44.39 r43, #2.0\n    44.41 r43, \"T\"\n"
         "    44.40 r43, \"T\"\n    44.42 r43, $0\n    1.0 n16=3\n    44.28 r43\n    44.29 r43, #-10000.0\n"
         "    44.30 r43, $1.0, $0.0, $0.0\n    44.27 r43\n    44.44 r43, #30.0\n    44.43 r43\n    44.44 r43, #0.0\n"
         "    44.44 r43, #-1.0\n    44.47 r43, $0.0, $0.0, $0.0, $1.0, $1\n    44.48 r43, $10.0, $0.0, $0.0, $1.0, $0\n"
         "    44.49 r43, [r37+0], #1.0, #0\n    44.50 r43, r46, $0.0, $0.0, $10.0, $1.0, $0\n"
         "    44.51 r43, r46, $0.0, $0.0, $10.0, $1.0, $0\n    44.52 r43, $0.0, $0.0, $0.0, $5.0, $5.0, $5.0, $1.0, $0\n"
         "    44.53 r43, $0.0, $0.0, $0.0, $5.0, $5.0, $5.0, $1.0, $0\n    44.45 r43, $20.0\n    44.46 r43, $0.0, $9.0\n"
         "    1.0 n16=3\n    0.0\n"},
        {"chr-query.vxs",
         ".script 1 16 8\n    45.0 r43, [r37+0]\n    45.1 r43, [r37+24], \"Head\", $0.0, $1.0, $0.0\n    45.2 r43\n"
         "    45.3 r43, [r37+0]\n    45.4 r43\n    45.5 r43\n    45.6 r43\n    45.7 r43\n    45.8 r43\n    45.9 r43\n"
         "    45.9 r46\n    45.10 r43\n    45.11 r43\n    45.12 r43\n    45.13 r43, #15\n    45.13 r43, #0\n"
         "    45.14 r43\n    0.0\n"},
        // Group 48 on the fixture character (43), the dark double (38) and the duck (45): the
        // player's and the heroine's commands, the dark double's hagoromo, and the species
        // commands on their own species, on another and on none, with a record in the data.
        {"chr-player.vxs",
         ".script 1 8 16\n    48.0 r43\n    48.1 r43\n    48.2 r43\n    48.3 r43, #0.5\n    48.4 r43\n"
         "    48.5 r43\n    48.6 #3\n    48.7 r43, $1\n    48.7 r38, $0\n    48.8 r43, #3, #1\n    48.9 r43\n"
         "    48.10 r43\n    48.12 r43, \"Spin\"\n    48.13 r43, #7, \"Spin\"\n    48.14 r43\n    48.15 r43\n"
         "    48.53 r43\n    48.54 r43, #0.5\n    48.55 r43\n    48.56 r43, #0\n    48.57 r43\n    48.58 r38\n"
         "    48.59 r43\n    48.60 r43\n    48.61 r43\n    48.62 r43, \"Count\"\n    48.63 r43, #2, \"Count\"\n"
         "    48.64 r43\n    48.65 r43, #1\n    48.66 r43, #1, #2\n    48.67 r43\n    48.68 r43, #2\n"
         "    48.69 r43\n    48.70 r43\n    48.71 r43, r11, r12, r13\n    48.72 #-1\n    48.73 #7\n"
         "    48.82 r43, r38\n    0.0\n"},
        {"chr-hagoromo.vxs",
         ".script 1 8 16\n    48.11 r38\n    4.1 r10, r6\n    48.16 r10, #1\n    48.17 r10\n"
         "    48.18 r10, #-1.0\n    48.18 r10, #45.0\n    48.19 r10\n    48.20 r10, $0.0, $1.0, $0.0, \"R_Hand\"\n"
         "    48.21 r10\n    48.22 r10, #0.5\n    48.23 r10, #1\n    48.24 r10, #2.0\n    48.25 r10\n"
         "    48.26 r10\n    48.27 r10\n    48.28 r10\n    48.29 r10\n    48.30 r10\n    48.31 r10\n"
         "    48.32 r10\n    48.33 r10, $0\n    48.33 r10, $1\n    48.34 r10\n    48.35 r10, $10, $20\n"
         "    48.36 r10\n    48.37 r10, $100.0\n    48.38 r10\n    48.39 r10\n"
         "    48.40 r10, $10, $1, $2.0, $90.0\n    48.41 r10, $5\n    48.42 r10, $30.0\n"
         "    48.43 r10, $10, $1, $2.0, $90.0\n    48.44 r10\n    48.45 r10\n    48.46 r10\n"
         "    48.47 r10, $1.0, $0.0, $0.0\n    48.48 r10, #30.0\n    48.49 r10, $10, $0, $2.0, $130.0, $1\n"
         "    48.50 r10, #5.0\n    48.51 r10, $4, $0, $2.0, $9.0, $0\n    48.52 r10, $1.0, $2.0\n"
         "    48.17 r43\n    0.0\n"},
        {"chr-species.vxs",
         ".script 1 8 16\n    48.74 r43, #1.0, #2.0, #3.0, $30\n    48.75 r43, $30\n    48.76 r43, #0.5\n"
         "    48.77 r43, r45, #50.0\n    48.78 r43, r11, r12, r13\n    48.79 r43\n    48.80 r43\n    48.81 r43\n"
         "    48.83 r43\n    48.84 r43, #1\n    48.85 r45, r11, r12, r13\n    48.86 r45, r11, r12, r13\n"
         "    48.87 r45\n    48.88 r45, r11, r12, r13\n    48.89 r45, $1.0, $2.0, $3.0, $4.0, $5.0, $6.0\n"
         "    48.90 r45, r11, r12, r13\n    48.91 r45\n    48.92 r45\n    48.93 r43, #1.0, $2.0, $3.0\n"
         "    48.94 r43\n    48.95 r43\n    48.96 r43\n    48.97 r43, $10, $20\n    48.98 r43, #1, #2.0\n"
         "    48.99 r43\n    48.100 r43\n    48.101 r43\n    48.102 r43\n    48.103 r43\n    48.104 r43\n"
         "    48.105 r43\n    48.106 r43, r45, #1, #30, @rec\n    48.107 r43\n    48.108 r43\n"
         "    48.109 r43, #1\n    48.110 r43, $5.0\n    48.111 r43\n    48.112 r43, $0.0, $0.0, $0.0, $5.0, \"Head\"\n"
         "    48.113 r43\n    48.114 r43\n    48.115 r43, $1.0, $2.0\n    48.116 r43\n    48.117 r43, $1\n"
         "    48.118 r43, r45, #0, r11, r12, r13\n    48.119 r43, \"Fx\", $0.0, $0.0, $0.0\n"
         "    48.120 r43, $0.0, $0.0, $0.0, $3\n    48.121 r43\n    48.122 r43, $10, $1, $2.0\n"
         "    48.123 r43, $0.0, $0.0, $0.0\n    48.124 r43, @rec\n    48.125 r43, #1, #2\n    48.126 r43\n"
         "    48.127 r43\n    48.128 r43\n    48.129 @rec\n    48.129 $0xFFFF0\n    48.130 r43\n"
         "    48.131 r43, #3\n    48.132 r43, r45, #0.0, #0.0, #0.0\n    48.133 r43\n    48.134 r43\n"
         "    48.135 r43\n    48.136 r43\n    48.137 r43\n    48.138 r43, #1.0\n"
         "    48.139 r43, r45, $10, $2.0\n    48.140 r43, @rec\n    48.141 r43\n    48.142 r43\n"
         "    48.143 r43\n    48.144 r43, #1, #2\n    48.145 r43, r45\n    0.0\n"
         "rec: .float 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0\n"},
        // Group 50 on the fixture character's AI, a platoon it makes, a crowd and the Omizuchi
        // draws without their platoon.
        {"chr-ai.vxs",
         ".script 1 8 16\n    50.0 r43\n    50.1 r43, #3\n    50.2 r43, #0\n    50.3 r43, #15\n    50.4 r43, #1\n"
         "    50.5 r43, \"Spin\"\n    50.6 r43, #100.0, #0.0, #0.0\n    50.7 r43\n"
         "    50.8 r43, $3, $1.0, $4, $2.0, $-1\n    50.8 r43, $-1\n    50.9 r43, \"A\"\n    50.10 r43, \"B\"\n"
         "    50.11 r43, #2, \"A\"\n    50.12 r43, #1.5, \"B\"\n    50.13 r43, #2, \"C\"\n    50.14 r43, #1.5, \"D\"\n"
         "    50.15 r43, #3, \"A\"\n    50.16 r43, #2.0, \"B\"\n    50.17 $0\n    4.1 r10, r6\n"
         "    50.20 r10, #1\n    50.21 r10, #6\n    50.22 r10, #2\n    50.25 r43, r10\n    50.26 r10\n"
         "    50.27 r10, #0\n    50.27 r10, #5\n    50.28 r38, r10\n    50.29 r10, #1\n    50.23 r10\n"
         "    50.24 r10\n    50.18 r10\n    50.26 r10\n    50.19 \"Wolves\"\n    50.35 r43, \"Wolves\"\n"
         "    50.36 r43\n    50.37 r43, $2.0\n    50.38 r43, #0.0, #0.0, #0.0, $2.0\n    50.39 r43\n"
         "    50.30 $0\n    50.31 #1\n    50.32 $0\n    50.33 $0\n    50.34 #3\n    0.0\n"},
        // Group 36 on the target character's model, player and fade (none while it has no model),
        // and on handles that name no model.
        {"model.vxs",
         ".script 1 8 16\n    49.6 r43\n    4.1 r10, r6\n    36.0 r10, #2.0, #2.0, #2.0\n    36.5 r10\n"
         "    36.6 r10\n    4.1 r11, r6\n    36.2 r10, $0.0, $1.0, $0.0, \"Head\"\n"
         "    36.1 r6, r10, $0.0, $0.0, $0.0, \"Neck\"\n    36.3 r10, #0, \"Eye\"\n    36.4 r10, #1\n"
         "    36.7 r10, #5, \"Anm/None.zkanm\"\n    36.8 r10, #1\n    36.9 r10, #1\n    36.10 r10, #0.5\n"
         "    36.11 r10, $1, $30, $0, $0.0, $1.0\n    36.12 r10, #0\n    36.13 r10, \"Mat\"\n"
         "    36.14 r6, $1.0, $0.5, $0.5, $1.0\n    36.15 r6, r37\n    36.16 r6, $1.0, $0.0, $0.0, $1.0\n"
         "    36.19 r11, #1, #0.0, \"Anm_Walk\"\n    36.18 r11, #5, #0, #0.0\n    36.20 r11, r37, #1, #0.0\n"
         "    36.21 r11, #10.0\n    36.22 r11, #3, #1.5\n    36.23 r11\n    36.24 r11, #2.0\n    36.25 r11, #1\n"
         "    36.26 r11, #-1.0\n    36.27 r11, $10, $0, $0.0, $0.5, $2.0\n    36.28 r11, $10, $0, $0.0, $1.0\n"
         "    36.29 r11\n    36.30 r11, \"Anm_Walk\"\n    36.31 r11, r37\n    36.32 r11, #10.0, #5.0\n"
         "    36.33 r11\n    36.34 r11, #10.0, #5.0\n    36.35 r11\n    36.36 r11\n    36.37 r11, #0.5\n"
         "    36.17 r11\n    36.39 r10, \"Head\"\n    4.1 r12, r6\n    36.40 r12, r37\n    36.41 r12, r37\n"
         "    36.42 r12, r37\n    36.38 r10, \"Head\"\n    49.17 r43\n    4.1 r13, r6\n    49.18 r43\n"
         "    4.1 r14, r6\n    36.43 r13, r10\n    36.44 r13, r14\n"
         "    36.45 r14, $1.0, $0.0, $0.0, $1.0, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, $1.0, $1.0\n"
         "    36.46 r14, $0.0, $1.0, $0.0, $1.0, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0, $1.0, $1.0\n"
         "    36.47 r14, $30\n    36.48 r14, $60\n    36.49 r14, r10, \"Mat\"\n    36.0 r43, #1.0, #1.0, #1.0\n"
         "    36.24 r43, #1.0\n    36.44 r14, r13\n    36.50 r10\n    0.0\n"},
        // Group 49 on the target character: model, slots, tracks, fades, joints, an accessory
        // through its easings and deletion, the face, and a doll with its parts.
        {"chr-model.vxs",
         ".script 1 8 16\n    49.0 r43\n    49.1 r43, \"Model/None.zkmdl\"\n    49.2 r43\n    49.3 r43, #1\n"
         "    49.4 r43, $1, \"Abc\"\n    49.4 r43, $3, \"Abc\"\n    49.5 r43\n    49.6 r43\n    49.7 r43, #0\n"
         "    49.8 r43, #1\n    49.9 r43, \"anm_walk\"\n    49.10 r43, #0, \"anm_walk\"\n    49.11 r43, #4\n"
         "    49.12 r43, #1\n    49.13 r43\n    49.14 r43\n    49.15 r43, #0.5\n"
         "    49.16 r43, $10, $0, $0.0, $1.0\n    49.17 r43\n    49.18 r43\n    49.19 r43\n    49.20 r43, #2.0\n"
         "    49.21 r43\n    49.22 r43, #1\n    49.23 r43, #2\n    49.24 r43, $1.0, $0.0, $0.0, \"Head\"\n"
         "    49.25 r43, $0.0, $90.0, $0.0, \"Head\"\n    49.26 r43, $1.0, $2.0, $1.0, \"Head\"\n"
         "    49.27 r43, $5\n    4.1 r10, r6\n    49.28 r43, #6\n    49.31 r43, #0\n"
         "    49.32 r10, $0.0, $0.0, $0.0, \"A.zkmdl\", \"Head\"\n    49.33 r10, $0.0, $0.0, $0.0, \"Hat\", \"Head\"\n"
         "    49.34 r10, $1, \"Anm_A\"\n    49.35 r10, \"Mesh\"\n    49.36 r10, \"Mesh2\"\n    49.37 r43, $0\n"
         "    49.38 r43, $0\n    49.39 r10\n    49.40 r10, $1\n    49.41 r10\n"
         "    49.42 r10, r43, $0.0, $1.0, $0.0, \"Head\"\n    49.42 r10, r43, $0.0, $0.0, $0.0, \"\"\n"
         "    49.43 r10, r11, r12, r13\n    49.44 r10, $1.0, $1.0, $1.0\n"
         "    49.45 r10, $1, $10, $0, $0.0, $0.0, $0.0, $0.0, $1.0, $1.0, $1.0\n"
         "    49.46 r10, $1, $10, $0, $0.0, $2.0, $2.0, $2.0\n    49.50 r10, $1.0, $1.0, $1.0\n"
         "    49.52 r10, $1, $10, $0, $0.0, $2.0, $2.0, $2.0\n    49.53 r10, $0.5\n"
         "    49.54 r10, $1, $10, $0, $0.0, $0.0, $1.0\n    49.55 r10, $1, $10, $0, $0.0, $0.5\n"
         "    49.30 r43, #6\n    49.29 r43, $5\n    49.40 r10, $0\n    49.56 r43, $1, $2, $3\n    49.57 r43\n"
         "    49.58 r43, #1\n    49.59 r43, #1\n    49.60 r43, #6\n    49.61 r43, #2\n    49.62 r43, \"Mat_Eye\"\n"
         "    49.63 r43\n    49.64 r43, #6\n    49.65 r43, #15\n    49.66 r43, #6\n    49.67 r43, #15\n"
         "    49.68 r43, #30, #90\n    49.69 r43, $0.0, $0.0, $0.5, $0.0, \"Mat_Eye\"\n    49.70 r43, #0.5\n"
         "    49.71 r43, #1, #1, \"Eye.zktex\"\n    49.72 $0\n    4.1 r14, r6\n    49.73 r14, #1\n"
         "    49.74 r14, #1\n    49.75 r14, #4192\n    49.76 r14, $0, \"Yorune\"\n    49.77 r14, \"Anm_Walk\"\n"
         "    49.78 r14\n    49.79 r14, $0.0, $0.0, $0.0\n    49.80 r14, $0.0, $90.0, $0.0\n"
         "    49.81 r14, $1.0, $1.0, $1.0\n    49.82 r14\n    49.83 r14, #0\n    49.84 r6\n"
         "    49.85 r14, r6, $0.0, $0.0, $0.0, $0.0, $0.0, $0.0, \"Head\"\n    49.73 r43, #0\n    49.86 r43\n"
         "    0.0\n"},
        // Group 26 on the target's flags "Lamp" (bool), "Count" (s32), "Ratio" (f32) and the group
        // 501: every type crossed, name texts, lists, requests, the deck, landmarks and messages.
        {"event-flags.vxs",
         ".script 1 8 16\n    26.16 #7, \"Lamp\"\n    26.19 #2.5, \"Count\"\n    26.16 #-3, \"Ratio\"\n"
         "    26.14 \"Lamp\"\n    26.17 \"Count\"\n    26.9 \"Ratio\"\n    26.11 #1, \"Missing\"\n"
         "    26.12 #1, \"Lamp,,501_Gate,\"\n    26.13 #501, #0\n    8.6 \"Lamp\"\n    26.10 r6\n"
         "    26.15 r41\n    26.18 #0x10\n    26.3 #2, \"Lamp\"\n    26.3 #1, \"Nope\"\n    26.4 #7\n"
         "    26.5 #24.0\n    26.6\n    26.7 #5\n    26.8\n    26.8\n    26.7 #5\n    26.0 #0\n    0.0\n"},
        {"event-places.vxs",
         ".script 1 8 16\n    26.1\n    26.2\n    26.2\n    4.1 [r37+0], #0x1234\n    6.4 r10, [r37+0]\n"
         "    26.20 r10\n    26.21 r10, #1\n    26.20 #8\n    26.23 #1, \"Lm_1_A\"\n    26.22 \"Lm_1_A\"\n"
         "    26.24 \"Lm_0\"\n    26.24 \"None\"\n    26.25 #1, \"Lm_1\"\n    26.26 #0, #3\n    26.28 #1\n"
         "    26.27 #2\n    26.28 #2\n    26.29\n    26.30\n    26.31 \"Lm_0_A\"\n    26.32 #0, \"Parry\"\n"
         "    26.32 #0, \"Dance\"\n    26.33\n    0.0\n"},
        // Group 25: readers, jumps, skips, limits, weather, wind, the paddy's share and prayers.
        {"calendar.vxs",
         ".script 1 8 16\n    25.0\n    25.1\n    25.2\n    25.3 #24.0\n    25.4\n    25.5\n    25.6\n"
         "    25.7 $3, $2, $0, $1\n    25.8\n    25.9\n    25.10\n    25.11 #2\n    25.12 #1\n    25.13\n"
         "    25.14\n    25.15 #3.0\n    25.16\n    25.17\n    25.18\n    25.19 #5.0\n    25.20 #1\n"
         "    25.21\n    25.22\n    25.23 #-30.0\n    25.24 #23.5\n    25.25 #900.0\n    25.26 #5.0\n"
         "    25.27 #1.0\n    25.28 #1, #6.0, #30.0\n    25.29 #0, #9.0, #90.0, #5, #0.25\n    25.30\n"
         "    25.31 #1, #2, #9.0\n    25.32\n    25.33\n    25.34\n    25.35\n    25.36\n    25.37\n"
         "    25.38 #5.0\n    25.39 #10.0\n    25.40\n    25.41 #-5.0\n    25.41 #24.0\n    25.42 #2\n"
         "    25.42 #9\n    25.43 #1\n    25.43 #7\n    25.44\n    0.0\n"},
        // Groups 23 and 30: the kohaku and its line in the target's first widget, counters, the
        // training table inside and outside, the tower and the flower waves.
        {"kohaku-playdata.vxs",
         ".script 1 8 16\n    23.0 #6\n    23.1\n    23.2 #1500000000\n    23.3 #-20\n    23.4\n"
         "    23.5 r41\n    23.5 #16\n    23.6\n    30.0\n    30.1 #3\n    30.2\n    30.3 #4\n    30.4\n"
         "    30.5\n    30.6 #2\n    30.7 #8\n    30.8 #2\n    30.9 #1\n    30.10 #1\n    30.10 #300\n"
         "    30.11 #2, #5\n    30.11 #-1, #5\n    30.12\n    30.13\n    30.14 #7\n    30.15\n    30.16\n"
         "    30.17 #2\n    30.18\n    30.19\n    30.20\n    30.21\n    30.22\n    30.23 #4, #2\n    30.24\n"
         "    30.25\n    30.17 #3\n    30.24\n    30.25\n    30.26\n    30.27 #9\n    30.28\n    30.29\n"
         "    30.30 #9, #2\n    30.31\n    0.0\n"},
        // Group 37 on the event object of register 44: ids, placement, parameters, flags, lists,
        // finding, adding, naming and removing components.
        {"event-object.vxs",
         ".script 1 8 16\n    37.0 r44\n    37.1 r44\n    37.2 r44\n    37.3 r44\n    37.5 r44\n"
         "    37.6 r44, [r1+0]\n    37.7 r44, [r1+0]\n    37.9 r44, #0\n    37.15 r44, #3\n"
         "    37.16 r44, #1\n    37.17 r44\n    37.18 r44\n    37.19 r44, #5\n    37.20 r44, #0\n"
         "    37.21 r44\n    37.22 \"Rock\"\n    37.23 r44\n    37.27 r44, \"InRangeAction_Open\"\n"
         "    4.1 r10, r6\n    37.30 r10, \"Prompt\"\n    37.24 r44, \"Prompt\"\n    37.25 r44, \"Crash\"\n"
         "    37.32 r10, #3\n    37.33 r10, #1\n    37.34 r10, \"Text/Event/Common.csvtxt\", \"Open\"\n"
         "    37.29 r44, #1, #2, #3\n    37.36 r10\n    37.37 r10\n    37.26 r44, r10\n    0.0\n"},
        // Group 38 on a model component that group 37 adds: transform, easings, tracks, spin,
        // bindings, motion, path, effects and sounds.
        {"event-model.vxs",
         ".script 1 8 16\n    37.28 r44, \"\"\n    4.1 r10, r6\n    38.0 r10, #3\n    38.2 r10, #0.5\n"
         "    38.4 r10\n    38.6 r10\n    38.7 r10, $0.0, $1.0, $0.0, \"Root\"\n    38.9 r10\n"
         "    38.10 r10, #2\n    38.11 r10\n    38.12 r10, $0.0, $0.0, $1.0\n    38.13 r10, \"Hold\"\n"
         "    38.14 r10, #6\n    38.16 r10, $1.0, $2.0, $3.0\n    38.15 r10, [r1+0]\n"
         "    38.19 r10, $1, $4, $0, $2.0, $0.0, $0.0, $0.0, $9.0, $0.0, $0.0\n"
         "    38.20 r10, $1, $4, $0, $2.0, $1.0, $1.0, $1.0\n    38.22 r10, #2\n    38.23 r10, $1, $3.0\n"
         "    38.24 r10, $0, $1, $4, $0, $2.0, $0.0, $5.0\n    38.25 r10, $3, $1, $4, $0, $2.0, $5.0\n"
         "    38.27 r10, $0.0, $90.0, $0.0\n    38.31 r10, r11\n    38.32 r10, $1, $90.0\n"
         "    38.33 r10, $1, $4, $0, $2.0, $2, $0.0, $45.0\n    38.36 r10, $1.0, $1.0, $2.0\n"
         "    38.39 r10, r43, \"Head\", $0.0, $1.0, $0.0, $10.0\n    38.40 r10, [r1+0], #5.0\n"
         "    38.41 r10\n    38.44 r10\n    38.45 r10, #1.0\n    38.47 r10, $0.0, $0.0, $1.0, $1.0\n"
         "    38.48 r10, [r1+0], [r1+24]\n    38.50 r10, #-0.5\n    38.51 r10, #0.5, #0.5\n"
         "    38.54 r10, $0\n    38.55 r10, $0.0, $0.0, $0.0, $1.0\n    38.55 r10, $9.0, $0.0, $0.0, $1.0\n"
         "    38.55 r10, $9.0, $0.0, $9.0, $1.0\n    38.56 r10, #7\n    38.57 r10\n    38.58 r10, #1\n"
         "    38.59 r10, #3\n    38.60 r10, #0\n    38.21 r10\n    0.0\n"},
        // Groups 53 to 55: spawns from the character in r43, the spawned shot's fields, the
        // searches, homing, turning sideways and the finishing commands.
        {"shots.vxs",
         ".script 1 8 16\n    53.5 r43, \"Ball\", \"Hand\", \"Hand\", $5.0, $0.0, $0.0, $0, $0.0\n"
         "    53.11 r6\n    4.1 r11, r6\n    53.17 r11, #0xFF\n    53.18 r11, #0x400\n    53.23 r11, #30\n"
         "    53.24 r11, #0.5\n    53.29 r11, #0.0\n    53.30 r11, $2\n    53.32 r11, r12\n    53.33 r11, r12\n"
         "    53.35 r11, r12\n    53.36 r11, r12\n    53.37 r11, #0.0, $0.0, $10.0\n    53.40 r11, r12\n"
         "    53.41 r11, #3.0\n    53.42 r11\n    53.26 r11\n    4.1 r15, r6\n"
         "    53.7 r43, r12, r12, #0.0, \"Ball\"\n    53.6 r43, r12, #2, #0.0, \"Ball\", \"\", \"\"\n"
         "    53.8 r43, \"Ball\", \"\", $0.0, $0.0, $0.0, $5.0, $0.0\n"
         "    53.9 r43, \"Ball\", \"-x\", \"\", $0.0, $0.0, $1.0, $2, $0.0\n    53.12 \"Ball\"\n"
         "    53.13 r43, $100.0, \"Ball\"\n    53.14 r43, $0.0, $0.0, $0.0, $100.0, \"Ball\"\n"
         "    53.15 r43, $0.0, $45.0, \"Ball\"\n    54.0 r43, r11\n    54.1 r1, r2\n"
         "    55.0 r11, r15, #0, r12, $3.0, $1.0\n    53.31 #4\n    53.3 r11\n    53.4 #2\n    53.1\n"
         "    53.2\n    53.0\n    53.43\n    0.0\n"},
        // Group 39: the character's attack from group 46, every field command and a reset.
        {"attack-data.vxs",
         ".script 1 8 16\n    46.0 r43\n    4.1 r11, r6\n    39.1 r11\n    39.2 r11, #3\n    39.3 r11, #1\n"
         "    39.4 r11, #6\n    39.5 r11, #2\n    39.6 r11, #9\n    39.7 r11, #8\n    39.8 r11, #4\n"
         "    39.9 r11, #20\n    39.10 r11, #1, #2\n    39.11 r11, #3\n    39.12 r11, #4\n    39.13 r11, #7\n"
         "    39.14 r11, #-10\n    39.15 r11, #1.5\n    39.16 r11, #200\n    39.17 r11, #1\n    39.18 r11, #2\n"
         "    39.19 r11, #3\n    39.20 r11, #4\n    39.21 r11, #0.5\n    39.22 r11, #5\n    39.23 r11, #6\n"
         "    39.24 r11, #7\n    39.25 r11, #8\n    39.26 r11, $30, $-2, $150, $20.0\n"
         "    39.27 r11, #12.0, #1.0\n    39.28 r11, #3\n    39.29 r11, #10\n    39.0 r11\n    39.30 r11\n"
         "    0.0\n"},
        // Group 40: spawn blocks, the task's request and its status override, killing, ending
        // and counting the fighters.
        {"enemy-spawn.vxs",
         ".script 1 8 16\n    40.0 \"Zuro\", $1, $2, $0.0, $0.0, $0.0, $0.0, $90.0, $0.0\n"
         "    40.1 \"Kappa\", $0, $1, $10.0, $0.0, $5.0, $0.0, $0.0, $0.0\n    4.1 r11, r6\n    40.4 r11, #2\n"
         "    40.5 r11, #3\n    40.6 r11, #1\n    40.7 r11, $1.0, $2.0, $3.0\n    40.8 r11, r12\n"
         "    40.9 r11, $0.0, $0.0, $0.0, $10.0, $0.0, $10.0\n    40.10 r11, r12, r12\n"
         "    40.11 r11, $0.0, $45.0, $0.0\n    40.12 r11, r12\n    40.13 r11, $30.0\n    40.14 r11, #60.0\n"
         "    40.15 r11, #1\n    40.16 r11\n    4.1 r15, r6\n    40.17 r15, #1, #3\n    40.18 r15, #200, #1\n"
         "    40.19 r15, #50, #0\n    40.20 r15, #80, #1\n    40.21 r15, #90, #0\n    40.22 r15, #-1, #2\n"
         "    40.22 r15, #9, #1\n    40.3 r11\n    40.2 \"Zuro\"\n    4.1 r11, r6\n    40.3 r11\n"
         "    40.23\n    40.25\n    40.26\n    40.24\n    40.27\n    0.0\n"},
    };
    for (const auto& script : scripts) {
        const yoha::tools::VxsAsmResult result = yoha::tools::assembleVxs(script.mText);
        if (!result.ok()) {
            throw std::runtime_error(std::string("script seed ") + script.mName + ": " + result.errorText());
        }
        seed("script", script.mName, asString(result.mImage));
    }
}

// ---------------------------------------------------------------------------------------------

// Character command lines and input tables as the tests write them, assembled: the target's
// input is the three table offsets, pad words and the code after the script header the target
// puts first.
void commandLineSeeds() {
    namespace cl = yoha::tools::cmdline;
    const std::vector<uint8_t> header = yoha::tools::assembleVxs(cl::script("")).mImage;
    constexpr uint32_t kW = 1u << 6;
    const std::string park = cl::waitInput(-1, 0, 0, 0, 1);
    // An input table entry: kind, flags, direction, buttons, required and forbidden action
    // bits, action.
    const auto inputEntry = [](uint16_t kind, uint16_t flags, uint32_t direction, uint32_t buttons,
                               uint32_t required, uint32_t forbidden, uint16_t action) {
        return cl::words(
            {kind | (static_cast<uint32_t>(flags) << 16), direction, buttons, required, forbidden, action});
    };
    const std::string inputEnd = cl::words({0xFFFFu});
    const struct {
        const char* mName;
        std::string mBody;
        std::vector<uint32_t> mPads;
    } scripts[] = {
        {"sequence",
         "combo:\n" + cl::entry("first") + cl::entry("second") + cl::tableEnd() + "spatk:\n" +
             cl::entry("special", 32) + cl::tableEnd() + "first:\n" + cl::waitInput(-1, 1, 1, kW, kW) +
             cl::comboRequest(20) + cl::op(24) + "second:\n" + cl::waitAction({20}) +
             cl::waitInput(-1, 1, 1, kW, kW) + cl::comboRequest(21) + cl::op(24) + "special:\n" +
             cl::waitInput(-1, 0, 0, 0xF, 0x8) + cl::direction(10) +
             cl::waitInput(8, 1, 1, 1u << 7, 1u << 7) + cl::request(40, 60) + cl::op(24),
         {kW, 0, 0, kW, 0, 0x8, 0x8, 0x1, 1u << 7}},
        {"input_table",
         "input:\n" + inputEntry(1, 0, 0, kW, 0, 0, 100) + inputEntry(1, 0, 0, kW, 0, 0, 101) +
             inputEntry(2, 0, 0, kW, 0, 0, 102) + inputEntry(1, 2, 0x5, kW, 0, 0, 103) +
             inputEntry(0, 0, 0, kW, 0x2, 0x10, 104) + inputEntry(5, 0, 0, 1u << 7, 0, 0, 105) + inputEnd,
         {kW, 0, kW | 0x5, kW | (1u << 31), 1u << 7, (1u << 7) | (1u << 31), 0x20000 | kW}},
        {"input_table_open",
         "input:\n" + inputEntry(1, 0, 0, kW, 0, 0, 100) + inputEntry(6, 0, 0, kW, 0, 0, 106),
         {kW, kW, kW, kW}},
        {"limits",
         "spatk:\n" + cl::entry("a", 32, 1, 0, 0xFF, 0x10) + cl::entry("b", 16, 0, 3, 2, 0x100) +
             cl::tableEnd() + "combo:\n" + cl::entry("c", 4) + cl::tableEnd() + "a:\n" + cl::request(9, 30) +
             cl::op(15, {1, 0x100}) + cl::op(16, {2, 1}) + cl::op(17, {7, 3}) + cl::op(18, {20}) +
             cl::op(19, {2}) + cl::op(20, {5}) + cl::withText(21, "SomeFlag", true, 1) + cl::op(22, {0, 0}) +
             park + "b:\n" + cl::op(8, {2}) + cl::op(7, {5}) + cl::request(10, 0) + cl::op(24) + "c:\n" +
             cl::waitAction({9, 10, 11}) + cl::op(9, {0, 1, 0x100}) + cl::op(10, {1, 4}) + cl::op(11, {3}) +
             cl::withText(12, "Open", true, 0) + cl::withText(13, "Wolf") + cl::op(14, {0, 0}) +
             cl::withText(23, "abcd") + cl::comboRequest(12) + cl::clearLimits() +
             cl::waitInput(5, 10, 0, kW, kW, true) + cl::comboRequest(13) + cl::op(24),
         {kW | (3u << 14), 0x10000 | kW, 0x2 | (1u << 12), 0x800 | (5u << 14)}},
        {"broken",
         "combo:\n.word 0x7FFF0000, 0xFF, 0\n" + cl::entry("a") + cl::entry("b") + cl::tableEnd() +
             "spatk:\n" + cl::entry("a") + cl::tableEnd() + "a:\n" + cl::words({77, 0, 0}) + "b:\n" +
             cl::words({3, 100, 5}),
         {kW}},
    };
    std::set<std::string> words;
    for (uint32_t op = 0; op <= 24; ++op) words.insert(std::string(reinterpret_cast<const char*>(&op), 4));
    words.insert(std::string("\xFF\xFF", 2));  // the input table's end
    for (const auto& script : scripts) {
        const yoha::tools::VxsAsmResult result = yoha::tools::assembleVxs(cl::script(script.mBody));
        if (!result.ok())
            throw std::runtime_error(std::string("command line seed ") + script.mName + ": " +
                                     result.errorText());
        if (result.mImage.size() < header.size() ||
            !std::equal(header.begin(), header.end(), result.mImage.begin()))
            throw std::runtime_error(std::string("command line seed ") + script.mName + ": header differs");
        const auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
        const auto label = [&result](const char* name) {
            return result.mLabels.count(name) ? result.label(name) : 0xFFFFFFFFu;
        };
        std::string bytes = word(label("combo")) + word(label("spatk")) + word(label("input")) +
                            word(static_cast<uint32_t>(script.mPads.size()));
        for (const uint32_t pad : script.mPads) bytes += word(pad);
        bytes += std::string(result.mImage.begin() + static_cast<std::ptrdiff_t>(header.size()),
                             result.mImage.end());
        seed("command_lines", std::string(script.mName) + ".bin", bytes);
    }
    dictionary("command_lines", words);
}

// ---------------------------------------------------------------------------------------------

// Effect files in both forms, made by the tools' writer from effects read through the program's
// own reader.
void effectSeeds() {
    const struct {
        const char* mName;
        const char* mJson;
    } effects[] = {
        {"rings",
         R"({"Group":[{"mScale":"1.5","mCameraF":"0x3"}],"Effects":[{"mEftKind":"RING","mLife":"-1",)"
         R"("mTexBase":[{"mHash":"0x1234","mMaskOffset":"5"}]},{"mEftKind":"ZANPLU","mEftF":"0x90"}],)"
         R"("Textures":["Texture/Fx/Ring.zktex"]})"},
        {"ring_shapes",
         R"({"Group":[{"mHueOfs":"12"}],"Effects":[{"mEftKind":"RING","mFlag":"0x35d","mSegment":"80",)"
         R"("mFillDeg":"180","mCrack":"2","mWidthI":"10","mRoll":"0,0,0,0,2,0,0,95","mRgbaC":"0xFF102030,0x00FFFFFF",)"
         R"("mVShakeAmp":"0,5","mVShakeSpd":"3","mCenterRate":"1.5","mTexMask":[{"mHash":"0x55"}]},)"
         R"({"mEftKind":"RING","mSegment":"0","mLife":"-1"}],"Textures":[]})"},
        {"orbs",
         R"({"Group":[{"mHueOfs":"40","mScale":"2"}],"Effects":[{"mEftKind":"ORB","mFlag":"0xd","mSegmentU":"24",)"
         R"("mSegmentV":"12","mRadius":"10,60","mHeight":"20,5","mGeometryCurve":"3","mOrbRate":"50","mOrbRateU":"75",)"
         R"("mOvalV":"150","mTwist":"-20","mRgba[0]":"0xFFFF0000,0x00FFFFFF","mRgba[1]":"0x8000FF00",)"
         R"("mRgbaCurve":"2","mForward":"0,30,1,40","mTexMask":[{"mHash":"0x55"}]},)"
         R"({"mEftKind":"ORB","mSegmentU":"0","mSegmentV":"1","mOrbRate":"0","mTexBase":[{"mHash":"0x2",)"
         R"("mFBScale":"0.5,1.5"}]}],"Textures":["Texture/Fx/Orb.zktex"]})"},
        {"tornados",
         R"({"Group":[{}],"Effects":[{"mEftKind":"TORNADO","mSegmentCircle":"32","mSegmentHeight":"16",)"
         R"("mRadius":"120","mRadiusTop":"1.5","mHeight":"400","mConstrictScale":"0.1","mConstrictPower":"2",)"
         R"("mScaleU":"0.5,1.5,3,20","mScaleV":"1,2","mFlickerAmplitude":"2","mRollRadius":"15",)"
         R"("mRgbaTop":"0x80FFFFFF","mRgbaCenter":"0xFFFF8000","mRgbaBottom":"0x00000000","mFresnelAlpha":"-0.5",)"
         R"("mFresnelPower":"3","mTexFlow":[{"mHash":"0x9","mSpeed":"0.01,0.02"}]},)"
         R"({"mEftKind":"TORNADO","mSegmentCircle":"0","mSegmentHeight":"1"}],"Textures":[]})"},
        {"trails",
         R"({"Group":[{}],"Effects":[{"mEftKind":"ZANPLU","mFlag":"0x3d","mLocus":"8","mSegment":"3",)"
         R"("mWidth":"0","mCentri":"0.5","mMove":"2","mColor[2]":"0xFF00FF00,0x0000FF00",)"
         R"("mTexBase":[{"mHash":"0x77"}]},{"mEftKind":"ZANPLU","mLocus":"255","mSegment":"255"}],"Textures":[]})"},
        {"screen_kinds",
         R"({"Group":[{"mHueOfs":"40","mScale":"2"}],"Effects":[{"mEftKind":"RIPPLE","mFlag":"0x2","mAxis":"4",)"
         R"("mSegment":"40","mWidth":"10,300","mRgbaI":"0x80FF8000","mAmp":"0.1,0.6,0,4,200","mFreq":"20,90",)"
         R"("mPhaseSpd":"0.2","mTexBase":[{"mHash":"0x1","mFBScale":"0.5,1.5"}]},{"mEftKind":"RIPPLE","mSegment":"1",)"
         R"("mLife":"-1"},{"mEftKind":"BLUR","mRgba":"0x80102030","mFBMag":"1.2,0.9,1,3"},)"
         R"({"mEftKind":"BLUR","mTexBase":[{"mHash":"0x0"}]},{"mEftKind":"FXLINE","mCoord":"1","mMode":"1",)"
         R"("mDensity":"0.3","mWidth":"1,4","mSpace":"20,600","mRotate":"30","mColorI":"0xFFFF0000"},)"
         R"({"mEftKind":"FXLINE","mMode":"3","mDensity":"1e9"},{"mEftKind":"ZANBBD","mFlag":"0xDD","mLocus":"6",)"
         R"("mSegment":"3","mWidth":"20,2","mColorI":"0xFF00FF00,0x0000FF00","mMove":"1.5"},)"
         R"({"mEftKind":"ZANBBD","mFlag":"0x84","mLocus":"255","mSegment":"255","mTexBase":[{"mHash":"0x9"}]}],)"
         R"("Textures":[]})"},
        {"particles",
         R"({"Group":[{}],"0":[{"mEftKind":"particle","mDelay":"2","mPrimNum":"4","mbInstancing":"1"}],)"
         R"("1":[{"mEftKind":"SPARK","mFadeIn":"0"}],"2":0,"Texture":[{"a":"Texture/Fx/A.zktex"}]})"},
        {"every_kind",
         R"({"Group":[{"mHueOfs":"-3"}],"Effects":[{"mEftKind":"PARTICLE"},{"mEftKind":"SHINE"},{"mEftKind":"RING"},)"
         R"({"mEftKind":"ORB"},{"mEftKind":"SPIRAL"},{"mEftKind":"ELECT"},{"mEftKind":"SPARK"},)"
         R"({"mEftKind":"TORNADO"},{"mEftKind":"RIPPLE"},{"mEftKind":"BLUR"},{"mEftKind":"FXLINE"},)"
         R"({"mEftKind":"ZANBBD"},{"mEftKind":"ZANPLU"}],"Textures":[]})"},
        {"shapes",
         R"({"Group":[{}],"Effects":[{"mEftKind":"PARTICLE","mEmitter.mGeomType":"2",)"
         R"("mEmitter.mGeometry.mCircle.mAxis":"1","mEmitter.mGeometry.mCircle.mRadius":"12",)"
         R"("mEmitter.mGeometry.mCircle.mDegAdd":"30"},{"mEftKind":"PARTICLE","mEmitter.mGeomType":"5",)"
         R"("mEmitter.mGeometry.mCone.mbRandDeg":"1","mEmitter.mGeometry.mCone.mDegMax":"40"},)"
         R"({"mEftKind":"PARTICLE","mEmitter.mGeomType":"4","mEmitter.mGeometry.mCapsule.mWidth":"3",)"
         R"("mEmitter.mGeometry.mCapsule.mRadius":"8"},)"
         R"({"mEftKind":"PARTICLE","mEmitter.mGeomType":"1","mEmitter.mGeometry.mLine.mHalfLength":"25"},)"
         R"({"mEftKind":"PARTICLE","mEmitter.mGeomType":"3","mEmitter.mGeometry.mSphere.mRadius":"15"}],)"
         R"("Textures":[]})"},
        {"shine",
         R"({"Group":[{"mHueOfs":"30"}],"Effects":[{"mEftKind":"SHINE","mFlag":"0x1","mAxis":"2","mSegment":"40",)"
         R"("mWidth":"0,200","mOvalU":"1,2,0,95","mOvalV":"0.5,1,3,20","mRgbaI":"0xFFFF8000,0x80FFFFFF",)"
         R"("mRgbaO":"0x00FF0000","mRgbaCurve":"4","mRgbaPower":"60","mBlink":"1","mBlinkTime":"8",)"
         R"("mBlinkRate":"50","mDepthFadeDistance":"50","mDepthFadeContrast":"20","mTexBase":[{"mHash":"0x2",)"
         R"("mFBScale":"0.5,0.5"}]},{"mEftKind":"SHINE","mSegment":"1","mAxis":"-1","mBlink":"3"},)"
         R"({"mEftKind":"SHINE","mFadeIn":"0","mLife":"0","mFadeOut":"0","mWidth":"10,90"}],"Textures":[]})"},
        {"bolts_spirals_sparks",
         R"({"Group":[{"mHueOfs":"9","mScale":"2"}],"Effects":[{"mEftKind":"ELECT","mPrimNum":"20","mGenNum":"20",)"
         R"("mRadius":"5","mLifeRange":"3,9","mRgbaT":"0xFF00FF00","mTexBase":[{"mHash":"0x51"}]},)"
         R"({"mEftKind":"SPIRAL","mFlag":"0x17F","mLocus":"24,8","mSegment":"3","mWidthType":"4","mMove":"2",)"
         R"("mCentri":"0.5","mRollAdd":"30","mTexBase":[{"mHash":"0x52"}],"mTexMask":[{"mHash":"0x53"}]},)"
         R"({"mEftKind":"SPIRAL","mFlag":"0x1","mLocus":"0,255","mSegment":"0","mWidthS":"0","mWidthE":"0"},)"
         R"({"mEftKind":"SPARK","mFlag":"0xE","mLocus":"12,3","mGravType":"5","mWidthR":"0","mWidthT":"0",)"
         R"("mTexBase":[{"mHash":"0x54"}]},{"mEftKind":"SPARK","mGravType":"1","mWidthR":"2,4","mYSpd":"3",)"
         R"("mRadius":"10","mAccel":"0.5","mPrimNum":"-4"}],"Textures":[]})"},
    };
    std::set<std::string> words = {"eft", "eft$", "\"Group\"", "\"Effects\"", "\"Textures\"", "\"Texture\""};
    for (const char* name : Vx::EFT_KIND_NAMES) words.insert(std::string("\"") + name + "\"");
    for (const auto& effect : effects) {
        Vx::cEftResChain chain;
        const std::string json = effect.mJson;
        if (!chain.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size())) {
            throw std::runtime_error(std::string("effect seed ") + effect.mName + ": " +
                                     chain.getLastError());
        }
        std::string text;
        std::vector<uint8_t> image;
        std::string error;
        if (!yoha::tools::writeEftJson(chain, text, &error) ||
            !yoha::tools::writeEftRecords(chain, image, &error)) {
            throw std::runtime_error(std::string("effect seed ") + effect.mName + ": " + error);
        }
        // Every kind once is large in the JSON form; its record form stands for it.
        if (std::string(effect.mName) != "every_kind")
            seed("effect", std::string(effect.mName) + ".json", text);
        seed("effect", std::string(effect.mName) + ".eft", asString(image));
        collectKeys(text, words);
    }
    dictionary("effect", words);
}

void collisionGridSeeds() {
    using Grid = Vx::cResourceCollisionGrid;
    const auto header = [](uint8_t plane, uint16_t columns, uint16_t rows, float cell) {
        Grid::HEADER_T h;
        h.mPlane = plane;
        h.mCellSize = cell;
        h.mColumns = columns;
        h.mRows = rows;
        return h;
    };
    const auto quad = [](float y, float lo, float hi) {
        yoha::tools::CollisionOwnerDesc owner;
        owner.vertices = {{lo, y, lo}, {lo, y, hi}, {hi, y, lo}, {hi, y, hi}};
        owner.triangles = {0, 1, 2, 2, 1, 3};
        return owner;
    };
    const auto write = [&](const char* name, const Grid::HEADER_T& h,
                           const std::vector<yoha::tools::CollisionOwnerDesc>& owners) {
        seed("collision_grid", name,
             asString(yoha::tools::writeCollisionGrid(*yoha::tools::buildCollisionGrid(h, owners))));
    };
    write("two_triangles.col", header(1, 3, 3, 40), {quad(0, 0, 100)});
    // Three owners in one cell: the cell's 32-bit lists start unaligned.
    write("three_owners.col", header(1, 1, 1, 50), {quad(0, 0, 10), quad(5, 0, 10), quad(9, 2, 8)});
    write("plane_xy.col", header(0, 4, 2, 25), {quad(0, 0, 90), quad(30, 20, 60)});
    write("no_cells.col", header(1, 0, 3, 40), {quad(0, 0, 100)});
    write("cells_no_geometry.col", header(1, 16, 16, 250), {});
    std::string version(4, '\0');
    std::memcpy(version.data(), &Grid::kVersion, 4);
    dictionary("collision_grid", {version});
}

// Grass fields from the grass writer: a grid, headers without blades or cells, and the
// damaged forms the reader refuses.
void grassSeeds() {
    using namespace yoha::tools;
    const auto write = [](const char* name, const GRASS_DESC_T& d) {
        seed("grass", name, asString(writeGrass(d)));
    };
    write("field_2x3.grs", makeGrassField(2, 3, 3));
    GRASS_DESC_T noCells = makeGrassField(2, 2, 2);
    noCells.columns = 0;
    noCells.cells.clear();
    write("blades_no_cells.grs", noCells);
    write("cells_no_blades.grs", makeGrassField(3, 1, 0));
    GRASS_DESC_T late = makeGrassField(1, 2, 4);
    late.bladeOffset = 200;
    write("late_blades.grs", late);
    GRASS_DESC_T past = makeGrassField(2, 1, 2);
    past.bladeCount = 90;
    write("blades_past_end.grs", past);
    GRASS_DESC_T index = makeGrassField(2, 1, 2);
    index.cells[1].indices.push_back(4);
    write("index_past_blades.grs", index);
    std::string cut = asString(writeGrass(makeGrassField(2, 2, 1)));
    cut.resize(cut.size() - 3);
    seed("grass", "cell_cut_short.grs", cut);
    seed("grass", "header_short.grs", asString(writeGrass(GRASS_DESC_T{})).substr(0, 100));
}

// Models with an option file in the second half of the input: the model image first, the
// option text after it, each padded to the same length (the image with zeros, the text with
// leading blanks) so the text starts at the middle.
void modelOptionSeeds() {
    using namespace yoha::tools;
    MDL_DESC_T desc;
    MDL_JOINT_T root;
    root.name = "Root";
    MDL_JOINT_T arm;
    arm.name = "Arm";
    arm.parent = 0;
    arm.translation = {0.0f, 5.0f, 0.0f};
    desc.joints = {root, arm};
    const std::string image = asString(writeModel(desc));
    const auto write = [&image](const char* name, const std::vector<MDL_OPTION_T>& options) {
        std::string text = writeModelOptions(options);
        std::string model = image;
        const size_t size = std::max(model.size(), text.size());
        model.resize(size, '\0');
        text.insert(0, size - text.size(), ' ');
        seed("model", name, model + text);
    };
    MDL_OPTION_T light = lightOption(60.0f, 100.0f, 300.0f, "Arm");
    light.offset = std::array<float, 3>{0.0f, 1.0f, 0.0f};
    light.values.insert(
        light.values.end(),
        {{"RangeMaxS", "400"}, {"RangeMaxE", "600"}, {"ColorS", "1,0.5,0,1"}, {"ColorE", "0,0,1,0.5"}});
    MDL_OPTION_T effect = effectOption("Effect/Spark.eft", 30, "Arm");
    effect.rotation = std::array<float, 3>{0.0f, 90.0f, 0.0f};
    effect.values.insert(effect.values.end(),
                         {{"mScale", "2"}, {"mIntensity", "1,0.5,0.5"}, {"mHueOffset", "-20"}});
    MDL_OPTION_T audio = audioOption(0x1234, "30,90", "Root");
    audio.values.insert(audio.values.end(), {{"mPath", "se/bell.wav"},
                                             {"mVolume", "0.5,1"},
                                             {"mVolumeCurve", "1"},
                                             {"mPitch", "0.9,1.1"},
                                             {"mDecay", "1500"}});
    write("options_each_kind", {light, effect, audio});
    write("options_once",
          {effectOption("Effect/Spark.eft", 0), audioOption(0x1234, "0,0"), lightOption(0, 1, 2)});
    MDL_OPTION_T wrong = effectOption("Effect/Spark.eft", 30);
    wrong.rawValues = {{"mScale", "{}"}};
    MDL_OPTION_T missing = audioOption(0x1234, "xyz", "NoSuchJoint");
    MDL_OPTION_T wrongCase;
    wrongCase.type = "pointlight";
    write("options_odd", {wrong, missing, wrongCase, MDL_OPTION_T{}});

    std::set<std::string> words = {"\"PointLight\"", "\"Effect\"", "\"Audio\"", "\"pointlight\""};
    collectKeys(writeModelOptions({light, effect, audio}), words);
    dictionary("model", words);
}

// The lights' and the shadow settings' JSON as their writers write it, for the json target's
// readers.
void lightAndShadowSeeds() {
    std::string lights = "{\n";
    {
        Vx::cPointLight point;
        point.mRangeMax = 750.0f;
        Vx::cJsonWriteScope scope(lights, "PointLight", 1);
        point.writeJson(lights, 2);
    }
    {
        Vx::cHemisphereLight hemisphere;
        Vx::cJsonWriteScope scope(lights, "Hemisphere", 1);
        hemisphere.writeJson(lights, 2);
    }
    {
        Vx::cCameraLight camera;
        Vx::cJsonWriteScope scope(lights, "mThreshold", 1, true);
        camera.writeJson(lights, 2);
    }
    lights += "}\n";
    seed("json", "lights.json", lights);
    std::string shadow = "{\n";
    {
        Vx::cJsonWriteScope scope(shadow, "Shadow", 1, true);
        Vx::jsonWriteFloat(shadow, "mLightBackward", 2500.0f, 2, ",");
        Vx::jsonWriteU8(shadow, "mbStableRotation", 1, 2, ",");
        Vx::jsonWriteFloat(shadow, "mDivisionLambda", 0.5f, 2, ",");
        Vx::jsonWriteFloat(shadow, "mInterpolate", 0.2f, 2, ",");
        Vx::jsonWriteFloat(shadow, "mDepthBias", 2.0f, 2, ",");
        Vx::jsonWriteFloat(shadow, "mSlopeScaledDepthBias", 1.25f, 2, ",");
        Vx::jsonWriteFloat(shadow, "mNear", 50.0f, 2, ",");
        Vx::jsonWriteFloat(shadow, "mFar", 8000.0f, 2, "");
    }
    shadow += "}\n";
    seed("json", "shadow.json", shadow);
    seed("json", "shadow_wrong_shape.json", R"({"Shadow":{"mNear":"1"},"mColor":["1"]})");
    std::string filters = "{\n";
    {
        Vx::cToneMap tone;
        tone.mExposure = 0.5f;
        tone.writeJson(filters, 1);
        tone.getBloom().BlendDensity.set(0.5f, 0.875f);
        tone.getBloom().writeJson(filters, 1);
        Vx::cDepthOfField dof;
        dof.writeJson(filters, 1);
    }
    filters += "\t\"_e\":0\n}\n";
    seed("json", "filters.json", filters);
    seed("json", "filters_wrong_shape.json",
         R"({"ToneMap":{"mExposure":"1"},"Bloom":[1],"DepthOfField":[{}]})");
}

// Water material blocks from the material's writer: one of every kind of key, a new one, and
// blocks of the wrong shape.
void waterMaterialSeeds() {
    std::string water = "{\n";
    {
        cWaterMaterial material;
        material.mAmbient = 0.25f;
        material.mDiffuseColor = Vx::ColorF(0.1f, 0.3f, 0.4f, 1.0f);
        material.mRimPower = 0.0f;
        material.mFresnelRangeAlpha.set(0.1f, 0.9f);
        material.mDepthFadeDistance = 0.0f;
        material.mAlgaUvScale = Vx::Vec2(2.0f, 4.0f);
        material.mAlgaMaskOffset = std::numeric_limits<float>::quiet_NaN();
        material.writeJson(water, "Material", 1);
        cWaterMaterial().writeJson(water, "WaterMaterial", 1);
    }
    water += "\t\"_e\":0\n}\n";
    seed("json", "water_material.json", water);
    seed("json", "water_material_wrong_shape.json",
         R"({"Material":{"mAmbient":"1"},"WaterMaterial":[{"mRimPower":["1"],"mAlgaUvScale":"3"}]})");
}

// The shikon colour table (every parameter, an unknown name and an entry of the wrong shape)
// and a festival definition's lantern block, written as the stage fixtures write JSON.
void shikonAndLanternSeeds() {
    using yoha::tools::StageJson;
    std::vector<StageJson> models;
    const char* const names[] = {"Hp", "Strength", "Vital", "Eat", "Luck", "Magic", "Speed"};
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string v = std::to_string(0.1f * static_cast<float>(i + 1));
        models.push_back(yoha::tools::toObject({{"Parameter", names[i]},
                                                {"mBody_SpecularColor", v + "," + v + ",1,1"},
                                                {"mEffect_MaterialColor", "1," + v + "," + v + ",0.5"}}));
    }
    models.push_back(StageJson("7"));
    seed("json", "shikon.json",
         yoha::tools::writeStageJson(StageJson::object({{"Models", StageJson::list(models)}})));
    yoha::tools::StageDefineDesc festival;
    festival.mMain = {{"TaskClass", "HomeOutMatsuri"}, {"Stage", "Home"}};
    festival.mMore = {
        {"Lantern", StageJson::list({yoha::tools::toObject(
                        {{"mMoveTime", "240"}, {"mMoveLength", "50"}, {"mRotateTime", "0"}})})}};
    seed("json", "lantern_define.json", yoha::tools::writeStageDefine(festival));
    seed("json", "lantern_wrong_shape.json", R"({"Lantern":{"mMoveTime":"1"},"Models":[{"Parameter":3}]})");
}

// Texture images from the texture writer: every dimension, a cube, mips, a block format and
// padded pitches.
void textureSeeds() {
    auto texels = [](size_t bytes, uint8_t value) { return std::vector<uint8_t>(bytes, value); };
    tools::TEXTURE_DESC_T rgba;
    rgba.width = 4;
    rgba.height = 4;
    rgba.mipLevels = 3;
    rgba.rowPadding = 4;
    rgba.block = {1, 2, 3};
    seed("texture", "rgba8-mips.zktex",
         asString(tools::packTextureImage(rgba, {texels(64, 9), texels(16, 8), texels(4, 7)})));
    tools::TEXTURE_DESC_T bc1;
    bc1.formats[0] = 71;
    bc1.formats[1] = 72;
    bc1.formats[2] = 70;
    bc1.width = 8;
    bc1.height = 8;
    bc1.mipLevels = 2;
    seed("texture", "bc1.zktex", asString(tools::packTextureImage(bc1, {texels(32, 0x55), texels(8, 0xAA)})));
    tools::TEXTURE_DESC_T cube;
    cube.width = 2;
    cube.height = 2;
    cube.arraySize = 6;
    cube.cube = true;
    seed("texture", "cube.zktex",
         asString(tools::packTextureImage(cube, std::vector<std::vector<uint8_t>>(6, texels(16, 3)))));
    tools::TEXTURE_DESC_T volume;
    volume.dimension = 4;
    volume.width = 2;
    volume.height = 2;
    volume.depth = 2;
    volume.slicePadding = 8;
    seed("texture", "volume.zktex", asString(tools::packTextureImage(volume, {texels(32, 5)})));
    tools::TEXTURE_DESC_T line;
    line.dimension = 2;
    line.width = 8;
    line.arraySize = 2;
    line.formats[0] = line.formats[1] = 61;
    seed("texture", "line-array.zktex",
         asString(tools::packTextureImage(line, {texels(8, 1), texels(8, 2)})));
}

// Sounds of every codec (a tenth of a second or less), a sound database and a sound
// archive, all from the sound writers.
void audioSeeds() {
    namespace T = yoha::tools;
    const std::vector<int16_t> mono = T::makeSine(2205, 1, 22050, 440.0);
    const std::vector<int16_t> stereo = T::makeSine(800, 2, 8000, 300.0);
    seed("wave", "mono.wav", asString(T::writeWave(mono, 1, 22050)));
    T::WaveOptions odd;
    odd.extraChunks.push_back({"LIST", {'a', 'b', 'c'}, std::nullopt});
    seed("wave", "stereo-odd-chunk.wav", asString(T::writeWave(stereo, 2, 8000, odd)));
    T::WaveOptions extensible;
    extensible.extensible = true;
    seed("wave", "extensible.wav", asString(T::writeWave(stereo, 2, 8000, extensible)));
    seed("ogg", "mono.ogg", asString(T::writeVorbis(mono, 1, 22050)));
    seed("ogg", "stereo.ogg", asString(T::writeVorbis(stereo, 2, 8000)));
    seed("opus", "mono44k.opus", asString(T::writeOpus(T::makeSine(4800, 1, 48000, 440.0), 1, 44100)));
    seed("opus", "stereo.opus", asString(T::writeOpus(T::makeSine(1920, 2, 48000, 440.0), 2, 48000)));
    // A chained file whose second link (its own serial) has fewer channels.
    seed("opus", "chained-mono-link.opus",
         asString(T::writeOpus(T::makeSine(1920, 2, 48000, 440.0), 2, 48000)) +
             asString(T::writeOpus(T::makeSine(38400, 1, 48000, 300.0), 1, 48000, 64000, 0x0906)));
    seed("xwma", "tone.xwma", asString(T::writeXwma(T::makeSine(2205, 1, 22050, 1000.0), 1, 22050, 32000)));
    seed(
        "audiodb", "db.json",
        R"({"db":[{"mPath":"Audio/Se/hit.wav","mCategory":"SE","mMaxCount":"0x2","mbLoop":"1"},)"
        R"({"mPath":"Audio/Bgm/field.ogg","mCategory":"BGM","mbStream":"1","mArchivePath":"AudioStream.arc",)"
        R"("mLoopBegin":"1000","mLoopEnd":"0x8000"},{"mPath":"Audio/Voice/a.opus","mCategory":"VOICE","Language":"Jp"}]})");
    seed("audiodb", "shapes.json", R"({"db":[{"mPath":"a.wav","mCategory":"Env"},"b.wav"]})");
    yoha::tools::cArchiveWriter writer;
    writer.add("Audio/Stream/a.wav", T::writeWave(T::makeSine(100, 1, 8000, 440.0), 1, 8000));
    writer.add("Audio/Stream/b.bin", std::string_view("0123456789"));
    seed("soundarchive", "two.arc", asString(writer.build()));

    // The game's in-memory database: voice lines with substitutes, loader groups with every
    // kind of range, one past the database, and a loader array of the wrong shape.
    std::vector<T::SoundDbEntry> entries;
    for (int i = 0; i < 6; ++i)
        entries.emplace_back("Audio/Voice/ch01_00" + std::to_string(i) + ".wav", "VOICE");
    entries[0].language = "Jp";
    entries[0].languageId = "4,5";
    entries[1].language = "En";
    entries[1].languageId = "-1,3";
    entries[2].language = "Fr";
    entries.emplace_back("Audio/Se/hit.wav", "SE", true);
    const std::vector<T::SoundDbLoader> loaders = {
        {"Common", {{"Ids", "6,0x10,-1,"}}},
        {"Ch01",
         {{"Begin", "0"}, {"End", "2"}, {"BeginJp", "2"}, {"EndJp", "4"}, {"BeginEn", "4"}, {"EndEn", "6"}}},
        {"Wide", {{"Begin", "-3"}, {"End", "40000"}, {"BeginJp", ""}}},
    };
    seed("gameaudiodb", "voices.json", T::writeSoundDatabase(entries, loaders));
    seed("gameaudiodb", "no-loader.json", T::writeSoundDatabase({T::SoundDbEntry("Audio/Se/a.wav")}));
    seed("gameaudiodb", "shapes.json",
         R"({"db":[{"mPath":"a.wav","Language":"Jp","LanguageId":",,7"}],)"
         R"("loader":[{"Name":"Common","Ids":"1"},"Ch02",{"Name":7}]})");
    dictionary("gameaudiodb",
               {"\"db\"", "\"loader\"", "\"Name\"", "\"Ids\"", "\"Begin\"", "\"End\"", "\"BeginJp\"",
                "\"EndJp\"", "\"BeginEn\"", "\"EndEn\"", "\"Language\"", "\"LanguageId\"", "\"mPath\"",
                "\"mCategory\"", "\"Common\"", "\"Jp\"", "\"En\"", "VOICE"});
}

void attackSeeds() {
    // Attack files from the attack file writer: blocks written by the program's own block
    // writer (a fresh one, one with many keys changed) and hand-made key texts.
    cAttackData fresh;
    std::string freshLines;
    fresh.writeJson(freshLines, 3);
    cAttackData changed;
    changed.AttackF = 0x400005;
    changed.AttributeF = 0x1040;
    changed.Attribute = 255;
    changed.Element = 2;
    changed.mPower = 300;
    changed.mAirPullOffset = Vx::Vec3(1.0f, 2.0f, 3.0f);
    changed.mFxHitSub = {7, 1, 9};
    changed.ExCode = {{"Spin", 1}, {"Dash", 2}};
    std::string changedLines;
    changed.writeJson(changedLines, 3);
    seed("attack", "blocks.atk",
         yoha::tools::writeAttackFileFromBlocks({{"Fresh", freshLines}, {"Changed", changedLines}}));
    seed("attack", "keys.atk",
         yoha::tools::writeAttackFile(
             {{"Punch", {{"mDelay", "010"}, {"mFx[0]", "1,2,3"}, {"AttackF", "Cancel,,Air,"}}},
              {"NoBlock", {}}},
             false));
    seed("attack", "empty.atk", yoha::tools::writeAttackFile({}));
    seed("attack", "shapes.atk", "{\"A\":[],\"B\":{\"Attack\":1},\"C\":[{\"Attack\":[]}],\"_footer\":0}");
    dictionary("attack", {"\"Attack\"", "\"_footer\"", "\"_e\"", "\"AttackF\"", "\"AttributeF\"",
                          "\"ThrowF\"", "\"Attribute\"", "\"Element\"", "\"ExCode\"", "\"mFx[0]\"",
                          "\"mAirPullOffset\"", "\"mDelay\"", "Auto", "Hit3D,", "Crash,", "0x"});
}
void shotSeeds() {
    // Shot files from the shot file writer: every block class written by its own writer with
    // keys changed, the readers' key forms by hand, and shapes the reader must survive.
    namespace T = yoha::tools;
    const auto lines = [](const iInternalData& block) {
        std::string text;
        block.writeJson(text, 3);
        return text;
    };
    cShotDataBasic basic;
    basic.Type = cShotDataBasic::TYPE_MISSILE;
    basic.Flag = cShotDataBasic::FLAG_PIERCE | cShotDataBasic::FLAG_SINGLE;
    basic.mFxCoord = {11, 0, 12};
    cShotDataMoveMissile missile;
    missile.mHomingAngle = 90;
    missile.Collisions = {{5.0f, Vx::Vec3(1, 2, 3), 0.5f}, {0.0f, Vx::Vec3(), 0.0f}};
    cAttackData attack;
    attack.mPower = 50;
    cShotDataDrawModel draw;
    draw.mPath = "Shot/Ball.zkmdl";
    draw.ColorFade.mBegin.mRim = Vx::ColorF(1, 0, 0, 1);
    draw.ColorFade.mFadeTime = 8.0f;
    cShotDataSpread spread(nullptr, 1);
    spread.SpreadF = cShotDataSpread::SPREAD_F_HIT_END;
    spread.mResourceName = "Child";
    cShotDataScript script;
    script.mPath = "Script/shot/Ball.vxs";
    cShotDataPhysics physics;
    physics.mMass = 3.0f;
    cShotDataDebris debris;
    debris.mSpawnCount.set(2, 4);
    cShotDataBasic beamBasic;
    beamBasic.Type = cShotDataBasic::TYPE_BEAM;
    cShotDataMoveBeam beam;
    seed("shot", "blocks.shot",
         T::writeShotFile(
             {{"Ball",
               {{"Basic", lines(basic)},
                {"Move", lines(missile)},
                {"Attack", lines(attack)},
                {"Draw", lines(draw)},
                {"Spread1", lines(spread)},
                {"Script", lines(script)},
                {"Physics", lines(physics)},
                {"Debris", lines(debris)}}},
              {"Beam", {{"Basic", lines(beamBasic)}, {"Move", lines(beam)}, {"Attack", lines(attack)}}},
              {"Child",
               {{"Basic", lines(cShotDataBasic())},
                {"Move", lines(cShotDataMove())},
                {"Attack", lines(cAttackData())}}}}));
    seed("shot", "keys.shot",
         T::writeShotFile(
             {{"Keys",
               {{"Basic", T::writeShotBlockKeys({{"Type", "Laser"},
                                                 {"Flag", "Pierce,Single"},
                                                 {"mLifeRandom", "0x10"},
                                                 {"mFxMuzzle", "1,2,3"}})},
                {"Move",
                 "\t\t\t\"mLimitSpeed\"\t: \"5\",\n\t\t\t\"Collisions\":[{}],\n"
                 "\t\t\t\"_e\":0\n"},
                {"Attack", T::writeShotBlockKeys({})},
                {"Draw", T::writeShotBlockKeys({{"Type", "Rect"}, {"mPath", "x"}})}}},
              {"NoMove", {{"Basic", T::writeShotBlockKeys({})}, {"Attack", T::writeShotBlockKeys({})}}}},
             false));
    seed("shot", "empty.shot", T::writeShotFile({}));
    seed("shot", "shapes.shot",
         "{\"A\":[],\"B\":{\"Basic\":1},\"C\":[{\"Basic\":[],\"Move\":[{}],\"Attack\":[{}]}],"
         "\"D\":[{\"Basic\":[{}],\"Move\":[{\"Collisions\":[1]}],\"Attack\":[{}]}],"
         "\"E\":[{\"Basic\":[{}],\"Move\":[{}],\"Attack\":[{}],\"Draw\":[{\"Type\":\"Model\","
         "\"ColorFade\":[{\"Begin\":{}}]}]}],\"_footer\":0}");
    dictionary("shot", {"\"Basic\"",       "\"Move\"",       "\"Attack\"",
                        "\"Draw\"",        "\"Spread0\"",    "\"Spread1\"",
                        "\"Script\"",      "\"Physics\"",    "\"Debris\"",
                        "\"Collisions\"",  "\"ColorFade\"",  "\"Begin\"",
                        "\"End\"",         "\"Type\"",       "\"Flag\"",
                        "\"SpreadF\"",     "\"DirType\"",    "\"mRadius\"",
                        "\"mOffset\"",     "\"mRadiusAdd\"", "\"mLimitSpeed\"",
                        "\"mSpawnCount\"", "\"mFxCoord\"",   "\"_footer\"",
                        "\"_e\"",          "Missile",        "Beam",
                        "Laser",           "Model",          "Rock",
                        "Pierce,",         "Single,",        "0x"});
}

void hudLayoutSeeds() {
    // Layout files written by the HUD group's own writer: a parent with a child and a
    // four-colour child, and a 3D billboard group; plus hand-made shapes the reader must
    // survive (other members, a parent cycle, wrong types).
    Vx::sTask tasks(1);
    Vx::sHud hud;
    hud.setSettings(7, 0x1020);
    Vx::cHudGroup* group = hud.createGroup(1).get();
    Vx::cHudCreatorGroup creator(Vx::hashString("Base"), group, 7);
    Vx::tHudBase* parent = creator.create();
    parent->mName = "Frame";
    parent->mHash = 0x100;
    parent->mAlign = Vx::tHudBase::LT;
    parent->mPos[0].setValue(40.0f);
    parent->mPos[1].setValue(30.0f);
    parent->mWidth = 300.0f;
    parent->mHeight = 120.0f;
    parent->mColor[0].setValue(Vx::Color(0xC0203040u));
    parent->setMouseOverCode("Menu");
    Vx::tHudBase* child = Vx::cHudCreatorParent(Vx::hashString("Base"), parent).create();
    child->mName = "Bar";
    child->mHash = 0x101;
    child->mAttachPlace = Vx::tHudBase::RB;
    child->mParentRelativeWidth = -20;
    child->mRot[2].setValue(12.5f);
    child->mScale[0].setValue(1.5f);
    Vx::tHudBase* corners = Vx::cHudCreatorParent(Vx::hashString("Base"), parent).create();
    corners->mHash = 0x102;
    for (int i = 0; i < 4; ++i) corners->mColor[i].setValue(Vx::Color(0xFF000000u | (0x3F3F3Fu * (i + 1))));
    corners->mState |= Vx::tHudBase::STATE_FOUR_COLORS;
    corners->mHudF = Vx::tHudBase::HUDF_HSV | Vx::tHudBase::HUDF_2DPOSYREV;
    seed("hud_layout", "tree.json", group->buildLayoutText());

    Vx::cHudGroup* world = hud.createGroup(2).get();
    Vx::cHudCreatorGroup worldCreator(Vx::hashString("Base"), world, 9);
    Vx::tHudBase* board = worldCreator.create();
    board->mHash = 0x200;
    board->mHudF = Vx::tHudBase::HUDF_3D | Vx::tHudBase::HUDF_BBD | Vx::tHudBase::HUDF_HIDE_BEHIND;
    board->mCameraFlag = 1;
    board->mDrawPass = 3;
    board->mBlend = 3;
    board->mCenterOffset = Vx::Vec2(4.0f, -2.0f);
    board->mDensity = 0.5f;
    hud.m1080Mode = 1;
    seed("hud_layout", "billboard.json", world->buildLayoutText());
    hud.m1080Mode = 0;

    // Texture widgets over the two textures the target registers: all three layers, one id
    // for every language and one per language, and a number with a sign picture.
    {
        Vx::sTexture textures;
        std::vector<std::unique_ptr<Vx::cFileContents>> entries;
        std::vector<std::unique_ptr<Vx::cTexture>> registered;
        for (const char* path : {"Hud/Icon/A.zktex", "Hud/Icon/B.zktex"}) {
            const std::vector<uint8_t> image =
                tools::packRgba8(std::vector<uint8_t>(16, 0x80), 2, 2, false, false);
            entries.push_back(std::make_unique<Vx::cFileContents>(Vx::cPath(path), 1, 1, image.size()));
            entries.back()->createBuffer();
            std::memcpy(entries.back()->getBuffer(), image.data(), image.size());
            registered.push_back(std::make_unique<Vx::cTexture>(*entries.back()));
        }
        using Info = Vx::tHudTexture::cTextureInfo;
        Vx::cHudGroup* pictures = hud.createGroup(3).get();
        Vx::cHudCreatorGroup pictureCreator(Vx::hashString("Texture"), pictures, 7);
        auto* picture = static_cast<Vx::tHudTexture*>(pictureCreator.create());
        picture->mName = "Picture";
        picture->mHash = 0x300;
        picture->mWidth = 96.0f;
        picture->mHeight = 48.0f;
        Info& base = picture->mLayers[Vx::tHudTexture::LAYER_BASE];
        base.setTexture(registered[0].get());
        base.mFlags = Info::FLAG_UV_SCALE | Info::FLAG_UV_SCALE_CENTER | Info::FLAG_FLIP_V;
        base.mTU.setValue(0.5f);
        base.mTW.setValue(2.0f);
        Info& mask = picture->mLayers[Vx::tHudTexture::LAYER_MASK];
        mask.mIds = {registered[0]->getId(), registered[1]->getId(), registered[1]->getId(),
                     registered[0]->getId(), registered[1]->getId(), 0x1234u};
        mask.resolveView(1);
        mask.mFlags = Info::FLAG_LANGUAGE | Info::FLAG_FLIP_U;
        mask.mUvRot.setValue(30.0f);
        Info& flow = picture->mLayers[Vx::tHudTexture::LAYER_FLOW];
        flow.setTexture(registered[1].get());
        flow.mTV.setValue(-0.25f);
        flow.mTH.setValue(0.5f);
        Vx::cHudCreatorGroup numberCreator(Vx::hashString("TexNumI"), pictures, 7);
        auto* number = static_cast<Vx::tHudTexNumI*>(numberCreator.create());
        number->mName = "Number";
        number->mHash = 0x301;
        number->mAlign = Vx::tHudBase::RC;
        number->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(registered[1].get());
        const std::string text = pictures->buildLayoutText();
        seed("hud_layout", "textures.json", text);
        // The same with the Flow layer an empty array.
        std::string empty = text;
        const std::string flowMember = "\"TextureFlow\":[{";
        empty.replace(empty.find(flowMember), flowMember.size(), "\"TextureFlow\":[],\"Unused\":[{");
        seed("hud_layout", "textures-empty-layer.json", empty);
        pictures->killAll();

        // A titled window with a scroll bar inside it, a vertical cap bar following its
        // parent's width, a dashed circle and a gauge with its bar and overlay.
        Vx::cHudGroup* bars = hud.createGroup(4).get();
        auto make = [bars](const char* name) {
            Vx::cHudCreatorGroup barCreator(Vx::hashString(name), bars, 7);
            return barCreator.create();
        };
        auto* window = static_cast<Vx::tHudWindow*>(make("Window"));
        window->mHash = 0x400;
        window->mWidth = 400.0f;
        window->mHeight = 300.0f;
        window->mFooterSize = 24.0f;
        window->createTitle();
        window->getTitleFont()->setText("Title");
        auto* scroll = static_cast<Vx::tHudScrollBar*>(
            Vx::cHudCreatorParent(Vx::hashString("ScrollBar"), window).create());
        scroll->mHash = 0x401;
        scroll->mAttachPlace = Vx::tHudBase::RC;
        auto* capBar =
            static_cast<Vx::tHudCapBar*>(Vx::cHudCreatorParent(Vx::hashString("CapBar"), window).create());
        capBar->mHash = 0x402;
        capBar->mAxis = Vx::tHudCapBar::AXIS_VERTICAL;
        capBar->mCapSize = {8.0f, 12.5f};
        capBar->mUvEndCoord = 0.75f;
        capBar->mUvEndSize = 0.25f;
        capBar->mbParentSyncWidth = 1;
        capBar->mParentSyncWidthOffset = -16;
        capBar->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(registered[0].get());
        auto* circle = static_cast<Vx::tHudCircle*>(make("Circle"));
        circle->mHash = 0x403;
        circle->mSegment = 6;
        circle->mOutline = Vx::tHudCircle::OUTLINE_DASH;
        auto* gauge = static_cast<Vx::tHudGaugeRect*>(make("GaugeRect"));
        gauge->mHash = 0x404;
        gauge->getBar()->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(registered[1].get());
        gauge->getOverlay()->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(registered[0].get());
        seed("hud_layout", "window-bars.json", bars->buildLayoutText());
        bars->killAll();
        registered.clear();
    }
    {
        // A titled menu that pages and sizes itself, and a menu without highlight that syncs its
        // slots with its rows.
        Vx::cHudGroup* menus = hud.createGroup(5).get();
        auto make = [menus](const char* name) {
            Vx::cHudCreatorGroup menuCreator(Vx::hashString(name), menus, 7);
            return static_cast<Vx::tHudMenu*>(menuCreator.create());
        };
        Vx::tHudMenu* menu = make("Menu");
        menu->mHash = 0x500;
        menu->mWidth = 0.0f;
        menu->mCR = 10.0f;
        menu->mDropShadowOffset = -2;
        menu->mMenuFlags |= Vx::tHudMenu::MENU_PAGE_SCROLL_LR | Vx::tHudMenu::MENU_NO_INACTIVE_DARK;
        menu->getSelect()->mPositionOffset = Vx::Vec3(2.0f, -1.0f, 0.0f);
        menu->getSelect()->mSizeOffset = Vx::Vec2(4.0f, 2.0f);
        menu->createTitle();
        menu->buildSelectList(4);
        Vx::tHudMenu* plain = make("Menu");
        plain->mHash = 0x501;
        plain->removeSelect();
        plain->buildSelectList(0);
        seed("hud_layout", "menus.json", menus->buildLayoutText());
        menus->killAll();
    }
    {
        // A titled message box whose text is aligned top-left with ruby space, a choice (its
        // answers are never stored), a scroll text of lines with its scroll bar and guide,
        // and a scroll text whose rows come from a CSV text.
        Vx::cHudGroup* boxes = hud.createGroup(6).get();
        auto make = [boxes](const char* name) {
            Vx::cHudCreatorGroup boxCreator(Vx::hashString(name), boxes, 7);
            return boxCreator.create();
        };
        auto* box = static_cast<Vx::tHudMsgBox*>(make("MsgBox"));
        box->mHash = 0x600;
        box->mFooterSize = 20.0f;
        box->createTitle();
        box->setText("Hello\nworld");
        box->getTextWidget()->mAlign = Vx::tHudBase::LT;
        box->getTextWidget()->mCrRuby = Vx::tHudFont::CR_RUBY_ABSOLUTE;
        auto* choice = static_cast<Vx::tHudChoice*>(make("Choice"));
        choice->mHash = 0x601;
        choice->setText("Which?");
        choice->addAnswer()->setText("Yes");
        choice->addAnswer()->setText("No");
        auto* bar = static_cast<Vx::tHudScrollBar*>(make("ScrollBar"));
        bar->mHash = 0x602;
        bar->mName = "Bar";
        Vx::tHudBase* guide = make("Base");
        guide->mHash = 0x603;
        guide->mName = "BarGuide";
        auto* scroll = static_cast<Vx::tHudVScroll*>(make("VScroll"));
        scroll->mHash = 0x604;
        scroll->mWidth = 400.0f;
        scroll->mHeight = 90.0f;
        scroll->setText("First line\n\"Quoted\"\n\nLast\n", true);
        scroll->mFlags = Vx::tHudVScroll::FLAG_INPUT_ENABLE | Vx::tHudVScroll::FLAG_SCROLL_OUT;
        scroll->mScrollSpeed = 2.5f;
        scroll->mScrollBarName = "Bar";
        auto* csv = static_cast<Vx::tHudVScroll*>(make("VScroll"));
        csv->mHash = 0x605;
        csv->mCsvPath = "Text/Help.csvtxt";
        csv->mCsvCode = "Help_1";
        csv->mFlags = Vx::tHudVScroll::FLAG_RUBY_CR_DISABLE;
        seed("hud_layout", "boxes.json", boxes->buildLayoutText());
        boxes->killAll();
    }
    // The game screens' layouts and radar charts, from the HUD layout writer.
    for (const std::string& name : yoha::tools::hudLayoutNames())
        seed("hud_layout", name, yoha::tools::writeHudLayout(name));
    seed("hud_layout", "texture-shapes.json",
         "{\"Huds\":[{\"Class\":\"Texture\",\"TextureBase\":[]},"
         "{\"Class\":\"Texture\",\"TextureMask\":[{\"TextureHashs\":[],\"Flag\":\"Language,\"}]},"
         "{\"Class\":\"TexNumI\",\"TextureFlow\":[{\"TextureHashs\":[{\"Jp\":\"1\"}]}]},"
         "{\"Class\":\"Texture\",\"TextureBase\":{\"TU\":\"1\"}}],\"_e\":0}");

    seed("hud_layout", "shapes.json",
         "{\"A\":[{\"Class\":\"Base\",\"mHash\":\"0x1\",\"ParentHash\":\"0x2\"},"
         "{\"Class\":\"Base\",\"mHash\":\"0x2\",\"ParentHash\":\"0x1\"}],"
         "\"Huds\":[{\"Class\":\"Window\"},{\"TotOffset\":\"99\"}],\"Texture\":[\"a\",\"b\"],"
         "\"Z\":[{\"Class\":\"Base\",\"InnerHuds\":[{\"InnerHudHash\":\"0x0\"}]},3],\"_e\":0}");
    dictionary("hud_layout", {"\"Huds\"",
                              "\"Texture\"",
                              "\"_e\"",
                              "\"Class\"",
                              "\"Base\"",
                              "\"TotOffset\"",
                              "\"mName\"",
                              "\"mPreset\"",
                              "\"HudF\"",
                              "\"mBlend\"",
                              "\"mDrawPass\"",
                              "\"DrawPriority\"",
                              "\"mCameraFlag\"",
                              "\"mDensity\"",
                              "\"mContrast\"",
                              "\"mAlign\"",
                              "\"Position\"",
                              "\"mCenterOffset\"",
                              "\"Rotate\"",
                              "\"Scale\"",
                              "\"WH\"",
                              "\"color[0]\"",
                              "\"color[3]\"",
                              "\"ParentHash\"",
                              "\"InnerHudHash\"",
                              "\"InnerHuds\"",
                              "\"mAttachPlace\"",
                              "\"mParentRelativeWidth\"",
                              "\"MouseOverCode\"",
                              "\"mHash\"",
                              "3D,BBD,",
                              "HIDE,",
                              "RTHUD,",
                              "0x",
                              "\"TexNumI\"",
                              "\"TextureBase\"",
                              "\"TextureMask\"",
                              "\"TextureFlow\"",
                              "\"TextureHashs\"",
                              "\"mTextureHash[0]\"",
                              "\"Flag\"",
                              "\"TU\"",
                              "\"TV\"",
                              "\"TW\"",
                              "\"TH\"",
                              "\"UvRot\"",
                              "\"Jp\"",
                              "\"Sp\"",
                              "FlipU,FlipV,UvScale,UvScaleCenter,Language,",
                              "\"Window\"",
                              "\"Font\"",
                              "\"mbTitle\"",
                              "\"mFooterSize\"",
                              "\"ScrollBar\"",
                              "\"CapBar\"",
                              "\"mAxis\"",
                              "\"mCapSize[0]\"",
                              "\"mCapSize[1]\"",
                              "\"mUvEndCoord\"",
                              "\"mUvEndSize\"",
                              "\"mbParentSyncWidth\"",
                              "\"mParentSyncWidthOffset\"",
                              "\"Circle\"",
                              "\"mSegment\"",
                              "\"mOutline\"",
                              "\"GaugeRect\"",
                              "\"Menu\"",
                              "\"MenuFlag\"",
                              "\"Rows\"",
                              "\"mCR\"",
                              "\"mDropShadowOffset\"",
                              "\"bSelect\"",
                              "\"Select_PositionOffset\"",
                              "\"Select_SizeOffset\"",
                              "AutoWidth,PageScrollLR,NoInactiveDark,",
                              "Active,ActivePrev,CalcTitleHeight,SyncRowData,",
                              "\"MsgBox\"",
                              "\"Choice\"",
                              "\"VScroll\"",
                              "\"mText\"",
                              "\"mCrRuby\"",
                              "\"VScrollFlag\"",
                              "\"Text\"",
                              "\"mCsvPath\"",
                              "\"mCsvCode\"",
                              "\"mScrollSpeed\"",
                              "\"mScrollBarName\"",
                              "InputEnable,ScrollOut,RubyCrDisable,",
                              "\\n",
                              "\"RadarChart\"",
                              "\"mSegment\"",
                              "\"mGraphBlend\"",
                              "\"BarNamePath\"",
                              "\"BarNameCode\"",
                              "\"mNameRadiusOffset\"",
                              "\"Fill0\"",
                              "\"Fill1\"",
                              "\"ColorBody\"",
                              "\"ColorOutline\"",
                              "\"ColorPointIn\"",
                              "\"ColorPointOut\"",
                              "\"Gauss\"",
                              "\"mRenderTargetSize[0]\"",
                              "\"mRenderTargetSize[1]\"",
                              "\"GaussDispersion\"",
                              "\"mGaussScale\"",
                              "\"mSrcTextureHash\"",
                              "\"SkyColorTop\"",
                              "\"SkyColorBottom\""});
}
}  // namespace

void fontDataSeeds() {
    // The "FontData" values of the font tests: records with every key and six data objects,
    // and the wrong shapes the reading stops at.
    seed(
        "font_data", "records.json",
        R"([{"Name":"Main","Data":[{"Font":"Font/Main.fnt","mTexturePath":"Font/Main_0.zktex","mScale":"0.8",)"
        R"("mRubyScale":"0.5"},{"Font":"Font/NotLoaded.fnt","mScale":"1.5","mCrScale":"2","mCrSpace":"4",)"
        R"("mRubyCrSpace":"3"}]},{"Name":"Sub","Data":[{},{},{},{},{},{"mScale":"9"}]}])");
    seed("font_data", "wrong-elements.json", R"([{"Name":"A","Data":[{"mScale":"2"},5]},3])");
    seed("font_data", "wrong-members.json", R"([{"Name":"~a~\u00e9","Data":[]},{"Name":1,"Data":{}}])");
    seed("font_data", "not-an-array.json", R"({"Name":"A"})");
    dictionary("font_data",
               {"\"Name\"", "\"Data\"", "\"Font\"", "\"mTexturePath\"", "\"mScale\"", "\"mCrScale\"",
                "\"mRubyScale\"", "\"mCrSpace\"", "\"mRubyCrSpace\"", "\"Font/Main.fnt\"", "~"});
}

void hudTextSeeds() {
    // The texts of the text widget's tests after the target's header (options, alignment,
    // region width): lines and spaces, kerning, numbers, italics tags, a cut character, ruby
    // with and without its third caret, icons of the test hook, a region and a reveal.
    const std::string kanji = "\xE6\xBC\xA2\xE5\xAD\x97";
    const std::string reading = "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98";
    const std::string desu = "\xE3\x81\xA7\xE3\x81\x99";
    const std::string plain("\x10\x04\x00\x00", 4);
    const std::string japanese("\x00\x04\x00\x00", 4);
    seed("hud_text", "lines.txt", plain + "A A\nAV\n\n12:30 -5%\n");
    seed("hud_text", "tags.txt", plain + "A`i`B`i`C`x`D`iE");
    seed("hud_text", "cut.txt",
         plain +
             "\xE3\x81"
             "A\xC0\x80\xE2\x82\xAC");
    seed("hud_text", "ruby.txt",
         japanese + "^" + kanji + "^" + reading + "^" + desu + "\n^" + kanji + "^" + reading);
    seed("hud_text", "ruby-off.txt", std::string("\x01\x00\x00\x00", 4) + "^" + kanji + "^" + reading);
    seed("hud_text", "ruby-lines.txt",
         std::string("\x0A\x08\x00\x00", 4) + "A\n^" + kanji + "^" + reading + reading + "^^" + kanji + "^" +
             reading + "^\nB");
    seed("hud_text", "icons.txt", std::string("\x90\x00\x00\x00", 4) + "A~Icon~B~Wide~C~Other~~Icon");
    seed("hud_text", "region.txt", std::string("\x10\x02\x64\x00", 4) + std::string(40, 'A'));
    // Every inline code of the game HUD: the pad buttons, then the icon table's.
    const std::vector<std::string> codes = {"DecideButton",
                                            "CancelButton",
                                            "System3Button",
                                            "System4Button",
                                            "PauseButton",
                                            "NextButton",
                                            "PrevButton",
                                            "AttackWButton",
                                            "AttackSButton",
                                            "SkillButton",
                                            "JumpButton",
                                            "GuardButton",
                                            "ClothButton",
                                            "AburadamaButton",
                                            "LStick",
                                            "RStick",
                                            "Up",
                                            "Down",
                                            "Left",
                                            "Right",
                                            "Infinity",
                                            "InfinityW",
                                            "Leader",
                                            "LeaderW",
                                            "CheckBoxOn",
                                            "CheckBoxOff",
                                            "TreeHinge",
                                            "Day",
                                            "Night",
                                            "WeatherSun",
                                            "WeatherMoon",
                                            "WeatherCloud",
                                            "WeatherRain",
                                            "WeatherSnow",
                                            "RankStar",
                                            "Exclamation",
                                            "ExclamationW",
                                            "StatusHp",
                                            "StatusWp",
                                            "StatusStrength",
                                            "StatusVital",
                                            "StatusMagic",
                                            "StatusLuck",
                                            "StatusEat",
                                            "StatusHungry",
                                            "StatusBuff",
                                            "StatusDebuff",
                                            "CommandUp",
                                            "CommandDown",
                                            "CommandLeft",
                                            "CommandRight",
                                            "Kohaku",
                                            "EnchantStar",
                                            "EnchantStarB",
                                            "Yorune",
                                            "Yohamon",
                                            "Dudavi",
                                            "Duvad",
                                            "Dud",
                                            "Diveriv"};
    std::string allCodes = plain;
    std::set<std::string> words = {"^", "`i`", "~Icon~", "~Wide~", "\n", kanji, reading};
    for (const std::string& code : codes) {
        allCodes += "A~" + code + "~";
        words.insert("~" + code + "~");
    }
    seed("hud_text", "codes.txt", allCodes + "~Kohaku");
    dictionary("hud_text", words);
}

void waveRecordSeeds() {
    // The flower-wave stage's match record followed by wave records, as the stage scripts
    // hand them over; then a match record alone and one cut short.
    yoha::tools::WaveMatchDesc match;
    match.mMatchSeconds = 60;
    match.mNightSeconds = 10;
    match.mBonusRates = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    match.mDecayPerFrame = 0.01f;
    match.mDecayBegin = 60.0f;
    match.mDecayFull = 60.0f;
    match.mBloomLoss = 0.25f;
    match.mKinds = {{{100, 0.5f}, {200, 0.25f}, {300, 1.0f}}};
    for (auto& tier : match.mTiers) {
        tier.mTargets[1] = {200, -50};
        tier.mFlowerHalfWidth = 100.0f;
        tier.mFlowerHeight = 300.0f;
    }
    yoha::tools::WaveRecordDesc wave;
    wave.mValue = 7;
    wave.mStartSeconds = {0.0f, 2.0f, 5.0f};
    for (int k = 0; k < 3; ++k) {
        wave.mDay[k] = {2, 1.0f};
        wave.mNight[k] = {4, 0.5f};
    }
    const std::vector<uint8_t> head = yoha::tools::writeWaveMatch(match);
    const std::vector<uint8_t> record = yoha::tools::writeWaveRecord(wave);
    std::string full(head.begin(), head.end());
    for (int i = 0; i < 6; ++i) full.append(record.begin(), record.end());
    seed("wave_records", "match_waves.bin", full);
    seed("wave_records", "match.bin", std::string(head.begin(), head.end()));
    seed("wave_records", "short.bin", std::string(head.begin(), head.begin() + 100));
    match.mMatchSeconds = 0;
    const std::vector<uint8_t> zero = yoha::tools::writeWaveMatch(match);
    seed("wave_records", "no_length.bin",
         std::string(zero.begin(), zero.end()) + std::string(record.begin(), record.begin() + 40));
}

void itemObjectSeeds() {
    // The pickup kinds of the pickup tests, written by the manager's own writer; then shapes the
    // reader must survive element by element.
    auto kind = [](const char* name, const char* model, float size, uint8_t axis,
                   std::vector<std::string> codes) {
        auto entry = std::make_unique<cItemObjectDatabase>();
        entry->mName = name;
        entry->mKey = Vx::hashString(name);
        entry->mModelPath = model;
        entry->mGetSize = size;
        entry->mRotateAxis = axis;
        for (const std::string& code : codes) entry->mRelatedItems.push_back(Vx::hashString(code));
        entry->mRelatedCodes = std::move(codes);
        return entry;
    };
    sItemObject items;
    items.addDatabase(kind("Kohaku", "Model/Item/Kohaku.zkmdl", 10.0f, 0, {}), false);
    items.addDatabase(kind("MagatamaM", "", 10.0f, 0, {}), false);
    items.addDatabase(kind("MagatamaL", "", 10.0f, 1, {}), false);
    items.addDatabase(kind("Material", "", 10.0f, 2, {"Wood", "Stone"}), false);
    items.addDatabase(kind("Herb", "", 12.0f, 0, {"Leaf", "Stone"}), false);
    seed("item_objects", "kinds.json", items.writeJson());
    sItemObject one;
    one.addDatabase(kind("Material", "", 8.0f, 0, {}), false);
    seed("item_objects", "material.json", one.writeJson());
    seed(
        "item_objects", "shapes.json",
        R"({"-":[{"Name":"Good"},3,["Name"],{"Name":5},{"Name":"A","mGetSize":"big"},)"
        R"({"Name":"B","RotateAxis":["Z"]},{"Name":"C","RelatedItems":{"a":1}},{"Name":"D","RotateAxis":"W"},)"
        R"({"Name":"Good","RelatedItems":",,x,"}]})");
    seed("item_objects", "empty.json", R"({"-":[]})");
    dictionary("item_objects", {"\"-\"", "\"Name\"", "\"mModelPath\"", "\"mGetSize\"", "\"RotateAxis\"",
                                "\"RelatedItems\"", "\"Material\"", "\"X\"", "\"Y\"", "\"Z\""});
}

void hudPresetSeeds() {
    // The preset file of the HUD tests, one of every kind and a font table; and shapes the
    // reader must survive (members of the wrong type, elements that are not objects).
    seed(
        "hud_presets", "kinds.json",
        R"({"Window_B":[{"TexturePath":"W/b0"},{"TexturePath":"W/b1"}],"Window_A":[{"TexturePath":"W/a0"}],)"
        R"("Fukidashi":[{"mCursor":"1","mDecide":"2","mCancel":"0x3","mOther":"9"}],"SoundMenu":[{"mCursor":"7"}],)"
        R"("Texture":[{"TexturePath":"T/one.zktex"}],)"
        R"("Select":[{"TexturePath":"S/sel.zktex","mColorAnm":"12","mColor":"0xff102030,0x80405060"}],)"
        R"("FontData":[{"Name":"Main","Data":"Font/Main.bin"}],"Other":5})");
    seed("hud_presets", "shapes.json",
         R"({"Window":{"TexturePath":"W/x"},"Sound":[7,{"mCursor":[1]}],"Texture":[{"TexturePath":3}],)"
         R"("FontData":"Main","Select":[{"mColor":"0x1,"}]})");
    seed("hud_presets", "empty.json", "{}");
    dictionary("hud_presets", {"\"Window", "\"Sound", "\"Texture", "\"Select", "\"Fukidashi\"",
                               "\"FontData\"", "\"TexturePath\"", "\"mCursor\"", "\"mDecide\"", "\"mCancel\"",
                               "\"mColorAnm\"", "\"mColor\"", "\"Name\"", "\"Data\"", "0x"});
}

void hudSetupSeeds() {
    // The game HUD tests' object list and preset file, after the separator line; lists of the
    // wrong shape; an object list alone.
    const std::string separator = "\n--next--\n";
    const std::string presets = R"({"FontData":[{"Name":"Main","Data":[{"mScale":"2"}]}],)"
                                R"("Sound":[{"mCursor":"1","mDecide":"2","mCancel":"3"}],"Window":[{}]})";
    seed("hud_setup", "standard.json",
         R"({"HudScript":["Script/hud/A.vxs","Script/hud/B.vxs","Script/hud/A.vxs"]})" + separator + presets);
    seed("hud_setup", "shapes.json", R"({"HudScript":["a.vxs",7,"b.vxs"]})" + separator + R"({"Sound":7})");
    seed("hud_setup", "list-only.json", R"({"HudScript":"a.vxs"})");
    dictionary("hud_setup", {separator, "\"HudScript\"", "\"Window", "\"Sound", "\"Texture", "\"Select",
                             "\"Fukidashi", "\"FontData\"", "\"Name\"", "\"Data\"", ".vxs"});
}

void achieveTableSeeds() {
    // The tables of the achievement tests (the converted CSV dialect, rows ending in a
    // carriage return), and a pair with a duplicate, a float statistic and an unknown flag.
    const std::string separator = "\n--next--\n";
    const std::string statHeader = "Name,Start,Min,Max,Flag\r";
    const std::string dataHeader =
        "Name,Flag,StatValue,StatName,NameJp,NameEn,NameTc,NameSc,NameKo,NameLa,"
        "CommentJp,CommentEn,CommentTc,CommentSc,CommentKo,CommentLa\r";
    seed("achieve_tables", "standard",
         statHeader + "Stat_Up,0,0,100,-\rStat_Down,0,0,100,ArrowDecrease\rStat_Real,0.5,0.0,10.0,-\r" +
             separator + dataHeader +
             "Ach_Ten,-,10,Stat_Up,j,e,t,s,k,l,cj,ce,ct,cs,ck,cl\rAch_Twenty,-,20,Stat_Up\r"
             "Ach_Real,-,2.5,Stat_Real\rAch_Free,Secret,-,-\r");
    seed("achieve_tables", "odd",
         statHeader + "S,1,0,9,-\rS,2,0,9,-\rNeg,-5,10,-10,Unknown\r" + separator +
             "StatName,Name,StatValue\rS,A,0x10\rMissing,B,1.5\rNeg,C,-3\r");
    seed("achieve_tables", "stats-only", statHeader + "Stat_Pray,0,0,99,-\r");
    dictionary("achieve_tables", {separator, "\r", "ArrowDecrease", "Secret", "StatName", "StatValue",
                                  "NameJp", "CommentJp", "Flag", "0x", "-"});
}

void commonResourceSeeds() {
    // The event list, the pet list and the game parameters, each after the separator line.
    const std::string separator = "\n--next--\n";
    const std::string events =
        R"({"Ev_Cave":["Cave.vxs","Cave.json"],"NoArc_Talk":["Talk.vxs"],"Ev_Dock":[]})";
    const std::string pets = R"({"-":[{"mName":"Dog","mColorVariation":"1"},{"mName":"Cat"}]})";
    const std::string game = R"({"Equip":[{"mOni_AttackLimit":"0x20","mBokusatsu_UpgradeStep":"3"}],)"
                             R"("Damage":[{"mCriticalAttack":"1.5","mChainCombo_MaxCount":"2"}],)"
                             R"("Luck":[{"Critical":[{"mLuck_Min":"-5","mPercent_Max":"30"}],)"
                             R"("ItemDrop":[{"mLuck_Min":"-10","mLuck_Max":"2.5"}]}]})";
    const std::string effects = R"({"-":["Effect/Common/Missing.eft","Effect/Common/Missing.eft",7]})";
    seed("commonresources", "all", events + separator + pets + separator + game + separator + effects);
    seed("commonresources", "effects-wrong-shape",
         separator + separator + separator + R"({"-":{"Effect/A.eft":1}})");
    seed("commonresources", "events-only", events);
    seed("commonresources", "village-pets",
         events + separator + yoha::tools::cPetJsonWriter::village().write());
    seed("commonresources", "wrong-shapes",
         R"({"Ev_A":["1"],"Ev_B":"x"})" + separator + R"({"-":[{},7]})" + separator +
             R"({"Equip":{"a":"1"}})");
    dictionary("commonresources", {separator,
                                   "NoArc_",
                                   "\"-\"",
                                   "\"Equip\"",
                                   "\"Luck\"",
                                   "\"ItemDrop\"",
                                   "\"Damage\"",
                                   "\"Critical\"",
                                   "\"mCriticalAttack\"",
                                   ".eft",
                                   "\"mOni_AttackLimit\"",
                                   "\"mLuck_Max\"",
                                   "0x",
                                   "\"Day\"",
                                   "\"Night\"",
                                   "\"Season\"",
                                   "\"Weather\"",
                                   "\"Translate\"",
                                   "\"AnmNo\"",
                                   "\"Flag\"",
                                   "\"mBg\"",
                                   "Sleep",
                                   "Sit"});
}

void characterDatabaseSeeds() {
    // The character list, the character file "Character/Enemy/Fuzz.json" and the character
    // parameters, each after the separator line; the target keeps small archives under
    // "Character/Fuzz/".
    namespace T = yoha::tools;
    const std::string separator = "\n--next--\n";
    const std::string list =
        T::writeCharacterList({"Character/Enemy/Fuzz.json", "Character/PC/Missing.json"});
    T::CharacterFileDesc full = T::makeFullCharacter("Fuzz", "FuzzVoice", 10);
    full.mMain.push_back({"RelatedCharacter", "Fuzz/1,Fuzz/0/1,Other"});
    full.mEx = {{"mSpeed", "1"}};
    const std::string param =
        T::writeCharacterParam({{{{"Type", "Dead"}, {"mFadeTime", "10"}}, {{"mMaterial", "1,0,0,1"}}, {}},
                                {{{"Type", "Entry"}, {"mLoopTime", "2"}}, {}, {{"mRim", "0,1,0,1"}}},
                                {{{"Type", "Buff"}}, {}, {}},
                                {{{"Type", "Debuff"}}, {}, {}},
                                {{{"Type", "Glow"}}, {}, {}}});
    const std::string fullFile = T::writeCharacterFile(full);
    seed("character_database", "full", list + separator + fullFile + separator + param);

    T::CharacterFileDesc simple;
    simple.mResources = {
        {{{"ArchivePath", "Character/Fuzz/Common.arc"}, {"mLoadSound", "FuzzVoice"}}, {"~SCRIPT"}},
        {{{"ArchivePath", "Character/Fuzz/Color00.arc"}, {"RelativeColor", "1,7"}}, {}},
        {{{"ArchivePath", "Character/Fuzz/Color01.arc"}, {"Flag", "UnreleaseArchiveNS"}}, {}}};
    simple.mMain = {{"Flag", "Fly, FlyOnly"}, {"MoveSpeed", "1 2 3 4"}, {"mHeight", "012"}};
    seed("character_database", "simple",
         T::writeCharacterList({"Character/Enemy/Fuzz.json"}) + separator + T::writeCharacterFile(simple));
    seed("character_database", "wrong-shapes",
         R"({"-":["Character/Enemy/Fuzz.json",7,{}]})" + separator +
             R"({"-":[],"Resource":[{"Path":["a/b.zkanm",3]}],"Model":[{"Lookat":"x"}]})" + separator +
             R"({"ColorFade":[3,{"Type":"Buff","Begin":"x"}]})");
    {
        // Species blocks: the list names the two kinds whose "Ex" is read.
        T::CharacterFileDesc beetle;
        beetle.mExLists = {{"DamageDir",
                            {{{"mTime", "12"}, {"mDistance", "40"}, {"mSpeed", "2.5"}},
                             {{"mTime", "0x10"}},
                             {},
                             {{"mTime", "9"}}}}};
        T::CharacterFileDesc boss;
        boss.mEx = {{"Gear_RotateRate_Base", "0.5"}, {"mGear_Standard_RotateSpeed", "90"}};
        boss.mExLists = {{"Clothes",
                          {{{"mJointName", "Cloth_L"}, {"AngleRange", "-30,45"}, {"mRotateCycle", "120"}},
                           {{"mJointName", "Cloth_R"}, {"AngleRange", "10"}}}}};
        const std::string speciesList = T::writeCharacterList(
            {"Character/Enemy/Fuzz.json", "Character/Enemy/Aburamushi.json", "Character/Boss/Zerozedo.json"});
        seed("character_database", "species-blocks",
             speciesList + separator + T::writeCharacterFile(simple) + separator + separator +
                 T::writeCharacterFile(beetle) + separator + T::writeCharacterFile(boss));
        seed("character_database", "species-wrong-shapes",
             speciesList + separator + separator + separator + R"({"Ex":[{"DamageDir":[{},"x"]}]})" +
                 separator + R"({"Ex":[{"Clothes":{"mJointName":"A"}}]})");
    }
    T::CharacterFileDesc heroine;
    heroine.mResources = {{{{"ArchivePath", "Character/Fuzz/Common.arc"}}, {}}};
    T::addPlayerBlock(heroine, {{"2", "4,8", "1,2"}, {"3", "5", ""}, {}, {}, {}, {"9", "9,9", "9,9"}},
                      {{"300", "55"}, {"0x20", "-3"}, {"", ""}, {"1", "1"}});
    seed("character_database", "player-block",
         T::writeCharacterList({"Character/PC/Yorune.json"}) + separator + separator + separator + separator +
             separator + T::writeCharacterFile(heroine));
    seed("character_database", "list-only", T::writeCharacterList({"Character/Misc/Fuzz.json", "NoFolder"}));

    std::set<std::string> words = {separator,
                                   "~SCRIPT",
                                   "~TDOWN_SCRIPT",
                                   "~AI_SCRIPT",
                                   "~ATTACK_DATA",
                                   "~SHOT_DATA",
                                   ".zkanm",
                                   "Anm_Facial_",
                                   "Anm_Camera_",
                                   "_Talk",
                                   "Sit",
                                   "UnreleaseArchive",
                                   "UnreleaseArchiveNS",
                                   "Character/Fuzz/",
                                   "Color00.arc",
                                   "0x",
                                   "-1"};
    collectKeys(fullFile, words);
    collectKeys(param, words);
    for (const char* name : cChrDatabase::kCategoryNames) words.insert(std::string("/") + name + "/");
    for (const char* name : cChrDatabase::kFlagNames) words.insert(name);
    for (const char* name : cChrDatabase::kWeightNames) words.insert(name);
    for (const char* name : cChrDatabase::kGenusNames) words.insert(name);
    for (const char* name : cChrDbResource::kExpressionNames) words.insert(name);
    for (const char* name : cChrDbModel::kEyeAxisNames) words.insert(name);
    for (const char* name : cChrDbModel::kFootMaterialNames) words.insert(name);
    for (const char* name : sCharacter::kColorFadeNames) words.insert(name);
    for (const char* key : {"Attack",
                            "AttackW",
                            "AttackM",
                            "AttackS",
                            "Damage",
                            "DamageW",
                            "DamageM",
                            "DamageS",
                            "Dead",
                            "Aburamushi",
                            "Zerozedo",
                            "Yorune",
                            "DamageDir",
                            "Clothes",
                            "mJointName",
                            "AngleRange",
                            "mRotateCycle",
                            "Gear_RotateRate_Base",
                            "Gear_RotateRate_Small",
                            "Gear_RotateRate_Mid",
                            "Gear_RotateRate_Large",
                            "mGear_Standard_RotateSpeed",
                            "mTime",
                            "mDistance",
                            "ColorVariation",
                            "DarkYorune",
                            "mWalkSpeed",
                            "mRunSpeed",
                            "mRunMotionSpeed",
                            "mHp",
                            "mAttack"})
        words.insert(key);
    dictionary("character_database", words);
}

void stageDatabaseSeeds() {
    namespace T = yoha::tools;
    const std::string separator = "\n--next--\n";
    T::StageDatabaseDesc database;
    database.mOrnamentArchives = {"Bg/Ornament_Tree.arc", "Bg/Orn.arc"};
    database.mBg = {{{"Fuzz", "Fuzz"}, {"HomeNaya", "Fuzz"}}, {{"Fuzz", "Fuzz"}}};
    database.mModelLists[0] = {"Model/A.zkmdl"};
    database.mModelLists[2] = {"Model/B.zkmdl"};
    database.mBgMat = {{"Stone", {"Model/A.zkmdl"}}, {"Lava", {"Model/B.zkmdl"}}};
    database.mRelativeResources = {{"Model/A.zkmdl", {"Anim/A.zkanm"}}};
    database.mTagTextures = {"a/B_#Summer_C.zktex", "a/B.zktex", "#x_y"};
    database.mMaterialSources = {{{"Kind", "Mine"},
                                  {"mModelPath", "Model/A.zkmdl"},
                                  {"mCenterOffset", "0,50,0"},
                                  {"mEffectScale", "1.5"},
                                  {"mbEmptyVanish", "1"},
                                  {"FxActive", "Effect/Rock/Idle.eft se_idle"},
                                  {"FxHit", "Effect/Rock/Hit.eft"},
                                  {"FxEmpty", "- se_empty"},
                                  {"FxFinish", "-"},
                                  {"EmptyHideMesh", "Ore,,Crystal"}},
                                 {{"Kind", "Gather"}, {"mModelPath", ""}}};
    const std::string databaseFile = T::writeStageDatabase(database);

    T::StageDefineDesc define;
    define.mMain = {{"TaskClass", "HomeOut"},       {"Stage", "Omake_Amagaeshi"},
                    {"mPlaceName", "P_Fuzz"},       {"SaveBg", "Home"},
                    {"SaveLocator", "Gate"},        {"StageFlag", "Indoor,,NoShoes,TimeDisable"},
                    {"CameraSelector", "HomeIma"},  {"ArchivePath", "Bg_Fuzz.arc,Bg_Mura_Soto.arc"},
                    {"Character", "Oni/1/2,Kappa"}, {"Bgm", "~Stop"},
                    {"EnvSound", "Jungle"},         {"LoadSound", "A,B"},
                    {"mWindDirection", "10,20"},    {"SceneFixTime", "Dusk"},
                    {"SeasonTagType", "Home"}};
    define.mCameraData = {{{"Name", "Fix"}, {"mPosition", "1,2,3"}},
                          {{"Name", "Side"}, {"mStandard_VelocityAngle", "30,4"}},
                          {{"Name", "Behind"}, {"mDistance", "500"}},
                          {{"Name", "WorldMap"}, {"mLookAngle", "1,2"}},
                          {{"Name", "Hanasaka"}, {"mLookat", "1,2,3,4,5,6"}},
                          {{"Name", "Orbit"}}};
    define.mLocators = {{{"Name", "-Entry"}}, {{"Name", "Gate"}, {"Flag", "Goal"}, {"PlayerFloor", "Top"}}};
    define.mResources = {"Tex/Bg_EnvCube.zktex", "Tex/ColorGradientLUT_Summer.zktex"};
    define.mExResources = {
        T::stageExResource({{"Type", "Archive"}, {"Path", "Ex/A.arc"}}),
        T::stageExResource({{"Type", "Character"}, {"Character", "Oni/3"}, {"FlagOnAll", "A,B"}}),
        T::stageExResource({{"Type", "Event"}, {"Event", "Ev_A"}, {"FlagOffAny", "C"}}),
        T::stageExResource({{"Type", "Cinema"}, {"Name", "Dinner"}, {"mBeginCut", "2"}},
                           {{"mCode", "HomeImaOnly"}, {"mParameter", "Dinner"}})};
    define.mDropItems = {
        T::stageDropItem({{"Name", "Boar"}, {"Body", "0,1"}, {"Color", "2"}, {"BgCategory", "Mura"}},
                         {{{"Category", "Item"}, {"Name", "Wood"}, {"mPermill", "100"}, {"mTry", "2"}},
                          {{"Category", "Food"}, {"Name", "Meat"}}})};
    define.mResourceEx = {T::stageResourceEx("Thresh", "Naya/A.arc", {"a.zkmdl"})};
    define.mMore.emplace_back("Tanbo",
                              T::StageJson::list({T::toObject({{"mYohaMarker_Size", "30,30"},
                                                               {"mYohaMarker_FadeTime", "20"},
                                                               {"mYohaMarker_Scale", "1.5,1.5"},
                                                               {"mYohaMarker_FadeColor0", "0xFFFFFFFF"},
                                                               {"mYohaMarker_FadeColor1", "0x00FFFFFF"},
                                                               {"mMaterialStem.mColor", "1,1,1,1"},
                                                               {"mMaterialLeaf.mRimColor", "0.2,0.3,0.1,1"},
                                                               {"mMaterialHo.mRoughness", "0.7"},
                                                               {"mMaterialHo.mFresnel", "0.2"},
                                                               {"mMaterialStem.mMetallic", "0"}}),
                                                  T::toObject({{"mYohaMarker_Size", "40,40"}})}));
    {
        T::StageJson soil = T::toObject({{"mSize", "1000,1000"},
                                         {"mDefaultHeightScale", "0.5"},
                                         {"mHeight", "12"},
                                         {"mHeightRange", "-1,2"},
                                         {"mHeightColorLow", "0.08,0.4,0.3,1"},
                                         {"mHeightColorHigh", "0.1,0.3,0.6,1"},
                                         {"mPlowForce", "1.2"},
                                         {"mPlowRestoreForce", "2"},
                                         {"mPlowColor", "0.07,0.5,0.4,1"},
                                         {"mPlowEmissiveColor", "0.3,0.2,0.1,1"},
                                         {"mDetailDistanceRange", "0,600"},
                                         {"mDetailTextureRepeat", "12"}});
        soil.mMembers.emplace_back("MaterialDry",
                                   T::StageJson::list({T::toObject({{"mMaterialColor", "0.08,0.3,0.7,1"},
                                                                    {"mSpecularColor", "0,0,1,1"},
                                                                    {"mRimColor", "0,0,0,1"},
                                                                    {"mRoughness", "0.8"},
                                                                    {"mFresnel", "0.1"},
                                                                    {"mNormalFlat", "0.2"},
                                                                    {"mDetailIntensity", "1"},
                                                                    {"mFootprint", "0.3"}})}));
        soil.mMembers.emplace_back("MaterialWet2",
                                   T::StageJson::list({T::toObject({{"mFootprint", "0.9"}})}));
        define.mMore.emplace_back("Soil", T::StageJson::list({soil, T::toObject({{"mHeight", "14"}})}));
        define.mMore.emplace_back(
            "Water", T::StageJson::list({T::toObject({{"mQuality", "2"},
                                                      {"mWaveResolution", "256"},
                                                      {"mWaveHeight", "3"},
                                                      {"mWaveSpeed", "0.5"},
                                                      {"mWaveDecay", "0.8"},
                                                      {"mWaveSimurateStep", "2"},
                                                      {"mAlpha", "0.7"},
                                                      {"mTextureHash[TEXTUREHASH_ENV]", "0x1234"},
                                                      {"mTextureHash[TEXTUREHASH_ALGA_MASK]", "0x99"},
                                                      {"mSegment", "8"},
                                                      {"mSize", "1000,800"}})}));
        define.mMore.emplace_back("WaterHigh",
                                  T::StageJson::list({T::toObject({{"mWaveResolution", "512"}})}));
    }
    const std::string defineFile = T::writeStageDefine(define);
    const std::string getItem = T::writeStageGetItem({{{"Item", "Wood,Stone"}, {"Weapon", "Blade"}}});
    const std::string resourceList =
        T::writeStageResourceList({"Model/Ornament/Tree/A.zkmdl", "Model/D.zkmdl"}, {{"Model/D.zkmdl", "3"}});
    T::cCsvTableWriter levels({"Name", "Day", "Night", "Flag"});
    levels.addCells({"Fuzz", "3", "5", "Relative"});
    levels.addCells({"Fuzz", "9", "9", "-"});
    levels.addCells({"HomeNaya", "-5", "0x10", T::cCsvTableWriter::list({"Relative", "Fast"})});
    const std::string levelFile = levels.write();

    seed("stage_database", "full",
         databaseFile + separator + defineFile + separator + getItem + separator + resourceList + separator +
             levelFile);
    T::StageDatabaseDesc plainDatabase;
    plainDatabase.mBg = {{{"Fuzz", "Fuzz"}}};
    plainDatabase.mbModel = false;
    seed("stage_database", "plain",
         T::writeStageDatabase(plainDatabase) + separator + T::writeStageDefine(T::StageDefineDesc()));
    seed(
        "stage_database", "wrong-shapes",
        R"({"OrnamentArchive":[3,"Ornament_A.arc"],"Bg":[3,{"Fuzz":"Fuzz","B":[1]}],"Model":{"BgMat":[4]}})" +
            separator +
            R"({"-":[{"mCameraFar":[1],"TaskClass":{},"Locator":"x","CameraData":[7,{"Name":"Fix","mFov":{}}]}],)"
            R"("Resource":{"a":1},"ExResource":[5,{"Type":[]}],"DropItem":["x",{"Items":3}],)"
            R"("Tanbo":["x",{"mYohaMarker_Size":[1],"mMaterialHo.mColor":{}},4],)"
            R"("Soil":["x",{"mSize":[1],"mPlowColor":{},"MaterialDry":{"a":1},"MaterialWet1":[2,{"mFootprint":[]}]}],)"
            R"("Water":["x",{"mSize":[1],"mSegment":{},"mWaveHeight":"a"},3],"WaterHigh":{"mAlpha":"1"}})" +
            separator + R"({"-":[3,{"Item":[1]}]})" + separator + R"({"-":"x"})");
    seed(
        "stage_database", "material-source-shapes",
        R"({"Bg":[{"Fuzz":"Fuzz"}],"Model":{"MaterialSource":[3,"x",{"Kind":[],"mModelPath":{},)"
        R"("mCenterOffset":[1],"mEffectScale":"big","FxHit":["a"],"EmptyHideMesh":{"a":1}},{"Kind":"Other"}]}})");

    std::set<std::string> words = {separator,  "Ornament/", "Ornament_", "~Floor~",  "-Entry",
                                   "~Invalid", "~Stop",     "~ExHome",   "Relative", "Dinner",
                                   "Meeting",  "Archive",   "Event",     "Cinema",   "Bg_Mura_Soto.arc"};
    collectKeys(databaseFile, words);
    collectKeys(defineFile, words);
    for (const char* name : cBgDatabase::kTaskClassNames) words.insert(name);
    for (const char* name : cBgDatabase::kStageFlagNames) words.insert(name);
    for (const char* name : cBgDatabase::kCameraSelectorNames) words.insert(name);
    for (const char* name : cBgDatabase::kItemKindNames) words.insert(name);
    for (const char* name : cBgDatabase::kResourceIndexNames) words.insert(name);
    for (const char* name : sBg::kBgMaterialNames) words.insert(name);
    for (const char* name : {"Behind", "Hanasaka", "Home", "HomeImaOnly", "Omake_Amagaeshi", "Summer"})
        words.insert(name);
    dictionary("stage_database", words);
}

// A box with every common key, two flag checkers and an event, as the stage tests write it.
yoha::tools::StageJson stageObjectBox() {
    namespace T = yoha::tools;
    using T::StageJson;
    return StageJson::object({{"FlagCheckers", StageJson::list({T::toObject({{"EventOnAny", "FlagA,FlagB"},
                                                                             {"BgOffAll", "Lit"},
                                                                             {"ExType", "HomeLevel"},
                                                                             {"mExParamI[0]", "2"}}),
                                                                T::toObject({{"ExFlag", "Day,Daily"}})})},
                              {"Event", StageJson::list({T::toObject({{"mHash", "0x77"}, {"mId", "3"}})})},
                              {"Layer", StageJson("Near")},
                              {"BgMaterial", StageJson("Stone")},
                              {"mCollisionType", StageJson("1")},
                              {"mName", StageJson("Gate")},
                              {"mPos", StageJson("1.4,-2.6,3.5")},
                              {"mRot", StageJson("0,12.34,0")},
                              {"mScale", StageJson("2,1,1")},
                              {"Attribute", StageJson("ThroughShot,ScrollLimitL,Occluder,NoHook_System")},
                              {"mId", StageJson("7")},
                              {"Type", StageJson("Box")}});
}

// The plane, sphere, point, path and belt kinds as their own writers write them; their keys
// join the target's dictionary.
void stageObjectKindSeeds(std::set<std::string>& words) {
    auto written = [](iBgObject& object) {
        std::string text = "{\n";
        object.writeJson(text, {});
        return text + "}\n";
    };
    {
        cBgObjectPlane plane;
        plane.mCollisionInf = cBgObjectPlane::COLLISION_INF_PLUS_X | cBgObjectPlane::COLLISION_INF_UP;
        plane.mAttribute = iBgObject::ATTR_OCCLUDER | iBgObject::ATTR_SCROLL_LIMIT_L;
        plane.mScale = Vx::Vec3(2.0f, 1.0f, 3.0f);
        picojson::value water;
        std::string error;
        const std::string block = R"({"WaterFlat":[{}]})";
        Vx::jsonParse(water, block.data(), block.data() + block.size(), &error);
        plane.mWater.readJson(water.get<picojson::object>());
        seed("stage_object", "plane-water-occluder", written(plane));
    }
    {
        cBgObjectSphere sphere;
        sphere.mScale = Vx::Vec3(2.5f, 1.0f, 1.0f);
        sphere.mAttribute = iBgObject::ATTR_BG_MAT;
        seed("stage_object", "sphere-zone", written(sphere));
        cBgObjectPoint point;
        point.mPosition = Vx::Vec3(10.0f, -20.0f, 30.0f);
        seed("stage_object", "point", written(point));
    }
    {
        cBgObjectPath path;
        path.mPathFlag = cBgObjectPath::PATH_FLAG_UV_U_FIX;
        path.mSegment = 8;
        path.mWidth = 60.0f;
        path.mUvOffset = Vx::Vec2(0.5f, 0.25f);
        path.mUvRepeat = Vx::Vec2(2.0f, 3.0f);
        path.mBeginForce.set(1.0f, 2.0f);
        path.mEndForce.set(0.5f, 4.0f);
        path.mPoints.assign(3, cBgObjectPath::POINT_T());
        path.mPoints[0].mColor = 0x80FF0000u;
        path.mPoints[1].mPosition = Vx::Vec3(100.0f, 0.0f, -100.0f);
        path.mPoints[1].mWidth = 2.0f;
        path.mPoints[1].mNormal = Vx::Vec3(0.0f, 0.0f, 1.0f);
        path.mPoints[2].mPosition = Vx::Vec3(0.0f, 0.0f, -300.0f);
        path.mPoints[2].mTexcoord = 0.5f;
        seed("stage_object", "path-three-points", written(path));
    }
    {
        cBgObjectLayerBelt belt;
        belt.mKeepOut = {{Vx::Vec2(10.0f, 20.0f), 50.0f}, {Vx::Vec2(-30.0f, 0.0f), 100.0f}};
        belt.mLineInterval = Vx::Vec2(80.0f, 30.0f);
        belt.mNFCurve = 2.0f;
        belt.mHeight.set(20.0f, 50.0f);
        belt.mAmplitude = 0.5f;
        belt.mSlant = Vx::Vec2(10.0f, 5.0f);
        belt.mUvRepeat = 2.0f;
        belt.mWindBending = 0.25f;
        belt.mWindCycle = 3.0f;
        belt.mRandomSeed = 1234;
        seed("stage_object", "belt-keep-out", written(belt));
    }
    for (const char* key :
         {"PathFlag",    "UvUFix",       "mSegment",      "mWidth",     "mUvOffset", "mUvRepeat",
          "mBeginForce", "mEndForce",    "Point",         "mPosition",  "mNormal",   "mTexcoord",
          "KeepOut",     "mRadius",      "mLineInterval", "mNFCurve",   "mHeight",   "mAmplitude",
          "mSlant",      "mWindBending", "mWindCycle",    "mRandomSeed"})
        words.insert(key);
}

void stageObjectSeeds() {
    namespace T = yoha::tools;
    seed("stage_object", "box-full", T::writeStageJson(stageObjectBox()));
    for (const char* kind : iBgObject::kKindNames)
        seed("stage_object", std::string("kind-") + kind, T::writeStageJson(T::toObject({{"Type", kind}})));
    seed("stage_object", "wrong-shapes",
         R"({"Type":"Box","FlagCheckers":{"EventOnAny":"A"},"Event":"x","mPos":["1"],"Layer":{}})");
    // The component blocks as their own writers write them.
    auto written = [](iBgObject& object) {
        std::string text = "{\n";
        object.writeJson(text, {});
        return text + "}\n";
    };
    for (uint8_t type = 0; type < iBoMaterial::TYPE_COUNT; ++type) {
        cBgObjectPlane plane;
        plane.mpMaterial = iBoMaterial::create(type);
        plane.mpMaterial->mColor = Vx::ColorF(0.5f, 0.25f, 1.0f, 0.75f);
        plane.mpMaterial->mCullMode = 1;
        cBoTextureSlot& slot = plane.mpMaterial->mSlots.back();
        slot.mUvOffset = Vx::Vec2(0.5f, 0.25f);
        slot.mUvScale = Vx::Vec2(2.0f, 3.0f);
        slot.mScrollTime[0] = 120;
        slot.mScrollTime[1] = -60;
        if (auto* fall = dynamic_cast<cBoMaterialWaterfall*>(plane.mpMaterial.get())) {
            fall->mDepthFadeDistance = 30.0f;
            fall->mDepthFadeColor = Vx::ColorF(0.0f, 0.0f, 0.0f, 1.0f);
        }
        if (auto* river = dynamic_cast<iBoMaterialRiver*>(plane.mpMaterial.get())) river->mBlend = 0;
        seed("stage_object", std::string("material-") + iBoMaterial::kTypeNames[type], written(plane));
    }
    {
        cBgObjectBox box;
        box.mpHook = std::make_unique<cBoHook>();
        box.mpHook->mAction = cBoHook::ACTION_HOLD;
        box.mpHook->mTurnPosition = Vx::Vec3(1.0f, 2.0f, 3.0f);
        auto recover = std::make_unique<cBoHookHoldRecover>(box.mpHook.get());
        recover->mLevel = 2;
        recover->mbHungry = true;
        box.mpHook->mpHold = std::move(recover);
        seed("stage_object", "hook-recover", written(box));
        auto day = std::make_unique<cBoHookHoldDayIlluminate>(box.mpHook.get());
        day->mLife = 300;
        day->mChargeTime = 0;
        box.mpHook->mpHold = std::move(day);
        box.mpHook->mAction = cBoHook::ACTION_OTHER;
        seed("stage_object", "hook-day-illuminate", written(box));
    }
    {
        cBgObjectBox box;
        box.mBgMaterial = iBgObject::BGMAT_STONE;
        box.mpPhysics = std::make_unique<cBoPhysics>(&box);
        cBoPhysics& physics = *box.mpPhysics;
        physics.mRestitution = 0.5f;
        physics.mFriction = 0.25f;
        physics.mMass = 2.0f;
        physics.mBoxScale = Vx::Vec3(1.0f, 2.0f, 0.5f);
        physics.mGravity = -500.0f;
        physics.mDampingLinear = 0.1f;
        physics.mDampingAngle = 0.2f;
        physics.mEnableAxis = 2;
        physics.mbHitCharacter = false;
        seed("stage_object", "physics-full", written(box));
        box.mpPhysics = std::make_unique<cBoPhysics>(&box);
        seed("stage_object", "physics-default", written(box));
    }
    std::set<std::string> words = {"FlagCheckers",
                                   "Event",
                                   "Physics",
                                   "Hook",
                                   "Material",
                                   "Layer",
                                   "BgMaterial",
                                   "mCollisionType",
                                   "mId",
                                   "mName",
                                   "mPos",
                                   "mRot",
                                   "mScale",
                                   "Attribute",
                                   "Type",
                                   "_e",
                                   "ExFlag",
                                   "ExType",
                                   "mExParamI[0]",
                                   "mExParamI[1]",
                                   "mHash",
                                   "EvCom_Strike",
                                   "ModelPath",
                                   "mModelId",
                                   "mBlend",
                                   "mCullMode",
                                   "mbZTest",
                                   "mbNoZWrite",
                                   "mColor",
                                   "Texture",
                                   "mUvOffset",
                                   "mUvScale",
                                   "mUvScrollTime[0]",
                                   "mUvScrollTime[1]",
                                   "WaterMaterial",
                                   "mDepthFadeDistance",
                                   "mDepthFadeContrast",
                                   "mDepthFadeColor",
                                   "Hold",
                                   "Action",
                                   "mTurnPosition",
                                   "mLevel",
                                   "mbHungry",
                                   "mLife",
                                   "mChargeTime",
                                   "mRestitution",
                                   "mFriction",
                                   "mMass",
                                   "mBoxScale",
                                   "mGravity",
                                   "mDampingLinear",
                                   "mDampingAngle",
                                   "mEnableAxis",
                                   "mbHitCharacter",
                                   "WaterFlat",
                                   "WaterBump",
                                   "WaterSphere",
                                   "mCollisionInf"};
    for (const char* name : iBoMaterial::kTypeNames) words.insert(name);
    for (const char* name : cBoTextureSlot::kUseNames) words.insert(name);
    for (const char* name : iBoHookHold::kKindNames) words.insert(name);
    for (const char* name : cBoHook::kActionNames) words.insert(name);
    for (const char* name : iBgObject::kKindNames) words.insert(name);
    for (const char* name : iBgObject::kLayerNames) words.insert(name);
    for (const char* name : iBgObject::kBgMaterialNames) words.insert(name);
    for (const char* name : iBgObject::kAttributeNames) words.insert(name);
    for (const auto& group : cBoFlagChecker::kListKeys) {
        for (const char* key : group) words.insert(key);
    }
    for (const char* name : cBoFlagChecker::kExFlagNames) words.insert(name);
    for (const char* name : cBoFlagChecker::kExTypeNames) words.insert(name);
    stageObjectKindSeeds(words);
    dictionary("stage_object", words);
}

void stageLoadSeeds() {
    namespace T = yoha::tools;
    using T::StageJson;
    const std::string separator = "\n--next--\n";
    T::StageDefineDesc define;
    define.mMain = {{"TaskClass", "WorldMap"}, {"StageFlag", "3DMove"}};
    define.mMore = {
        {"EventFlag", StageJson::list({StageJson::object({{"Lit", "1"}, {"Dark", "0.5"}}, false)})},
        {"Components", StageJson::list({T::toObject({{"Type", "0"}, {"mLife", "5"}, {"mLifeMax", "10"}})})}};
    const std::string defineFile = T::writeStageDefine(define);
    const std::string resourceList = T::writeStageResourceList(
        {"Model/Bg/A.zkmdl", "Model/Bg/WorldMap_Island.zkmdl", "Anim/A.zkanm"}, {{"Model/Bg/A.zkmdl", "3"}});
    const std::string objects = T::writeStageJson(StageJson::object(
        {{"Info",
          StageJson::object({{"Models", StageJson::texts({"Model/Bg/A.zkmdl"})},
                             {"Area", StageJson::list({T::toObject({{"WholeRangeMin", "-1000,0,-500"},
                                                                    {"WholeRangeMax", "1000,800,500"},
                                                                    {"ScrollLimitX", "-900,900"}})})}})},
         {"BgObject",
          StageJson::list({T::toObject({{"Type", "Model"}, {"mName", "A"}}), T::toObject({{"Type", "Cloud"}}),
                           T::toObject({{"mName", "B"}}), stageObjectBox()})}}));
    seed("stage_load", "full", defineFile + separator + resourceList + separator + objects);
    seed("stage_load", "define-only", T::writeStageDefine(T::StageDefineDesc()));
    // A count whose "minus one" once overflowed.
    seed("stage_load", "instance-count-min",
         defineFile + separator +
             T::writeStageResourceList({"Model/Bg/A.zkmdl"}, {{"Model/Bg/A.zkmdl", "-9223372036854775808"}}));
    // The scene's "Filter" object, read at the stage's start, and ones of the wrong shape.
    const std::string filter = T::writeStageJson(StageJson::object(
        {{"Info", StageJson::object({{"Models", StageJson::texts({})}})},
         {"Filter",
          StageJson::object({{"ToneMap", StageJson::list({T::toObject({{"mExposure", "0.5"}})})},
                             {"Bloom", StageJson::list({T::toObject({{"BlendDensity", "0.2,0.8"}})})},
                             {"DepthOfField", StageJson::list({T::toObject({{"mDepthNear", "0.9"}})})},
                             {"Shadow", StageJson::list({T::toObject({{"mDepthBias", "0.001"}})})}})}}));
    seed("stage_load", "filter", defineFile + separator + resourceList + separator + filter);
    seed("stage_load", "filter-wrong-shapes",
         defineFile + separator + resourceList + separator +
             R"({"Filter":{"ToneMap":{"mExposure":1},"Bloom":[3],"DepthOfField":"x","Shadow":[{}]}})");
    seed("stage_load", "wrong-shapes",
         R"({"-":[{"TaskClass":"Test"}],"EventFlag":["x",{"A":[1]}],"Components":[3,{"Type":{}}]})" +
             separator + R"({"-":{"a":1},"InstanceCount":{"Model/Bg/A.zkmdl":"999999999"}})" + separator +
             R"({"Info":{"Models":"x","Area":{"a":1}},"BgObject":[1,{"Type":[]}]})");
    std::set<std::string> words = {
        separator,       "EventFlag",    "Components",   "InstanceCount", "Info",      "Models",
        "Area",          "BgObject",     "Type",         "mLife",         "mLifeMax",  "WholeRangeMin",
        "WholeRangeMax", "ScrollLimitX", "ScrollLimitY", "zkmdl",         "_e",        "Filter",
        "ToneMap",       "Bloom",        "DepthOfField", "Shadow",        "mExposure", "ModelPath",
        "mModelId"};
    for (const char* name : cBgDatabase::kTaskClassNames) words.insert(name);
    for (const char* name : iBgObject::kKindNames) words.insert(name);
    dictionary("stage_load", words);
}

void eventSeeds() {
    // Stage objects' "Event" members: the tests' fixtures as they are, and volumes of each
    // kind read from them and written back by the event writer with their shape keys.
    yoha::fuzz::installFuzzEventMakers();
    const std::string fixture = R"({"Event":[{
        "EvCom_EnemyGenerator":[{"Text":"gate","Params":[{"mValue":"2.5"},{"mValue":"0,1,0"},{"mValue":"go"}],"_e":0}],
        "EvCom_Hud":[{"Params":[{"mValue":"1"},{"mValue":"4,5,6"},{"mValue":"hi"}],"_e":0}],
        "mHash":"0x99","mCollideSizeRate":"2,1,1","mId":"5"
    }],"vPos":"0,10,0","mRadius":"30","mSize":"40,50,60"})";
    seed("event_json", "fixture.json", fixture);
    seed("event_json", "shapes.json",
         R"({"Event":[{"EvCom_X":[{}],"EvCom_Model":[{}],"EvCom_Script":"x","EvCom_Sensor":[],)"
         R"("EvCom_Attack":[{"Params":{"a":"1"}}],"EvCom_Fx":[{"Params":[{"mValue":"4"},"x"]}]}]})");
    seed("event_json", "not_an_array.json", R"({"Event":{"mId":"3"}})");
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, fixture.data(), fixture.data() + fixture.size(), &error);
    const picojson::object& object = root.get<picojson::object>();
    std::unique_ptr<cEventObject> volumes[] = {
        std::make_unique<cEventSphere>(), std::make_unique<cEventPlane>(), std::make_unique<cEventBox>()};
    const char* names[] = {"sphere.json", "plane.json", "box.json"};
    for (size_t i = 0; i < 3; ++i) {
        volumes[i]->readShape(object);
        volumes[i]->readEventJson(object);
        std::string text = "{\n";
        volumes[i]->writeShape(text, 3);
        volumes[i]->writeEventJson(text);
        text += "\"_e\":0\n}\n";
        seed("event_json", names[i], text);
    }
    // Sensors of every data kind, the buff zone with its values and flags, and polygons of
    // every draw style, written by the sensor's own writer inside a sphere event.
    for (uint8_t kind = 0; kind < iEvComSensorData::KIND_COUNT; ++kind) {
        cEventSphere sphere;
        sphere.mRadius = 120.0f;
        auto sensor = std::make_unique<cEvComSensor>(&sphere);
        sensor->mData = iEvComSensorData::create(kind);
        sensor->mData->mFlags = static_cast<uint8_t>(kind % 4);
        if (auto* zone = dynamic_cast<cEvComSD_Buff*>(sensor->mData.get())) {
            zone->mValues[0] = 0.5f;
            zone->mValues[4] = 0.8f;
        }
        auto polygon = std::make_unique<cEvComSG_Polygon>();
        polygon->mDrawType = kind % 3 == 2 ? cEvComSG_Polygon::kDrawUnknown : static_cast<uint8_t>(kind % 3);
        polygon->mOwnerName = "Fence_";
        if (kind % 2 == 0) sensor->mGeometry = std::move(polygon);
        sphere.addComponent(std::move(sensor));
        std::string text = "{\n";
        sphere.writeShape(text, 3);
        sphere.writeEventJson(text);
        text += "\"_e\":0\n}\n";
        seed("event_json", std::string("sensor_") + iEvComSensorData::kKindNames[kind] + ".json", text);
    }
    seed("event_json", "sensor_wrong_shapes.json",
         R"({"Event":[{"EvCom_Sensor":[{"Data":{"Type":"Buff"},"Geometry":[7]}]}],"mRadius":"50"})");
    // The enemy generator (its real maker kept by the installer) reads and writes its own keys:
    // two waves, drops and a region, written by the event writer, and one of wrong shapes as it
    // stands.
    // An event body read into a sphere volume and written back by the components' own writers.
    const auto roundTrip = [&](const std::string& body, const char* name) {
        picojson::value parsed;
        Vx::jsonParse(parsed, body.data(), body.data() + body.size(), &error);
        cEventSphere volume;
        volume.readShape(parsed.get<picojson::object>());
        volume.readEventJson(parsed.get<picojson::object>());
        std::string text = "{\n";
        volume.writeShape(text, 3);
        volume.writeEventJson(text);
        text += "\"_e\":0\n}\n";
        seed("event_json", name, text);
    };
    const std::string generator =
        R"({"Event":[{"EvCom_EnemyGenerator":[{)"
        R"("mRegionFlag":"-113","mRegionPoint":"-500,-100,0,500,400,0","RespawnInterval":"Day","Waves":[)"
        R"({"Data":[{"mScript":"Script/event/Wave1.vxs","CodeKind":"Open","mCode":"Door","Flag":"EndDestroy,FarAiActive,"}],)"
        R"("Enemies":[{"mName":"Boar","Flag":"Leader,Boss,","mBody":"0x6","Ai":"Sniper","mHp":"250","mArmor":"-1",)"
        R"("mTotal":"3","mUnit":"1","mInterval":"60","mPosition":"100,0,0,300,50,0","DenyEntry":"Top,Far,",)"
        R"("AttributeDamages":[{"Strike":"Weak"}],"mExCode":"Tag","RotType":"In",)"
        R"("DropItems":[{"Category":"Food","Name":"Rice","mPermill":"500","mTry":"2"}]}]},)"
        R"({"Data":[{"CodeKind":"TravelMastery","Flag":"EndLeaderDead,DenyBossCamera,"}],)"
        R"("Enemies":[{"mName":"Fox","Flag":"PositionPoint,FloorAdjust,","mFloor":"0","mPosition":"50,0,0,50,0,0"}]}]}],)"
        R"("mId":"7"}],"vPos":"0,10,0","mRadius":"100"})";
    roundTrip(generator, "enemy_generator.json");
    // Gathering points and item generators (their real makers kept) read and written by their
    // own keys, and elements of wrong shapes as they stand.
    const std::string loot =
        R"({"Event":[{"EvCom_MaterialSource":[{"Flag":"Day,NoFx,","mRequestMax":"4","mDropCount":"2",)"
        R"("mInterval":"0","mSeason":"5","Items":[{"mPermille":"600","Code":"Item:Ore"},)"
        R"({"mPermille":"400","Code":"Food:Herb"}]}],)"
        R"("EvCom_ItemGenerator":[{"Flag":"GenerateObjectOff,ItemObject,GlobalOnce,NoForce,","mMultiple":"3",)"
        R"("mOffset":"1,2,3","mRadius":"40","Items":[{"mPermille":"1000","Code":"Weapon:Blade"}]}],)"
        R"("mHash":"0x51","mId":"9"}],"vPos":"0,10,0","mRadius":"100"})";
    roundTrip(loot, "material_source_item_generator.json");
    // The writer leaves out codes of items it cannot look up; the input as written keeps them.
    seed("event_json", "material_source_item_generator_codes.json", loot);
    // The camera target, force, push, effect, shot generator and strike components (their
    // real makers kept) read and written by their own keys, and elements of wrong shapes.
    const std::string stageEvents =
        R"({"Event":[{"EvCom_CameraTarget":[{"mCameraPosition":"0,100,-900","mCameraLookat":"0,100,0",)"
        R"("mCameraFov":"40","mCameraTwist":"2","mCameraPan":"0.25","Flag":"Relative,NonBattle,"}],)"
        R"("EvCom_ForceGenerator":[{"mInterval":"30,90","mForce":"-2,3"}],)"
        R"("EvCom_Push":[{"mPushSpeed":"0.75","mGravity":"-1.5"}],)"
        R"("EvCom_Fx":[{"mFxHash":"1234,5678,1","Flag":"VisibleSync,VisibleSyncSound,ReceiveDamage,",)"
        R"("mEffectInterval":"30","mEffectScale":"2","mEffectIntensity":"1,0.5,1","mSoundInterval":"60",)"
        R"("mSoundVolume":"0.5","mSoundPan":"-0.25","mSoundSPan":"0.5","mSoundPitch":"1.5","mbSoundField":"0",)"
        R"("mSoundDecay":"500","mSoundVolumeCurve":"2","mPositionOffset":"0,10,0","mRotateOffset":"90,0,0"}],)"
        R"("EvCom_ShotGenerator":[{"mResourceName":"Ball","mPosition":"10,0,0","mAxis":"4",)"
        R"("mAngleOffset":"-10,10","mPhysicsForce":"0,5","mIntervalRange":"30,60","mBeginTime":"15",)"
        R"("ActiveRange":"Unlimited","mShotOwLife":"90"}],)"
        R"("EvCom_Strike":[{"mForceBase":"2000","mForceStrike":"5000","mAngle":"45"}],)"
        R"("mId":"11"}],"vPos":"0,10,0","mRadius":"100"})";
    roundTrip(stageEvents, "camera_force_push_fx_shot_strike.json");
    seed("event_json", "fx_hash_array.json",
         R"({"Event":[{"EvCom_Fx":[{"mFxHash":[1234,5678,300],"Flag":"Nothing,"}],)"
         R"("EvCom_ShotGenerator":[{"ActiveRange":"Far","mAxis":"255","mIntervalRange":"9,2"}],)"
         R"("EvCom_CameraTarget":[{"mCameraPosition":[1],"Flag":7}],"EvCom_ForceGenerator":[{"mInterval":"x"}]}]})");
    seed("event_json", "loot_shapes.json",
         R"({"Event":[{"EvCom_MaterialSource":[{"Items":{"a":1},"mInterval":[2]}],)"
         R"("EvCom_ItemGenerator":[{"Items":[1,"x",{"Code":"A:B:C","mPermille":{}}],"mOffset":[]}]}]})");
    seed("event_json", "enemy_generator_shapes.json",
         R"({"Event":[{"EvCom_EnemyGenerator":[{"Waves":[1,{"Data":"x","Enemies":{"a":1}},)"
         R"({"Data":[],"Enemies":[{"AttributeDamages":[],"DropItems":[3,{"Category":[]}]},"y"]}]}]}]})");
    // Script components (a table text with limits, and an area move with a literal text and its
    // parameters), a flag changer of all three kinds and a HUD layout, written by their own
    // writers inside a sphere event; and the script's keys of wrong shapes as they stand.
    {
        cEventSphere volume;
        auto talk = std::make_unique<cEvComScript>(&volume, "Script/stage/Common/Talk.vxs");
        talk->mSwitch = cEvComScript::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON;
        talk->mLimitCount = 3;
        talk->mLimitFlag = cEvComScript::LIMIT_LOCAL_ONCE | cEvComScript::LIMIT_PLAYER_ACT_STANDARD;
        talk->mText = std::make_unique<cEvComScript::cTextCsv>("Text/Event/Common.csvtxt", "InRangeAction_Talk");
        volume.addComponent(std::move(talk));
        auto changer = std::make_unique<cEvComFlagChanger>(&volume);
        for (uint8_t type = 0; type < 3; ++type) {
            std::unique_ptr<cEvComFlagChanger::iFlag> flag = cEvComFlagChanger::createFlag(type);
            flag->mFlagHash = Vx::hashString("Gate");
            flag->mMode = type;
            if (auto* number = dynamic_cast<cEvComFlagChanger::cFlagS32*>(flag.get())) number->mValue = -3;
            changer->mFlagList.push_back(std::move(flag));
        }
        volume.addComponent(std::move(changer));
        auto hud = std::make_unique<cEvComHud>(&volume);
        hud->mResourcePath = "Param/Hud/Event/Marker.json";
        volume.addComponent(std::move(hud));
        std::string text = "{\n";
        volume.writeShape(text, 3);
        volume.writeEventJson(text);
        text += "\"_e\":0\n}\n";
        seed("event_json", "script_flags_hud.json", text);

        cEventBox box;
        auto move = std::make_unique<cEvComScript>(&box, "Script/event/System/AreaMove.vxs");
        move->mSwitch = cEvComScript::SWITCH_PLAYER_IN_RANGE;
        move->mLimitFlag = cEvComScript::LIMIT_GLOBAL_ONCE | cEvComScript::LIMIT_MANUAL |
                           cEvComScript::LIMIT_DENY_LEVER_LR;
        move->setText("Enter");
        move->setTextParam(cEvComScript::PARAM_BG_NAME, "*Amagaeshi_Next");
        move->setTextParam(cEvComScript::PARAM_FLAG, "CompleteThrough,");
        box.addComponent(std::move(move));
        text = "{\n";
        box.writeShape(text, 3);
        box.writeEventJson(text);
        text += "\"_e\":0\n}\n";
        seed("event_json", "script_area_move.json", text);
    }
    seed("event_json", "script_shapes.json",
         R"({"Event":[{"EvCom_Script":[{"mPath":"Catapult.vxs","Switch":[],"LimitFlag":{},"mLimitCount":"300",)"
         R"("TextCsvPath":"T","TextCsvCode":[1],"TextDirect":"D","Params":[{"mValue":"x"}]}],)"
         R"("EvCom_FlagChanger":[{"Bool":{},"S32":[],"Bg":[{"mMode":"9","mFlagHash":[]}],"Zzz":[{}]}],)"
         R"("EvCom_Hud":[{"mResourcePath":7}],"EvCom_InRangeAction":[{"Text":"x"}]}]})");
    // Moving platforms of both controller kinds and a blinking light, written by the event
    // writer inside box events; and their keys of wrong shapes as they stand.
    {
        const auto written = [](cEventObject& volume) {
            std::string text = "{\n";
            volume.writeShape(text, 3);
            volume.writeEventJson(text);
            text += "\"_e\":0\n}\n";
            return text;
        };
        cEventBox lift;
        auto straight = std::make_unique<cEvComMC_Straight>();
        straight->mEnd = Vx::Vec3(0.0f, 300.0f, 0.0f);
        straight->mBeginTime = 15.0f;
        straight->mEasing.start(Vx::iEasing::Normal, 90.0f, Vx::iEasing::Elastic, 1.0f);
        auto liftMove = std::make_unique<cEvComMove>(&lift);
        liftMove->mpController = std::move(straight);
        lift.addComponent(std::move(liftMove));
        seed("event_json", "move_straight.json", written(lift));
        cEventBox wheel;
        auto roll = std::make_unique<cEvComMC_Roll>();
        roll->mTime = 240.0f;
        roll->mBeginAngle = -90;
        roll->mRadius = 150.0f;
        roll->mOval = Vx::Vec2(1.0f, 0.5f);
        auto wheelMove = std::make_unique<cEvComMove>(&wheel);
        wheelMove->mpController = std::move(roll);
        wheel.addComponent(std::move(wheelMove));
        auto lamp = std::make_unique<cEvComPointLight>(&wheel);
        lamp->mRangeBegin.set(100.0f, 300.0f);
        lamp->mColor.set(Vx::ColorF(1.0f, 0.5f, 0.0f, 1.0f), Vx::ColorF(0.2f, 0.2f, 1.0f, 0.5f));
        lamp->mBlinkTime = 30;
        wheel.addComponent(std::move(lamp));
        seed("event_json", "move_roll_point_light.json", written(wheel));
    }
    seed("event_json", "move_point_light_shapes.json",
         R"({"Event":[{"EvCom_Move":[{"MovePosition":[{"Type":"Swing"}]}],)"
         R"("EvCom_PointLight":[{"mColor":[1],"mRangeBegin":"x","mBlinkTime":"70000"}]}],)"
         R"("mSize":"10,10,10"})");
    seed("event_json", "move_wrong_shapes.json",
         R"({"Event":[{"EvCom_Move":[{"MovePosition":{"Type":"Roll"}}]}]})");
    seed("event_json", "move_zero_time.json",
         R"({"Event":[{"EvCom_Move":[{"MovePosition":[{"mTime":"0","mOval":[],"Type":"Roll"},1]}]}]})");
    std::set<std::string> words = {
        "\"Event\"",     "\"Params\"",   "\"mValue\"", "\"mHash\"", "\"mId\"",  "\"mCollideSizeRate\"",
        "\"vPos\"",      "\"mRadius\"",  "\"mSize\"",  "\"Text\"",  "\"_e\"",   "0x",
        "\"Data\"",      "\"Geometry\"", "\"Buffs\"",  "\"Flag\"",  "\"Type\"", "\"DrawType\"",
        "\"mOwnerName\""};
    for (const char* name : iEventComponent::kTypeNames) words.insert(std::string("\"EvCom_") + name + "\"");
    for (const char* name : iEvComSensorData::kKindNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : iEvComSensorData::kFlagNames) words.insert(name);
    for (const char* name : cEvComSG_Polygon::kDrawTypeNames) words.insert(std::string("\"") + name + "\"");
    for (uint8_t id : cEvComSD_Buff::kBuffIds) words.insert(std::string("\"") + ::kBuffIds[id].mKey + "\"");
    words.insert("\"Polygon\"");
    for (const char* key : {"mRegionFlag",
                            "mRegionPoint",
                            "RespawnInterval",
                            "Waves",
                            "Data",
                            "Enemies",
                            "mScript",
                            "CodeKind",
                            "mCode",
                            "Flag",
                            "AttributeDamages",
                            "DropItems",
                            "Category",
                            "Name",
                            "mPermill",
                            "mTry",
                            "mName",
                            "mColor",
                            "mBody",
                            "Ai",
                            "mAnmNo",
                            "mLevel",
                            "mHp",
                            "mArmor",
                            "mAttack",
                            "mDefense",
                            "mPercentDamage",
                            "mKohaku",
                            "mTotal",
                            "mUnit",
                            "mDelay",
                            "mInterval",
                            "mPosition",
                            "mFloor",
                            "DenyEntry",
                            "mExCode",
                            "RotType",
                            "Collisions",
                            "mAttackDataName[0]",
                            "mAttackDataName[1]",
                            "mRequireSpeed",
                            "mOffset",
                            "mRootOffset",
                            "mTopOffset",
                            "mWidth",
                            "mMinPoint",
                            "mMaxPoint",
                            "mLife",
                            "CrashType",
                            "mCrashSubCode",
                            "DamageType",
                            "CrashFlag",
                            "CrashTravel"})
        words.insert(std::string("\"") + key + "\"");
    for (const char* key : {"mCameraPosition", "mCameraLookat", "mCameraFov", "mCameraTwist", "mCameraPan",
                            "mInterval", "mForce", "mPushSpeed", "mGravity", "mFxHash", "mEffectInterval",
                            "mEffectScale", "mEffectIntensity", "mSoundInterval", "mSoundVolume", "mSoundPan",
                            "mSoundSPan", "mSoundPitch", "mbSoundField", "mSoundDecay", "mSoundVolumeCurve",
                            "mPositionOffset", "mRotateOffset", "mResourceName", "mAxis", "mAngleOffset",
                            "mPhysicsForce", "mIntervalRange", "mBeginTime", "ActiveRange", "mShotOwLife",
                            "mForceBase", "mForceStrike", "mAngle"})
        words.insert(std::string("\"") + key + "\"");
    for (const char* name : cEvComCameraTarget::kFlagNames) words.insert(name);
    for (const char* name : cEvComFx::kFlagNames) words.insert(name);
    for (const char* name : cEvComShotGenerator::kRangeNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : cEvComAttack::kFlagNames) words.insert(name);
    for (const char* name : iEventAttackCollision::kShapeNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : cEvComCrash::kCrashTypeNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : cEvComCrash::kFlagNames) words.insert(name);
    for (const char* key : {"MovePosition", "mStart", "mEnd", "mBeginTime", "Mode", "Time", "Curve", "Ease", "Power",
                            "mTime", "mBeginAngle", "mOval", "mRangeBegin", "mRangeEnd", "mBlinkTime"})
        words.insert(std::string("\"") + key + "\"");
    for (const char* name : iEvComMoveController::kTypeNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : cEvComCrash::kTravelNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : ENEMY_ENTRY_T::kFlagNames) words.insert(name);
    for (const char* name : ENEMY_ENTRY_T::kEntryNames) words.insert(name);
    for (const char* name : ENEMY_ENTRY_T::kRotNames) words.insert(name);
    for (const char* name : ENEMY_ENTRY_T::kAttributeKeys) words.insert(name);
    for (const char* name : ENEMY_ENTRY_T::kAttributeNames) words.insert(name);
    for (const char* name : ENEMY_ENTRY_T::kAiNames) words.insert(name);
    for (const char* name : cEvComEnemyGenerator::kRespawnNames) words.insert(name);
    for (const char* name : cEvComEnemyGenerator::cWave::kFlagNames) words.insert(name);
    for (const char* name : cEvComEnemyGenerator::cWave::kCodeNames) words.insert(name);
    for (const char* key :
         {"mRequestMax", "mDropCount", "mSeason", "Items", "mPermille", "Code", "mMultiple", "mOffset"})
        words.insert(std::string("\"") + key + "\"");
    for (const char* name : cEvComMaterialSource::kFlagNames) words.insert(name);
    for (const char* name : cEvComItemGenerator::kFlagNames) words.insert(name);
    for (const char* key : {"mPath", "Switch", "mLimitCount", "LimitFlag", "TextCsvPath", "TextCsvCode", "TextDirect",
                            "mMode", "mFlagHash", "mResourcePath"})
        words.insert(std::string("\"") + key + "\"");
    for (const char* name : cEvComScript::kSwitchNames) words.insert(std::string("\"") + name + "\"");
    for (const char* name : cEvComScript::kLimitFlagNames) words.insert(name);
    for (const char* name : cEvComScript::kKindNames) words.insert(name);
    for (const char* name : cEvComFlagChanger::kFlagTypeNames) words.insert(std::string("\"") + name + "\"");
    words.insert("CompleteThrough");
    dictionary("event_json", words);
}

// The stage database's crash records as the tests write them: the standard record of two
// entries, a repeated Type, the rock and chest records, the empty and short records, defaults
// and wrong shapes; and the breakable and attack components written by the event writer.
void crashSeeds() {
    const std::string standard =
        R"({"Type":"Standard","mPieceCount":"5","mCameraShake":"3,3,0","EffectPath":"Effect/Pot.eft",)"
        R"("SoundPath":"se_pot","Objects":[{"mModelPath":"Model/A.zkmdl","mSize":"5,5,5","mMass":"2",)"
        R"("mRestitution":"0.2","mRadius":"10,20","mForce":"50,60","mTorqueScale":"0.5"},)"
        R"({"mModelPath":"Model/B.zkmdl","mSize":"4,4,4","mForce":"50,60"}]})";
    const std::string rock =
        R"({"Type":"Rock","Objects":[{"mSize":"6,6,6","mMass":"3","mRadius":"5,10","mForce":"300,400"}]})";
    const std::string chest =
        R"({"Type":"TreasureA","Objects":[{"mSize":"20,10,20","mRadius":"30,0","mForce":"1,1"},)"
        R"({"mSize":"20,4,20","mRadius":"60,0","mForce":"1,1"}]})";
    const auto file = [](const std::string& records) {
        return R"({"Model":{"MaterialSource":[],"CrashObject":[)" + records + "]}}";
    };
    seed("crash_db", "records.json", file(standard + "," + rock + "," + chest));
    seed(
        "crash_db", "repeated.json",
        file(standard + R"(,{"Type":"Standard","Objects":[{"mModelPath":"Model/C.zkmdl"}]},{"Type":""},{})"));
    seed("crash_db", "sub_code.json", file(R"({"Type":"Pot","mPieceCount":"-3","Objects":[{}]})"));
    seed("crash_db", "empty_and_short.json",
         file(R"({"Type":"Standard","mPieceCount":"4","Objects":[]},{"Type":"TreasureA","Objects":[{}]})"));
    seed(
        "crash_db", "wrong_shapes.json",
        R"({"Model":{"CrashObject":[1,"x",{"Type":"Rock","Objects":{}},{"Type":"Standard","Objects":[2,{}]}]}})");
    seed("crash_db", "not_an_array.json", R"({"Model":{"CrashObject":{}}})");
    std::set<std::string> words = {"\"Model\"", "\"CrashObject\"", "\"Objects\"", "\"Type\""};
    for (const char* key : {"mPieceCount", "mCameraShake", "EffectPath", "SoundPath", "mModelPath", "mSize",
                            "mMass", "mRestitution", "mRadius", "mForce", "mTorqueScale"})
        words.insert(std::string("\"") + key + "\"");
    for (const char* name : cEvComCrash::kCrashTypeNames) words.insert(std::string("\"") + name + "\"");
    dictionary("crash_db", words);

    // The components inside a sphere event, written by the event writer.
    cEventSphere crashEvent;
    auto crash = std::make_unique<cEvComCrash>(&crashEvent);
    crash->mLife = 20;
    crash->mCrashType = cEvComCrash::CRASH_ROCK;
    crash->mCrashSubCode = "BigRock";
    crash->mCrashFlag = cEvComCrash::FLAG_NO_FX_HIT | cEvComCrash::FLAG_BEGIN_SCRIPT;
    crash->mCrashTravel = 2;
    crashEvent.addComponent(std::move(crash));
    cEventSphere attackEvent;
    auto attack = std::make_unique<cEvComAttack>(&attackEvent);
    attack->mAttackFlags |= cEvComAttack::FLAG_COLLISION_BG | cEvComAttack::FLAG_DIRECTION_UP;
    attack->mAttackDataName[0] = "Spike";
    attack->mAttackDataName[1] = "SpikeFast";
    attack->mRequireSpeed = 200.0f;
    auto sphere = std::make_unique<cEventAttackCollisionSphere>(0);
    sphere->mRadius = 49.6f;
    attack->addCollision(std::move(sphere));
    auto capsule = std::make_unique<cEventAttackCollisionCapsule>(0);
    capsule->mTopOffset = Vx::Vec3(0.0f, 100.0f, 0.0f);
    attack->addCollision(std::move(capsule));
    attack->addCollision(std::make_unique<cEventAttackCollisionObb>(0));
    attackEvent.addComponent(std::move(attack));
    for (const auto& [name, event] : {std::pair<const char*, cEventSphere*>{"crash.json", &crashEvent},
                                      std::pair<const char*, cEventSphere*>{"attack.json", &attackEvent}}) {
        std::string text = "{\n";
        event->writeShape(text, 3);
        event->writeEventJson(text);
        text += "\"_e\":0\n}\n";
        seed("event_json", name, text);
    }
    seed(
        "event_json", "attack_shapes.json",
        R"({"Event":[{"EvCom_Attack":[{"Collisions":[1,{"Type":"Cone"},{},{"Type":"OBB","mMinPoint":[]}],)"
        R"("Flag":"x,RequireStopEnd,","mRequireSpeed":"y"}],"EvCom_Crash":[{"mLife":"-1","CrashType":"Jelly",)"
        R"("CrashFlag":"NoCollision,zz","CrashTravel":"Nowhere","DamageType":"+"}]}],"mRadius":"50"})");
}

// The paddy's save block by its own writer: a small paddy of every kind of member, an empty
// one, and the paddy at points of its year (jumped to a step and captured).
void paddySaveSeeds() {
    const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
    Vx::sTimer timer(clock);
    Vx::cRandomPool pool(1, 2027);
    Vx::sFile file(1);
    sSpec spec;
    const auto texts = yoha::tools::writeSampleItemTables(2);
    std::vector<std::unique_ptr<Vx::cResourceCsv>> tables;
    const Vx::cResourceCsv* pointers[cSpecDb::kCategoryCount] = {};
    for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
        const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
        tables.push_back(std::make_unique<Vx::cResourceCsv>(text.data(), static_cast<uint32_t>(text.size()),
                                                            Vx::cPath(cSpecDb::kTablePaths[category])));
        pointers[category] = tables.back().get();
    }
    spec.getDb()->setup(pointers);
    const auto body = [](cBackupSpecTanbo& block) {
        std::vector<cBackupSpecTanbo*> blocks = {&block};
        return iBackupData::toBody(blocks);
    };

    cBackupSpecTanbo small;
    small.StatusIne.mProgress = 0.5f;
    small.StatusIne.Potential[5] = 1.0 / 3.0;
    small.Soil.Plow[0] = 0xff;
    small.Soil.Plow[1023] = 0x80;
    small.Soil.Stones = {{{0.5f, -0.25f}, 3.0f, 1.0f, 2}, {{0.0f, 0.0f}, 1.0f / 3.0f, 1.5f, 0}};
    small.Soil.LiveObjects = {{8, {0.125f, -0.5f}, 0.0f, 1.0f}};
    small.Soil.Ine.mPhase = 7;
    small.Soil.Inakabus = {{{-123.6f, 0.0f, 250.2f}, false}, {{499.0f, 2.0f, -500.0f}, true}};
    small.Soil.mInatabaCount = 4;
    small.Soil.HasaInataba[0] = 2;
    small.IneStates[4] = {0x1c, 0.5};
    small.Water = {0.5f, 15.0f, true, false};
    small.Manure.SuppleItems = {{spec.getDb()->getDatabase(0, Vx::hashString("Mat_0"), true), 3, {}},
                                {spec.getDb()->getDatabase(1, Vx::hashString("Meat_0"), true), 2, {30, 31}}};
    small.Manure.SuppleParameter.mValue[9] = -5;
    small.Soilworks = {{1, 0, 0.0f, 0}, {9, 6, 100.5f, 37}};
    small.Result.mSeijyuku_TemperatureDiff = cBackupSpecTanbo::kNotMeasured;
    small.Result.SkipPenalty[1] = 0.5f;
    small.SoilworkXp[9] = 9999.0f;
    const std::string smallText = body(small);
    seed("paddy_save", "small.json", smallText);
    cBackupSpecTanbo empty;
    seed("paddy_save", "empty.json", body(empty));

    cSpecTanbo& paddy = *spec.getTanbo();
    for (const uint8_t type : {0, 3, 4, 5, 7, 9, 10}) {
        cSpecTanbo::SOILWORK_REQUEST_T request;
        request.mSoilwork = type;
        request.mForcedCount = 60;
        paddy.setSoilwork(request);
        cBackupSpecTanbo block;
        paddy.capture(block);
        seed("paddy_save", "step" + std::to_string(type) + ".json", body(block));
    }

    std::set<std::string> words = {"\"SpecTanbo\"", "\"_f\"", "0x", "nan", "M:", "F:"};
    collectKeys(smallText, words);
    dictionary("paddy_save", words);
}

void sensorGeometrySeeds() {
    // The sensor areas' draw settings as the styles write them: both styles, one style only,
    // zeros; then shapes the reader must survive.
    cEvComSG_Polygon::setupDrawData();
    auto* kekkai = static_cast<cEvComSG_Polygon::cDrawData_Kekkai*>(
        cEvComSG_Polygon::getDrawData(cEvComSG_Polygon::DRAW_KEKKAI));
    auto* smoke = static_cast<cEvComSG_Polygon::cDrawData_PoisonSmoke*>(
        cEvComSG_Polygon::getDrawData(cEvComSG_Polygon::DRAW_POISON_SMOKE));
    seed("sensor_geometry_settings", "zeros.json", cEvComSG_Polygon::writeDrawSettings());
    kekkai->mDepthOffset = -2.5f;
    kekkai->mColor = Vx::Vec4(0.5f, 0.25f, 1.0f, 0.75f);
    kekkai->mEdgeFadePower = 3.0f;
    kekkai->mUvd_TexturePath = "Effect/Distort.zktex";
    kekkai->mUvd_UvSpeed = Vx::Vec2(2.0f, 3.0f);
    kekkai->mUvd_UvRepeat = Vx::Vec2(4.0f, 5.0f);
    kekkai->mUvd_Power = Vx::Vec2(0.01f, 0.02f);
    smoke->mDepthOffset = 1.0f;
    smoke->mColor = Vx::Vec4(0.2f, 0.8f, 0.1f, 0.5f);
    smoke->mEdgeFadePower = 2.0f;
    smoke->mDepthFadeDistance = 40.0f;
    smoke->mDepthFadePower = 1.5f;
    smoke->mBase_TexturePath = "Effect/Smoke.zktex";
    smoke->mBase_UvSpeed = Vx::Vec2(6.0f, 7.0f);
    smoke->mBase_UvRepeat = Vx::Vec2(8.0f, 9.0f);
    smoke->mUvd_TexturePath = "Effect/SmokeDistort.zktex";
    smoke->mUvd_UvSpeed = Vx::Vec2(10.0f, 11.0f);
    smoke->mUvd_UvRepeat = Vx::Vec2(12.0f, 13.0f);
    smoke->mUvd_Power = Vx::Vec2(14.0f, 15.0f);
    const std::string both = cEvComSG_Polygon::writeDrawSettings();
    seed("sensor_geometry_settings", "styles.json", both);
    std::string kekkaiOnly = "{\n\t\"Polygon\":{\n";
    kekkai->writeJson(kekkaiOnly, 2, true);
    seed("sensor_geometry_settings", "kekkai.json", kekkaiOnly + "\t}\n}\n");
    cEvComSG_Polygon::releaseDrawData();
    seed("sensor_geometry_settings", "shapes.json",
         R"({"Polygon":{"-":[{}],"Kekkai":[3],"PoisonSmoke":[{"mColor":"1,x","mDepthFadeDistance":"0",)"
         R"("mUvd_Power":["1"]}]}})");
    seed("sensor_geometry_settings", "not-object.json", R"({"Polygon":[{"Kekkai":[{}]}]})");
    std::set<std::string> words = {"\"Polygon\"", "\"-\"", "\"Kekkai\"", "\"PoisonSmoke\""};
    collectKeys(both, words);
    dictionary("sensor_geometry_settings", words);
}

void clockLayoutSeeds() {
    // A clock and its sky from the clock's own writer: two keyframe tables, the parts by name.
    Vx::sTask tasks(1);
    Vx::sHud hud;
    hud.setSettings(7, 0x1020);
    hud.setCreatorHook([](Vx::iHudCreator& creator) -> Vx::tHudBase* {
        if (creator.mClassHash == Vx::hashString("Clock")) return new tHudClock;
        if (creator.mClassHash == Vx::hashString("ClockSky")) return new tHudClockSky;
        return nullptr;
    });
    Vx::cHudGroup* group = hud.createGroup(1).get();
    auto* clock = dynamic_cast<tHudClock*>(Vx::cHudCreatorGroup(Vx::hashString("Clock"), group, 7).create());
    if (!clock) throw std::runtime_error("no clock widget");
    clock->mName = "Clock";
    clock->mHash = 0x300;
    clock->mSkyColorTop = {{0, Vx::Color(20, 30, 90, 255)},
                           {90, Vx::Color(120, 190, 255, 255)},
                           {180, Vx::Color(255, 140, 60, 255)},
                           {270, Vx::Color(5, 5, 30, 255)}};
    clock->mSkyColorBottom = {{0, Vx::Color(200, 120, 80, 255)}, {90, Vx::Color(200, 230, 255, 255)}};
    Vx::tHudBase* sky = Vx::cHudCreatorParent(Vx::hashString("ClockSky"), clock).create();
    sky->mName = "Sky";
    sky->mHash = 0x301;
    for (const char* name : {"Star", "Cloud0", "Cloud1", "Cloud2", "Cloud3", "Day1", "Day2", "Day3"}) {
        Vx::tHudBase* part = Vx::cHudCreatorParent(Vx::hashString("Texture"), clock).create();
        part->mName = name;
    }
    Vx::tHudBase* season = Vx::cHudCreatorParent(Vx::hashString("Font"), clock).create();
    season->mName = "Season";
    seed("hud_layout", "clock.json", group->buildLayoutText());
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: yoha-fuzz-seeds FUZZ_FOLDER\n");
        return 2;
    }
    gOut = fs::absolute(argv[1]);
    try {
        yoha::fuzz::enterTempFolder();
        archiveSeeds();
        saveAndConfigSeeds();
        tableSeeds();
        gameTableSeeds();
        questTableSeeds();
        bgSceneSeeds();
        itemTableSeeds();
        soilworkSeeds();
        defaultItemSeeds();
        attackSeeds();
        shotSeeds();
        hudLayoutSeeds();
        fontDataSeeds();
        hudTextSeeds();
        hudPresetSeeds();
        hudSetupSeeds();
        achieveTableSeeds();
        commonResourceSeeds();
        characterDatabaseSeeds();
        stageDatabaseSeeds();
        stageLoadSeeds();
        stageObjectSeeds();
        eventSeeds();
        crashSeeds();
        scriptSeeds();
        commandLineSeeds();
        effectSeeds();
        collisionGridSeeds();
        grassSeeds();
        modelOptionSeeds();
        lightAndShadowSeeds();
        waterMaterialSeeds();
        shikonAndLanternSeeds();
        textureSeeds();
        audioSeeds();
        paddySaveSeeds();
        itemObjectSeeds();
        waveRecordSeeds();
        sensorGeometrySeeds();
        clockLayoutSeeds();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yoha-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
