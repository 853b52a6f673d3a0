#pragma once
#include <memory>
#include <string>

#include "stage/cBgDatabase.h"
#include "system/Hash.h"

namespace yoha::test {

// A stage database entry with a name and nothing read, for tests that need a stage task
// (tasks are built from their database). Its region is its own name unless one is given.
inline std::unique_ptr<cBgDatabase> makeStageDatabase(const std::string& name,
                                                      const std::string& region = {}) {
    auto database = std::make_unique<cBgDatabase>();
    database->mName = name;
    database->mNameHash = Vx::hashString(name);
    database->mRegion = region.empty() ? name : region;
    database->mRegionHash = Vx::hashString(database->mRegion);
    return database;
}

}  // namespace yoha::test
