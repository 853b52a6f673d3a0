#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "event/cCinemaDatabase.h"
#include "system/Singleton.h"

class tCinema;

// The cut-scenes: the list of them read with the common resources, and the one cut-scene
// that is current (loading or prepared) and the one that runs. A cut-scene is loaded by
// name, its task prepared on the file finalize thread once its archives are in, started in
// task list 5 by play and ended by stopRunning (or cancelled before it starts).
//
// The current database, the request and both tasks change under the manager's lock, which
// is never held while waiting for the file manager.
class sCinema : public Vx::Singleton, public Vx::GlobalInstance<sCinema> {
public:
    static constexpr const char* kDatabasePath = "Param/Cinema/Database.json";
    static constexpr uint8_t kTaskList = 5;

    // A cut-scene request: the name's hash and the cut it begins at.
    struct LOAD_T {
        uint32_t mNameHash = 0;
        uint8_t mBeginCut = 1;
    };

    sCinema() = default;
    // Waits for the file manager, deletes the prepared task, ends the running one and
    // deletes the databases.
    ~sCinema() override;

    // Reads "Param/Cinema/Database.json": a database per name of its "Demo" list, the later
    // of two equal names kept.
    void setup();
    // Makes the requested cut-scene current and starts reading it; true when it is current
    // afterwards. The same name again is current at once.
    bool load(const LOAD_T& request);
    // The after-load job of load: prepares the current cut-scene's task.
    void onLoaded();
    // Starts the prepared task in place of the running one.
    void play();
    // Drops the prepared task and its reference.
    void cancel();
    void requestEnd() { mbStopRequest = 1; }
    bool isPlaying() const;
    // Ends the running task and gives its reference back; clears the end request.
    void stopRunning();

    cCinemaDatabase* findDatabase(uint32_t nameHash) const;
    // Replaces a database of the same name hash.
    void addDatabase(std::unique_ptr<cCinemaDatabase> database);
    size_t getDatabaseCount() const { return mDatabases.size(); }

    cCinemaDatabase* getCurrent() const { return mpCurrent; }
    const LOAD_T& getRequest() const { return mRequest; }
    tCinema* getPrepared() const { return mpPrepared; }
    tCinema* getRunning() const { return mpRunning; }

    // A task going away (killed by someone else, or deleted) is forgotten.
    void forgetTask(const tCinema* task);

    // Set by whoever wants the running cut-scene ended; the in-game process ends it on its
    // next frame.
    uint8_t mbStopRequest = 0;

private:
    // Deletes the prepared task; under the lock.
    void dropPrepared();

    std::unordered_map<uint32_t, std::unique_ptr<cCinemaDatabase>> mDatabases;
    cCinemaDatabase* mpCurrent = nullptr;
    LOAD_T mRequest;
    // Registered with the task manager, which deletes it once killed.
    tCinema* mpRunning = nullptr;
    // Owned until play hands it to the task manager.
    tCinema* mpPrepared = nullptr;
};
