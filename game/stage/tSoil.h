#pragma once
#include <cstdint>

#include "system/Task.h"

// The task that draws the paddy's soil as a height field marked where it was tilled. So far
// it counts the rebuilds from the paddy's plough map that the paddy asks for.
class tSoil : public Vx::Task {
public:
    tSoil() = default;

    // The grid buffers and shaders every soil shares, made once by the stage manager's
    // set-up; they come with the soil rendering.
    static void setupSharedResources() {}

    // Starts the height field over from the paddy's plough map.
    void resetFromPlowGrid() { ++mPlowGridResets; }
    uint32_t getPlowGridResets() const { return mPlowGridResets; }

private:
    uint32_t mPlowGridResets = 0;
};
