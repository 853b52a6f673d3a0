#pragma once
#include <atomic>
#include <cstdint>

#include "system/Singleton.h"

// The common resources of the game: the archives every scene needs and the game managers
// set up from them. So far only the loaded mark that tables test: items are checked
// against the databases only once these are loaded.
class sResource : public Vx::Singleton, public Vx::GlobalInstance<sResource> {
public:
    sResource() = default;
    ~sResource() override = default;

    // Whether the common resources are set up; false while no sResource exists.
    static bool isLoaded() {
        const sResource* resource = get();
        return resource && resource->mbLoaded.load() != 0;
    }
    void setLoaded(uint8_t loaded) { mbLoaded.store(loaded); }

private:
    std::atomic<uint8_t> mbLoaded{0};
};
