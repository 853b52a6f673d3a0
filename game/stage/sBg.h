#pragma once
#include <string>
#include <vector>

#include "system/Singleton.h"

class cBgDatabase;

// The stage database and the live stages; the database is read with the common resources.
class sBg : public Vx::Singleton, public Vx::GlobalInstance<sBg> {
public:
    sBg() = default;
    ~sBg() override = default;

    // The stages loaded now, in load order (not owned; the database owns its stages). The
    // first is the current one.
    void addLoadedStage(cBgDatabase* stage);
    void removeLoadedStage(cBgDatabase* stage);
    std::vector<cBgDatabase*> getLoadedStages() const;
    // The first loaded stage's story voice folder; false when no stage is loaded.
    bool getStoryVoiceDir(std::string& out) const;

private:
    std::vector<cBgDatabase*> mLoadedStages;  // under the singleton's lock
};
