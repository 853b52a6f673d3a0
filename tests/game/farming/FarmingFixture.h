#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "game/character/BarePlayer.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmGrowBuff.h"
#include "farming/cSwPrmLive.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "farming/iSoilwork.h"
#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "table/cCsvTableWriter.h"

namespace yoha::test {

// A soilwork step of the tests' own: its type and deadline index are chosen by the test, it
// writes every call the paddy makes into a shared journal ("update 3", "evaluate 3", ...)
// and finishes and evaluates as the test's hooks say (no hook: never finishes by itself,
// evaluating does nothing but the journal line).
class TestSoilwork : public iSoilwork {
public:
    struct RECIPE_T {
        uint8_t mDeadlineIndex = kNoDeadline;
        // Asked after the shared test (deadline, state 3); true finishes the step.
        std::function<bool(TestSoilwork&)> mFinished;
        std::function<void(TestSoilwork&)> mEvaluate;
        // Types queued by evaluate, in order.
        std::vector<uint8_t> mNext;
    };

    TestSoilwork(uint8_t type, const RECIPE_T& recipe, cSpecTanboSoil* soil,
                 std::vector<std::string>& journal)
        : iSoilwork(soil), mType(type), mRecipe(recipe), mJournal(journal) {}

    uint8_t getType() const override { return mType; }
    uint8_t getDeadlineIndex() const override { return mRecipe.mDeadlineIndex; }
    void initialize() override { note("initialize"); }
    void update() override {
        iSoilwork::update();
        note("update");
    }
    bool isFinished() override {
        bool finished = iSoilwork::isFinished();
        if (!finished && mRecipe.mFinished) finished = mRecipe.mFinished(*this);
        note(finished ? (mbTimeOut ? "finished-timeout" : "finished") : "running");
        return finished;
    }
    void evaluate() override {
        note("evaluate");
        if (mRecipe.mEvaluate) mRecipe.mEvaluate(*this);
        for (uint8_t next : mRecipe.mNext) sSpec::get()->getTanbo()->requestSoilwork(next);
    }
    void onDeadline() override { note("onDeadline"); }

    void note(const char* what) const { mJournal.push_back(std::string(what) + " " + std::to_string(mType)); }

private:
    uint8_t mType;
    RECIPE_T mRecipe;
    std::vector<std::string>& mJournal;
};

// The farming tests' world: a game state set up by the test from the five paddy tables (CSV
// written by the table writer), the level table, the event flags and item tables farming
// reads; an in-game process (so deadlines act); a calendar the test moves; the seeded random
// pool of SpecFixture; the heroine as player character; and test steps made by recipe.
//
// Tables are written in SetUp from the m* writers below; a derived fixture changes them in
// editTables() before they are made resident and the game state is set up.
class FarmingFixture : public SpecFixture {
protected:
    // The tuning values every farming test can rely on (rows of SoilworkVarious.csv).
    static constexpr float kNutorientCapacity = 4000.0f;  // "Soil_Nutorient_Capacity"
    static constexpr float kEasyXpRate = 2.0f;            // "Diffic_Easy_XpRate"
    static constexpr int32_t kRiceMinDefault = 10;        // "GetRice_Min_Default"
    static constexpr int32_t kRiceMinYohauta = 30;        // "GetRice_Min_Yohauta"
    // The level table's rows: {mParameter, mEnemyAttack, mNutorient}.
    static constexpr float kLevelNutorient0 = 0.5f;

    FarmingFixture()
        : mVarious({"Code", "Type", "Values"}),
          mGrow({"Code", "Yield", "Taste", "Hardness", "Viscose", "Appearance", "Fragrance"}),
          mGrowBuff({"Code", "Yield", "Taste", "Hardness", "Viscose", "Appearance", "Fragrance"}),
          mLive({"Code", "Low", "High"}),
          mState({"Code", "Low", "High"}) {}

    void SetUp() override {
        SpecFixture::SetUp();
        mWorld.mbGameProcess = true;
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->getTeam(0).add(&mPlayer);
        iSoilwork::setCreateHook([this](uint8_t type, cSpecTanboSoil* soil) -> iSoilwork* {
            const auto it = mRecipes.find(type);
            if (it == mRecipes.end()) return nullptr;
            return new TestSoilwork(type, it->second, soil, mJournal);
        });
        writeDefaultTables();
        editTables();
        writeTables();
        beforeSetUp();
        makeSpec();
        mSpec->setup();
        mJournal.clear();
    }
    void TearDown() override {
        mSpec.reset();
        iSoilwork::setCreateHook(nullptr);
        for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, -1.0f);
        mCharacters.reset();
        SpecFixture::TearDown();
    }

    // Derived fixtures change the tables (m* writers, mLevelJson, mFlags, mItemTables) here.
    virtual void editTables() {}
    // Runs after the tables are resident, before the game state is built and set up.
    virtual void beforeSetUp() {}

    // --- tables ---

    void various(const std::string& code, const char* type, const std::string& values) {
        mVarious.addCells({code, type, values});
    }
    static std::vector<std::string> itemHeader(std::initializer_list<std::string> more) {
        std::vector<std::string> columns = {"Code",      "NameJp", "NameEn",    "CommentJp",
                                            "CommentEn", "Price",  "Container", "Icon"};
        columns.insert(columns.end(), more);
        return columns;
    }
    void writeDefaultTables() {
        various("Soil_Nutorient_Capacity", "float", "4000");
        various("Diffic_Easy_XpRate", "float", "2");
        various("GetRice_Min_Default", "int", "10");
        various("GetRice_Min_Yohauta", "int", "30");
        various("SkipPenalty_Syukaku", "float", "0.5");
        various("SkipPenalty_Dakkoku", "float", "0.25");
        various("Ine_ImprovePotential_Base", "float", "100");
        various("Ine_ImprovePotential_Soilwork", "float", "1");
        various("Ine_ImprovePotential_BaseRandom", "float", "0.1");
        various("Ine_ImprovePotential_Style", "float", "1.5 1.25 1 0.75");
        various("Ine_ImprovePotential_HpStyle_Hp", "float", "1.5");
        various("Ine_ImprovePotential_HpStyle_Vital", "float", "1.25");
        various("Ine_ImprovePotential_HpStyle_Other", "float", "0.5");
        various("Water_WeatherHour", "float", "-48 0 12 24");
        various("Water_ToiHour", "float", "6");
        various("LiveState_Power", "float", "1");
        mGrow.addCells({"Taokoshi_Plow_Enough", "100", "50", "0", "0", "25", "0"});
        mGrowBuff.addCells({"Live_Kaeru", "1.5", "1", "1", "1", "1", "1"});
        mGrowBuff.addCells({"State_Imochi", "0.5", "0.5", "1", "1", "1", "1"});
        mLive.addCells({"NutorientDrain_Konagi", "2"});
        mState.addCells({"KajyoSeiiku_Nutorient_Sub", "0.5"});
        mState.addCells({"Toufuku_Immunity_Sub", "0", "1"});
        mLevelJson = R"({"LevelData":[{"mParameter":"150","mEnemyAttack":"1","mNutorient":"0.5"},)"
                     R"({"mParameter":"300","mEnemyAttack":"1.5","mNutorient":"1"},)"
                     R"({"mParameter":"1000","mEnemyAttack":"2","mNutorient":"2"}]})";
        mFlags = {"FreePlay,bool,0,1,-",
                  "103_Inasaku_Begin,bool,0,1,-",
                  "201_InasakuComplete,bool,0,1,-",
                  "202_Inasaku2nd_Begin,bool,0,1,-",
                  "203_Yohauta_End,bool,0,1,-",
                  "305_Kappa_TanboHelp,bool,0,1,-"};
        tools::cCsvTableWriter material(itemHeader({"SubCategory"}));
        material.addRow({{"Code", "Nae"}, {"SubCategory", "Material"}});
        material.addRow({{"Code", "Wood"}, {"SubCategory", "Material"}});
        mItemTables.emplace(0, std::move(material));
    }
    void writeTables() {
        resident(cSwPrmVarious::kPath, mVarious.write());
        resident(cSwPrmGrow::kPath, mGrow.write());
        resident(cSwPrmGrowBuff::kPath, mGrowBuff.write());
        resident(cSwPrmLive::kPath, mLive.write());
        resident(cSwPrmState::kPath, mState.write());
        writeData("Param/Game/XpTable.json", mLevelJson);
        resident("Param/Game/EventFlag.csv", flagTable(mFlags));
        for (const auto& [category, table] : mItemTables)
            writeData(cSpecDb::kTablePaths[category], table.write());
    }

    // --- the game state ---

    cSpecTanbo& tanbo() { return *mSpec->getTanbo(); }
    cSpecDate& date() { return *mSpec->getDate(); }
    cSpecDb& db() { return *mSpec->getDb(); }
    cSpecEvent& event() { return *mSpec->getEvent(); }
    void setFlag(const std::string& name, bool value = true) { event().setFlagByName(name, value); }

    // Seedlings ("Nae") in the inventory, added or counted without the paddy.
    void giveSeedlings(uint16_t count) {
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = db().getDatabase(0, Vx::hashString("Nae"), true);
        request.mCount = count;
        request.mFlags = cSpecDb::ADD_NO_LOG | cSpecDb::ADD_NO_TICKET;
        ASSERT_NE(request.mpDatabase, nullptr);
        db().addItem(request);
    }
    int32_t seedlingCount() {
        const iDatabase* nae = db().getDatabase(0, Vx::hashString("Nae"), true);
        int32_t count = 0;
        for (const cDbItem* item : db().getItems())
            count += item->getDatabase() == nae ? item->getCount() : 0;
        return count;
    }
    int32_t seedlingStacks() {
        const iDatabase* nae = db().getDatabase(0, Vx::hashString("Nae"), true);
        int32_t stacks = 0;
        for (const cDbItem* item : db().getItems()) stacks += item->getDatabase() == nae ? 1 : 0;
        return stacks;
    }

    // n rice hills in the field (standing, all at its centre) in place of those there, with
    // the counters refreshed.
    void plantHills(size_t n) {
        cSpecTanboSoil& soil = *tanbo().getSoil();
        soil.Inakabus.clear();
        for (size_t i = 0; i < n; ++i) soil.Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
        soil.refreshInakabuCount();
    }

    // --- the calendar ---

    // Puts the calendar on a date; the next frame advances from there.
    void setDate(uint16_t year, int8_t season, int8_t day, float hour) {
        date().mDate.set(year, season, day, hour);
        date().mLastGameTime = date().getGameHours();
        date().mLastDayIndex = date().getDayIndex();
    }
    // Lets the clock run at a number of game hours per frame.
    void runClock(float hoursPerFrame) {
        date().mFlags &= ~(cSpecDate::FLAG_STOP | cSpecDate::FLAG_STOP2);
        date().mDayLength = 24.0f / (hoursPerFrame * 60.0f * 60.0f);
        mWorld.mGameDelta = 1.0f;
    }
    // One frame of the game state (the calendar, then the paddy and the rest).
    void frame() { mSpec->update(); }
    // Frames until the game hour reaches the target (at most maxFrames); returns the frames run.
    int runUntil(double gameHours, int maxFrames = 100000) {
        int frames = 0;
        while (date().getGameHours() < gameHours && frames < maxFrames) {
            frame();
            ++frames;
        }
        return frames;
    }
    static double hoursOf(int32_t year, int32_t season, int32_t day, float hour = 0.0f) {
        return ((year * 4.0 + season) * 3.0 + day) * 24.0 + hour;
    }

    // --- steps ---

    // Steps of a type are made as TestSoilwork by this recipe (the built-in steps otherwise).
    void recipe(uint8_t type, TestSoilwork::RECIPE_T recipe) { mRecipes[type] = std::move(recipe); }
    // The journal lines of one kind ("evaluate", ...), with their types, in order.
    std::vector<std::string> journalOf(const std::string& what) const {
        std::vector<std::string> lines;
        for (const std::string& line : mJournal) {
            if (line.rfind(what + " ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    // How often a journal line occurs ("evaluate 5").
    size_t journalCount(const std::string& line) const {
        return static_cast<size_t>(std::count(mJournal.begin(), mJournal.end(), line));
    }

    tools::cCsvTableWriter mVarious;
    tools::cCsvTableWriter mGrow;
    tools::cCsvTableWriter mGrowBuff;
    tools::cCsvTableWriter mLive;
    tools::cCsvTableWriter mState;
    std::string mLevelJson;
    std::vector<std::string> mFlags;
    std::map<uint8_t, tools::cCsvTableWriter> mItemTables;

    BarePlayer<tPlayer> mPlayer;
    std::unique_ptr<sCharacter> mCharacters;
    std::map<uint8_t, TestSoilwork::RECIPE_T> mRecipes;
    std::vector<std::string> mJournal;
};

}  // namespace yoha::test
