// The paddy's save block: capture and write of a paddy with 500 hills, 20 bundles, 60 weed
// plants and a full plough map. The baseline copies the same values out of plain arrays and
// formats them with the same format strings (floats by the same fewest-decimals rule) into one
// reserved string in a plain loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "farming/cBackupSpecTanbo.h"
#include "farming/cSpecTanbo.h"
#include "system/cRandomPool.h"

namespace {

// Both benchmarks read one paddy, built on first use and kept until the program ends, so they work
// on the same hills, plants and plough bytes. The first has a save block capture the paddy and
// write itself as text. The second copies the values into a flat struct, then formats that struct
// in a fixed order: plough rows, plants, hills, floats, doubles. In both, the copy and the
// formatting sit inside the timed loop, and the length of the last text is reported as a counter
// so that the sizes can be compared.
constexpr size_t kHills = 500;
constexpr size_t kBundles = 20;
// Counted per weed kind, while PLAIN_T has room for 60 plants in all, which is five kinds. Raise
// the two together.
constexpr size_t kPlantsPerWeed = 12;

// The paddy of the benchmark (no game state: nothing resolves supplements).
struct PaddySave {
    PaddySave() : mPool(1, 77) {
        cSpecTanboSoil& soil = *mPaddy.getSoil();
        for (size_t i = 0; i < kHills; ++i) {
            // 25 hills to a row and 20 rows: x runs from -480 to 482.4 and z from -480 to 437.7.
            soil.Inakabus.emplace_back(-480.0f + static_cast<float>(i % 25) * 40.1f, 0.0f,
                                       -480.0f + static_cast<float>(i / 25) * 48.3f);
            // Hills 0, 3, 6 and so on are cut, 167 of the 500.
            soil.Inakabus.back().mbCut = i % 3 == 0;
        }
        // The hills were appended straight to the vector, so the count is refreshed once they are
        // all in.
        soil.refreshInakabuCount();
        soil.Inatabas.resize(kBundles);
        for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < cSpecTanboSoil::kLiveCount; ++kind) {
            // The unchecked cast needs every kind from kFirstWeed on to be a weed. The baseline's
            // copy loop relies on the same order of kinds.
            auto* weed = static_cast<cSpecTanboLiveWeed*>(soil.getLive(kind));
            for (size_t i = 0; i < kPlantsPerWeed; ++i)
                weed->Plants.push_back({0.01f * static_cast<float>(i),
                                        -0.3f + 0.05f * static_cast<float>(kind),
                                        0.7f * static_cast<float>(i), 0.8f + 0.03f * static_cast<float>(i)});
        }
        // Keeps the low byte: i = 7 gives 259, stored as 3. As 37 is odd, all 256 byte values turn
        // up before the pattern repeats.
        for (size_t i = 0; i < cSpecTanboSoil::kPlowSize; ++i) soil.Plow[i] = static_cast<uint8_t>(i * 37);
        mPaddy.clearSoilworks();
        mPaddy.addSoilwork(iSoilwork::TYPE_HASAGAKE)->mBeginTime = 1234.5f;
    }
    // Declared before the paddy, so it is built first and destroyed last.
    Vx::cRandomPool mPool;
    cSpecTanbo mPaddy;
};

PaddySave& paddy() {
    static PaddySave* save = new PaddySave;
    return *save;
}

void BM_PaddySaveWrite(benchmark::State& state) {
    cSpecTanbo& tanbo = paddy().mPaddy;
    // The block and the string live outside the loop, so later iterations can reuse the storage
    // that earlier ones grew.
    cBackupSpecTanbo block;
    std::string text;
    for (auto _ : state) {
        block.captureFrom(tanbo);
        text.clear();
        block.writeJson(text, 1);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PaddySaveWrite);

// --- the baseline ---

struct PLAIN_T {
    float mHills[kHills][3];
    bool mCut[kHills];
    uint8_t mPlow[cSpecTanboSoil::kPlowSize];
    float mPlants[60][4];
    uint8_t mPlantTypes[60];
    // The block's other float and double members, and their names.
    float mFloats[80];
    double mDoubles[80];
};

// Prints four decimals, then cuts trailing zeros and a bare point: 1.5 goes from 1.5000 to 1.5,
// and 2 from 2.0000 to 2. The cut only shortens the returned size and leaves the old digits in the
// buffer, so callers must go by that size. The buffer needs 64 bytes from out on.
size_t fewest(char* out, float v) {
    int n = std::snprintf(out, 64, "%.4f", static_cast<double>(v));
    size_t size = n < 0 ? 0 : static_cast<size_t>(n);
    // Without a point, zeros at the end would be part of the number. A failed print has size 0,
    // finds no point and returns 0.
    if (std::memchr(out, '.', size)) {
        while (size > 0 && out[size - 1] == '0') --size;
        if (size > 0 && out[size - 1] == '.') --size;
    }
    return size;
}

// Takes the length beside the pointer because a value from fewest() still has its cut digits
// behind it.
void line(std::string& text, int depth, const char* name, const char* value, size_t size) {
    text.append(static_cast<size_t>(depth), '\t');
    text += '"';
    text += name;
    text += "\"\t: \"";
    text.append(value, size);
    text += "\",\n";
}

void BM_PaddySaveWrite_Baseline(benchmark::State& state) {
    const cSpecTanboSoil& soil = *paddy().mPaddy.getSoil();
    auto plain = std::make_unique<PLAIN_T>();
    std::string text;
    text.reserve(64 * 1024);
    static constexpr char kHex[] = "0123456789abcdef";
    for (auto _ : state) {
        for (size_t i = 0; i < kHills; ++i) {
            const Vx::Vec4& at = soil.Inakabus[i].mMatrix.r3;
            plain->mHills[i][0] = at.x;
            plain->mHills[i][1] = at.y;
            plain->mHills[i][2] = at.z;
            plain->mCut[i] = soil.Inakabus[i].mbCut;
        }
        std::memcpy(plain->mPlow, soil.Plow, sizeof(plain->mPlow));
        // Runs on across the weed kinds, so it ends as the number of plants to write.
        size_t n = 0;
        for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < cSpecTanboSoil::kLiveCount; ++kind) {
            for (const auto& plant : static_cast<const cSpecTanboLiveWeed*>(soil.getLive(kind))->Plants) {
                plain->mPlants[n][0] = plant.mX;
                plain->mPlants[n][1] = plant.mY;
                plain->mPlants[n][2] = plant.mRotation;
                plain->mPlants[n][3] = plant.mScale;
                plain->mPlantTypes[n++] = kind;
            }
        }
        for (size_t i = 0; i < 80; ++i) {
            plain->mFloats[i] = soil.mDry + static_cast<float>(i);
            plain->mDoubles[i] = soil.Nutorient[i % 3];
        }

        text.clear();
        char value[256];
        char row[64];
        for (size_t r = 0; r < cSpecTanboSoil::kPlowSide; ++r) {
            for (size_t j = 0; j < cSpecTanboSoil::kPlowSide; ++j) {
                const uint8_t byte = plain->mPlow[r * cSpecTanboSoil::kPlowSide + j];
                // High digit first: the byte 37 becomes 25. Each cell takes two characters, so the
                // 64 of a row are filled exactly when kPlowSide is 32; the append below takes the
                // whole array.
                row[2 * j] = kHex[byte >> 4];
                row[2 * j + 1] = kHex[byte & 15];
            }
            text += "\t\t\t\t\"";
            text.append(row, sizeof(row));
            text += "\",\n";
        }
        for (size_t i = 0; i < n; ++i) {
            text += "\t\t\t\t{\n";
            size_t size = std::snprintf(value, sizeof(value), "%u", plain->mPlantTypes[i]);
            line(text, 5, "mType", value, size);
            size = fewest(value, plain->mPlants[i][0]);
            // The comma goes where the trimmed number ends, over any cut digits, and the second
            // number is printed right behind it, as in 0.03,-0.1.
            value[size++] = ',';
            size += fewest(value + size, plain->mPlants[i][1]);
            line(text, 5, "mPosition", value, size);
            line(text, 5, "mRotate", value, fewest(value, plain->mPlants[i][2]));
            line(text, 5, "mScale", value, fewest(value, plain->mPlants[i][3]));
            text += "\t\t\t\t},\n";
        }
        for (size_t i = 0; i < kHills; ++i) {
            // Positions are rounded to whole units: hill 1, at x -439.9 and not cut, gives
            // -440,0,-480,0.
            const int size = std::snprintf(value, sizeof(value), "%0.0f,%0.0f,%0.0f,%d",
                                           static_cast<double>(plain->mHills[i][0]),
                                           static_cast<double>(plain->mHills[i][1]),
                                           static_cast<double>(plain->mHills[i][2]), plain->mCut[i] ? 1 : 0);
            text += "\t\t\t\t\"";
            text.append(value, static_cast<size_t>(size));
            text += "\",\n";
        }
        for (size_t i = 0; i < 80; ++i)
            line(text, 3, "mFloatMember", value, fewest(value, plain->mFloats[i]));
        for (size_t i = 0; i < 80; ++i) {
            // Doubles keep all six decimals, so 0.5 is written as 0.500000.
            const int size = std::snprintf(value, sizeof(value), "%f", plain->mDoubles[i]);
            line(text, 3, "mDoubleMember", value, static_cast<size_t>(size));
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PaddySaveWrite_Baseline);

}  // namespace
