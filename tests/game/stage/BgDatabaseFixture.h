#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "file/cResourceCsv.h"
#include "game/state/SpecTestSupport.h"
#include "stage/StageFileWriter.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"

namespace yoha::test {

// A stage manager over a data root and a game state; stage files are written by the stage
// file writer into the stage folders ("Param/Bg/<folder>").
class BgDatabaseFixture : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
        mBg = std::make_unique<sBg>();
    }
    void TearDown() override {
        sBg::setStepHook({});
        mBg.reset();
        SpecFixture::TearDown();
    }

    void writeDefine(const std::string& folder, const tools::StageDefineDesc& desc) const {
        writeData("Param/Bg/" + folder + "/Define.json", tools::writeStageDefine(desc));
    }
    void writeDatabase(const tools::StageDatabaseDesc& desc) const {
        writeData(sBg::kDatabasePath, tools::writeStageDatabase(desc));
    }
    // A stage read from its definition and put into the database.
    cBgDatabase& addStage(const std::string& name, const std::string& folder,
                          const tools::StageDefineDesc& desc) {
        writeDefine(folder, desc);
        auto database = std::make_unique<cBgDatabase>(name, folder);
        cBgDatabase& stage = *database;
        mBg->addDatabase(std::move(database));
        return stage;
    }
    // An archive holding one small member, so that reading it succeeds.
    void writeArchive(const std::string& path) const {
        tools::cArchiveWriter writer;
        writer.add(path + ".txt", std::string_view("x"));
        const std::vector<uint8_t> bytes = writer.build();
        writeData(path, std::string(bytes.begin(), bytes.end()));
    }
    // The game state's event flags from rows "Name,Type,Default,Target,Scenario".
    void setFlags(const std::vector<std::string>& rows) {
        resident("Param/Game/EventFlag.csv", flagTable(rows));
        const Vx::cFileContents* entry = mFile->find("Param/Game/EventFlag.csv");
        ASSERT_NE(entry, nullptr);
        mSpec->getEvent()->setupEventFlags(*entry->getResource<Vx::cResourceCsv>());
    }

    std::unique_ptr<sBg> mBg;
};

}  // namespace yoha::test
