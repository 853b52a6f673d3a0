/*
 * Times the analysis of one generated talk table by cResourceCsvTextEx against a standard-library
 * pass over the same text. talkTable() builds the text on its first call, which both benchmarks
 * make before their timed loop, so generation is not measured. The baseline splits the text into
 * string cells, then hashes the words of the staging columns and parses the two cinema columns as
 * numbers. Both report 5,000 rows per iteration.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CsvBaseline.h"
#include "file/cPath.h"
#include "file/cResourceCsvTextEx.h"

namespace {

// A 5,000-row talk table with all ten staging columns filled, in conversations of 20 lines.
const std::string& talkTable() {
    static const std::string text = [] {
        std::string t =
            "Code,Japanese,English,ChineseT,ChineseS,Korean,Spanish,Owner,Emotion,Fukidashi,Animation,Voice,"
            "Target,Flag,Tag,CinemaCut,CinemaFrame";
        static const char* const owners[] = {"Kokoro/1", "Mom", "Dad/2", "Yorune", "Elder"};
        static const char* const balloons[] = {"Standard", "Shout", "Think", "Telop"};
        for (int r = 0; r < 5000; ++r) {
            const std::string n = std::to_string(r);
            // Rows are separated by a carriage return, which leaves the line feed free as a line
            // break inside a cell. Row 47 becomes Talk2_7.
            t += "\rTalk" + std::to_string(r / 20) + "_" + std::to_string(r % 20);
            for (int l = 0; l < 6; ++l) t += ",Line " + n + " of the conversation in language " + std::to_string(l);
            t += std::string(",") + owners[r % 5];
            t += ",Smile\nNEXTTALK:Angry";
            t += std::string(",") + balloons[r % 4];
            t += ",Anm_Talk" + std::to_string(r % 7) + "*f-FacialOff bl10\nCONNECT:Anm_Idle*bl8";
            // Alternates two forms of voice name: row 901 gives ch03_101, row 902 gives
            // Event/Voice902.
            t.append(r % 2 ? ",ch03_" : ",Event/Voice").append(r % 2 ? std::to_string(100 + r % 900) : n);
            t += ",Mom Dad Kokoro";
            t += ",Async Lookat_1.5_0_2 FukidashiMove_tl Position_10_20";
            t += r % 20 == 0 ? ",Start," : ",-,";
            t += r % 20 == 0 ? std::to_string(r % 200) : std::string("-");
            t.append(",v").append(std::to_string(r % 100));
        }
        return t;
    }();
    return text;
}

void BM_TalkTableAnalyze(benchmark::State& state) {
    const std::string& text = talkTable();
    for (auto _ : state) {
        // Built anew in each iteration, so construction and destruction are part of the measured
        // time.
        cResourceCsvTextEx table(text.data(), static_cast<uint32_t>(text.size()), Vx::cPath("Text/Talk.csvtxt"));
        table.analyze();
        benchmark::DoNotOptimize(table.getTexts().size());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_TalkTableAnalyze)->Unit(benchmark::kMillisecond);

// The same text split into rows, cells and lines with the standard library, keeping the
// cells as strings, and the same cells reduced to hashes and numbers.
void BM_TalkTableAnalyze_Baseline(benchmark::State& state) {
    const std::string& text = talkTable();
    const std::hash<std::string_view> hash;
    for (auto _ : state) {
        const std::vector<std::vector<std::string>> rows = yoha::bench::splitCsvRows(text);
        uint64_t sum = 0;
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::vector<std::string>& cells = rows[r];
            // Starts at Owner, skipping the code and the six language columns, which stay plain
            // strings.
            for (size_t c = 7; c < cells.size(); ++c) {
                const std::string& cell = cells[c];
                if (c == 15 || c == 16) {
                    // Steps over a leading v, so v42 adds 42. A lone dash holds no digits and adds
                    // 0.
                    sum += static_cast<uint64_t>(std::strtol(cell.c_str() + (cell[0] == 'v'), nullptr, 0));
                    continue;
                }
                size_t lineAt = 0;
                // The <= lets an empty cell yield one empty line. For a 20-byte cell with its line
                // feed at 5, lineAt goes 0, 6, 21 and the loop ends.
                while (lineAt <= cell.size()) {
                    size_t lf = cell.find('\n', lineAt);
                    if (lf == std::string::npos) lf = cell.size();
                    const std::string_view line(cell.data() + lineAt, lf - lineAt);
                    size_t wordAt = 0;
                    while (wordAt <= line.size()) {
                        size_t space = line.find(' ', wordAt);
                        if (space == std::string_view::npos) space = line.size();
                        sum += hash(line.substr(wordAt, space - wordAt));
                        wordAt = space + 1;
                    }
                    lineAt = lf + 1;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_TalkTableAnalyze_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
