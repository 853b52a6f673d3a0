/*
 * Draws a number as a row of child pictures, one per decimal place. Each updateA drops dying
 * digits, makes the missing ones, copies the number's display values to them and hides them all.
 * It then calls setDigits, which brings back the places the value needs through showDigit. The row
 * only grows: after 1000 changes to 5, four digits exist and three stay hidden.
 */
#include "widget/iHudTexNum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "system/Hash.h"
#include "widget/iHudCreator.h"

namespace Vx {

void iHudTexNum::updateA() {
    tHudTexture::updateA();
    if (getState() >= STATE_DYING) return;
    // A digit killed from elsewhere (a script, its group) is let go while the task system
    // still holds it; a new one takes its place below.
    std::erase_if(mDigits, [](const tHudTexture* digit) { return digit->getState() >= STATE_DYING; });

    const uint8_t count = getDigitCount();
    // Without a digit texture there is nothing to cut the digits from: none are made yet.
    if (mpDigitTexture) {
        while (mDigits.size() < count) {
            // Made directly instead of through create, so attach and onCreated are called by hand
            // in the same order. The creator's hash isn't read by attach.
            auto* digit = new tHudTexture;
            digit->mState |= STATE_GENERATED;
            cHudCreatorParent creator(hashString("Texture"), this);
            creator.attach(digit);
            digit->onCreated();
            digit->mAttachPlace = RC;
            digit->mAlign = LC;
            applyDigitTexture(*digit);
            mDigits.push_back(digit);
        }
    }
    for (tHudTexture* digit : mDigits) {
        // Hidden first, so that places left over from a longer value don't show; showDigit clears
        // the flag again.
        digit->mHudF = (digit->mHudF & ~HUDF_HSV) | (mHudF & HUDF_HSV) | HUDF_HIDE;
        digit->mState = (digit->mState & ~STATE_FOUR_COLORS) | (mState & STATE_FOUR_COLORS);
        digit->mBlend = mBlend;
        digit->DrawPriority = DrawPriority;
        digit->mDensity = mDensity;
        digit->mContrast = mContrast;
        digit->mCameraFlag = mCameraFlag;
        for (size_t i = 0; i < mColor.size(); ++i) digit->mColor[i].setValue(mColor[i].mCurrent);
    }
    setDigits(count);
}

void iHudTexNum::kill() {
    tHudTexture::kill();
    for (tHudTexture* digit : mDigits) digit->kill();
}

// Concerns the number's own leading picture only: without a texture it isn't drawn, while the
// digits are widgets of their own.
bool iHudTexNum::isDrawable() const {
    return tHudTexture::isDrawable() && mLayers[LAYER_BASE].mpView != nullptr;
}

void iHudTexNum::collectChildren(std::vector<tHudBase*>& list) {
    list.insert(list.end(), mDigits.begin(), mDigits.end());
}

void iHudTexNum::setDigitTexture(cTexture* texture, const DIGIT_LAYOUT_T& layout) {
    mpDigitTexture = texture;
    mDigitLayout = layout;
    for (tHudTexture* digit : mDigits) applyDigitTexture(*digit);
}

// Sets the texture and the cell's size, which are alike for every digit. Which cell is shown is
// left to showDigit.
void iHudTexNum::applyDigitTexture(tHudTexture& digit) const {
    cTextureInfo& layer = digit.mLayers[LAYER_BASE];
    layer.setTexture(mpDigitTexture);
    layer.mTW.setValue(mDigitLayout.mCell.x);
    layer.mTH.setValue(mDigitLayout.mCell.y);
}

// With 5 columns and cells of 0.2 x 0.5, d = 7 is column 2, row 1: 0.4 and 0.5 from the origin.
// With width 20 and spacing 2, places 0, 1 and 2 start at 2, 24 and 46. A place without a widget,
// as before a digit texture is set, is skipped.
void iHudTexNum::showDigit(size_t i, uint32_t d) {
    if (i >= mDigits.size()) return;
    tHudTexture& digit = *mDigits[i];
    digit.mHudF &= ~HUDF_HIDE;
    // Cells per row come from script values; 0 is one column.
    const uint32_t columns = std::max<uint32_t>(mDigitLayout.mColumns, 1u);
    cTextureInfo& layer = digit.mLayers[LAYER_BASE];
    layer.mTU.setValue(static_cast<float>(d % columns) * mDigitLayout.mCell.x + mDigitLayout.mOrigin.x);
    layer.mTV.setValue(static_cast<float>(d / columns) * mDigitLayout.mCell.y + mDigitLayout.mOrigin.y);
    digit.mPos[0].setValue((mSpacing + mWidth) * static_cast<float>(i) + mSpacing);
    digit.mWidth = mWidth;
    digit.mHeight = mHeight;
}

uint8_t tHudTexNumI::getDigitCount() const {
    // A negative value counts one place, which its sign then takes.
    if (mValue <= 0) return 1;
    // 1234 has a logarithm of about 3.09, cut to 3, plus 1 gives 4 places. Zero is answered above
    // because it has no logarithm.
    return static_cast<uint8_t>(static_cast<int32_t>(std::log10(static_cast<float>(mValue))) + 1);
}

// The text starts with the most significant place, so its index is also the digit's. The loop
// stops at the shorter of count and text.
void tHudTexNumI::setDigits(uint8_t count) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", mValue);
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < count && i < length; ++i) {
        // The minus sign's code is below that of '0'; its place stays hidden.
        if (text[i] < '0') continue;
        showDigit(i, static_cast<uint32_t>(text[i] - '0'));
    }
}

// Counts the spacing before the first digit too: three digits of width 20 with spacing 2 take 66.
float tHudTexNumI::getDigitsExtent(uint8_t count) const {
    return static_cast<float>(count) * (mWidth + mSpacing);
}

}  // namespace Vx
