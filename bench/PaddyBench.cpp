// One frame of the paddy in the growing step: water, soil, the twelve living things (all
// active, every rule's coefficient rows present), the crop's growth codes, both buff vectors,
// the fifteen damage states and a spread manure releasing its nutrients. The baseline makes
// the same number of row lookups by pre-computed hash in a plain std::unordered_map, with six
// multiply-adds per row, in a plain loop.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AllocCounter.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmGrowBuff.h"
#include "farming/cSwPrmLive.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "file/sFile.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "table/GrowthCodeNames.h"

namespace {

// A data folder with the five paddy tables (every growth code, every living thing's and
// damage state's buff row, every state coefficient), the level table and the event flags;
// the game state set up from it, the paddy in the growing step with a living crop.
class PaddyData {
public:
    PaddyData() {
        char pattern[] = "/tmp/yoha-bench-paddy-XXXXXX";
        mDir = mkdtemp(pattern);
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mDir);
        std::filesystem::create_directories("dataWin/Param/Game");

        std::string various = "Code,Type,Values\r";
        for (const char* row :
             {"Soil_Nutorient_Capacity,float,4000", "Ine_ImprovePotential_Base,float,1",
              "Ine_ImprovePotential_Soilwork,float,0.01", "LiveState_Power,float,1", "Soil_DryHour,float,12",
              "Soil_WetHour,float,6", "Water_WeatherHour,float,-48 0 12 24", "Water_ToiHour,float,6",
              "Work_Taokoshi_NoPlowImmunity,float,0.5", "Manure_KohakuToNutorient,float,2",
              "Manure_NutorientBase,float,0.01", "Manure_NutorientBase_Easy,float,0.02"})
            various += std::string(row) + "\r";
        std::string grow = "Code,Yield,Taste,Hardness,Viscose,Appearance,Fragrance\r";
        int i = 0;
        for (const std::string& code : yoha::tools::growCodeNames()) {
            grow += Vx::formatString("%s,%d,%d,3,4,5,6\r", code.c_str(), 1 + i % 7, 2 + i % 5);
            ++i;
        }
        std::string buff = "Code,Yield,Taste,Hardness,Viscose,Appearance,Fragrance\r";
        for (const char* name : cSpecTanbo::kLiveNames)
            buff += Vx::formatString("Live_%s,1.1,0.9,1,1.05,0.95,1\r", name);
        for (const char* name : cSpecTanbo::kStateNames)
            buff += Vx::formatString("State_%s,0.9,0.8,1,0.95,0.9,1\r", name);
        std::string live = "Code,Low,High\r";
        for (const char* name : cSpecTanbo::kLiveNames) {
            live += Vx::formatString("NutorientDrain_%s,0.1\r", name);
            live += Vx::formatString("Fecundity_%s,0.5,0.25\r", name);
        }
        for (const std::string& row : yoha::tools::liveRowNames()) live += row + ",0.01,0.02\r";
        std::string states = "Code,Low,High\r";
        for (const std::string& row : yoha::tools::stateRowNames())
            states += Vx::formatString("%s,0.001,0.002\r", row.c_str());
        states += "Engai_Sub_Kakenagashi_Soil,0.001,0.002\r";
        write("dataWin/" + std::string(cSwPrmVarious::kPath), various);
        write("dataWin/" + std::string(cSwPrmGrow::kPath), grow);
        write("dataWin/" + std::string(cSwPrmGrowBuff::kPath), buff);
        write("dataWin/" + std::string(cSwPrmLive::kPath), live);
        write("dataWin/" + std::string(cSwPrmState::kPath), states);
        write("dataWin/Param/Game/EventFlag.csv", "Name,Type,Default,Target,Scenario\rFreePlay,bool,0,1,-\r");
        write(
            "dataWin/Param/Game/XpTable.json",
            R"({"LevelData":[{"mParameter":"150","mNutorient":"0.5"},{"mParameter":"300","mNutorient":"1"}]})");

        Vx::setDataRoot("dataWin");
        mPool = std::make_unique<Vx::cRandomPool>(1, 7);
        mFile = std::make_unique<Vx::sFile>(1);
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        for (const char* path : {"Param/Game/EventFlag.csv", cSwPrmVarious::kPath, cSwPrmGrow::kPath,
                                 cSwPrmGrowBuff::kPath, cSwPrmLive::kPath, cSwPrmState::kPath})
            mFile->read(Vx::cPath(path), sync);
        mSpec = std::make_unique<sSpec>();
        mSpec->setup();
        // Past the assisted years, so every damage state runs its rule.
        mSpec->getEvent()->setFlagByName("FreePlay", true);
        cSpecTanbo& tanbo = *mSpec->getTanbo();
        tanbo.mHarvestCount = 3;
        tanbo.clearSoilworks();
        tanbo.addSoilwork(iSoilwork::TYPE_IKUSEI);
        cSpecDate& date = *mSpec->getDate();
        // Summer's last day: every living thing is active.
        date.mDate.set(2, 1, 2, 11.0f);
        date.updateSun();
        tanbo.getWater()->mVolume = 0.2f;
        tanbo.getWater()->mbHold = true;
        cSpecTanboSoil& soil = *tanbo.getSoil();
        for (uint8_t kind = 0; kind < cSpecTanboSoil::kLiveCount; ++kind)
            soil.getLive(kind)->mPopulation = 0.3;
        // Standing hills, so the rice pests run their rules.
        for (int i = 0; i < 50; ++i) soil.Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
        soil.refreshInakabuCount();
        // A spread manure acting for its longest window; the calendar stands, so it keeps
        // releasing for every frame of the run.
        cSpecTanboManure& manure = *tanbo.getManure();
        manure.ManuringBegin = date.mDate;
        manure.ManuringParameter.mSustain = 6;
        manure.ManuringParameter.mNutorient = 300;
        manure.ManuringParameter.mNutorientBalance[0] = 40;
        manure.ManuringParameter.mValue[cManureParameter::kPesticideValue] = 20;
        manure.ManuringParameter.mValue[cManureParameter::kHerbicideValue] = 20;
        manure.ManuringParameter.mFlag = cManureParameter::FLAG_ABURA;
        cSpecTanboIneGrow& crop = soil.getIneGrow();
        crop.setPhase(cSpecTanboIneGrow::PHASE_NAE);
        for (cSpecTanboIneState& state : crop.States) state.mOnset = 0.2;
        // Two frames make the growing step the previous step too.
        setFrameHours(0.01f);
        tanbo.update();
        tanbo.update();
    }
    ~PaddyData() {
        mSpec.reset();
        mFile.reset();
        mPool.reset();
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mDir);
    }

    sSpec& spec() { return *mSpec; }
    // Pins the crop in a phase (phase 6 past its middle: the ripening codes).
    void pinPhase(uint8_t phase) {
        cSpecTanboIneGrow& crop = mSpec->getTanbo()->getSoil()->getIneGrow();
        crop.mOverrideProgress = phase == cSpecTanboIneGrow::PHASE_SYUSSUI ? 0.9f : 0.5f;
        mSpec->getTanbo()->update();
    }
    void setFrameHours(float hours) { mSpec->getDate()->mFrameAdvance = hours / 288.0; }

private:
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path mDir;
    std::filesystem::path mPrevious;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sSpec> mSpec;
};

// Row lookups one growing frame of the data above makes in the paddy's five tables (counted
// once with a counter in the tables' find): in phase 4 and in phase 6's ripening.
constexpr int kLookupsPhase4 = 173;
constexpr int kLookupsPhase6 = 185;
int lookupsOf(int phase) {
    return phase == cSpecTanboIneGrow::PHASE_SYUSSUI ? kLookupsPhase6 : kLookupsPhase4;
}

void BM_PaddyUpdate_Growing(benchmark::State& state) {
    PaddyData data;
    data.pinPhase(static_cast<uint8_t>(state.range(0)));
    cSpecTanbo& tanbo = *data.spec().getTanbo();
    const cSpecTanboIneGrow& crop = tanbo.getSoil()->getIneGrow();
    if (crop.mPhase != state.range(0) || tanbo.getCurrentSoilwork() != iSoilwork::TYPE_IKUSEI) {
        state.SkipWithError("the crop is not growing in the asked phase");
        return;
    }
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        tanbo.update();
        benchmark::DoNotOptimize(crop.Potential);
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(yoha::bench::stopCountingAllocs()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PaddyUpdate_Growing)->Arg(4)->Arg(6);

void BM_PaddyUpdate_Baseline(benchmark::State& state) {
    const int lookups = lookupsOf(static_cast<int>(state.range(0)));
    std::unordered_map<uint32_t, std::array<float, 6>> rows;
    std::vector<uint32_t> codes;
    int i = 0;
    for (const std::string& code : yoha::tools::growCodeNames()) {
        codes.push_back(Vx::hashString(code));
        rows[codes.back()] = {1.0f + i % 7, 2.0f + i % 5, 3, 4, 5, 6};
        ++i;
    }
    for (const std::string& code : yoha::tools::stateRowNames()) {
        codes.push_back(Vx::hashString(code));
        rows[codes.back()] = {0.001f, 0.002f};
    }
    for (const std::string& code : yoha::tools::liveRowNames()) {
        codes.push_back(Vx::hashString(code));
        rows[codes.back()] = {0.01f, 0.02f};
    }
    float weight = 0.5f;
    for (auto _ : state) {
        std::array<float, 6> sum{};
        for (int k = 0; k < lookups; ++k) {
            const auto it = rows.find(codes[static_cast<size_t>(k) % codes.size()]);
            for (size_t q = 0; q < 6; ++q) sum[q] += it->second[q] * weight;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(weight);
    }
}
BENCHMARK(BM_PaddyUpdate_Baseline)->Arg(4)->Arg(6);

}  // namespace
