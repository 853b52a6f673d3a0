#pragma once
#include <memory>
#include <string>
#include <vector>

#include "collision/cCollisionGridWriter.h"
#include "game/stage/BgDatabaseFixture.h"
#include "stage/tBg.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"

namespace yoha::test {

// Stage folders written by the stage, model and grid writers under "Param/Bg/<folder>", read
// by a stage task.
class StageLoadFixture : public BgDatabaseFixture {
protected:
    static constexpr const char* kFolder = "Param/Bg/Field";

    // A resident model file: one quad.
    void residentModel(const std::string& path) {
        const uint8_t white[4] = {255, 255, 255, 255};
        const std::vector<uint8_t> bytes =
            tools::writeModel(meshModel({rectangle("Quad", 0, 0, 1, 1, white, true)}));
        resident(path, std::string(bytes.begin(), bytes.end()));
    }
    // A resident grid file in the stage folder ("Static" or "Dynamic") with floors at the heights.
    void residentGrid(const char* name, const std::vector<float>& heights) {
        std::vector<tools::CollisionOwnerDesc> owners;
        for (const float h : heights) {
            tools::CollisionOwnerDesc owner;
            owner.vertices = {{-1000, h, -1000}, {-1000, h, 1000}, {1000, h, -1000}, {1000, h, 1000}};
            owner.triangles = {0, 1, 2, 2, 1, 3};
            owners.push_back(owner);
        }
        const auto grid = tools::buildCollisionGrid(
            tools::headerAround(owners, 250.0f, Vx::cResourceCollisionGrid::PLANE_XZ), owners);
        const std::vector<uint8_t> bytes = tools::writeCollisionGrid(*grid);
        resident(std::string(kFolder) + "/CollisionField" + name + ".col",
                 std::string(bytes.begin(), bytes.end()));
    }
    void writeStageFile(const char* name, const std::string& text) const {
        writeData(std::string(kFolder) + "/" + name, text);
    }
    // BgObject.json from its "Info" and "BgObject" members.
    void writeBgObjects(const tools::StageJson& info, const std::vector<tools::StageJson>& objects) const {
        writeStageFile("BgObject.json",
                       tools::writeStageJson(tools::StageJson::object(
                           {{"Info", info}, {"BgObject", tools::StageJson::list(objects)}})));
    }
    // The stage "Field" with its definition; its files are read on demand.
    cBgDatabase& makeStage(tools::StageDefineDesc desc = {}) {
        if (desc.mMain.empty()) desc.mMain = {{"TaskClass", "Dungeon"}};
        return addStage("Field", "Field", desc);
    }
    cBgDatabase& makeStageOfClass(const char* taskClass) {
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", taskClass}};
        return makeStage(desc);
    }
    std::unique_ptr<tBg> loaded(cBgDatabase& database) {
        std::unique_ptr<tBg> stage(tBg::createByClass(database));
        EXPECT_TRUE(stage->initialize());
        return stage;
    }
};

}  // namespace yoha::test
