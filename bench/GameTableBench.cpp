/*
 * Measures how fast an enemy-drop CSV text becomes drop records grouped by character name, once
 * through the game's resource callback and once with standard-library containers. Both benchmarks
 * take the same text from dropTable, which builds it on the first call, ahead of the timed loops.
 * Each pass starts from the raw text and throws its result away, so allocation and release are
 * part of the time. Both count 20,000 items a pass, which makes their items-per-second figures
 * directly comparable.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CsvBaseline.h"
#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/cResourceCsvEnemyDrop.h"

namespace {

constexpr int kRows = 20000;

// A 20,000-row enemy-drop table: 500 characters with 40 rules each, two or three item lines
// a rule, every kind of level, time, stage, body and colour cell.
const std::string& dropTable() {
    static const std::string text = [] {
        std::string t = "Name,LvMin,LvMax,Time,Stage,Body,Color,Item,Count,Chance,Try";
        static const char* const times[] = {"Always", "Day", "Night"};
        for (int r = 0; r < kRows; ++r) {
            // Rows are separated by a carriage return because a newline already separates the
            // lines inside a cell. Putting it before each row leaves no empty row at the end.
            t += "\rEnemy_" + std::to_string(r % 500);
            // Two rows in three have a maximum level of 0, which stands for no upper limit. The
            // others start at 40, above the highest minimum of 29, so no range is reversed.
            t += "," + std::to_string(r % 30) + "," + std::to_string(r % 3 ? 0 : 40 + r % 20);
            t += std::string(",") + times[r % 3];
            t += r % 4 ? ",-" : ",Stage_" + std::to_string(r % 17);
            t += r % 2 ? ",-" : ",0\\11\\12";
            t += r % 5 ? ",-" : ",3\\17";
            // The last four cells of a row hold the same number of lines, since line i of each
            // describes item i.
            if (r % 2) {
                t += ",M:Wood_" + std::to_string(r % 50) + "\nF:Fish_Ayu\nK:Key_" + std::to_string(r % 9);
                t += ",2\n1\n1,50\n12.5\n0.5,1\n3\n1";
            } else {
                t += ",W:Club_" + std::to_string(r % 20) + "\nA:Hat,1\n1,2.5\n100,1\n1";
            }
        }
        return t;
    }();
    return text;
}

void BM_EnemyDropTableBuild(benchmark::State& state) {
    const std::string& text = dropTable();
    const cFileReadCbCsvEnemyDrop callback;
    for (auto _ : state) {
        // A new entry each pass gives the callback a fresh copy of the text to build from.
        Vx::cFileContents entry(Vx::cPath("Param/Game/EnemyDrop.csved"), 1, 1, text.size());
        entry.createBuffer();
        std::memcpy(entry.getBuffer(), text.data(), text.size());
        callback.build(entry);
        const auto* table = entry.getResource<cResourceCsvEnemyDrop>();
        // Cell strings left in the table would mean extra work and memory in the measure, so the
        // run ends with an error. SkipWithError does not leave the loop by itself, hence the
        // break.
        if (!table || !table->getRows().empty() || !table->getHeader().empty()) {
            state.SkipWithError("the table kept its cell strings");
            break;
        }
        benchmark::DoNotOptimize(table->getDatas().size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EnemyDropTableBuild)->Unit(benchmark::kMillisecond);

// The same text split into rows, cells and lines with the standard library, keeping the
// cells as strings, and the same records filled from them.
void BM_EnemyDropTableBuild_Baseline(benchmark::State& state) {
    const std::string& text = dropTable();
    const std::hash<std::string_view> hash;
    auto lines = [](const std::string& cell) {
        std::vector<std::string> out;
        size_t at = 0;
        for (;;) {
            const size_t end = cell.find('\n', at);
            out.emplace_back(cell, at, end == std::string::npos ? std::string::npos : end - at);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return out;
    };
    auto mask = [](const std::string& cell) {
        if (cell[0] == '-') return 0xFFFFFFFFu;
        uint32_t m = 0;
        for (const char* p = cell.c_str(); *p;) {
            char* end = nullptr;
            m |= 1u << (std::strtoul(p, &end, 0) & 31u);
            // The separator is the two characters "\1", not the backslash alone. So "0\11\12"
            // reads as 0, 1 and 2 and gives mask 7, and "3\17" reads as 3 and 7 and gives 0x88.
            p = *end ? end + 2 : end;  // "\1"
        }
        return m;
    };
    for (auto _ : state) {
        const std::vector<std::vector<std::string>> rows = yoha::bench::splitCsvRows(text);
        std::unordered_map<uint32_t, std::vector<cResourceCsvEnemyDropData>> datas;
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::vector<std::string>& c = rows[r];
            cResourceCsvEnemyDropData data;
            data.mKey = static_cast<uint32_t>(hash(c[0]));
            data.mLevel.mMin = static_cast<uint16_t>(std::strtol(c[1].c_str(), nullptr, 0));
            data.mLevel.mMax = static_cast<uint16_t>(std::strtol(c[2].c_str(), nullptr, 0));
            if (data.mLevel.mMax == 0) data.mLevel.mMax = 65535;
            data.mTime = c[3] == "Always" ? 0 : c[3] == "Day" ? 1 : c[3] == "Night" ? 2 : 255;
            data.mBgName = c[4][0] == '-' ? 0 : static_cast<uint32_t>(hash(c[4]));
            data.mBody = mask(c[5]);
            data.mColor = mask(c[6]);
            const auto items = lines(c[7]);
            const auto counts = lines(c[8]);
            const auto chances = lines(c[9]);
            const auto tries = lines(c[10]);
            for (size_t i = 0; i < items.size(); ++i) {
                cResourceCsvEnemyDropData::ITEM_T item;
                // The category is the letter's position in the string, so M gives 0, W gives 3 and
                // K gives 6. The letter must be one of those listed.
                item.mCategory = static_cast<uint8_t>(std::strchr("MFCWAEKas", items[i][0]) - "MFCWAEKas");
                item.mCode = static_cast<uint32_t>(hash(std::string_view(items[i]).substr(2)));
                item.mCount = static_cast<uint16_t>(std::strtol(counts[i].c_str(), nullptr, 0));
                // Percent becomes tenths of a percent: "12.5" is stored as 125 and "100" as 1000.
                item.mPermill = static_cast<int16_t>(std::strtod(chances[i].c_str(), nullptr) * 10.0);
                item.mTry = static_cast<uint8_t>(std::strtol(tries[i].c_str(), nullptr, 0));
                data.mItems.push_back(item);
            }
            datas[data.mKey].push_back(std::move(data));
        }
        benchmark::DoNotOptimize(datas.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EnemyDropTableBuild_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
