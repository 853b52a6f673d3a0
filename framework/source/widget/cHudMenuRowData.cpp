/*
 * Turns menu values into child widgets and places them in rows. A row's update lets its columns
 * take input, write their values to their widgets and report widths to the menu, then hides those
 * widgets; layout later shows and positions them. Widths meet in the menu's shared mColumnLayout,
 * which is how columns line up across rows. Update has to run before layout, since it would
 * otherwise hide what layout has just shown. Columns hold plain pointers to widgets, so a row
 * drops dead ones before each update.
 */
#include "widget/cHudMenuRowData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "debug/sDebugMenu.h"
#include "file/cResourceCsv.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "widget/HudSound.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace Vx {

namespace {

// Hidden by the owner: bit 5 while the row is out of the window, bit 6 for a texture column
// without an image.
constexpr uint32_t kHiddenByRow = 1u << 5;
constexpr uint32_t kHiddenNoImage = 1u << 6;
constexpr float kFloatChange = 0.00001f;

bool isAlive(const tHudBase* widget) {
    return widget && widget->getState() < Task::STATE_DYING;
}

uint32_t csvHash(const std::string& path, const std::string& code) {
    // The CSV value's apply compares two of these sums, so the stored hash and the one built from
    // the font's pair must both come from here.
    return hashString(path) + hashString(code);
}

// The widget and everything hanging on it, hidden by the owner and out of the task lists.
void hideTree(tHudBase* widget) {
    std::vector<tHudBase*> list{widget};
    widget->collectChildren(list);
    for (tHudBase* w : list) {
        w->setSuspended(true);
        w->mState |= kHiddenByRow;
    }
}

void showTree(tHudBase* widget) {
    std::vector<tHudBase*> list{widget};
    widget->collectChildren(list);
    for (tHudBase* w : list) {
        w->setSuspended(false);
        w->mState &= ~kHiddenByRow;
    }
}

// One step of a ranged value; modes other than clamp and wrap ignore input.
template <class T>
T stepValue(cRangeNow<T>& range, T delta) {
    if (range.mMode == cRangeNow<T>::Clamp || range.mMode == cRangeNow<T>::Wrap) {
        // Goes through setNow instead of writing mNow, which leaves the range handling to
        // cRangeNow.
        range.setNow(range.mNow + delta);
    }
    return range.mNow;
}

}  // namespace

// ---- column base ----

iHudMenuColumn::iHudMenuColumn(cHudMenuRowData& row, const char* widgetClass)
    : mIndex(static_cast<uint16_t>(row.mColumns.size())), mpRow(&row) {
    tHudMenu* menu = row.getMenu();
    // addColumn appends the column only after construction, so mIndex is the size before it: the
    // first column gets 0 and asks for one layout entry. Without a group the menu's column has no
    // widget, and later steps must accept null.
    menu->ensureColumnLayout(static_cast<size_t>(mIndex) + 1);
    if (menu->mpGroup) mpWidget = cHudCreatorParent(hashString(widgetClass), menu).create();
    setupWidget();
}

iHudMenuColumn::~iHudMenuColumn() {
    // Reads the widget's state, so the pointer must still be valid here; forgetWidgets clears it
    // beforehand when the widgets are not to be touched.
    if (isAlive(mpWidget)) mpWidget->kill();
}

void iHudMenuColumn::dropDeadWidget() {
    if (mpWidget && !isAlive(mpWidget)) mpWidget = nullptr;
}

tHudMenu* iHudMenuColumn::getMenu() const {
    return mpRow->getMenu();
}

tHudFont* iHudMenuColumn::getFont() const {
    return dynamic_cast<tHudFont*>(mpWidget);
}

void iHudMenuColumn::setupWidget() {
    if (!mpWidget) return;
    const tHudMenu* menu = getMenu();
    // Two below the menu, stopping at 0: 5 gives 3, while 1 gives 0 instead of wrapping round to
    // 65535.
    mpWidget->DrawPriority = menu->DrawPriority >= 2 ? static_cast<uint16_t>(menu->DrawPriority - 2) : 0;
    tHudFont* font = getFont();
    if (!font) return;
    font->mWidth = 0.0f;
    font->mHeight = 0.0f;
    const sHud* hud = sHud::get();
    const auto* preset =
        hud ? static_cast<const cHudPresetWindow*>(hud->getPreset(iHudPreset::KIND_WINDOW, menu->mPreset))
            : nullptr;
    if (preset) {
        font->mColor[0].setValue(preset->mFontColor);
        font->mOutlineColor.setValue(preset->mFontOutlineColor);
    }
    // A menu offset of 0 leaves the font's own drop shadow as it is.
    if (menu->mDropShadowOffset != 0) font->mDropShadowOffset = static_cast<float>(menu->mDropShadowOffset);
}

bool iHudMenuColumn::takesInput(bool selected) const {
    const tHudMenu* menu = getMenu();
    return (menu->mMenuFlags & tHudMenu::MENU_ACTIVE) && menu->getSelect() &&
           !sDebugMenu::isInputTakenNow() && selected && (mFlags & FLAG_LOCKED) == 0;
}

uint32_t iHudMenuColumn::repeatMask() const {
    return getMenu()->mButtons[3];
}
uint32_t iHudMenuColumn::pressedMask() const {
    return getMenu()->mButtons[1];
}

// Takes the widget's width, clips it to the entry's maximum and merges it into the menu. Both
// refresh and measure can call each other: FLAG_MEASURING ends the inner measure at once, and
// FLAG_REFRESHED, set first in each refresh, stops measure from starting another.
void iHudMenuColumn::measure() {
    if (mFlags & FLAG_MEASURING) return;
    mFlags |= FLAG_MEASURING;
    if ((mFlags & FLAG_REFRESHED) == 0) refresh();
    mMeasuredWidth = mpWidget ? mpWidget->mWidth : 0.0f;
    tHudMenu* menu = getMenu();
    const HUD_MENU_COLUMN_LAYOUT_T* entry =
        mIndex < menu->mColumnLayout.size() ? &menu->mColumnLayout[mIndex] : nullptr;
    if (entry) {
        if (entry->mMaxWidth != 0)
            mMeasuredWidth = std::min(mMeasuredWidth, static_cast<float>(entry->mMaxWidth));
        tHudFont* font = getFont();
        if (font && (entry->mMaxWidth != 0 || entry->mRegionHeight != 0)) {
            if (entry->mMaxWidth != 0) font->setRegionWidth(entry->mMaxWidth);
            if (entry->mRegionHeight != 0) font->setRegionHeight(entry->mRegionHeight);
            font->calcWH(false);
        }
    }
    if (mpRow->mColumns.size() >= 2) {
        if (!entry) {
            menu->ensureColumnLayout(static_cast<size_t>(mIndex) + 1);
            menu->mColumnLayout[mIndex].mWidth = mMeasuredWidth;
        } else {
            // Grows the shared width to the widest cell: an entry at 120 stays there for a cell of
            // 90 and becomes 150 for one of 150.
            menu->mColumnLayout[mIndex].mWidth = std::max(entry->mWidth, mMeasuredWidth);
        }
    } else {
        // The only column of a row is not tied to the column widths of other rows, so it widens
        // the menu's content instead.
        menu->mContentWidth = std::max(menu->mContentWidth, mMeasuredWidth);
    }
    mFlags &= ~FLAG_MEASURING;
}

// ---- integer ----

cHudMenuColumnI::cHudMenuColumnI(cHudMenuRowData& row) : iHudMenuColumn(row, "Font") {
    mValue.mMode = 2;
}

void cHudMenuColumnI::update(bool selected) {
    if (takesInput(selected)) {
        const int32_t before = mValue.mNow;
        const uint32_t repeat = repeatMask();
        if (repeat & kLeft) stepValue(mValue, -mStep);
        if (repeat & kRight) stepValue(mValue, mStep);
        // Flips the lowest bit, so 0 and 1 swap; the result still passes through setNow.
        if ((mFlags & FLAG_DECIDE_TOGGLE) && (pressedMask() & kDecide)) mValue.setNow(mValue.mNow ^ 1);
        // Compares values, not buttons, so a step that leaves the value where it was, as at the
        // end of a clamped range, is silent.
        if (mValue.mNow != before) playHudCursorSound();
    }
    // Runs with or without input, so a value the owner changed directly also reaches the widget.
    refresh();
}

void cHudMenuColumnI::refresh() {
    mFlags |= FLAG_REFRESHED;
    tHudFont* font = getFont();
    if (!font || mbFixedText) return;
    const std::string text = std::to_string(mValue.mNow) + mSuffix;
    // Equal text skips the layout work, which matters because this runs on each update. When it
    // differs, calcWH must come before measure, which reads the widget's new width.
    if (text == font->getText()) return;
    font->setText(text);
    font->calcWH(false);
    measure();
}

// ---- float ----

cHudMenuColumnF::cHudMenuColumnF(cHudMenuRowData& row) : iHudMenuColumn(row, "Font") {
    mValue.mMode = 2;
}

void cHudMenuColumnF::update(bool selected) {
    if (takesInput(selected)) {
        const float before = mValue.mNow;
        const uint32_t repeat = repeatMask();
        if (repeat & kLeft) stepValue(mValue, -mStep);
        if (repeat & kRight) stepValue(mValue, mStep);
        // Smaller differences count as no change, so rounding noise does not play the sound.
        if (std::fabs(mValue.mNow - before) >= kFloatChange) playHudCursorSound();
    }
    refresh();
}

void cHudMenuColumnF::refresh() {
    mFlags |= FLAG_REFRESHED;
    tHudFont* font = getFont();
    if (!font || mbFixedText) return;
    char number[64];
    // With 2 decimals, 1.5 and the suffix "m" become "1.50m". The longest float has a sign and 39
    // whole digits, so up to 22 decimals fit the 63 characters; beyond that snprintf cuts the
    // number short.
    std::snprintf(number, sizeof(number), "%.*f", static_cast<int>(mDecimals), static_cast<double>(mValue.mNow));
    const std::string text = number + mSuffix;
    if (text == font->getText()) return;
    font->setText(text);
    font->calcWH(false);
    measure();
}

// ---- text ----

void cHudMenuColumnStr::cValueDirect::setText(const std::string& text) {
    mText = text;
    mHash = hashString(text);
}

bool cHudMenuColumnStr::cValueDirect::apply(cHudMenuColumnStr& column, tHudFont& font) {
    (void)column;
    // Compares with the text the widget holds, not with mHash, and the result tells refresh
    // whether to measure again.
    if (font.getText() == mText) return false;
    font.setText(mText);
    return true;
}

void cHudMenuColumnStr::cValueCsv::set(const std::string& path, const std::string& code) {
    mPath = path;
    mCode = code;
    mHash = csvHash(path, code);
}

std::string cHudMenuColumnStr::cValueCsv::getText() const {
    return cResourceCsv::getResourceText(mPath, mCode, hudTextLanguage());
}

bool cHudMenuColumnStr::cValueCsv::apply(cHudMenuColumnStr& column, tHudFont& font) {
    (void)column;
    // The font remembers the path and code it was last filled from, so an unchanged pair avoids
    // another lookup.
    if (csvHash(font.mCsvPath, font.mCsvCode) == mHash) return false;
    font.setTextFromCsv(mPath, mCode);
    return true;
}

cHudMenuColumnStr::cHudMenuColumnStr(cHudMenuRowData& row) : iHudMenuColumn(row, "Font") {}

namespace {

// Left and right move a list index without wrapping; an empty list keeps it.
bool stepIndex(uint16_t& index, size_t count, uint32_t repeat, bool toggle) {
    const uint16_t before = index;
    if (count > 0) {
        const uint16_t last = static_cast<uint16_t>(std::min<size_t>(count - 1, 0xFFFF));
        // The bound also pulls back an index left over from a longer list: with 3 values, 7 and a
        // left press give min(6, 2) = 2. At 2, a right press gives min(2, 3) = 2, so nothing
        // changes and no sound plays.
        if (repeat & iHudMenuColumn::kLeft) index = index == 0 ? 0 : std::min<uint16_t>(index - 1, last);
        if (repeat & iHudMenuColumn::kRight)
            index = std::min<uint16_t>(last, static_cast<uint16_t>(index + 1));
    }
    // Swaps 0 with 1 and 2 with 3 without looking at count; both refreshes check the index against
    // their list before using it.
    if (toggle) index ^= 1;
    return index != before;
}

}  // namespace

void cHudMenuColumnStr::update(bool selected) {
    if (takesInput(selected)) {
        const bool toggle = (mFlags & FLAG_DECIDE_TOGGLE) && (pressedMask() & kDecide);
        if (stepIndex(mCurrent, mValues.size(), repeatMask(), toggle)) playHudCursorSound();
    }
    refresh();
}

void cHudMenuColumnStr::refresh() {
    mFlags |= FLAG_REFRESHED;
    tHudFont* font = getFont();
    if (!font || mCurrent >= mValues.size()) return;
    font->setSuffix(mSuffix);
    if (mValues[mCurrent]->apply(*this, *font)) measure();
}

void cHudMenuColumnStr::addText(const std::string& text) {
    mValues.push_back(std::make_unique<cValueDirect>(text));
}

// Changes value 0 without moving mCurrent, so the shown text stays the same while another value is
// chosen. A direct value is edited in place and keeps its mUserValue; a CSV value is replaced by a
// new object whose mUserValue is 0. The widget follows at the next refresh.
void cHudMenuColumnStr::setText(const std::string& text) {
    if (mValues.empty()) {
        addText(text);
    } else if (auto* direct = dynamic_cast<cValueDirect*>(mValues.front().get())) {
        direct->setText(text);
    } else {
        mValues.front() = std::make_unique<cValueDirect>(text);
    }
}

void cHudMenuColumnStr::setTextFromCsv(const std::string& path, const std::string& code) {
    if (mValues.empty()) {
        mValues.push_back(std::make_unique<cValueCsv>(path, code));
    } else if (auto* csv = dynamic_cast<cValueCsv*>(mValues.front().get())) {
        csv->set(path, code);
    } else {
        mValues.front() = std::make_unique<cValueCsv>(path, code);
    }
}

// ---- texture ----

cHudMenuColumnTexture::cHudMenuColumnTexture(cHudMenuRowData& row) : iHudMenuColumn(row, "Texture") {}

void cHudMenuColumnTexture::update(bool selected) {
    if (takesInput(selected)) {
        const bool toggle = (mFlags & FLAG_DECIDE_TOGGLE) && (pressedMask() & kDecide);
        if (stepIndex(mCurrent, mImages.size(), repeatMask(), toggle)) playHudCursorSound();
    }
    refresh();
}

void cHudMenuColumnTexture::refresh() {
    mFlags |= FLAG_REFRESHED;
    auto* widget = dynamic_cast<tHudTexture*>(mpWidget);
    if (!widget) return;
    // Hidden first and revealed only once a usable image is found, so the early returns below
    // leave no stale picture visible. The bit is separate from the row's, so showTree does not
    // reveal an empty cell.
    widget->mState |= kHiddenNoImage;
    if (mCurrent >= mImages.size()) return;
    const IMAGE_T& image = mImages[mCurrent];
    if (image.mTextureId <= 3) return;
    widget->mState &= ~kHiddenNoImage;
    tHudTexture::cTextureInfo& layer = widget->mLayers[tHudTexture::LAYER_BASE];
    // The same picture is already set, so size, texture and coordinates are left alone.
    if (layer.mIds[hudTextLanguage()] == image.mTextureId) return;
    widget->mWidth = image.mWidth;
    widget->mHeight = image.mHeight;
    const sTexture* textures = sTexture::get();
    const cTexture* texture = textures ? textures->findTexture(image.mTextureId) : nullptr;
    if (texture) {
        layer.setTexture(texture);
    } else {
        // A texture that cannot be found yet is still given by its id, with no object.
        layer.setTexture(nullptr, image.mTextureId);
    }
    // Every language slot gets the same id, so the check above finds it whichever language is
    // current.
    layer.mIds.fill(image.mTextureId);
    layer.mTU.setValue(image.mTU);
    layer.mTV.setValue(image.mTV);
    layer.mTW.setValue(image.mTW);
    layer.mTH.setValue(image.mTH);
    measure();
}

// ---- gauge ----

cHudMenuColumnHud::cHudMenuColumnHud(cHudMenuRowData& row) : iHudMenuColumn(row, "GaugeRect") {}

void cHudMenuColumnHud::update(bool selected) {
    // No button is tested here: the callback runs on each update in which the column may take
    // input, and must read the input itself.
    if (takesInput(selected) && mCallback && mCallback(*this)) playHudCursorSound();
    refresh();
}

// ---- row ----

cHudMenuRowData::~cHudMenuRowData() = default;

void cHudMenuRowData::forgetWidgets() {
    // With null pointers the column destructors have nothing to kill.
    for (auto& column : mColumns) column->mpWidget = nullptr;
}

void cHudMenuRowData::setHelp(const std::string& path, const std::string& code) {
    if (!mpHelp) mpHelp = std::make_unique<HELP_T>();
    mpHelp->mPath = path;
    mpHelp->mCode = code;
    mpHelp->mHash = csvHash(path, code);
}

void cHudMenuRowData::update() {
    const cHudMenuRowData* selected = mpMenu->getCursorRow();
    for (auto& column : mColumns) {
        column->dropDeadWidget();
        // A row out of the window is still updated once, so that its widths count in the shared
        // layout; after that it waits until it is shown.
        if (!mbUpdated || mbShown) column->update(this == selected);
        if (tHudBase* widget = column->getHud()) hideTree(widget);
    }
    mbUpdated = 1;
}

void cHudMenuRowData::layout(float x0, float y0, float freeWidth) {
    const std::vector<HUD_MENU_COLUMN_LAYOUT_T>& entries = mpMenu->mColumnLayout;
    uint32_t stretch = 0;
    for (const auto& entry : entries) {
        if (entry.mFlags & HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH) ++stretch;
    }
    // Without stretch columns the free width becomes equal gaps: 90 over 2 entries gives 90 / 3 =
    // 30 before, between and after. With any stretch column the gaps are 0 and those columns share
    // the 90.
    const float gap = stretch > 0 ? 0.0f : freeWidth / static_cast<float>(entries.size() + 1);
    const float yc = mpMenu->is3d() ? y0 - 13.0f : y0 + 13.0f;
    const bool title = this == mpMenu->getTitleRow();
    const bool alone = mColumns.size() <= 1;
    float x = x0 + gap;
    for (size_t k = 0; k < mColumns.size(); ++k) {
        iHudMenuColumn& column = *mColumns[k];
        if (k > 0) x += tHudMenu::kColumnGap;
        tHudBase* widget = column.getHud();
        if (widget) {
            static const HUD_MENU_COLUMN_LAYOUT_T kDefault;
            // A column past the layout gets width 0 and centre alignment: a widget 60 wide has
            // spare -60, so it starts 30 to the left of x and leaves x unchanged.
            const HUD_MENU_COLUMN_LAYOUT_T& entry = k < entries.size() ? entries[k] : kDefault;
            showTree(widget);
            float spare = entry.mWidth - widget->mWidth;
            if ((entry.mFlags & HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH) && stretch > 0) {
                spare += freeWidth / static_cast<float>(stretch);
            }
            const uint8_t horizontal = title ? 1 : entry.mAlign % 3;
            // With an entry of 100, a widget of 60 and alignment 5, 5 % 3 = 2 puts all 40 spare in
            // front; centred it would be 20 on each side.
            const float before = horizontal == 0 ? 0.0f : (horizontal == 2 ? spare : spare * 0.5f);
            const float after = spare - before;
            x += static_cast<float>(entry.mLeftMargin) + before;
            float y = yc;
            // A text of several lines is centred on the row by its height.
            const auto* text = dynamic_cast<const cHudMenuColumnStr*>(&column);
            if (const auto* font = dynamic_cast<const tHudFont*>(widget);
                font && (font->getLines().size() >= 2 || (text && text->mbMultiLine != 0))) {
                // At scale 1 a height of 52 gives no shift, and a height of 80 gives 40 - 26 = 14.
                y = yc - (font->mScale[1].mCurrent * font->mHeight * 0.5f - 26.0f);
            }
            // A lone column ignores the running x, so its margins and alignment do not move it
            // unless FLAG_PLACE_ALONE is set.
            if (!alone || (column.mFlags & iHudMenuColumn::FLAG_PLACE_ALONE)) {
                widget->mPos[0].setValue(x);
                widget->mAlign = tHudBase::LC;
                widget->mAttachPlace = tHudBase::LT;
            } else {
                widget->mPos[0].setValue(0.0f);
                widget->mAlign = tHudBase::CC;
                widget->mAttachPlace = tHudBase::CT;
            }
            widget->mPos[1].setValue(y);
            widget->mPos[2].setValue(0.0f);
            // Before, width and after add up to the entry's width plus any stretch share, so the
            // next column starts at the same x whatever this widget's width.
            x += widget->mWidth + after + static_cast<float>(entry.mRightMargin);
        }
        x += gap;
    }
}

}  // namespace Vx
