/*
 * Runs a window that sizes itself around a text child and can carry a second font child at its RB
 * place. Both children are made on demand and held as plain pointers, which are tested for a dying
 * widget and cleared before reuse or layout. setup passes the box's draw settings and preset
 * colours to the text, and updateA recomputes the box size and then the child positions from it.
 * kill ends the children along with the box.
 */
#include "widget/tHudMsgBox.h"

#include <algorithm>

#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace Vx {

namespace {

constexpr uint32_t kInheritedFlags = tHudBase::HUDF_3D | tHudBase::HUDF_ZTEST | tHudBase::HUDF_NOZWRITE;

// Null counts as not alive, and so does a widget whose state has reached STATE_DYING, even though
// it still exists.
bool isAlive(const tHudBase* widget) {
    return widget && widget->getState() < Task::STATE_DYING;
}

const cHudPresetWindow* findWindowPreset(uint8_t index) {
    const sHud* hud = sHud::get();
    return hud ? static_cast<const cHudPresetWindow*>(hud->getPreset(iHudPreset::KIND_WINDOW, index))
               : nullptr;
}

tHudFont* makeFontChild(tHudBase* parent) {
    tHudBase* made = cHudCreatorParent(hashString("Font"), parent).create();
    auto* font = dynamic_cast<tHudFont*>(made);
    // The creator returns a base pointer; a widget of another type is killed here, or it would
    // stay under the parent with nobody holding it.
    if (made && !font) made->kill();
    if (font) font->mState |= tHudBase::STATE_GENERATED;
    return font;
}

}  // namespace

// The task system may have deleted the children already: nothing of theirs is touched.
tHudMsgBox::~tHudMsgBox() = default;

void tHudMsgBox::onCreated() {
    tHudWindow::onCreated();
    createFontChild();
}

// Returns the living text child or makes a new one, so the setters work even after the old text
// has died. The result is null if creation fails.
tHudFont* tHudMsgBox::createFontChild() {
    if (mpText && !isAlive(mpText)) mpText = nullptr;
    if (mpText) return mpText;
    mpText = makeFontChild(this);
    if (mpText && mpText->DrawPriority > 0) --mpText->DrawPriority;
    return mpText;
}

void tHudMsgBox::setText(const std::string& text) {
    if (tHudFont* font = createFontChild()) font->setText(text);
}

void tHudMsgBox::setTextFromCsv(const std::string& path, const std::string& code) {
    if (tHudFont* font = createFontChild()) font->setTextFromCsv(path, code);
}

Vec2 tHudMsgBox::getTextSize() const {
    if (!mpText) return {};
    // Uses the current scale, so the box follows a running scale animation: a text 200 wide at
    // scale 0.5 counts as 100.
    return {mpText->mWidth * mpText->mScale[0].mCurrent, mpText->mHeight * mpText->mScale[1].mCurrent};
}

void tHudMsgBox::styleLikeText(tHudBase& child) const {
    // The three inherited bits are cleared before being copied, so a bit the box lacks is also
    // switched off in the child; its other flags stay.
    child.mHudF = (child.mHudF & ~kInheritedFlags) | (mHudF & kInheritedFlags);
    child.mDrawPass = mDrawPass;
    child.DrawPriority = DrawPriority;
    child.mCameraFlag = mCameraFlag;
    // One below the box's own priority, 5 giving 4, while 0 stays 0.
    if (child.DrawPriority > 0) --child.DrawPriority;
}

void tHudMsgBox::setup() {
    // Once the box has started, its style is no longer passed on, so later changes to the text's
    // colours survive another call.
    if (mState & STATE_STARTED) return;
    tHudWindow::setup();
    if (!mpText) return;
    styleLikeText(*mpText);
    if (const cHudPresetWindow* preset = findWindowPreset(mPreset)) {
        mpText->mColor[0].setValue(preset->mFontColor);
        mpText->mOutlineColor.setValue(preset->mFontOutlineColor);
    }
}

// Shares its pointer with getSubFont: if a living child is already there, it is returned as it is,
// without the icon text or the animations being applied.
tHudFont* tHudMsgBox::showDecideIcon() {
    if (mpDecideIcon && !isAlive(mpDecideIcon)) mpDecideIcon = nullptr;
    if (mpDecideIcon) return mpDecideIcon;
    mpDecideIcon = makeFontChild(this);
    if (!mpDecideIcon) return nullptr;
    tHudFont& icon = *mpDecideIcon;
    styleLikeText(icon);
    icon.mAttachPlace = RB;
    icon.setText(kDecideIconText);
    icon.mAlpha.play(iEasing::Loop, kDecideIconFrames, iEasing::Linear, 0.0f, 0.25f, 1.0f, true);
    for (int axis = 0; axis < 2; ++axis) {
        icon.mScale[axis].play(iEasing::Loop, kDecideIconFrames, iEasing::Parabolic, -1.0f, 1.0f, 0.8f, true);
    }
    return mpDecideIcon;
}

// Gives the caller a styled but empty font in the icon's place. hideDecideIcon removes it just
// like the icon.
tHudFont* tHudMsgBox::getSubFont() {
    if (mpDecideIcon && !isAlive(mpDecideIcon)) mpDecideIcon = nullptr;
    if (mpDecideIcon) return mpDecideIcon;
    mpDecideIcon = makeFontChild(this);
    if (!mpDecideIcon) return nullptr;
    styleLikeText(*mpDecideIcon);
    mpDecideIcon->mAttachPlace = RB;
    return mpDecideIcon;
}

void tHudMsgBox::hideDecideIcon() {
    if (isAlive(mpDecideIcon)) mpDecideIcon->kill();
    mpDecideIcon = nullptr;
}

void tHudMsgBox::dropDeadChildren() {
    if (mpText && !isAlive(mpText)) mpText = nullptr;
    if (mpDecideIcon && !isAlive(mpDecideIcon)) mpDecideIcon = nullptr;
}

void tHudMsgBox::updateA() {
    tHudWindow::updateA();
    // The base update may have ended the box, in which case the layout is skipped.
    if (getState() >= STATE_DYING) return;
    dropDeadChildren();
    // Sized every frame, text or not, so that what derived boxes add to the size never
    // piles up over frames.
    Vec2 size = getTextSize();
    // A title wider than the text widens the box: text 100 and title 160 give 160.
    if (const tHudFont* title = getTitleFont())
        size.x = std::max(size.x, title->mWidth * title->mScale[0].mCurrent);
    const float titleHeight = getTitleHeight();
    // With a frame of 4, a content width of 200 and a margin of 10, the width is 8 + 200 + 20 =
    // 228.
    mWidth = 2.0f * mFrameOutSize + size.x + 2.0f * mFrameMargin.x;
    mHeight = 2.0f * mFrameOutSize + size.y + 2.0f * mFrameMargin.y + titleHeight + mFooterSize;
    if (mpText) {
        // The middle of the area between title and footer, measured from the box centre: title 40
        // and footer 20 give 10.
        float g = titleHeight * 0.5f - mFooterSize * 0.5f;
        const uint8_t ruby = mpText->mCrRuby;
        if (ruby == tHudFont::CR_RUBY_ABSOLUTE ||
            (ruby == tHudFont::CR_RUBY_JP_ONLY && hudTextLanguage() == 0))
            g -= 8.0f * mpText->mScale[1].mCurrent;
        // The text block sits centred in the box whatever its alignment: its origin goes to
        // the matching edge of a centred block.
        const uint8_t column = mpText->mAlign % 3;
        // An mAlign of 5 gives column 2 and row 1, so the origin lies half the width to the
        // positive side, at height g.
        const uint8_t row = mpText->mAlign / 3;
        const float x = column == 0 ? -size.x * 0.5f : column == 2 ? size.x * 0.5f : 0.0f;
        const float y = row == 0 ? g - size.y * 0.5f : row == 2 ? g + size.y * 0.5f : g;
        mpText->mPos[0].setValue(x);
        mpText->mPos[1].setValue(y);
    }
    if (mpDecideIcon) {
        // The x margin on both axes keeps the icon the same distance from both edges.
        const float inset = mFrameOutSize + mFrameMargin.x;
        // Takes the unscaled size, so the looping scale animation does not shift the icon's
        // position.
        mpDecideIcon->mPos[0].setValue(-inset - mpDecideIcon->mWidth * 0.5f);
        mpDecideIcon->mPos[1].setValue(mpDecideIcon->mHeight * 0.5f - inset);
        mpDecideIcon->mPos[2].setValue(0.0f);
    }
}

void tHudMsgBox::kill() {
    tHudWindow::kill();
    if (isAlive(mpText)) mpText->kill();
    if (isAlive(mpDecideIcon)) mpDecideIcon->kill();
    // Cleared so that later calls do not reach children that are on their way out.
    mpText = nullptr;
    mpDecideIcon = nullptr;
}

void tHudMsgBox::collectChildren(std::vector<tHudBase*>& list) {
    tHudWindow::collectChildren(list);
    if (mpText) list.push_back(mpText);
    if (mpDecideIcon) list.push_back(mpDecideIcon);
}

bool tHudMsgBox::advanceText(bool checkInput, uint32_t buttons, float delay) {
    return mpText ? mpText->advanceText(checkInput, buttons, delay) : false;
}

void tHudMsgBox::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    // Added before the base call, so the list already holds the text when the base writes.
    if (mpText) inner.push_back({mpText, hashString("MsgBox")});
    tHudWindow::writeJson(text, depth, inner);
}

void tHudMsgBox::readJson(const picojson::object& object) {
    tHudWindow::readJson(object);
    // Comes after the base has read the box and before the text's own JSON, whose values thus go
    // on top of the preset colours.
    setup();
    if (!mpText) return;
    if (const picojson::object* inner = findInnerHudJson(object, "MsgBox", 0))
        mpText->readJsonCommon(*inner, true);
}

}  // namespace Vx
