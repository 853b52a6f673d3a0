#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/cBgDatabase.h"
#include "system/Singleton.h"

class cResourceCsvWMLandmark;
class cResourceShot;
class tBg;

// The stage database and the live stages; the database is read with the common resources.
// The first live stage task is the current stage.
class sBg : public Vx::Singleton, public Vx::GlobalInstance<sBg> {
public:
    // The task list stages run in.
    static constexpr uint8_t kTaskList = 5;

    sBg() = default;
    ~sBg() override;

    // Appends the stage to the live tasks and, when a task scheduler runs, hands it to the
    // scheduler (which owns it from then on).
    void addTask(tBg* task);
    // Kills every live stage task and empties the list.
    void killTasks();
    // The current stage, or null.
    tBg* getCurrentTask() const { return mTasks.empty() ? nullptr : mTasks.front(); }

    // The stages whose data is loaded now, in load order (not owned; the database owns its
    // stages).
    void addLoadedStage(cBgDatabase* stage);
    void removeLoadedStage(cBgDatabase* stage);
    std::vector<cBgDatabase*> getLoadedStages() const;
    // The first loaded stage's story voice folder; false when no stage is loaded.
    bool getStoryVoiceDir(std::string& out) const;

    // Sets up the stage database once the common resources are in. The database comes with
    // the stage definitions; until then this only counts the calls.
    void setup();
    uint32_t mSetupCount = 0;

    // --- the stage database and the world-map landmarks ---
    // Stores a stage under the hash of its name; a stage of the same name is replaced.
    void addDatabase(std::unique_ptr<cBgDatabase> stage);
    cBgDatabase* getDatabase(uint32_t nameHash) const;
    cBgDatabase* getDatabaseByName(const std::string& name) const;
    // The name hashes of every stage of the database, in no promised order.
    std::vector<uint32_t> getDatabaseHashes() const;
    // Takes the resident landmark table "Param/Game/WorldmapLandmark.csvwl" (a file-entry
    // resource, not owned); none when the file is not loaded.
    void setupWorldmapLandmarks();
    void setWorldmapLandmarks(const cResourceCsvWMLandmark* table) { mpWorldmapLandmarks = table; }
    const cResourceCsvWMLandmark* getWorldmapLandmarks() const { return mpWorldmapLandmarks; }

    // The shot file of stage objects ("Param/Bg/Shot.shot"), not owned; null until it is
    // loaded.
    const cResourceShot* getStageShot() const { return mpStageShot; }
    void setStageShot(const cResourceShot* shots) { mpStageShot = shots; }
    // The current stage's database entry, or null.
    cBgDatabase* getCurrentDatabase() const;

private:
    const cResourceShot* mpStageShot = nullptr;
    // Not owned: the tasks belong to the scheduler.
    std::vector<tBg*> mTasks;
    std::vector<cBgDatabase*> mLoadedStages;  // under the singleton's lock
    std::unordered_map<uint32_t, std::unique_ptr<cBgDatabase>> mDatabases;
    const cResourceCsvWMLandmark* mpWorldmapLandmarks = nullptr;
};
