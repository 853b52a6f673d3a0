#pragma once
#include <cstdint>

class iBgObject;
class tBg;

// The instanced renderer of a stage's model objects: one batch per model and draw group. The
// batches come with the model objects; until then it keeps none and draws nothing.
class cBoRendererManager {
public:
    explicit cBoRendererManager(tBg* stage) : mpStage(stage) {}
    virtual ~cBoRendererManager() = default;

    void clear() {}
    // A batch for the object's key unless one exists.
    void createRenderer(iBgObject& object) { (void)object; }
    void update() {}
    // Draws the batches of the draw groups in the mask.
    void draw(uint32_t groupMask) { (void)groupMask; }

    tBg* mpStage;
};
