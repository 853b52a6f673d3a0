#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// A camera standing at a fixed point of the stage, its look-at point pulled towards the
// player by mPanRate.
class cCameraComponentFix : public iCameraComponent {
public:
    // The values of a "Fix" block; another kind of block is ignored.
    cCameraComponentFix(tGameCamera* owner, const std::string& name,
                        const iCameraComponentData* block = nullptr);
    ~cCameraComponentFix() override = default;

    // Straight onto the view.
    void reset() override;
    void update() override;

    // The block's values (the defaults without a block).
    cCameraComponentFixData mData;

private:
    void compute(float rate);
};
