#pragma once
#include <memory>
#include <string>

#include "event/sCinema.h"
#include "event/tCinema.h"
#include "file/sFile.h"
#include "system/Hash.h"

namespace yoha::test {

// A cut-scene description that reads no file and counts the references it is given back.
class CinemaStandIn : public cCinemaDatabase {
public:
    explicit CinemaStandIn(const std::string& name) {
        mName = name;
        mNameHash = Vx::hashString(name);
    }
    void loadResource() override {
        ++mRefCount;
        ++mLoads;
    }
    void freeResource() override {
        if (mRefCount == 0) return;
        --mRefCount;
        ++mFrees;
    }
    int mLoads = 0;
    int mFrees = 0;
};

// Enters a stand-in into the cut-scenes and returns it.
inline CinemaStandIn& addCinemaStandIn(sCinema& cinema, const std::string& name) {
    auto standIn = std::make_unique<CinemaStandIn>(name);
    CinemaStandIn& held = *standIn;
    cinema.addDatabase(std::move(standIn));
    return held;
}

// Loads the named cut-scene, waits for its preparation and starts it.
inline void playCinema(sCinema& cinema, const std::string& name, uint8_t beginCut = 1) {
    cinema.load({Vx::hashString(name), beginCut});
    if (Vx::sFile* files = Vx::sFile::get()) files->waitIdle();
    cinema.play();
}

}  // namespace yoha::test
