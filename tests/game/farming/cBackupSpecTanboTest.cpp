/*
 * Checks how a paddy's state becomes JSON text and comes back. A save goes from the live paddy
 * through capture() into a cBackupSpecTanbo and through writeJson() into text; a load goes through
 * iBackupData::fromBody() into a block and through apply() onto the paddy. The tests pin the exact
 * text of a filled block, a full round trip, what short, odd or out-of-range values turn into, and
 * that a damaged block changes nothing. Paddies are compared by their captured text, so what the
 * text rounds or leaves out is checked separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ManureFixture.h"
#include "farming/cBackupSpecTanbo.h"
#include "farming/cSoilworkDakkoku.h"
#include "state/iBackupData.h"

namespace yoha::test {
namespace {

// The paddy's save block on the manure's world (materials and foods that go into it).
class PaddySaveTest : public ManureFixture {
protected:
    // The block's text inside a save body.
    static std::string body(cBackupSpecTanbo& block) {
        // writeJson() ends its member with "}],\n", ready for a next block. The small "_f" member
        // after it takes up that comma, so the whole is valid JSON.
        std::string text = "{\n";
        block.writeJson(text, 1);
        text += "\t\"_f\":0\n}";
        return text;
    }
    // A block read from a body text (a fresh block, as a load makes).
    static cBackupSpecTanbo read(const std::string& text,
                                 const cBackupSpecTanbo& start = cBackupSpecTanbo()) {
        // The block begins as a copy of `start`, so a caller can preset values and then see which
        // ones reading replaced and which it left alone.
        cBackupSpecTanbo block(start);
        std::vector<cBackupSpecTanbo*> blocks = {&block};
        iBackupData::fromBody(blocks, "PaddySaveTest", text.data(), text.size());
        return block;
    }
    // The live paddy's state as save text, the yardstick for comparing two paddies. Differences
    // smaller than the text's rounding do not show up in it.
    std::string captured() {
        cBackupSpecTanbo block;
        tanbo().capture(block);
        return body(block);
    }

    // A paddy part-way through a year: two steps (the threshing one with bundles left), hills,
    // stones, weeds, a manure with supplements, states, water and a result.
    void buildPaddy() {
        // Steps the fixture may have added go first, so the saved list holds just the two added
        // here.
        tanbo().clearSoilworks();
        tanbo().addSoilwork(iSoilwork::TYPE_HASAHOSHI)->mBeginTime = 100.5f;
        auto* threshing = static_cast<cSoilworkDakkoku*>(tanbo().addSoilwork(iSoilwork::TYPE_DAKKOKU));
        threshing->mIneCount = 37;
        threshing->mTool = cSoilworkDakkoku::kToolKokibashi;
        tanbo().mHarvestCount = 2;
        tanbo().mIneLevel = 1.5f;
        tanbo().mSuishaBeginTime = 321.25f;
        // A third has no exact decimal form, so the round trip also covers a value the text has to
        // round.
        tanbo().SoilworkXp[3] = 1.0f / 3.0f;
        soil().Inakabus.clear();
        // The fractions are deliberate: the text keeps hill positions in whole units, so this hill
        // is saved as -124, 0, 250.
        soil().Inakabus.emplace_back(-123.6f, 0.0f, 250.2f);
        soil().Inakabus.emplace_back(400.0f, 2.0f, -17.0f);
        soil().Inakabus.back().mbCut = true;
        // mbCut was set directly on the hill, so the soil's own count has to be brought up to date
        // by hand; one of the two hills is still standing.
        soil().refreshInakabuCount();
        soil().Stones = {{0, 0.25f, -0.5f, 3.0f, 1.5f, 2}, {0, 0.0f, 0.125f, 0.5f, 1.0f, 1}};
        // Live object 8 is the weed, which is what makes the cast valid; the same index serves as
        // mType 8 in the block's LiveObjects.
        static_cast<cSpecTanboLiveWeed*>(soil().getLive(8))->Plants = {{0.25f, -0.25f, 1.0f, 0.75f}};
        // Both populations are exact in binary and fit in the six decimals of the text, so they
        // return unchanged.
        soil().getLive(8)->mPopulation = 0.0625;
        soil().getLive(2)->mPopulation = 0.5;
        // The first and the last of the 1024 bytes, so that a shift or a short row at either end
        // of the grid would show.
        soil().Plow[0] = 0xff;
        soil().Plow[1023] = 0x0a;
        soil().HasaInataba[3] = 2;
        // Three default bundles are enough, because the save holds their number and not their
        // places.
        soil().Inatabas.resize(3);
        soil().getIneGrow().setPhase(cSpecTanboIneGrow::PHASE_SEIJYUKU);
        // The record at mRecordIndex is the current one; the block has separate fields for today's
        // and yesterday's record.
        soil().getIneGrow().ParameterRecords[soil().getIneGrow().mRecordIndex][0] = 410;
        soil().getIneGrow().States[4].mFlag = 1;
        soil().getIneGrow().States[4].mOnset = 0.5;
        tanbo().getWater()->mVolume = 0.5f;
        tanbo().getWater()->mbStopperIn = false;
        // The third argument of putSlot() is the item table: 0 for materials, written with "M:",
        // and 1 for foods, written with "F:".
        putSlot(manure().SuppleItems[0], 0, "Mnr_Thirty", 3);
        putSlot(manure().SuppleItems[1], 1, "Grain_Hakumai", 2);
        // One store day per unit held, so two entries for a count of 2.
        manure().SuppleItems[1].StoreDays = {30, 31};
        manure().mSuppleKohaku = 40;
        manure().SuppleParameter.mValue[9] = -5;
        manure().AgingBegin.set(2, 1, 0, 10.5f);
        tanbo().getResult()->SkipPenalty[1] = 0.5f;
        tanbo().getResult()->mDakkoku_Tool = cSoilworkDakkoku::kToolKokibashi;
        tanbo().StatusIne->Potential[5] = 612.0;
    }
};

// The 32 "Plow" rows at depth 3, zeros but for the three given.
std::string plowRows(const std::string& first, const std::string& second, const std::string& last) {
    // One row is 32 bytes as 64 hex digits, and 32 rows make up the 1024 bytes. Byte n therefore
    // sits in row n / 32, at digit 2 * (n % 32). The last row goes without a comma.
    std::string text;
    for (int r = 0; r < 32; ++r) {
        const std::string row = r == 0 ? first : r == 1 ? second : r == 31 ? last : std::string(64, '0');
        text += "\t\t\t\t\"" + row + (r == 31 ? "\"\n" : "\",\n");
    }
    return text;
}

// One growth record element at depth 4.
std::string growthRecord(const char* totalTime, bool last) {
    // Just the total time varies between the records these tests expect; the other six values stay
    // at zero. `last` leaves out the comma after the closing brace.
    std::string text = "\t\t\t\t{\n\t\t\t\t\t\"mTotalTime\"\t: \"" + std::string(totalTime) + "\",\n";
    for (const char* name :
         {"mSunlight", "mTotalTemperature", "mStandardTemperature", "mWaterDepth", "mWeed"})
        text += "\t\t\t\t\t\"" + std::string(name) + "\"\t: \"0.000000\",\n";
    text += "\t\t\t\t\t\"mInsect\"\t: \"0.000000\"\n";
    return text + (last ? "\t\t\t\t}\n" : "\t\t\t\t},\n");
}

// Compares the complete text, so member order, tabs, commas and number formats are all fixed. A
// change to any of them in writeJson() has to be repeated in `expected`.
TEST_F(PaddySaveTest, WritesTheBlockTextExactly) {
    cBackupSpecTanbo block;
    block.StatusIne.mProgress = 0.5f;
    block.StatusIne.Potential[0] = 150.0;
    // Doubles are written with six decimals, so this gives 0.333333. Floats get at most four and
    // drop trailing zeros, so the same third in a stone's rotation gives 0.3333.
    block.StatusIne.Potential[5] = 1.0 / 3.0;
    block.Soil.Plow[0] = 0xff;
    // Index 33 is row 1, byte 1, hence "000a" at the start of the second row. Index 1023 is row
    // 31, byte 31, hence "80" after 62 zeros.
    block.Soil.Plow[33] = 0x0a;
    block.Soil.Plow[1023] = 0x80;
    block.Soil.Stones = {{{0.5f, -0.25f}, 3.0f, 1.0f, 2}, {{0.0f, 0.0f}, 1.0f / 3.0f, 1.5f, 0}};
    block.Soil.LiveObjects = {{8, {0.125f, -0.5f}, 0.0f, 1.0f}};
    block.Soil.Ine.mbStart = true;
    block.Soil.Ine.mPhase = 7;
    block.Soil.Ine.mBirth = 0.5f;
    block.Soil.Ine.ParameterRecordToday[0] = 410;
    block.Soil.Ine.mProgress = 1.25f;
    // The first hill is rounded to whole units, -123.6 to -124 and 250.2 to 250. The fourth number
    // of each written hill is its cut flag.
    block.Soil.Inakabus = {
        {{-123.6f, 0.0f, 250.2f}, false}, {{499.0f, 2.0f, -500.0f}, true}, {{0.0f, 0.0f, 0.0f}, false}};
    block.Soil.mSalt = 0.5f;
    block.Soil.mImmunity = 3.0f;
    block.Soil.Nutorient[0] = 2000.0;
    block.Soil.LiveForce[8] = 0.25;
    block.Soil.mInatabaCount = 4;
    block.Soil.HasaInataba[0] = 2;
    // Flags are written in hex and onsets as doubles: state 4 gives "0x1c" and "0.500000", while a
    // clear flag gives "0x0".
    block.IneStates[4] = {0x1c, 0.5};
    block.Water = {0.5f, 15.0f, true, false};
    block.Manure.AgingBegin = {2, 1, 0, 10.5f};
    // Store days go to a list of their own as "index:days". The material has none and gets no line
    // there, so the list holds just "1:30 31".
    block.Manure.SuppleItems = {{entry(0, "Mnr_Thirty"), 3, {}}, {entry(1, "Grain_Hakumai"), 2, {30, 31}}};
    block.Manure.SuppleParameter.mFlag = 0x12;
    block.Manure.SuppleParameter.mNutorientBalance[2] = 30;
    block.Manure.SuppleParameter.mValue[9] = -5;
    block.Manure.SuppleParameter.mSustain = -2;
    block.Manure.mbNoticeComplete = true;
    block.Manure.mSuppleKohaku = 40;
    // The fields are step type, tool, begin time and bundles left to thresh, in the order the text
    // lists them.
    block.Soilworks = {{1, 0, 0.0f, 0}, {9, 6, 100.5f, 37}};
    block.Result.IkuseiInfoes[0].mTotalTime = 24.0;
    block.Result.mFlag = 3;
    // The marker for a temperature difference that was not measured; it appears in the text as
    // 1000.
    block.Result.mSeijyuku_TemperatureDiff = cBackupSpecTanbo::kNotMeasured;
    block.Result.SkipPenalty[1] = 0.5f;
    block.Result.SkipPenalty[2] = 1.0f;
    block.mIneLevel = 0.5f;
    block.mNeedNutorient = 3.0f;
    block.mHarvestCount = 2;
    block.SoilworkXp[0] = 1.0f / 3.0f;
    block.SoilworkXp[9] = 9999.0f;

    std::string states;
    // The state list has a fixed length: all 15 are written, set or not, and the index in the
    // array tells which state it is.
    for (int k = 0; k < 15; ++k) {
        states += "\t\t\t{\n\t\t\t\t\"mFlag\"\t: \"" + std::string(k == 4 ? "0x1c" : "0x0") + "\",\n";
        states += "\t\t\t\t\"mOnset\"\t: \"" + std::string(k == 4 ? "0.500000" : "0.000000") + "\"\n";
        states += k == 14 ? "\t\t\t}\n" : "\t\t\t},\n";
    }
    const std::string infoes = growthRecord("24.000000", false) + growthRecord("0.000000", false) +
                               growthRecord("0.000000", false) + growthRecord("0.000000", true);
    const std::string d6 = "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000";
    // Values not set above pin the defaults of a fresh block, among them mDry 1, mSupplyCapacity
    // 8, mDakkoku_Tool 255, mTanboCountBase 1, mNaeSourceCount 50 and year 1 for ManuringBegin.
    const std::string expected =
        "\t\"SpecTanbo\":[{\n"
        "\t\t\"StatusIne\":[{\n"
        "\t\t\t\"mProgress\"\t: \"0.5\",\n"
        "\t\t\t\"Potential\"\t: \"150.000000 0.000000 0.000000 0.000000 0.000000 0.333333\"\n"
        "\t\t}],\n"
        "\t\t\"Soil\":[{\n"
        "\t\t\t\"Plow\":[\n" +
        plowRows("ff" + std::string(62, '0'), "000a" + std::string(60, '0'), std::string(62, '0') + "80") +
        "\t\t\t],\n"
        "\t\t\t\"Stones\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mPosition\"\t: \"0.5,-0.25\",\n"
        "\t\t\t\t\t\"mRotate\"\t: \"3\",\n"
        "\t\t\t\t\t\"mScale\"\t: \"1\",\n"
        "\t\t\t\t\t\"mKind\"\t: \"2\"\n"
        "\t\t\t\t},\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mPosition\"\t: \"0,0\",\n"
        "\t\t\t\t\t\"mRotate\"\t: \"0.3333\",\n"
        "\t\t\t\t\t\"mScale\"\t: \"1.5\",\n"
        "\t\t\t\t\t\"mKind\"\t: \"0\"\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n"
        "\t\t\t\"LiveObjects\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"mType\"\t: \"8\",\n"
        "\t\t\t\t\t\"mPosition\"\t: \"0.125,-0.5\",\n"
        "\t\t\t\t\t\"mRotate\"\t: \"0\",\n"
        "\t\t\t\t\t\"mScale\"\t: \"1\"\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n"
        "\t\t\t\"Ine\":[{\n"
        "\t\t\t\t\"mbStart\"\t: \"1\",\n"
        "\t\t\t\t\"mbIkubyo\"\t: \"0\",\n"
        "\t\t\t\t\"mBirthYear\"\t: \"0\",\n"
        "\t\t\t\t\"mBirth\"\t: \"0.5\",\n"
        "\t\t\t\t\"mPhase\"\t: \"7\",\n"
        "\t\t\t\t\"mPhaseRate\"\t: \"0\",\n"
        "\t\t\t\t\"mDryRate\"\t: \"0\",\n"
        "\t\t\t\t\"mSunshineHours\"\t: \"0\",\n"
        "\t\t\t\t\"mTotalTemperature\"\t: \"0.000000\",\n"
        "\t\t\t\t\"mStandardTemperature\"\t: \"0.000000\",\n"
        "\t\t\t\t\"mNightTotalTemperature\"\t: \"0.000000\",\n"
        "\t\t\t\t\"mNightStandardTemperature\"\t: \"0.000000\",\n"
        "\t\t\t\t\"mNoNutorientElapse\"\t: \"0\",\n"
        "\t\t\t\t\"mNoNutorientTotal\"\t: \"0\",\n"
        "\t\t\t\t\"ParameterRecordToday\"\t: \"410 0 0 0 0 0\",\n"
        "\t\t\t\t\"ParameterRecordYesterday\"\t: \"0 0 0 0 0 0\",\n"
        "\t\t\t\t\"mRecordDay\"\t: \"0\",\n"
        "\t\t\t\t\"mProgress\"\t: \"1.25\",\n"
        "\t\t\t\t\"Potential\"\t: \"" +
        d6 +
        "\"\n"
        "\t\t\t}],\n"
        "\t\t\t\"Inakabus\":[\n"
        "\t\t\t\t\"-124,0,250,0\",\n"
        "\t\t\t\t\"499,2,-500,1\",\n"
        "\t\t\t\t\"0,0,0,0\"\n"
        "\t\t\t],\n"
        "\t\t\t\"mDry\"\t: \"1\",\n"
        "\t\t\t\"mSalt\"\t: \"0.5\",\n"
        "\t\t\t\"mImmunity\"\t: \"3\",\n"
        "\t\t\t\"mImmunityBegin\"\t: \"0\",\n"
        "\t\t\t\"Nutorient\"\t: \"2000.000000 0.000000 0.000000\",\n"
        "\t\t\t\"LiveForce\"\t: \"0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
        "0.250000 0.000000 0.000000 0.000000\",\n"
        "\t\t\t\"mInatabaCount\"\t: \"4\",\n"
        "\t\t\t\"HasaInataba\"\t: \"2 0 0 0 0 0 0 0 0 0\"\n"
        "\t\t}],\n"
        "\t\t\"IneStates\":[\n" +
        states +
        "\t\t],\n"
        "\t\t\"Water\":[{\n"
        "\t\t\t\"mVolume\"\t: \"0.5\",\n"
        "\t\t\t\"mTemperature\"\t: \"15\",\n"
        "\t\t\t\"mbStopperIn\"\t: \"1\",\n"
        "\t\t\t\"mbStopperOut\"\t: \"0\"\n"
        "\t\t}],\n"
        "\t\t\"Manure\":[{\n"
        "\t\t\t\"AgingBegin\":[{\n"
        "\t\t\t\t\"mYear\"\t: \"2\",\n"
        "\t\t\t\t\"mMonth\"\t: \"1\",\n"
        "\t\t\t\t\"mDay\"\t: \"0\",\n"
        "\t\t\t\t\"mTime\"\t: \"10.5\"\n"
        "\t\t\t}],\n"
        "\t\t\t\"ManuringBegin\":[{\n"
        "\t\t\t\t\"mYear\"\t: \"1\",\n"
        "\t\t\t\t\"mMonth\"\t: \"0\",\n"
        "\t\t\t\t\"mDay\"\t: \"0\",\n"
        "\t\t\t\t\"mTime\"\t: \"0\"\n"
        "\t\t\t}],\n"
        "\t\t\t\"SuppleItems\":[\n"
        "\t\t\t\t\"M:Mnr_Thirty:3\",\n"
        "\t\t\t\t\"F:Grain_Hakumai:2\"\n"
        "\t\t\t],\n"
        "\t\t\t\"SuppleItemsStoreDay\":[\n"
        "\t\t\t\t\"1:30 31\"\n"
        "\t\t\t],\n"
        "\t\t\t\"SuppleParameter\":[{\n"
        "\t\t\t\t\"mFlag\"\t: \"0x12\",\n"
        "\t\t\t\t\"NutorientBalance\"\t: \"0 0 30\",\n"
        "\t\t\t\t\"mNutorient\"\t: \"0\",\n"
        "\t\t\t\t\"Value\"\t: \"0 0 0 0 0 0 0 0 0 -5\",\n"
        "\t\t\t\t\"mSustain\"\t: \"-2\",\n"
        "\t\t\t\t\"CurePollutionLevel\"\t: \"0 0 0 0 0 0 0 0\"\n"
        "\t\t\t}],\n"
        "\t\t\t\"ManuringParameter\":[{\n"
        "\t\t\t\t\"mFlag\"\t: \"0x0\",\n"
        "\t\t\t\t\"NutorientBalance\"\t: \"0 0 0\",\n"
        "\t\t\t\t\"mNutorient\"\t: \"0\",\n"
        "\t\t\t\t\"Value\"\t: \"0 0 0 0 0 0 0 0 0 0\",\n"
        "\t\t\t\t\"mSustain\"\t: \"0\",\n"
        "\t\t\t\t\"CurePollutionLevel\"\t: \"0 0 0 0 0 0 0 0\"\n"
        "\t\t\t}],\n"
        "\t\t\t\"mbNoticeComplete\"\t: \"1\",\n"
        "\t\t\t\"mSupplyCapacity\"\t: \"8\",\n"
        "\t\t\t\"mSuppleKohaku\"\t: \"40\"\n"
        "\t\t}],\n"
        "\t\t\"Soilworks\":[\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mSoilwork\"\t: \"1\",\n"
        "\t\t\t\t\"mTool\"\t: \"0\",\n"
        "\t\t\t\t\"mBeginTime\"\t: \"0\",\n"
        "\t\t\t\t\"mDakkoku_IneCount\"\t: \"0\"\n"
        "\t\t\t},\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mSoilwork\"\t: \"9\",\n"
        "\t\t\t\t\"mTool\"\t: \"6\",\n"
        "\t\t\t\t\"mBeginTime\"\t: \"100.5\",\n"
        "\t\t\t\t\"mDakkoku_IneCount\"\t: \"37\"\n"
        "\t\t\t}\n"
        "\t\t],\n"
        "\t\t\"Result\":[{\n"
        "\t\t\t\"IkuseiInfoes\":[\n" +
        infoes +
        "\t\t\t],\n"
        "\t\t\t\"mFlag\"\t: \"0x3\",\n"
        "\t\t\t\"mTaokoshi_PlowRate\"\t: \"0\",\n"
        "\t\t\t\"mTaokoshi_StoneErase\"\t: \"0\",\n"
        "\t\t\t\"mSenbetsu_Tool\"\t: \"0\",\n"
        "\t\t\t\"mSenbetsu_WeightRate\"\t: \"0\",\n"
        "\t\t\t\"mIkubyo_Tool\"\t: \"0\",\n"
        "\t\t\t\"mIkubyo_TotalTemperature\"\t: \"0.000000\",\n"
        "\t\t\t\"mIkubyo_StandardTemperature\"\t: \"0.000000\",\n"
        "\t\t\t\"mYoha_Day\"\t: \"0\",\n"
        "\t\t\t\"mYoha_Interval\"\t: \"0\",\n"
        "\t\t\t\"mSeijyuku_TemperatureDiff\"\t: \"1000\",\n"
        "\t\t\t\"mSyukaku_Day\"\t: \"0\",\n"
        "\t\t\t\"mHasahoshi_DryRate\"\t: \"0\",\n"
        "\t\t\t\"mDakkoku_Tool\"\t: \"255\",\n"
        "\t\t\t\"mDakkoku_Time\"\t: \"0\",\n"
        "\t\t\t\"mMomisuri_Time\"\t: \"0\",\n"
        "\t\t\t\"mMomisuri_SeimaiBuai\"\t: \"0\",\n"
        "\t\t\t\"SkipPenalty\"\t: \"0 0.5 1\"\n"
        "\t\t}],\n"
        "\t\t\"mIneLevel\"\t: \"0.5\",\n"
        "\t\t\"mNeedNutorient\"\t: \"3\",\n"
        "\t\t\"mHarvestCount\"\t: \"2\",\n"
        "\t\t\"mTanboCountBase\"\t: \"1\",\n"
        "\t\t\"mNaeSourceCount\"\t: \"50\",\n"
        "\t\t\"mSuishaBeginTime\"\t: \"0\",\n"
        "\t\t\"SoilworkXp\"\t: \"0.3333 0 0 0 0 0 0 0 0 9999\"\n"
        "\t}],\n";
    std::string text;
    // The depth of 1 puts one tab before "SpecTanbo"; nested members add one tab per level.
    block.writeJson(text, 1);
    EXPECT_EQ(text, expected);

    // Empty lists: the opening line directly followed by the closing line.
    cBackupSpecTanbo empty;
    std::string emptyText;
    empty.writeJson(emptyText, 1);
    for (const char* list : {"Stones", "LiveObjects", "Inakabus", "SuppleItems", "SuppleItemsStoreDay"})
        EXPECT_TRUE(contains(emptyText, "\t\t\t\"" + std::string(list) + "\":[\n\t\t\t],\n")) << list;
    // Checked apart from the loop because this list sits one level higher, with two tabs instead
    // of three.
    EXPECT_TRUE(contains(emptyText, "\t\t\"Soilworks\":[\n\t\t],\n"));
    picojson::value root;
    // picojson::parse() returns its error message, so an empty string means the text was accepted.
    EXPECT_TRUE(picojson::parse(root, body(block)).empty());
}

// Saves a filled paddy, spoils the live one, then loads the text over it. Spoiling comes between
// the two because otherwise an apply() that did nothing would pass as well.
TEST_F(PaddySaveTest, CaptureWriteReadApplyGivesTheSamePaddy) {
    buildPaddy();
    cBackupSpecTanbo saved;
    tanbo().capture(saved);
    const std::string text = body(saved);
    // Has to be taken before the paddy is changed below, since it is the state the load must bring
    // back.
    const std::string before = captured();

    // Another paddy in its place: a new year, other values everywhere.
    tanbo().setSoilwork({1, iSoilwork::TYPE_YOHA, 0, 0});
    tanbo().mHarvestCount = 0;
    manure().reset();
    tanbo().getResult()->SkipPenalty[1] = 0.0f;
    tanbo().StatusIne->Potential[5] = 150.0;

    cBackupSpecTanbo loaded = read(text);
    tanbo().apply(loaded);
    // Equal despite the rounding: a hill at -123.6 and the loaded one at -124 are both written as
    // -124, and a third and 0.3333 are both written as 0.3333.
    EXPECT_EQ(captured(), before);

    // What the text does not carry is drawn anew: hills stand where they stood (to the unit
    // the text keeps), bundles lie in the field's middle part.
    ASSERT_EQ(soil().Inakabus.size(), 2u);
    EXPECT_EQ(soil().Inakabus[0].mMatrix.r3.x, -124.0f);
    EXPECT_EQ(soil().Inakabus[0].mMatrix.r3.z, 250.0f);
    // The cut flag came back too: of two hills, one counts as standing.
    EXPECT_EQ(soil().getStandingHillCount(), 1);
    ASSERT_EQ(soil().Inatabas.size(), 3u);
    for (const cSpecTanboInataba& bundle : soil().Inatabas) {
        EXPECT_TRUE(bundle.mbActive);
        // Places are drawn at load time, so a range is checked here instead of exact coordinates.
        EXPECT_LE(std::fabs(bundle.mPosition.mCurrent.z), cSpecTanboInataba::kSettleHalf);
    }
    auto* threshing = static_cast<cSoilworkDakkoku*>(tanbo().getSoilwork(iSoilwork::TYPE_DAKKOKU));
    ASSERT_NE(threshing, nullptr);
    EXPECT_EQ(threshing->mIneCount, 37);
    EXPECT_EQ(threshing->mTool, cSoilworkDakkoku::kToolKokibashi);
    EXPECT_FLOAT_EQ(tanbo().mSuishaBeginTime, 321.25f) << "taken back after the deadlines cleared it";
    // The live result holds NaN for "not measured" while the text holds 1000, so the value is
    // converted in both directions. NaN equals nothing, not even itself, hence isnan().
    EXPECT_TRUE(std::isnan(tanbo().getResult()->mSeijyuku_TemperatureDiff));
    EXPECT_TRUE(contains(text, "\"mSeijyuku_TemperatureDiff\"\t: \"1000\""));
    EXPECT_EQ(manure().SuppleItems[1].StoreDays, (std::vector<int32_t>{30, 31}));
    // A live slot stores the hash of the item's code, while the save names the item by its text.
    EXPECT_EQ(manure().SuppleItems[0].mCode, Vx::hashString("Mnr_Thirty"));
}

// Each case reads a "SpecTanbo" member into a fresh block and applies it to the paddy built
// above.
TEST_F(PaddySaveTest, ReadingFillsTheBlockByItsRules) {
    // One row of the table. `check` runs after apply(), so it can look at the block as read and at
    // the live paddy; that shows which of the two stages enforces a rule.
    struct CASE_T {
        const char* name;
        std::string member;  // the members inside "SpecTanbo":[{ ... }]
        std::function<void(const cBackupSpecTanbo&)> check;
        // The block the text is read into, when not a fresh one.
        std::function<void(cBackupSpecTanbo&)> start = nullptr;
    };
    // The day index of the date the world stands at, which apply() gives to food saved without
    // store days.
    const std::string today = std::to_string(GAMEDATE_T{2, 1, 0, 10.0f}.getDayIndex());
    const std::vector<CASE_T> cases = {
        {"no result", "\"mHarvestCount\":\"3\"",
         [this](const cBackupSpecTanbo& b) {
             // Without a "Result" member the block keeps its constructed values, where the
             // threshing tool is 255 and the other tools are 0. Applying it overwrites the tool
             // and the 0.5 penalty set by buildPaddy().
             EXPECT_EQ(b.Result.mDakkoku_Tool, 255);
             EXPECT_EQ(b.Result.mSenbetsu_Tool, 0);
             EXPECT_EQ(b.Result.SkipPenalty[1], 0.0f);
             EXPECT_EQ(tanbo().getResult()->mDakkoku_Tool, 255);
             EXPECT_EQ(tanbo().getResult()->mIkubyo_Tool, 0);
             EXPECT_EQ(tanbo().getResult()->SkipPenalty[1], 0.0f);
             EXPECT_EQ(tanbo().mHarvestCount, 3);
         }},
        {"lists missing", "\"mHarvestCount\":\"3\"",
         [this](const cBackupSpecTanbo&) {
             // A list absent from the text counts as empty, and apply() replaces instead of
             // merging: the stones, hills, weeds, supplements and steps from buildPaddy() are
             // gone.
             EXPECT_TRUE(soil().Stones.empty());
             EXPECT_TRUE(soil().Inakabus.empty());
             EXPECT_TRUE(static_cast<cSpecTanboLiveWeed*>(soil().getLive(8))->Plants.empty());
             EXPECT_EQ(manure().SuppleItems[0].mCode, 0u);
             EXPECT_EQ(tanbo().getSoilworkCount(), 0u);
         }},
        {"step of type 11",
         "\"Soilworks\":[{\"mSoilwork\":\"11\"},{\"mSoilwork\":\"8\",\"mBeginTime\":\"5\"}]",
         [this](const cBackupSpecTanbo& b) {
             // Reading keeps both steps; it is apply() that passes over type 11 and still adds the
             // step after it.
             EXPECT_EQ(b.Soilworks.size(), 2u);
             ASSERT_EQ(tanbo().getSoilworkCount(), 1u);
             ASSERT_NE(tanbo().getSoilwork(8), nullptr);
             EXPECT_FLOAT_EQ(tanbo().getSoilwork(8)->mBeginTime, 5.0f);
         }},
        {"store days",
         "\"Manure\":[{\"SuppleItems\":[\"M:Mnr_Thirty:2\",\"M:Gone:4\",\"F:Grain_Hakumai:3\"],"
         "\"SuppleItemsStoreDay\":[\"0:7 8\",\"2:9\",\"5:1 2\",\"no colon\"]}]",
         [this, today](const cBackupSpecTanbo& b) {
             // Store day indices count the supplements left after dropping. "M:Gone" falls out, so
             // the grain moves from place 2 to 1, and "2:9" points past the end. "5:1 2" and the
             // entry without a colon have no effect either.
             ASSERT_EQ(b.Manure.SuppleItems.size(), 2u) << "the removed item is dropped";
             EXPECT_EQ(b.Manure.SuppleItems[0].StoreDays, (std::vector<int32_t>{7, 8}));
             EXPECT_TRUE(b.Manure.SuppleItems[1].StoreDays.empty()) << "index 2 names no supplement read";
             EXPECT_EQ(manure().SuppleItems[1].mCode, Vx::hashString("Grain_Hakumai"));
             // Three units held, so three entries, each with today's index.
             EXPECT_EQ(manure().SuppleItems[1].StoreDays,
                       (std::vector<int32_t>(3, static_cast<int32_t>(std::stoi(today)))))
                 << "food without store days is stored today";
         }},
        {"populations", "\"Soil\":[{\"LiveForce\":\"1.5 -2 0.25 nan\"}]",
         [this](const cBackupSpecTanbo&) {
             // A population is a share from 0 to 1: 1.5 comes down to 1, -2 goes up to 0, and NaN,
             // which no plain comparison would catch, becomes 0.
             EXPECT_EQ(soil().getPopulation(0), 1.0);
             EXPECT_EQ(soil().getPopulation(1), 0.0);
             EXPECT_EQ(soil().getPopulation(2), 0.25);
             EXPECT_EQ(soil().getPopulation(3), 0.0);
         }},
        {"out of range counts",
         "\"Manure\":[{\"mSupplyCapacity\":\"200\"}],\"Soil\":[{\"Ine\":[{\"mPhase\":\"40\"}],"
         "\"HasaInataba\":\"9 1\",\"mInatabaCount\":\"255\"}]",
         [this](const cBackupSpecTanbo& b) {
             // Reading takes the number as it stands, and the limits come with apply(): capacity
             // 200 ends as 8, phase 40 as 8, a rack count of 9 as 2, and 255 bundles as
             // kMaxBundles.
             EXPECT_EQ(b.Manure.mSupplyCapacity, 200);
             EXPECT_EQ(manure().mSupplyCapacity, 8);
             EXPECT_EQ(soil().getIneGrow().getPhase(), 8);
             EXPECT_EQ(soil().HasaInataba[0], 2);
             EXPECT_EQ(soil().HasaInataba[1], 1);
             EXPECT_EQ(soil().Inatabas.size(), cSpecTanboSoil::kMaxBundles);
         }},
        {"short and bad plough rows",
         "\"Soil\":[{\"Plow\":[\"ff0\",\"zz7fx1" + std::string(60, '1') + "ab\",\"\"]}]",
         [this](const cBackupSpecTanbo&) {
             // The block starts filled with 0x55, which tells bytes reading never touched from
             // bytes it set to 0. In "ff0" the first pair fills byte 0, and the lone digit leaves
             // byte 1 as it was.
             EXPECT_EQ(soil().Plow[0], 0xff);
             EXPECT_EQ(soil().Plow[1], 0x55) << "half a pair fills nothing";
             EXPECT_EQ(soil().Plow[32], 0) << "not hex";
             EXPECT_EQ(soil().Plow[33], 0x7f);
             EXPECT_EQ(soil().Plow[34], 0) << "one digit of the pair is not hex";
             // The second row is 68 characters long. Its first 64 are "zz", "7f", "x1" and 29
             // pairs of "11", so byte 31 of the row, index 63, is 0x11; the final "ab" lies beyond
             // the cut.
             EXPECT_EQ(soil().Plow[63], 0x11) << "characters past 64 are not used";
             EXPECT_EQ(soil().Plow[64], 0x55) << "an empty row fills nothing";
             EXPECT_EQ(soil().Plow[1023], 0x55) << "rows the list does not reach";
         },
         [](cBackupSpecTanbo& b) { std::fill(std::begin(b.Soil.Plow), std::end(b.Soil.Plow), 0x55); }},
        {"hills and numbers",
         "\"Soil\":[{\"Inakabus\":[\"1,2\",\"10,0,-20,1x\",\"600,0,0,0\"]}],"
         "\"SoilworkXp\":\"5  7\",\"mSuishaBeginTime\":\"0x10\"",
         [this](const cBackupSpecTanbo& b) {
             // Malformed hills are kept, not dropped: "1,2" is too short and lands at x 0, "1x"
             // still reads as cut, and x 600 is pulled back to the field's edge at 500.
             ASSERT_EQ(soil().Inakabus.size(), 3u);
             EXPECT_EQ(soil().Inakabus[0].mMatrix.r3.x, 0.0f);
             EXPECT_TRUE(soil().Inakabus[1].mbCut);
             EXPECT_EQ(soil().Inakabus[2].mMatrix.r3.x, 500.0f);
             // A run of blanks separates like a single one, so 7 lands in slot 1 and not in slot
             // 2.
             EXPECT_EQ(b.SoilworkXp[0], 5.0f);
             EXPECT_EQ(b.SoilworkXp[1], 7.0f);
             EXPECT_EQ(b.SoilworkXp[2], 0.0f);
             // Hex notation is accepted for a float field as well: 0x10 is 16.
             EXPECT_FLOAT_EQ(b.mSuishaBeginTime, 16.0f);
         }},
    };
    // The paddy is rebuilt for each case, so nothing applied by one can help or hurt the next, and
    // a value missing from the text has something to overwrite.
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        buildPaddy();
        cBackupSpecTanbo start;
        if (c.start) c.start(start);
        const cBackupSpecTanbo block = read("{\"SpecTanbo\":[{" + c.member + "}]}", start);
        tanbo().apply(block);
        c.check(block);
    }
}

// A type error anywhere in the block must discard all of it, not just the member at fault.
TEST_F(PaddySaveTest, DamagedOrMissingBlocksAreLogged) {
    buildPaddy();
    const std::string before = captured();
    cBackupSpecTanbo kept;
    tanbo().capture(kept);

    // "Soil" as a text: logged, the block keeps every value it had.
    restartLogger();
    // Each text has one member of the wrong JSON type. The first two also carry a valid
    // mHarvestCount of 9, once after and once before the bad member; it must not get through in
    // either order, as a partly read block would mix two saves.
    for (const std::string member :
         {"\"Soil\":\"1\",\"mHarvestCount\":\"9\"", "\"mHarvestCount\":\"9\",\"Soilworks\":[\"1\"]",
          "\"Manure\":[{\"AgingBegin\":{}}]", "\"Soil\":[{\"Plow\":[1]}]", "\"Result\":[{\"mFlag\":[]}]"}) {
        // Reading into a copy of the captured block means that a rejected text leaves exactly the
        // paddy's own state to apply.
        const cBackupSpecTanbo block = read("{\"SpecTanbo\":[{" + member + "}]}", kept);
        tanbo().apply(block);
        EXPECT_EQ(captured(), before) << member;
    }
    // The local variable hides the fixture's log() from its own initializer on, so the call needs
    // this->.
    const std::string log = this->log();
    EXPECT_TRUE(
        contains(log, "cBackupSpecTanbo::readJson: Json type error : Soil is not an array of one object"))
        << log;
    EXPECT_TRUE(contains(log, "Json type error : Soilworks holds an element that is not an object")) << log;

    // No "SpecTanbo": the findObject line, and the block as constructed.
    mark();
    // A save body without this block is no type error: it gets a log line of its own, and the
    // block stays as it was constructed.
    const cBackupSpecTanbo none = read("{\"SpecNpc\":[{}]}");
    EXPECT_TRUE(contains(logSinceMark(), "iBackupData::findObject: Object not found (SpecTanbo)"));
    cBackupSpecTanbo constructed;
    // body() takes a non-const reference, so the const block has to be copied before it can be
    // written.
    cBackupSpecTanbo copy(none);
    EXPECT_EQ(body(copy), body(constructed));
}

}  // namespace
}  // namespace yoha::test
