#pragma once
#include <cstdint>
#include <vector>

#include "system/Singleton.h"
#include "system/Task.h"

// One cut-scene's database entry. Its resources come with the cut-scene player; until then
// freeing them does nothing.
class cCinemaDatabase {
public:
    virtual ~cCinemaDatabase() = default;
    virtual void freeResource() {}
};

// The cut-scene database; empty until it is read with the common resources.
class sCinema : public Vx::Singleton, public Vx::GlobalInstance<sCinema> {
public:
    // What a stage asks to have loaded: the cut-scene's name hash and the cut it begins at.
    struct LOAD_T {
        uint32_t mNameHash = 0;
        uint8_t mBeginCut = 1;
    };

    sCinema() = default;
    ~sCinema() override = default;

    // Reads the cut-scene database "Param/Cinema/Database.json" once the common resources
    // are in. The database comes with the cut-scene player; until then this only counts the
    // calls.
    void setup() { ++mSetupCount; }
    uint32_t mSetupCount = 0;

    // Loads a cut-scene's resources and makes it the current one. Until the player exists
    // the requests are only kept.
    void load(const LOAD_T& request) { mLoads.push_back(request); }
    std::vector<LOAD_T> mLoads;

    // The cut-scene now loaded or playing (not owned), or null; and whether one is waiting to
    // start.
    cCinemaDatabase* mpCurrent = nullptr;
    uint8_t mbPending = 0;

    // Set by whoever wants the running cut-scene ended; the in-game process stops it on its
    // next frame.
    uint8_t mbStopRequest = 0;
    // The cut-scene's player task while one runs (the task manager owns it).
    Vx::Task* mpTask = nullptr;
    // Set while a cut-scene plays; the player sets and clears it.
    uint8_t mbPlaying = 0;
    bool isPlaying() const { return mbPlaying != 0; }
    // Kills the player task and frees the current cut-scene's resources.
    void stop() {
        if (mpTask) mpTask->kill();
        mpTask = nullptr;
        if (mpCurrent) mpCurrent->freeResource();
    }
};
