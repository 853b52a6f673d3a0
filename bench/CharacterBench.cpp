#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

// Forty enchants the derived values do not ask for, then the ones they do, so every
// lookup walks most of the list.
const char* const kAsked[] = {"HpBoost", "WpBoost", "StrengthBoost", "LuckBoost", "MagicBoostImd",
                              "Boost_HpStrengthVital"};

class CharacterData {
public:
    CharacterData() {
        mPool = std::make_unique<Vx::cRandomPool>(1, 7);
        mFile = std::make_unique<Vx::sFile>(1);
        mSpec = std::make_unique<sSpec>();
        cSpecCharacter& heroine = *mSpec->getCharacter();
        std::vector<std::string> names;
        for (int i = 0; i < 34; ++i) names.push_back("Filler" + std::to_string(i));
        for (const char* name : kAsked) names.push_back(name);
        for (const std::string& name : names) {
            auto entry = std::make_unique<cEnchantDatabase>(name, 0);
            entry->mLevelValues = {5};
            mSpec->getDb()->registDatabase(std::move(entry));
            PASSIVE_ENCHANT_T passive;
            passive.mEnchant = {Vx::hashString(name), 1, 0, 5, 0};
            heroine.mPassiveEnchants.push_back(passive);
        }
        heroine.updatePassiveEnchants();
    }
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sSpec> mSpec;
};

CharacterData& data() {
    static CharacterData instance;
    return instance;
}

void BM_CharacterDerivedValues(benchmark::State& state) {
    const cSpecCharacter& heroine = *data().mSpec->getCharacter();
    for (auto _ : state) {
        uint64_t sum = heroine.calcHpMax() + heroine.calcWpMax();
        for (uint8_t i = 0; i < 5; ++i) sum += heroine.calcParameter(i);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(heroine.calcLuckScore());
    }
}
BENCHMARK(BM_CharacterDerivedValues);

// The same lookups over a plain (code, sub type, level) array, codes hashed beforehand.
struct PLAIN_T {
    uint32_t mCode;
    uint8_t mSubType;
    int32_t mLevel;
};

void BM_CharacterDerivedValues_Baseline(benchmark::State& state) {
    std::vector<PLAIN_T> list;
    for (int i = 0; i < 34; ++i) list.push_back({Vx::hashString("Filler" + std::to_string(i)), 0, 5});
    for (const char* name : kAsked) list.push_back({Vx::hashString(name), 0, 5});
    auto level = [&](uint32_t code) {
        for (const PLAIN_T& e : list) {
            if (e.mCode == code && e.mSubType == 0) return e.mLevel;
        }
        return 0;
    };
    // As many lookups as the real calls make: 10 per maximum, 9 or 10 per parameter, and
    // the Luck total again for the score.
    std::vector<uint32_t> codes;
    for (int i = 0; i < 70; ++i) codes.push_back(Vx::hashString("Asked" + std::to_string(i % 12)));
    codes[3] = Vx::hashString("HpBoost");
    for (auto _ : state) {
        float product = 1.0f;
        for (uint32_t code : codes) product *= 1.0f + static_cast<float>(level(code)) / 100.0f;
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_CharacterDerivedValues_Baseline);

}  // namespace
