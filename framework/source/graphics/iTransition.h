#pragma once
#include <cstdint>

namespace Vx {

// A full-screen transition that the renderer draws over the frame in front of one of its
// layers. The renderer makes, keeps and deletes them (sRenderer's transition list); game
// code asks them whether they show anything or cover the whole screen.
class iTransition {
public:
    iTransition(const iTransition&) = delete;
    iTransition& operator=(const iTransition&) = delete;
    // Leaves the renderer's transition list.
    virtual ~iTransition();

    virtual const char* getName() const = 0;
    virtual bool isVisible() const { return mbActive; }
    virtual bool isCovered() const { return mbActive; }
    // Called by the renderer's render when it reaches the transition's layer.
    virtual void draw() = 0;

    int32_t getId() const { return mId; }
    uint8_t getLayer() const { return mLayer; }

    bool mbActive = true;

protected:
    // Takes the next id from the renderer's counter (0 without a renderer).
    explicit iTransition(uint8_t layer);
    // The frame's step for fades: they follow the timer, not a task, so game slow motion
    // and pause do not stretch them.
    static float timerDelta();

private:
    int32_t mId;
    uint8_t mLayer;
};

}  // namespace Vx
