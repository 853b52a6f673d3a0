/*
 * Animates the texture coordinates of one effect layer, either by scrolling them or by showing
 * cells of a frame grid. reset takes the grid, interval and start position from the layer, and
 * until it has been given one update does nothing. update then adds the layer's speed to mUv, or
 * runs a timer that calls step for each whole interval and places mUv on the current cell with
 * frameOrigin. The mask offset easing started in reset advances in the same update.
 */
#include "effect/cEftTexAnim.h"

#include <algorithm>
#include <cmath>

#include "system/cRandomPool.h"

namespace Vx {

namespace {

constexpr float kEpsilon = 0.00001f;

}  // namespace

uint8_t cEftTexAnim::randomFrame() const {
    const int32_t last = static_cast<int32_t>(getFrameCount()) - 1;
    return static_cast<uint8_t>(randomInt(0, last < 0 ? 0 : last));
}

void cEftTexAnim::reset(const EFT_TEXTURE_T* layer, int32_t duration) {
    mpLayer = layer;
    if (!layer) return;
    mAnmType = layer->mAnmType;
    // A grid without frames has one.
    mFramesU = layer->mAnmUFrame == 0 ? 1 : layer->mAnmUFrame;
    mFramesV = layer->mAnmVFrame == 0 ? 1 : layer->mAnmVFrame;
    const uint32_t count = getFrameCount();

    bool randomStart = false;
    for (int i = 0; i < 2; ++i) {
        mUv[i] = layer->mPos[i];
        // A start position of 1 or more in size asks for a random start: a random coordinate when
        // scrolling, otherwise coordinate 0 and a random cell.
        if (std::fabs(mUv[i]) >= 1.0f) {
            randomStart = true;
            mUv[i] = mAnmType == 0 ? randomFloat(0.0f, 1.0f) : 0.0f;
        }
    }
    uint8_t start = 0;
    if (mAnmType != 0 && randomStart) start = randomFrame();
    if (start == 255) start = mAnmType == 3 ? randomFrame() : 0;

    if (layer->mbAnmIntervalLife != 0) {
        // count is at least 1, so the division holds: 60 frames over 16 cells give 3, and 10 over
        // 16 give 0, raised to 1.
        const int32_t interval = duration / static_cast<int32_t>(count);
        mInterval = interval < 1 ? 1 : static_cast<uint8_t>(interval & 0xFF);
    } else {
        mInterval = layer->mAnmInterval;
    }
    mOrigin[0] = mUv[0];
    mOrigin[1] = mUv[1];
    mFrameSize[0] = layer->mSize[0];
    mFrameSize[1] = layer->mSize[1];
    mTimer = 0.0f;
    mPrevFrame = mFrame = mNextFrame = start;
    // Fills mNextFrame: with type 2 and start 0 of four cells, previous and current stay 0 and
    // next becomes 1.
    step(1);

    mFlip = 0;
    if (layer->mbRandomFlipU != 0 && randomInt(0, 99) >= 50) mFlip |= FLIP_U;
    if (layer->mbRandomFlipV != 0 && randomInt(0, 99) >= 50) mFlip |= FLIP_V;

    const float from = static_cast<float>(static_cast<int8_t>(layer->mMaskOffset[0])) / 127.0f;
    const float to = static_cast<float>(static_cast<int8_t>(layer->mMaskOffset[1])) / 127.0f;
    const uint8_t kind = layer->mMaskOffset[2];
    mMaskOffset.play(iEasing::Normal, static_cast<float>(duration), kind, decodeCurveParam(layer->mMaskOffset[3], kind),
                     from, to, false);
}

void cEftTexAnim::step(int32_t direction) {
    const int32_t last = static_cast<int32_t>(getFrameCount()) - 1;
    mPrevFrame = mFrame;
    mFrame = mNextFrame;
    int32_t next = mFrame;
    switch (mAnmType) {
    case 1:
        next = direction > 0 ? std::min(next + 1, last) : std::max(next - 1, 0);
        break;
    case 2:
        next += direction;
        if (next > last) next = 0;
        if (next < 0) next = last;
        break;
    case 3:
        next = randomFrame();
        break;
    default:
        break;
    }
    mNextFrame = static_cast<uint8_t>(next);
}

void cEftTexAnim::frameOrigin(uint8_t frame, float& u, float& v) const {
    // Cells run row by row: with four across, frame 6 is column 2 of row 1.
    u = static_cast<float>(frame % mFramesU) * mFrameSize[0] + mOrigin[0];
    v = static_cast<float>(frame / mFramesU) * mFrameSize[1] + mOrigin[1];
}

void cEftTexAnim::update(float d) {
    if (!mpLayer || mpLayer->mHash < 4) return;
    if (mAnmType == 0) {
        mUv[0] += d * mpLayer->mSpeed[0];
        mUv[1] += d * mpLayer->mSpeed[1];
    } else {
        if (mInterval != 0) {
            mTimer += d / static_cast<float>(mInterval);
            // Steps once per whole interval, so a large d can pass several cells; the limit just
            // under 1 catches sums of fractions that round short.
            while (std::fabs(mTimer) >= 0.99999f) {
                if (mTimer >= kEpsilon) {
                    step(1);
                    mTimer -= 1.0f;
                } else {
                    step(-1);
                    mTimer += 1.0f;
                }
            }
        }
        frameOrigin(mFrame, mUv[0], mUv[1]);
    }
    mMaskOffset.update(d);
}

}  // namespace Vx
