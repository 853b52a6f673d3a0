/*
 * Turns one frame of device state into button words, auto-repeat and timed vibration, whatever the
 * device is. update() resets the vectors, lets the subclass fill them through readState, adds
 * direction and virtual buttons to the data word, and finally derives the press, release and
 * repeat words from it. The order matters, as each stage reads what the earlier ones put into
 * mData. vibrate() only sets the timers, which update() then counts down.
 */
#include "input/iPadObject.h"

#include <cmath>
#include <cstdio>

#include "graphics/sPrint.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

constexpr float kDirectionThreshold = 0.4f;

struct MODEL_IDS_T {
    uint8_t mModel;
    std::initializer_list<uint32_t> mIds;  // VID << 16 | PID, as the lists are written
};

const MODEL_IDS_T kModelIds[] = {
    {1,
     {0x08100001, 0x0E8F3075, 0x08100003, 0x09258888, 0x66660667, 0x146B0303, 0x0D9D3013, 0x09250005,
      0x054C0268, 0x25630575, 0x88880308, 0x0E8F3114, 0x0738A856, 0x00100082}},
    {2, {0x054C0BA0, 0x054C05C4, 0x054C09CC, 0x054C0CE6}},
    {3, {0x057E2009}},
    {4,
     {0x045E028E, 0x045E02A1, 0x24C6045D, 0x045E8502, 0x045E8902, 0x045E1907, 0x045E9102, 0x62582033,
      0x62582047}},
    {5,
     {0x045E02FF, 0x045E02EA, 0x045E0B05, 0x045E02D1, 0x045E02DD, 0x045E02E3, 0x045E0B00, 0x045E02FD,
      0x045E02E0, 0x045E0B12, 0x045E120B, 0x045E130B}},
};

bool povIsMain() {
    const sConfig* config = sConfig::get();
    return config != nullptr && config->mbPadPovMain;
}

// Without a timer every update counts as one whole base frame.
float frameDelta() {
    sTimer* timer = sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

// Sets the up/down bits (first, first + 1) from y and the left/right bits (first + 2,
// first + 3) from x; exactly +-0.4 sets nothing.
uint32_t directionBits(const Vec2& v, uint32_t first) {
    uint32_t bits = 0;
    if (v.y < -kDirectionThreshold) bits |= first;
    if (v.y > kDirectionThreshold) bits |= first << 1;
    if (v.x < -kDirectionThreshold) bits |= first << 2;
    if (v.x > kDirectionThreshold) bits |= first << 3;
    return bits;
}

}  // namespace

uint8_t identifyPadModel(uint32_t productId) {
    // The argument has the product in the high half and the lists have the vendor there, so the
    // halves are swapped: 0x028E045E becomes 0x045E028E, which is model 4.
    const uint32_t vidPid = (productId << 16) | (productId >> 16);
    for (const MODEL_IDS_T& row : kModelIds) {
        for (uint32_t id : row.mIds) {
            if (id == vidPid) return row.mModel;
        }
    }
    return 0;
}

const char* iPadObject::getTypeName() {
    static const char* const kNames[] = {"Keyboard", "DirectInput", "XInput"};
    const uint8_t type = getType();
    return type < 3 ? kNames[type] : "Unknown";
}

void iPadObject::setName(const std::string& name) {
    // The name and its hash must change together, so set mName through here.
    mName = name;
    mNameHash = hashString(name);
}

void iPadObject::vibrate(uint32_t delay, int32_t duration) {
    const sConfig* config = sConfig::get();
    if (config == nullptr || !config->mbPadVibration) return;
    mVibrationDuration = static_cast<float>(duration);
    mVibrationDelay = static_cast<float>(delay);
    // A delayed request silences a vibration already running; update() starts the new one when the
    // delay has run out.
    if (delay > 0) {
        stopVibration();
    } else {
        startVibration();
    }
}

void iPadObject::printInfo() {
    std::fputs("Unknown\n\n", stdout);
    std::fflush(stdout);
}

void iPadObject::update() {
    mMain = mSub = mPov = Vec2();
    cPadButton& b = mButtons;
    // Must run before the read, since the edges below compare mData with mPrev.
    b.beginFrame();

    readState();

    b.mData |= directionBits(mMain, cPadButton::kMainUp);
    b.mData |= directionBits(mSub, cPadButton::kSubUp);
    b.mData |= directionBits(mPov, cPadButton::kPovUp);

    sPad* pad = sPad::get();
    // Bits 27-31 are set when any button of their mask is down. They are handled in ascending
    // order against the growing word, so a mask may include a lower virtual bit.
    for (uint32_t bit = 27; bit < 32; ++bit) {
        const uint32_t mask = pad ? pad->remapVirtualButton(bit) : 0;
        if ((mask & b.mData) != 0) b.mData |= 1u << bit;
    }

    // Copies bits 23-26 onto bits 15-18. This comes before the edges are taken, so the copies get
    // trigger, release and repeat like real buttons.
    if (povIsMain()) b.mData |= (b.mData >> 8) & (0xFu << 15);

    // With mPrev 0110 and mData 0011, the trigger is 0001 and the release 0100.
    b.mTrigger = b.mData & ~b.mPrev;
    b.mRepeat = b.mTrigger;
    b.mRelease = b.mPrev & ~b.mData;

    const float d = frameDelta();
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const float old = b.mHoldTime[bit];
        const float now = (b.mData & (1u << bit)) ? old + d : 0.0f;
        const int32_t before = static_cast<int32_t>(old);
        const int32_t after = static_cast<int32_t>(now);
        // The first even whole frame past the old hold time.
        const int32_t even = (before + 1) % 2 == 0 ? before + 1 : before + 2;
        // Repeat pulses come on even whole frames from 16 on. With steps of 1 they fall at 16, 18,
        // 20. A long step that jumps over an even frame still pulses once: from 16 to 19, `even`
        // is 18, which has been passed.
        if (after > 15 && even <= after) b.mRepeat |= 1u << bit;
        b.mHoldTime[bit] = now;
    }

    // The delay runs out before the duration starts to count, so the two never shrink in the same
    // update.
    if (mVibrationDelay > 0.0f) {
        mVibrationDelay -= d;
        if (mVibrationDelay <= 0.0f) startVibration();
    } else if (mVibrationDuration > 0.0f) {
        mVibrationDuration -= d;
        if (mVibrationDuration <= 0.0f) stopVibration();
    }
}

Vec2 iPadObject::getMainVector() const {
    if (!povIsMain()) return mMain;
    // The length is tested, not the single axes, so a diagonal push counts with both axes
    // together.
    const float length = std::sqrt(mPov.x * mPov.x + mPov.y * mPov.y);
    return length > kDirectionThreshold ? mPov : mMain;
}

int32_t iPadObject::debugPrint() {
    sPrint* print = sPrint::get();
    // The line count is returned even when nothing can be printed. It is two heading lines, three
    // vectors and four words, and must follow any change to the prints below.
    if (print == nullptr) return 9;
    float x = 0.0f;
    float y = 0.0f;
    print->getLocate(x, y);
    print->print("[Player%d (%s)]\n", mPlayer, getTypeName());
    print->print("\"%s\"\n", mName.c_str());
    // Saving and restoring the print position keeps the stick markers from moving the text lines
    // that follow.
    auto mark = [print](float px, float py, const char* text) {
        print->pushLocate(px, py);
        print->print("%s", text);
        print->popLocate();
    };
    mark(x + 180.0f, y + 16.0f, "+");
    mark(x + 180.0f + 12.0f * mMain.x, y + 16.0f + 12.0f * mMain.y, "*");
    mark(x + 212.0f, y + 16.0f, "+");
    mark(x + 212.0f + 12.0f * mSub.x, y + 16.0f + 12.0f * mSub.y, "*");
    print->print("Main: %5.2f, %5.2f\n", static_cast<double>(mMain.x), static_cast<double>(mMain.y));
    print->print("Sub : %5.2f, %5.2f\n", static_cast<double>(mSub.x), static_cast<double>(mSub.y));
    print->print("POV : %5.2f, %5.2f\n", static_cast<double>(mPov.x), static_cast<double>(mPov.y));
    const struct {
        const char* mLabel;
        uint32_t mWord;
    } words[] = {{"DAT : ", mButtons.mData},
                 {"TRG : ", mButtons.mTrigger},
                 {"POP : ", mButtons.mRelease},
                 {"REP : ", mButtons.mRepeat}};
    for (const auto& w : words) {
        char bits[33];
        // Bit 0 is the leftmost character; a dot is a set bit and a dash a clear one.
        for (uint32_t i = 0; i < 32; ++i) bits[i] = (w.mWord & (1u << i)) ? '.' : '-';
        bits[32] = '\0';
        print->print("%s%s\n", w.mLabel, bits);
    }
    return 9;
}

}  // namespace Vx
