// The blurred panel's editor rows.
#include <algorithm>

#include "debug/cDebugMenuItem.h"
#include "graphics/sTexture.h"
#include "input/sKeyboard.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudGauss.h"

namespace Vx {

namespace {

constexpr uint32_t kGaussId = hashStringConst("Gauss");
constexpr uint16_t kSmallestSize = 32;

}  // namespace

// Only the sign of the step counts: 64 goes to 128 or 32, 32 down gives 16 and so 0, 3000 up stops
// at 4096.
uint16_t tHudGauss::stepTargetSize(uint16_t size, int32_t step) {
    if (step == 0) return size;
    if (size == 0) return kSmallestSize;
    const uint32_t next = step > 0 ? std::min<uint32_t>(uint32_t{size} * 2u, kMaxTargetSize) : size / 2u;
    return next < kSmallestSize ? 0 : static_cast<uint16_t>(next);
}

void tHudGauss::addDebugItems(cHudDmParam& page) {
    tHudTexture::addDebugItems(page);
    page.addRow(kGaussId + DBG_GAUSS_SIZE, 0, "Gauss");
    // Relies on DEBUG_ROW being contiguous with the texture row last; a new row outside that span
    // would not be added.
    for (uint32_t k = DBG_GAUSS_DISPERSION; k <= DBG_GAUSS_TEXTURE; ++k) page.addRow(kGaussId + k);
}

void tHudGauss::editDebug(cHudDmParam& page) {
    tHudTexture::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const int32_t s = page.getStep();
    const float step = static_cast<float>(s);
    // The subtraction is unsigned, so a base class row whose id is below kGaussId wraps to a huge
    // number and falls to the default case.
    switch (static_cast<uint32_t>(item->mKind) - kGaussId) {
        case DBG_GAUSS_SIZE: {
            // The item remembers which axis is being edited: 0 is the width, anything else the
            // height.
            if (page.isDecide()) item->mComponent = item->mComponent == 0 ? 1 : 0;
            if (s == 0) break;
            uint16_t& size = mRenderTargetSize[item->mComponent == 0 ? 0 : 1];
            size = stepTargetSize(size, s);
            // A panel with targets takes the new size at once; one without keeps waiting for
            // its layout or script.
            if (mpImageTarget) {
                const float perUnit = targetPixelsPerUnit();
                // Both axes are worked out again because createTargets replaces both targets. It
                // also resets the last dispersion, which makes the next render capture into the
                // new ones.
                createTargets(calcTargetSize(mRenderTargetSize[0], mWidth, perUnit),
                              calcTargetSize(mRenderTargetSize[1], mHeight, perUnit));
            }
            break;
        }
        case DBG_GAUSS_DISPERSION:
            // One step is 0.01 and the result stops at 0, so 0.005 stepped down once gives 0.
            if (s != 0) mDispersion.setValue(std::max(0.0f, mDispersion.mCurrent + step * 0.01f));
            break;
        case DBG_GAUSS_SCALE:
            if (s != 0) mGaussScale = std::max(0.0f, mGaussScale + step * 0.01f);
            break;
        case DBG_GAUSS_TEXTURE: {
            if (sKeyboard* keyboard = sKeyboard::get())
                mDebugTextureName = keyboard->editText(mDebugTextureName);
            // The name is edited on each call, but nothing is looked up until Enter is pressed.
            if (!sKeyboard::pressedNow(sKeyboard::KEY_ENTER)) break;
            const uint32_t id = sTexture::nameToId(mDebugTextureName);
            const sTexture* textures = sTexture::get();
            // A name with no registered view gives 0, which makes the panel blur the bound colour
            // target instead.
            mSrcTextureHash = textures && textures->getTextureView(id) ? id : 0u;
            // Needed after the id changes: it ends in resolveSource, which replaces the view found
            // for the old id.
            reloadTextures();
            break;
        }
        default:
            break;
    }
}

void tHudGauss::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudTexture::printDebug(page, item, color, editing);
    switch (static_cast<uint32_t>(item.mKind) - kGaussId) {
        case DBG_GAUSS_SIZE:
            // These are the stored sizes, so an automatic axis shows 0 and not the size its target
            // really has.
            debug_print::format(color, "Render Target Size : %d, %d\n", mRenderTargetSize[0],
                                mRenderTargetSize[1]);
            break;
        case DBG_GAUSS_DISPERSION:
            debug_print::format(color, "Gauss Dispersion : %0.2f\n",
                                static_cast<double>(mDispersion.mCurrent));
            break;
        case DBG_GAUSS_SCALE:
            debug_print::format(color, "Gauss Scale : %0.2f\n", static_cast<double>(mGaussScale));
            break;
        case DBG_GAUSS_TEXTURE:
            // Shows the text being typed, which may differ from the source in use until Enter is
            // pressed.
            debug_print::format(color, "Texture : \"%s\"\n", mDebugTextureName.c_str());
            break;
        default:
            break;
    }
}

}  // namespace Vx
