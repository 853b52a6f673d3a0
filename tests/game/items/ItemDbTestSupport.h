#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"
#include "system/Hash.h"
#include "table/cCsvTableWriter.h"

namespace yoha::test {

// A game state whose databases are set up from tables written into the data folder.
class ItemDbFixture : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
    }

    // The common columns of every item table, then the given ones.
    static std::vector<std::string> header(std::initializer_list<std::string> more) {
        std::vector<std::string> columns = {"Code", "NameJp", "NameEn", "CommentJp", "CommentEn", "Price",
                                            "Container", "Icon"};
        columns.insert(columns.end(), more);
        return columns;
    }
    void writeTable(uint8_t category, const tools::cCsvTableWriter& table) {
        writeData(cSpecDb::kTablePaths[category], table.write());
    }
    cSpecDb& setupDb() {
        mSpec->getDb()->setup();
        return *mSpec->getDb();
    }
    cSpecDb& db() { return *mSpec->getDb(); }

    template <class T>
    const T* entry(uint8_t category, const std::string& code) {
        return dynamic_cast<const T*>(db().getDatabase(category, Vx::hashString(code), true));
    }
    // The number of times a text occurs in the log since the mark.
    size_t countSinceMark(const std::string& text) const {
        const std::string lines = logSinceMark();
        size_t count = 0;
        for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) ++count;
        return count;
    }
};

}  // namespace yoha::test
