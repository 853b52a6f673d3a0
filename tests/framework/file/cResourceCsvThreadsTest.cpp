/*
 * Loads forty text tables and forty plain CSV tables through loader threads, then looks up the
 * text tables from four threads at once. The test's own callback turns each loaded buffer into a
 * table. The readers start only after waitIdle, so the lookups run against each other and not
 * against loading.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "file/cResourceCsvText.h"
#include "file/iFileReadCb.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"

namespace {

using yoha::test::FileFixture;

// Builds and analyses text tables, as the game's callback does.
class TextTableCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("txtcsv");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        auto* table = new Vx::cResourceCsvText(reinterpret_cast<const char*>(entry.getBuffer()),
                                               static_cast<uint32_t>(entry.getSize()), entry.getPath());
        // Parsing has to come before releaseBuffer, because the table was constructed on the
        // entry's own buffer.
        table->analyze();
        entry.setResource(table);
        entry.releaseBuffer();
    }
};

class cResourceCsvThreadsTest : public FileFixture {
protected:
    cResourceCsvThreadsTest() : FileFixture(4) {}
};

std::string pathOf(int file) {
    return "Text/t" + std::to_string(file) + ".txtcsv";
}

TEST_F(cResourceCsvThreadsTest, TablesBuiltOnLoadersAreReadFromAnyThread) {
    constexpr int kFiles = 40;
    constexpr int kRows = 50;
    mFile->addReadCallback(new TextTableCb);
    for (int f = 0; f < kFiles; ++f) {
        std::string text = "Code,Japanese,English";
        for (int r = 0; r < kRows; ++r) {
            const std::string code = "Line_" + std::to_string(r);
            text +=
                "\r" + code + ",j" + std::to_string(f) + "_" + std::to_string(r) + ",e" + std::to_string(f);
        }
        // Plain tables with a short row, parsed at the same time in development mode,
        // so the loaders report column count errors concurrently.
        writeData(pathOf(f), text);
        // The header names two columns, so the row "1" is one cell short and only "2,3" fits.
        writeData("Param/p" + std::to_string(f) + ".csv", "a,b\r1\r2,3");
    }
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = true;
    for (int f = 0; f < kFiles; ++f) {
        mFile->read(pathOf(f));
        mFile->read("Param/p" + std::to_string(f) + ".csv");
    }
    // The flag is global and the loaders parse with it, so it may be put back only once they are
    // idle.
    mFile->waitIdle();
    Vx::gAppSetup.mbDevelop = develop;

    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&wrong, t] {
            // Stepping by two makes threads overlap: 0 and 2 share the even tables from 2 on, 1
            // and 3 the odd ones from 3 on.
            for (int f = t; f < kFiles; f += 2) {
                for (int r = 0; r < kRows; ++r) {
                    const std::string expected = "j" + std::to_string(f) + "_" + std::to_string(r);
                    if (Vx::cResourceCsv::getResourceText(pathOf(f), "Line_" + std::to_string(r), 0) !=
                        expected)
                        ++wrong;
                }
                // With no column given the lookup yields the English text, for example "e3" in
                // table 3.
                if (Vx::cResourceCsv::getResourceText(pathOf(f), "Line_0") != "e" + std::to_string(f))
                    ++wrong;
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);

    for (int f = 0; f < kFiles; ++f) {
        const auto* csv =
            mFile->find("Param/p" + std::to_string(f) + ".csv")->getResource<Vx::cResourceCsv>();
        ASSERT_NE(csv, nullptr);
        ASSERT_EQ(csv->getRows().size(), 1u);  // the short row was reported and left out
        // The dropped row still counts: "1" was row 0, so "2,3" keeps index 1.
        EXPECT_EQ(csv->getRows()[0].mIndex, 1);
    }
}

}  // namespace
