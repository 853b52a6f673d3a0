/*
 * Turns the rotation of one joint into flap sounds. Each update compares the joint's world Y axis
 * with the stored one, and a two-state latch lets a fast turn fire once until the joint slows.
 * Started channels follow the model and joint matrices and are remembered by serial, so the
 * destructor can stop them.
 */
#include "sound/cAudioFlap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "device/Model.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

namespace {

// The sounds' attachment binds to the joint's model-space matrix in place: the two
// matrix records are the same 16 floats in rows.
static_assert(sizeof(Vx::Matrix) == sizeof(Zarnik::MATRIX44_T));
static_assert(std::is_standard_layout_v<Vx::Matrix> && alignof(Vx::Matrix) <= alignof(Zarnik::MATRIX44_T));

const Vx::Matrix* jointMatrix(const Zarnik::JOINT_INSTANCE_T& joint) {
    return reinterpret_cast<const Vx::Matrix*>(&joint.world);
}

// Keys of new flaps count up, so flaps made together keep house on different frames.
std::atomic<int32_t> gNextFrameKey{0};

}  // namespace

// Relaxed order is enough: the counter only hands out keys and publishes no other data.
cAudioFlap::cAudioFlap() : mFrameKey(gNextFrameKey.fetch_add(1, std::memory_order_relaxed)) {
    // NaN marks that no axis has been stored yet, so the first measured update only records one.
    std::fill(std::begin(mPrevAxis), std::end(mPrevAxis), std::numeric_limits<float>::quiet_NaN());
}

cAudioFlap::~cAudioFlap() {
    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        for (const int32_t serial : mSerials) engine->stop(serial, 0, 0);
    }
}

void cAudioFlap::update(float dt) {
    if (!mpModel || !mpJoint || mIds.empty()) return;
    Vx::sAudio* engine = Vx::sAudio::get();
    const Vx::sTimer* timer = Vx::sTimer::get();
    const uint64_t frame = timer ? timer->mFrameCount : 0;
    // Runs once in eight frames and drops serials whose channel is gone, which keeps the list from
    // growing.
    if ((frame & 7u) == (static_cast<uint32_t>(mFrameKey) & 7u)) {
        std::erase_if(mSerials, [engine](int32_t serial) { return !engine || !engine->findChannel(serial); });
    }
    // Leaves before the division by dt; the stored axis stays, so the next update measures the
    // whole turn.
    if (dt < 0.00001f) return;

    // The joint's Y axis in the world: row 1 of joint x model.
    const Vx::Matrix world = Vx::Matrix::multiply(*jointMatrix(*mpJoint), mpModel->getMatrix());
    const float axis[4] = {world.r1.x, world.r1.y, world.r1.z, world.r1.w};
    if (!std::isnan(mPrevAxis[0]) && !std::isnan(mPrevAxis[1]) && !std::isnan(mPrevAxis[2]) &&
        !std::isnan(mPrevAxis[3])) {
        const float dot =
            axis[0] * mPrevAxis[0] + axis[1] * mPrevAxis[1] + axis[2] * mPrevAxis[2] + axis[3] * mPrevAxis[3];
        // For unit axes the dot is the cosine of the turn: 0.9 over one frame gives about 0.451
        // radians, above the default threshold, but over two frames 0.226, below it. The clamp
        // keeps rounding past 1 from making acos return NaN.
        const float rate = std::acos(std::clamp(dot, -1.0f, 1.0f)) / dt;
        if (mState == 1 && rate < mThreshold) {
            mState = 0;
        } else if (mState == 0 && rate >= mThreshold) {
            // The zero test mutes the flap and guards the modulo. With 2, counts 0, 2 and 4 play,
            // so the first flap is heard.
            if (mEveryNth != 0 && mCount % mEveryNth == 0) {
                const size_t pick =
                    mIds.size() == 1
                        ? 0
                        : static_cast<size_t>(Vx::randomInt(0, static_cast<int32_t>(mIds.size()) - 1));
                sAudio* audio = sAudio::get();
                Vx::cAudioChannel* channel =
                    audio ? audio->play(0, static_cast<uint16_t>(mIds[std::min(pick, mIds.size() - 1)]), 0, 0)
                          : nullptr;
                if (channel) {
                    channel->setAttachment(
                        Vx::cAttachment(&mpModel->getMatrix(), jointMatrix(*mpJoint), Vx::Vec3()), mDistance,
                        5.0f, 0);
                    channel->setPitch(Vx::randomFloat(0.9f, 1.1f));
                    mSerials.push_back(channel->getSerial());
                }
            }
            // Latches and counts even when nothing played.
            mState = 1;
            ++mCount;
        }
    }
    std::memcpy(mPrevAxis, axis, sizeof(axis));
}
