/*
 * Scrolls a column of text rows through a rectangle by moving one shared offset, which is 0 at the
 * top of the text and falls as later rows come up. Rows hold the lasting data, while their text
 * and icon widgets are child tasks made and killed as the rows pass through the view. Each update
 * first forgets dying widgets, then works out the scroll range, applies the pad, feeds the scroll
 * bar and places the rows from top to bottom. Text comes from a CSV entry or from the layout
 * itself, and the CSV wins when both are given. The row destructor kills widgets, so the scroll
 * widget's own destructor must first make the rows forget them.
 */
#include "widget/tHudVScroll.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "debug/sDebugMenu.h"
#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"

namespace Vx {

// Checks at compile time that the decimal literal rounds to exactly the intended float, bit for
// bit.
static_assert(std::bit_cast<uint32_t>(tHudVScroll::kRubyPitch) == 0x42155461u);

// Position i names bit i of Flag, so the order must follow the enum.
const char* const tHudVScroll::kFlagNames[kFlagCount] = {"InputEnable", "ScrollOut", "RubyCrDisable"};

namespace {

// Rows fainter than this are out of view.
constexpr float kMinAlpha = 1e-5f;
// A scroll range whose lower end is above this fits without scrolling.
constexpr float kFitEpsilon = -1e-5f;

// States from STATE_DYING upwards count as dead, as does a null pointer.
bool isAlive(const tHudBase* widget) {
    return widget && widget->getState() < Task::STATE_DYING;
}

void killIfAlive(tHudBase* widget) {
    if (isAlive(widget)) widget->kill();
}

// A value set as current, start and end, stopped.
void placeWidget(tHudBase& widget, float x, float y, float alpha) {
    widget.mPos[0].setValue(x);
    widget.mPos[1].setValue(y);
    widget.mAlpha.setValue(alpha);
}

void setRowScale(tHudBase& widget, float scale) {
    widget.mScale[0].setValue(scale);
    widget.mScale[1].setValue(scale);
    widget.mScale[2].setValue(1.0f);
}

// Creates a child by class name and checks the result's real type. A child of another type is
// killed instead of being left under the parent, and the caller gets null.
template <class T>
T* makeChild(const char* className, tHudBase* parent) {
    tHudBase* made = cHudCreatorParent(hashString(className), parent).create();
    T* widget = dynamic_cast<T*>(made);
    if (made && !widget) made->kill();
    if (widget) widget->mState |= tHudBase::STATE_GENERATED;
    return widget;
}

}  // namespace

// ---- icon and row ----

tHudVScroll::cIcon::~cIcon() {
    killWidget();
}

// Clearing the pointer makes a second call do nothing. The icon's description stays, so the widget
// can be made again later.
void tHudVScroll::cIcon::killWidget() {
    killIfAlive(mpWidget);
    mpWidget = nullptr;
}

tHudVScroll::cRow::~cRow() {
    killWidgets();
}

void tHudVScroll::cRow::killWidgets() {
    killIfAlive(mpTextWidget);
    mpTextWidget = nullptr;
    if (mpIcon) mpIcon->killWidget();
}

// With the pointers cleared, the killWidgets call in the row's destructor finds nothing to touch.
void tHudVScroll::cRow::forgetWidgets() {
    mpTextWidget = nullptr;
    if (mpIcon) mpIcon->mpWidget = nullptr;
}

// Must run before place, which would otherwise position a dying widget; with the pointer cleared,
// place makes a new one if the row is still in view.
void tHudVScroll::cRow::dropDeadWidgets() {
    if (mpTextWidget && !isAlive(mpTextWidget)) mpTextWidget = nullptr;
    if (mpIcon && mpIcon->mpWidget && !isAlive(mpIcon->mpWidget)) mpIcon->mpWidget = nullptr;
}

// The icon widget has to exist already, since its width narrows the text region. If the text
// widget cannot be made the pointer stays null, and place tries again on the next update.
void tHudVScroll::cRow::createTextWidget(tHudVScroll& owner) {
    mpTextWidget = makeChild<tHudFont>("Font", &owner);
    if (!mpTextWidget) return;
    tHudFont& text = *mpTextWidget;
    text.mAttachPlace = LT;
    text.mAlign = LT;
    setRowScale(text, mScale);
    float used = mOffsetX;
    if (mpIcon && mpIcon->mpWidget) used += mpIcon->mWidth + kIconGap;
    const float room = std::trunc(owner.mWidth - used);
    // With an owner 400 wide, an offset of 10 and an icon 32 wide, 10 + 32 + 8 is used and 350
    // remains. The limit keeps the value within uint16_t, and no room left gives 0.
    text.setRegionWidth(room > 0.0f ? static_cast<uint16_t>(std::min(room, 65535.0f)) : 0);
    text.setText(mText);
    const sHud* hud = sHud::get();
    // The cast relies on KIND_WINDOW presets being cHudPresetWindow objects. Without a HUD manager
    // or a preset the font widget keeps its own colours.
    if (const auto* preset =
            hud ? static_cast<const cHudPresetWindow*>(hud->getPreset(iHudPreset::KIND_WINDOW, owner.mPreset))
                : nullptr) {
        text.mColor[0].setValue(preset->mFontColor);
        text.mOutlineColor.setValue(preset->mFontOutlineColor);
    }
}

// Rows fade over a margin q at both edges. With a height of 200, p = 28, q = 7 and scale 1, a top
// at 3.5 gives alpha 0.5, and so does a top at 168.5, whose bottom at 196.5 is halfway through the
// lower margin. A row is gone once its top reaches 0 or its bottom reaches 200.
void tHudVScroll::cRow::place(tHudVScroll& owner, float y, float p, float q) {
    const float h = owner.mHeight;
    const float bottom = y + p * mScale;
    if (y < q) {
        mAlpha = std::min(y / q, 1.0f);
    } else if (bottom > h - q) {
        mAlpha = 1.0f - std::min(1.0f, (bottom - (h - q)) / q);
    } else {
        mAlpha = 1.0f;
    }
    // A row above the view has a negative alpha and ends here too. The negated comparison also
    // catches NaN.
    if (!(mAlpha >= kMinAlpha)) {
        killWidgets();
        return;
    }
    // The icon comes before the text because createTextWidget reads its width.
    if (mpIcon && !mpIcon->mpWidget) {
        if (tHudTexture* widget = makeChild<tHudTexture>("Texture", &owner)) {
            const cIcon& icon = *mpIcon;
            widget->mAttachPlace = LT;
            widget->mAlign = LT;
            widget->mWidth = icon.mWidth;
            widget->mHeight = icon.mHeight;
            setRowScale(*widget, mScale);
            tHudTexture::cTextureInfo& layer = widget->mLayers[tHudTexture::LAYER_BASE];
            const sTexture* textures = sTexture::get();
            layer.setTexture(textures ? textures->getTextureView(icon.mTextureId) : nullptr, icon.mTextureId);
            layer.mTU.setValue(icon.mTU);
            layer.mTV.setValue(icon.mTV);
            layer.mTW.setValue(icon.mTW);
            layer.mTH.setValue(icon.mTH);
            mpIcon->mpWidget = widget;
        }
    }
    // An empty row gets no text widget but still takes up its height in the column.
    if (!mpTextWidget && !mText.empty()) createTextWidget(owner);
    // Positions are computed downwards from the top of the view; a 3D owner takes them with the
    // opposite sign.
    const float flip = owner.is3d() ? -1.0f : 1.0f;
    tHudTexture* iconWidget = mpIcon ? mpIcon->mpWidget : nullptr;
    if (iconWidget) {
        const float lineHeight = mpTextWidget && !mpTextWidget->getLines().empty()
                                     ? mpTextWidget->getLines().front().mHeight
                                     : 0.0f;
        const float iconY = y + (lineHeight - mpIcon->mHeight * mScale) * 0.5f;
        placeWidget(*iconWidget, mOffsetX, iconY * flip, mAlpha);
    }
    if (mpTextWidget) {
        const float x = mOffsetX + (iconWidget ? mpIcon->mWidth + kIconGap : 0.0f);
        placeWidget(*mpTextWidget, x, y * flip, mAlpha);
    }
}

// ---- scroll text ----

tHudVScroll::~tHudVScroll() {
    // The task system may have deleted the row widgets already: let go of them untouched.
    for (const auto& row : mRows) row->forgetWidgets();
}

// Only language 0 uses the wider pitch, and the flag turns it off there as well.
float tHudVScroll::getPitch() const {
    return (mFlags & FLAG_RUBY_CR_DISABLE) || hudTextLanguage() != 0 ? kPitch : kRubyPitch;
}

float tHudVScroll::getTotalHeight(float pitch) const {
    float sum = 0.0f;
    for (const auto& row : mRows) sum += row->getHeight(pitch);
    return sum;
}

// For a height of 200 and ten plain rows of 28, q is 7 and the range is -94 to 0; at -94 the last
// row ends at 193, just clear of the lower fade. With FLAG_SCROLL_OUT it is -294 to 214, which
// puts the whole text outside the view at either end.
void tHudVScroll::getScrollRange(float* lower, float* upper) const {
    const float p = getPitch();
    const float q = p * 0.25f;
    const float s = getTotalHeight(p);
    if (mFlags & FLAG_SCROLL_OUT) {
        *lower = -s - 2.0f * q;
        *upper = mHeight + 2.0f * q;
    } else {
        *lower = std::min(0.0f, mHeight - (2.0f * q + s));
        *upper = 0.0f;
    }
}

// "a\nb\n" gives the rows "a", "b" and "", and an empty string gives one empty row. Without clear
// the rows are appended and the offset stays.
void tHudVScroll::setText(const std::string& text, bool clear) {
    if (clear) clearRows();
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find('\n', begin);
        const size_t length = end == std::string::npos ? std::string::npos : end - begin;
        mRows.push_back(std::make_unique<cRow>(1.0f, 0.0f, 0.0f, text.substr(begin, length)));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
}

void tHudVScroll::clearRows() {
    mRows.clear();
    mScrollOffset = 0.0f;
}

// Uses the same ends as getScrollRange, since half a pitch is twice the margin q. With ends 0 and
// -94, rate 0.25 gives -23.5. The result depends on the rows present now, so set the text first.
void tHudVScroll::setScrollRate(float rate) {
    const float p = getPitch();
    const float s = getTotalHeight(p);
    float end = 0.0f;
    float begin = 0.0f;
    if (mFlags & FLAG_SCROLL_OUT) {
        end = -s - p * 0.5f;
        begin = mHeight + p * 0.5f;
    } else {
        end = std::min(0.0f, mHeight - (p * 0.5f + s));
    }
    mScrollOffset = end + (begin - end) * std::clamp(1.0f - rate, 0.0f, 1.0f);
}

// Keeps ids, not pointers, so a bar that has since gone is simply not found at the next lookup. A
// given name that matches nothing does not fall back to the search by type, and that search finds
// no guide.
void tHudVScroll::findScrollBar() {
    mScrollBarId = 0;
    mGuideId = 0;
    if (!mpGroup) return;
    if (!mScrollBarName.empty()) {
        if (const tHudBase* bar = mpGroup->findHudByName(mScrollBarName)) mScrollBarId = bar->getId();
        if (const tHudBase* guide = mpGroup->findHudByName(mScrollBarName + "Guide"))
            mGuideId = guide->getId();
        return;
    }
    for (const tHudBase* widget : mpGroup->copyWidgets()) {
        if (std::string_view(widget->typeName()) == "ScrollBar") {
            mScrollBarId = widget->getId();
            return;
        }
    }
}

void tHudVScroll::start() {
    setup();
    findScrollBar();
}

void tHudVScroll::scrollByPad(float lower, float upper) {
    if (sDebugMenu::isInputTakenNow()) return;
    sPad* pads = sPad::get();
    iPadObject* pad = pads ? pads->getActivePad() : nullptr;
    if (!pad) return;
    // A positive axis value lowers the offset and so brings up later rows: speed 3, axis 0.5 and a
    // frame delta of 1 move it by -1.5.
    float step = mScrollSpeed * pad->getMainVector().y * getFrameDelta();
    if (pad->getType() == 0) step *= kKeyboardFactor;
    // Not std::clamp: a widget of negative height can give a range whose ends cross.
    mScrollOffset = std::max(lower, std::min(upper, mScrollOffset - step));
}

void tHudVScroll::updateScrollBar(float lower) {
    if (!mpGroup) return;
    const bool scrolls = lower <= kFitEpsilon;
    auto* bar = dynamic_cast<tHudScrollBar*>(mpGroup->findHudById(mScrollBarId));
    if (bar) {
        if (scrolls) {
            bar->mState &= ~kBarHidden;
            // For a height of 200 and a lower end of -94 the total is 294 with 200 visible, so the
            // position reaches 94 at the end of the text, exactly total minus visible.
            bar->mTotal = mHeight - lower;
            bar->mVisible = mHeight;
            bar->mPosition = -mScrollOffset;
        } else {
            bar->mState |= kBarHidden;
            bar->mTotal = 0.0f;
            bar->mVisible = 0.0f;
            bar->mPosition = 0.0f;
        }
    }
    // The guide follows the bar: it shows only while a bar exists and is not hidden.
    if (tHudBase* guide = mpGroup->findHudById(mGuideId)) {
        if (bar && !(bar->mState & kBarHidden)) {
            guide->mState &= ~kBarHidden;
        } else {
            guide->mState |= kBarHidden;
        }
    }
}

void tHudVScroll::updateA() {
    tHudBase::updateA();
    // A dying widget must not go on to place its rows, as that would create new children.
    if (getState() >= STATE_DYING) return;
    for (const auto& row : mRows) row->dropDeadWidgets();
    float lower = 0.0f;
    float upper = 0.0f;
    getScrollRange(&lower, &upper);
    // Scrolling comes before the bar and the rows so that both use this frame's offset. Rows that
    // fit ignore the pad.
    if (lower <= kFitEpsilon && (mFlags & FLAG_INPUT_ENABLE)) scrollByPad(lower, upper);
    updateScrollBar(lower);
    const float p = getPitch();
    const float q = p * 0.25f;
    // The first row starts one margin down, so at offset 0 it is fully opaque.
    float y = q + mScrollOffset;
    for (const auto& row : mRows) {
        row->place(*this, y, p, q);
        // Rows out of view advance y too, or the ones after them would shift.
        y += row->getHeight(p);
    }
}

void tHudVScroll::kill() {
    tHudBase::kill();
    clearRows();
}

void tHudVScroll::collectChildren(std::vector<tHudBase*>& list) {
    for (const auto& row : mRows) {
        if (row->mpTextWidget) list.push_back(row->mpTextWidget);
        if (row->mpIcon && row->mpIcon->mpWidget) list.push_back(row->mpIcon->mpWidget);
    }
}

void tHudVScroll::rebuildFromCsv() {
    // Replacing the rows also resets the offset, so a language change returns the view to the top.
    setText(cResourceCsv::getResourceText(mCsvPath, mCsvCode, hudTextLanguage()), true);
}

void tHudVScroll::refresh(uint8_t code) {
    tHudBase::refresh(code);
    if (code == 0 && !mCsvPath.empty() && !mCsvCode.empty()) rebuildFromCsv();
}

// ---- layout keys ----

void tHudVScroll::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    tHudBase::writeJson(text, depth, inner);
    // With a CSV path only the reference is written, not the text it produced. Otherwise the rows
    // are joined by line feeds, which keeps their text but not their scale, offset, extra height
    // or icon.
    if (!mCsvPath.empty()) {
        jsonWriteString(text, "mCsvPath", mCsvPath, depth, ",");
        jsonWriteString(text, "mCsvCode", mCsvCode, depth, ",");
    } else {
        std::string joined;
        for (size_t i = 0; i < mRows.size(); ++i) {
            if (i > 0) joined += '\n';
            joined += mRows[i]->mText;
        }
        // The writer escapes the line feeds, so the text reads back as it was.
        if (!joined.empty()) jsonWriteString(text, "Text", joined, depth, ",");
    }
    // Written even when no flag is set, because readJson keeps the current flags if the key is
    // missing.
    jsonWriteString(text, "VScrollFlag", flagsToString(mFlags, kFlagNames, kFlagCount), depth, ",");
    if (mScrollSpeed != 3.0f) jsonWriteFloat(text, "mScrollSpeed", mScrollSpeed, depth, ",");
    if (!mScrollBarName.empty()) jsonWriteString(text, "mScrollBarName", mScrollBarName, depth, ",");
}

void tHudVScroll::readJson(const picojson::object& object) {
    tHudBase::readJson(object);
    std::string flags;
    const bool hasFlags = jsonGetString(flags, object, "VScrollFlag");
    jsonGetString(mCsvPath, object, "mCsvPath");
    jsonGetString(mCsvCode, object, "mCsvCode");
    jsonGetFloat(mScrollSpeed, object, "mScrollSpeed");
    jsonGetString(mScrollBarName, object, "mScrollBarName");
    // A CSV path takes precedence and "Text" is then not read. A missing or empty "Text" leaves
    // the existing rows alone.
    if (!mCsvPath.empty()) {
        rebuildFromCsv();
    } else {
        std::string text;
        if (jsonGetString(text, object, "Text") && !text.empty()) setText(text, true);
    }
    if (hasFlags) mFlags = static_cast<uint8_t>(flagsFromString(flags, kFlagNames, kFlagCount));
}

}  // namespace Vx
