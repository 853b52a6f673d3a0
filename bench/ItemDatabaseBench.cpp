/*
 * Times the building of item records from nine CSV tables, through cSpecDb::setup and through a
 * plain loop that hashes, splits and parses the cells itself. Both read the same parsed tables,
 * which are made once and stay constant, so CSV parsing is not part of either figure. Each
 * iteration fills new containers and destroys them again, and that cost is included on both sides.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "items/cSpecDb.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "table/cCsvTableWriter.h"

namespace {

// Nine tables of 20,000 rows in all (2,222 plain rows each and five template rows), every
// column filled, loaded as the file manager leaves them.
struct Tables {
    Tables() {
        const auto texts = yoha::tools::writeSampleItemTables(2222);
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
            mTables[category] = std::make_unique<Vx::cResourceCsv>(
                text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(cSpecDb::kTablePaths[category]));
            // setup takes an array of plain pointers, so this mirrors the owning array; the
            // pointers hold as long as this Tables does.
            mPointers[category] = mTables[category].get();
            // The total over the nine tables, used by both benchmarks as the items of one
            // iteration, so their rates are per row.
            mRows += mTables[category]->getRows().size();
        }
    }
    std::unique_ptr<Vx::cResourceCsv> mTables[cSpecDb::kCategoryCount];
    const Vx::cResourceCsv* mPointers[cSpecDb::kCategoryCount] = {};
    size_t mRows = 0;
};

const Tables& tables() {
    // The first call builds the tables; both benchmarks make it before their timed loop.
    static const Tables t;
    return t;
}

void BM_ItemDatabaseSetup(benchmark::State& state) {
    const Tables& t = tables();
    for (auto _ : state) {
        // A new database each time, so setup never meets records from an earlier iteration.
        cSpecDb db;
        db.setup(t.mPointers);
        benchmark::DoNotOptimize(db.getDatabases(0).size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.mRows));
}
BENCHMARK(BM_ItemDatabaseSetup)->Unit(benchmark::kMillisecond);

// The same rows in a plain loop: each code hashed, each cell copied, split into its lines
// when it holds several and read as a number otherwise, into plain records kept by code.
void BM_ItemDatabaseSetup_Baseline(benchmark::State& state) {
    const Tables& t = tables();
    struct PLAIN_T {
        uint32_t mCode = 0;
        std::vector<std::string> mTexts;
        std::vector<int64_t> mNumbers;
        std::vector<std::vector<std::string>> mLists;
    };
    for (auto _ : state) {
        std::map<uint32_t, PLAIN_T> records[cSpecDb::kCategoryCount];
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const Vx::cResourceCsv& table = *t.mPointers[category];
            for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) {
                PLAIN_T plain;
                // The first cell is the row's code, and its hash is the key of the record.
                plain.mCode = Vx::hashString(row.getCell(0));
                for (const std::string& cell : row.mCells) {
                    // A cell with a line break goes only to mLists. Any other cell goes to both
                    // mNumbers and mTexts, so those two stay equal in length.
                    if (cell.find('\n') != std::string::npos) {
                        plain.mLists.push_back(Vx::splitString(cell, '\n'));
                    } else {
                        plain.mNumbers.push_back(Vx::parseIntBase0<int64_t>(cell));
                        plain.mTexts.push_back(cell);
                    }
                }
                // Rows whose codes hash alike share one key, and the later row replaces the
                // earlier.
                records[category][plain.mCode] = std::move(plain);
            }
        }
        benchmark::DoNotOptimize(records[0].size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.mRows));
}
BENCHMARK(BM_ItemDatabaseSetup_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
