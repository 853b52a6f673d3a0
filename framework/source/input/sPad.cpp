/*
 * Turns a set of input devices into button words that the rest of the program can query. Each
 * update first deals with a pending device change, then polls the pads, ORs each pad's words into
 * its player's and the players' into the merged set, and last settles which pad is active. The
 * button query reads the active pad directly, not the merged words. Only the device-change flag is
 * guarded by the lock; the pads and words are touched without it, apart from the clearing of
 * dropped pads.
 */
#include "input/sPad.h"

#include <cmath>

#include "graphics/sPrint.h"
#include "input/cPadInterfaceWindows.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace Vx {

// The row is a pad's mModel and the column a bit number of the logical mask, so the row order must
// match the model numbers. Row 0 maps each bit to itself.
const uint32_t PAD_MODEL_BUTTONS[6][12] = {
    {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800},  // generic
    {0x2, 0x4, 0x1, 0x8, 0x40, 0x80, 0x10, 0x20, 0x200, 0x400, 0x100, 0x200},  // PS3
    {0x4, 0x2, 0x8, 0x1, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x200, 0x100},  // PS4
    {0x2, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x200, 0x100},  // Switch
    {0x2, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x100, 0x200},  // Xbox360
    {0x2, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x100, 0x200},  // XboxOne
};

namespace {

constexpr uint32_t kReportColor = 0xFF00FF00;

}  // namespace

uint32_t sPad::defaultRemap(uint32_t bit) {
    switch (bit) {
        case 27:
            return 0x1;
        case 28:
            return 0x2;
        case 29:
            return 0x40;
        case 30:
            return 0x80;
        case 31:
            return 0x100;
        default:
            return 0;
    }
}

sPad::sPad(std::unique_ptr<iPadInterface> padInterface) : mRemap(&sPad::defaultRemap) {
    // At least one player slot exists even when the setup asks for none.
    mPlayers.resize(gAppSetup.mPlayerNum > 0 ? gAppSetup.mPlayerNum : 1);
    if (sLogger* logger = sLogger::get()) logger->print("\n[ sPad Device Initialize ]\n");
    mInterface = padInterface ? std::move(padInterface) : std::make_unique<cPadInterfaceWindows>();
    mInterface->enumerate();
}

sPad::~sPad() {
    // The pads go before the interface is released, the same order as in update and reenumerate.
    mPads.clear();
    if (mInterface) {
        mInterface->release();
        mInterface.reset();
    }
    mRemap = nullptr;
    mDeviceChanged = nullptr;
    mKeyboardHook = nullptr;
}

void sPad::notifyDeviceChange() {
    cScopedLock lock(this);
    mbDeviceChanged = true;
}

bool sPad::isDeviceChangePending() const {
    cScopedLock lock(this);
    return mbDeviceChanged;
}

void sPad::update() {
    sTimer* timer = sTimer::get();
    const float d = timer ? timer->getDeltaTime() : 1.0f;
    {
        cScopedLock lock(this);
        if (mbDeviceChanged) {
            mPads.clear();
            mInterface->release();
            // Another notice during the wait sets the full delay again, so a burst of notices
            // leads to one enumeration. Without a timer, 60 counts down by 1.0 per update, about
            // 60 updates.
            mReenumerateDelay = static_cast<float>(timer ? timer->mBaseFps : 60);
            mbDeviceChanged = false;
        }
    }
    bool devicesChanged = false;
    // A delay of 0 means no enumeration is due.
    if (mReenumerateDelay >= kNearlyZero) {
        mReenumerateDelay -= d;
        if (mReenumerateDelay < kNearlyZero) {
            mReenumerateDelay = 0.0f;
            reenumerate();
            devicesChanged = true;
        }
    }

    const int32_t oldIndex = mActiveIndex;
    auto refresh = [&] {
        if (mActiveIndex != oldIndex || devicesChanged) {
            if (sHud* hud = sHud::get()) hud->refreshAll(1);
        }
    };

    // In this mode pads are polled only when the accumulated time crosses a whole number. With d =
    // 0.5 the sum goes 0, 0.5, 1.0: the first frame is skipped and the second polls.
    if (timer && timer->mWaitMode == 2) {
        const float before = std::floor(mPollAccumulator);
        mPollAccumulator += d;
        if (std::floor(mPollAccumulator) <= before) {
            // A frame between polls keeps what is held: only the one-frame words end.
            for (cPadButton* b : {&mMerged}) {
                b->mPrev = b->mData;
                b->mTrigger = b->mRelease = b->mRepeat = 0;
            }
            for (cPadButton& b : mPlayers) {
                b.mPrev = b.mData;
                b.mTrigger = b.mRelease = b.mRepeat = 0;
            }
            // The early return still has to refresh, since the devices may have been enumerated
            // again on this frame.
            refresh();
            return;
        }
    }

    mMerged.beginFrame();
    for (cPadButton& b : mPlayers) b.beginFrame();

    for (const std::unique_ptr<iPadObject>& pad : mPads) {
        if (!pad) continue;
        pad->update();
        // A pad with a player number out of range is still updated, but reaches neither a player
        // nor the merged words, which are built from the players.
        if (pad->mPlayer < mPlayers.size()) mPlayers[pad->mPlayer].orWords(pad->mButtons);
    }
    for (const cPadButton& b : mPlayers) mMerged.orWords(b);

    // The lowest index wins when several pads are held at once; with nothing held the previous
    // choice stays.
    for (size_t i = 0; i < mPads.size(); ++i) {
        if (mPads[i] && (mPads[i]->mButtons.mData & kActiveBits) != 0) {
            mActiveIndex = static_cast<int32_t>(i);
            break;
        }
    }
    // Covers the initial -1 and an index left stale by a shorter list.
    if (getActivePad() == nullptr && !mPads.empty()) mActiveIndex = 0;
    refresh();
}

void sPad::reenumerate() {
    mPads.clear();
    mInterface->release();
    if (mInterface->enumerate()) {
        if (sPrint* print = sPrint::get()) {
            const uint32_t tag = hashString("InputDeviceChange");
            print->removeReports(tag);
            for (size_t i = mPads.size(); i-- > 0;) {
                iPadObject* pad = mPads[i].get();
                if (!pad) continue;
                print
                    ->report(kReportColor, "%d \"%s\" (%s)", static_cast<int32_t>(i), pad->mName.c_str(),
                             pad->getTypeName())
                    ->mTag = tag;
            }
            print->report(kReportColor, "Input Device Changed")->mTag = tag;
        }
    }
    // Called even when enumerate fails and nothing is reported.
    if (mDeviceChanged) mDeviceChanged();
}

iPadObject* sPad::getActivePad() {
    if (mActiveIndex < 0 || static_cast<size_t>(mActiveIndex) >= mPads.size()) return nullptr;
    return mPads[static_cast<size_t>(mActiveIndex)].get();
}

uint8_t sPad::getActivePadType() {
    iPadObject* pad = getActivePad();
    return pad ? pad->getType() : 255;
}

uint32_t sPad::isPressed(uint8_t kind, uint32_t mask) {
    iPadObject* pad = getActivePad();
    if (!pad || pad->getType() == 0) return 0;
    const uint8_t model = pad->mModel;
    // For models 1 to 5 each logical bit is swapped for its table entry: on model 4, 0x400 (bit
    // 10) becomes 0x100. Bits above 11 are dropped there, while model 0 uses the mask unchanged.
    // The result holds physical bits, so test it against zero rather than against the logical
    // mask.
    if (model != 0) {
        if (model >= 6) return 0;
        uint32_t physical = 0;
        for (int i = 0; i < 12; ++i) {
            if (mask & (1u << i)) physical |= PAD_MODEL_BUTTONS[model][i];
        }
        mask = physical;
    }
    const cPadButton& b = pad->mButtons;
    switch (kind) {
        case KIND_HELD:
            return b.mData & mask;
        case KIND_PRESSED:
            return b.mTrigger & mask;
        case KIND_RELEASED:
            return b.mRelease & mask;
        case KIND_REPEAT:
            return b.mRepeat & mask;
        default:
            return 0;
    }
}

}  // namespace Vx
