/*
 * Runs a message box that offers a list of answers and records which one was decided or that it
 * was cancelled. onCreated makes the highlight, addAnswer appends a text widget for each answer,
 * and setup styles them before the box is started. After that updateA drops widgets that have
 * died, reads input until there is a result, starts the closing animation and lays out the box.
 * mCursor indexes mAnswers throughout, and the highlight is moved to the answer it names. The
 * widgets are tasks that can end on their own, so the pointers to them are checked before use.
 */
#include "widget/tHudChoice.h"

#include <algorithm>
#include <cmath>

#include "debug/sDebugMenu.h"
#include "graphics/cTexture.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/HudSound.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace Vx {

namespace {

constexpr uint32_t kInheritedFlags = tHudBase::HUDF_3D | tHudBase::HUDF_ZTEST | tHudBase::HUDF_NOZWRITE;
constexpr float kHighlightWidth = 256.0f;
constexpr float kHighlightHeight = 32.0f;
// Layout height when no graphics manager says otherwise.
constexpr int32_t kDefaultScreenHeight = 720;

bool isAlive(const tHudBase* widget) {
    return widget && widget->getState() < Task::STATE_DYING;
}

template <class Preset>
const Preset* findPreset(iHudPreset::Kind kind, uint8_t index) {
    // The cast is unchecked, so the template argument has to be the class that belongs to the
    // given kind.
    const sHud* hud = sHud::get();
    return hud ? static_cast<const Preset*>(hud->getPreset(kind, index)) : nullptr;
}

// A sound of sound preset 0 (-1 without it, which plays nothing).
int32_t presetSound(int32_t cHudPresetSound::*which) {
    const auto* sounds = findPreset<cHudPresetSound>(iHudPreset::KIND_SOUND, 0);
    return sounds ? sounds->*which : -1;
}

}  // namespace

// Removing an answer from the list also kills its widget, unless the pointer was cleared or the
// widget is already dying.
tHudChoice::ANSWER_T::~ANSWER_T() {
    if (isAlive(mpWidget)) mpWidget->kill();
}

tHudChoice::tHudChoice() {
    const sGraphics* graphics = sGraphics::get();
    const int32_t height = graphics ? graphics->getVirtualHeight() : kDefaultScreenHeight;
    const float h = static_cast<float>(height);
    // Centres the box on a 16:9 screen of the given height: 720 gives a width of 1280 and so the
    // point 640, 360.
    mPos[0].setValue(std::trunc(h * 1.7777778f) * 0.5f);
    mPos[1].setValue(h * 0.5f);
    mPos[2].setValue(0.0f);
    for (int axis = 0; axis < 2; ++axis)
        mScale[axis].play(iEasing::Normal, kPopFrames, iEasing::Elastic, 1.0f, 0.0f, 1.0f, true);
}

tHudChoice::~tHudChoice() {
    // The task system may have deleted the answers' widgets and the highlight already.
    for (auto& answer : mAnswers) answer->mpWidget = nullptr;
    mpHighlight = nullptr;
}

void tHudChoice::onCreated() {
    // The base class goes first, as the highlight is created as a child of the text widget.
    // Without that widget there is no highlight, which is why the other methods test for it.
    tHudMsgBox::onCreated();
    tHudBase* parent = getTextWidget();
    if (!parent) return;
    tHudBase* made = cHudCreatorParent(hashString("Texture"), parent).create();
    mpHighlight = dynamic_cast<tHudTexture*>(made);
    if (made && !mpHighlight) made->kill();
    // Marks the highlight as made by the box, so that layout reading and writing skip it unless
    // forced.
    if (mpHighlight) mpHighlight->mState |= STATE_GENERATED;
}

void tHudChoice::setup() {
    if (mState & STATE_STARTED) return;
    tHudMsgBox::setup();
    if (tHudFont* text = getTextWidget()) {
        text->mAttachPlace = CT;
        text->mAlign = CT;
        // Calculated as a signed number and held at 0; a priority of 1 would otherwise wrap round
        // to 65535.
        text->DrawPriority = static_cast<uint16_t>(std::max<int32_t>(DrawPriority - 2, 0));
    }
    if (mpHighlight) {
        if (const tHudBase* parent = mpHighlight->getParent()) {
            // The three flags are cleared before the parent's are merged in, so a flag the parent
            // lacks is also lost here.
            mpHighlight->mHudF = (mpHighlight->mHudF & ~kInheritedFlags) | (parent->mHudF & kInheritedFlags);
            mpHighlight->mDrawPass = parent->mDrawPass;
            mpHighlight->DrawPriority = parent->DrawPriority;
            mpHighlight->mCameraFlag = parent->mCameraFlag;
        }
        // One above its parent. The text's priority was set earlier in this method, so for a box
        // at 100 the text gets 98 and a highlight still attached to it 99.
        if (mpHighlight->DrawPriority < 0xFFFF) ++mpHighlight->DrawPriority;
        mpHighlight->mWidth = kHighlightWidth;
        mpHighlight->mHeight = kHighlightHeight;
    }
    startBlink();
    if (mpHighlight) {
        if (const auto* select = findPreset<cHudPresetSelect>(iHudPreset::KIND_SELECT, mSelectPreset)) {
            tHudTexture::cTextureInfo& layer = mpHighlight->mLayers[tHudTexture::LAYER_BASE];
            const sTexture* textures = sTexture::get();
            layer.setTexture(textures ? textures->getTextureView(select->mTextureId) : nullptr,
                             select->mTextureId);
        }
    }
}

void tHudChoice::startBlink() {
    if (!mpHighlight) return;
    uint8_t frames = 0;
    Color first(0xFFFFFFFFu);
    Color second(0xFFFFFFFFu);
    if (const auto* select = findPreset<cHudPresetSelect>(iHudPreset::KIND_SELECT, mPreset)) {
        frames = select->mColorAnm;
        first = select->mColor[0];
        second = select->mColor[1];
    }
    cEasing<Color>& easing = mpHighlight->mColor[0];
    // A length of 0 frames means a steady colour. Two equal colours also need no animation, so in
    // that case the easing is just switched off.
    if (frames == 0) {
        easing.setValue(first);
        return;
    }
    if (first.value == second.value) {
        easing.mMode = iEasing::NoActive;
        easing.mCurrent = first;
    } else {
        easing.play(iEasing::Loop, static_cast<float>(frames), iEasing::Parabolic, -1.0f, first, second,
                    true);
    }
    easing.mStart = first;
    easing.mEnd = second;
}

// Answers are numbered in the order of these calls, and setAnswerSound and mCursor use that
// number. The box keeps its own pointer and kills the widget later, so the caller must not delete
// it. Null means that no font widget could be made.
tHudFont* tHudChoice::addAnswer() {
    tHudBase* made = cHudCreatorParent(hashString("Font"), this).create();
    auto* widget = dynamic_cast<tHudFont*>(made);
    if (made && !widget) made->kill();
    if (!widget) return nullptr;
    widget->mState |= STATE_GENERATED;
    widget->mAttachPlace = CT;
    widget->mAlign = CT;
    widget->DrawPriority = static_cast<uint16_t>(std::max<int32_t>(widget->DrawPriority - 2, 0));
    if (const auto* window = findPreset<cHudPresetWindow>(iHudPreset::KIND_WINDOW, mPreset)) {
        widget->mColor[0].setValue(window->mFontColor);
        widget->mOutlineColor.setValue(window->mFontOutlineColor);
    }
    auto answer = std::make_unique<ANSWER_T>();
    answer->mpWidget = widget;
    mAnswers.push_back(std::move(answer));
    return widget;
}

bool tHudChoice::setAnswerSound(int32_t index, int16_t sound) {
    if (index < 0 || static_cast<size_t>(index) >= mAnswers.size()) {
        VX_WARNING("hudChoice_setSound: Answer index overflow %d/%d", index,
                   static_cast<int32_t>(mAnswers.size()) - 1);
        return false;
    }
    mAnswers[static_cast<size_t>(index)]->mSound = sound;
    return true;
}

Vec2 tHudChoice::getTextSize() const {
    Vec2 size = tHudMsgBox::getTextSize();
    // Keeps the box at least as wide as the highlight: text of 180 under a highlight 256 wide at
    // scale 1 counts as 256.
    if (mpHighlight) size.x = std::max(size.x, mpHighlight->mWidth * mpHighlight->mScale[0].mCurrent);
    return size;
}

// Only the pointers are cleared. The entries stay, so the numbers of the remaining answers and the
// cursor do not shift.
void tHudChoice::dropDeadWidgets() {
    if (mpHighlight && !isAlive(mpHighlight)) mpHighlight = nullptr;
    for (auto& answer : mAnswers) {
        if (answer->mpWidget && !isAlive(answer->mpWidget)) answer->mpWidget = nullptr;
    }
}

// Movement uses the repeating buttons, so holding one keeps the cursor going, while decide and
// cancel react to a fresh press only.
void tHudChoice::readInput(size_t count) {
    sPad* pads = sPad::get();
    const uint32_t repeat = pads ? pads->getMerged().mRepeat : 0u;
    const uint32_t pressed = pads ? pads->getMerged().mTrigger : 0u;
    if (count >= 2) {
        const uint8_t before = mCursor;
        const auto n = static_cast<uint32_t>(count);
        // The cursor wraps at both ends. With three answers, up from 0 gives 3 - 1 = 2, and down
        // from 2 reaches 3 and returns to 0.
        if (repeat & kUp) mCursor = static_cast<uint8_t>((mCursor > 0 ? mCursor : n) - 1);
        if (repeat & kDown) mCursor = static_cast<uint8_t>(mCursor + 1u >= n ? 0u : mCursor + 1u);
        const sHud* hud = sHud::get();
        if (hud && hud->mMouseOver) {
            if (const tHudBase* over = hud->findHudByHash(hud->mMouseOverId[0])) {
                for (size_t i = 0; i < count; ++i) {
                    // Comes after the buttons, so an answer under the mouse wins over a movement
                    // made in the same update.
                    if (mAnswers[i]->mpWidget == over) mCursor = static_cast<uint8_t>(i);
                }
            }
        }
        // Compared with the cursor from before all input, so moves that cancel out, or a mouse
        // resting on the current answer, make no sound.
        if (mCursor != before) {
            mChanged = 1;
            playHudCursorSound();
            startBlink();
        }
    }
    if (count >= 1) {
        if (pressed & kDecide) mResult = RESULT_DECIDED;
        // Tested after decide, so cancel wins when both are pressed together.
        if (!mCancelDisabled && (pressed & kCancel)) mResult = RESULT_CANCELLED;
    }
}

void tHudChoice::playResultSound() const {
    if (mResult == RESULT_CANCELLED) {
        playHudSound(presetSound(&cHudPresetSound::mCancel));
        return;
    }
    // A cursor that names no answer (callers set it) decides with the preset's sound.
    const int16_t sound = mCursor < mAnswers.size() ? mAnswers[mCursor]->mSound : kSoundDecide;
    // The two marker values stand for the preset's sounds; another number is played as it is.
    if (sound == kSoundDecide) {
        playHudSound(presetSound(&cHudPresetSound::mDecide));
    } else if (sound == kSoundCancel) {
        playHudSound(presetSound(&cHudPresetSound::mCancel));
    } else {
        playHudSound(sound);
    }
}

void tHudChoice::close() {
    mHudF |= HUDF_SCALEEND;
    for (int axis = 0; axis < 2; ++axis) {
        // Starts from the present scale, so a box closed while it is still popping open shrinks
        // without a jump.
        mScale[axis].playFromCurrent(iEasing::Normal, kShrinkFrames, iEasing::Back, 0.0f, 0.0f, false);
    }
    playResultSound();
    if (mResult == RESULT_DECIDED) startBlink();
}

// Adds to the mWidth and mHeight that tHudMsgBox::updateA left, so it must run after that and only
// once in an update. y is the running top edge for the next widget, inside the frame and margin.
void tHudChoice::layout() {
    float y = mFrameOutSize + mFrameMargin.y;
    tHudFont* text = getTextWidget();
    if (text && !text->getText().empty()) {
        text->mPos[1].setValue(y);
        y += text->mHeight * text->mScale[1].mCurrent + kAnswerGap;
        mHeight += kAnswerGap;
    }
    const tHudFont* first = mAnswers.empty() ? nullptr : mAnswers.front()->mpWidget;
    if (first) y -= first->mCenterOffset.y * 0.5f;
    for (size_t i = 0; i < mAnswers.size(); ++i) {
        tHudFont* widget = mAnswers[i]->mpWidget;
        if (!widget) continue;
        widget->mPos[1].setValue(y);
        float step = widget->mHeight + widget->mCenterOffset.y;
        // The gap is added between answers, not after the last one. An answer 30 high with a
        // centre offset of 4 moves y by 34, plus the gap if another follows.
        if (i + 1 < mAnswers.size()) step += kAnswerGap;
        mHeight += step;
        mWidth = std::max(mWidth, 2.0f * mFrameOutSize + widget->mWidth + 2.0f * mFrameMargin.x);
        y += step;
    }
    if (!mpHighlight) return;
    tHudFont* current = mCursor < mAnswers.size() ? mAnswers[mCursor]->mpWidget : nullptr;
    if (current) {
        mpHighlight->mState &= ~kHighlightHidden;
        // As a child of the answer the highlight follows it, and its own position is only the
        // offset within that answer.
        mpHighlight->setParent(current);
        mpHighlight->mPos[1].setValue(current->mCenterOffset.y * 0.5f);
    } else {
        mpHighlight->mState |= kHighlightHidden;
    }
}

void tHudChoice::updateA() {
    tHudMsgBox::updateA();
    if (getState() >= STATE_DYING) return;
    // Must come before readInput and layout, which use the answers' widgets and the highlight.
    dropDeadWidgets();
    mChanged = 0;
    // Once a result is set this block is no longer entered, so close runs a single time. While the
    // debug menu takes the input the box neither reacts nor asks for the lock.
    if (mResult == RESULT_OPEN && !sDebugMenu::isInputTakenNow()) {
        if (sHud* hud = sHud::get()) hud->mLockRequest = 1;
        readInput(mAnswers.size());
        if (mResult != RESULT_OPEN) close();
    }
    layout();
}

void tHudChoice::kill() {
    tHudMsgBox::kill();
    if (isAlive(mpHighlight)) mpHighlight->kill();
    mpHighlight = nullptr;
    // Each entry's destructor kills its widget. With the list empty, mCursor no longer names an
    // answer, which the users of it test for.
    mAnswers.clear();
}

void tHudChoice::collectChildren(std::vector<tHudBase*>& list) {
    tHudMsgBox::collectChildren(list);
    for (const auto& answer : mAnswers) {
        if (answer->mpWidget) list.push_back(answer->mpWidget);
    }
    if (mpHighlight) list.push_back(mpHighlight);
}

bool tHudChoice::isMouseTarget() const {
    // Once there is a result the box stops taking the mouse, even while it is still shrinking.
    return (mHudF & HUDF_MOUSEOVER_DISABLE) == 0 && mResult == RESULT_OPEN && !sDebugMenu::isInputTakenNow();
}

// Without mbAny each answer is tested on its own, so the query ends with an answer instead of the
// box. The return value tells whether this call changed the best hit.
bool tHudChoice::hitTest(HIT_QUERY_T& query) {
    if (query.mbAny) return tHudBase::hitTest(query);
    Vec3 box[4];
    calcWorldCorners(box);
    const float left = std::min({box[0].x, box[1].x, box[2].x, box[3].x});
    const float right = std::max({box[0].x, box[1].x, box[2].x, box[3].x});
    tHudBase* const before = query.mpBest;
    const Vec3* const savedCorners = query.mpCorners;
    for (const auto& answer : mAnswers) {
        tHudFont* widget = answer->mpWidget;
        if (!isAlive(widget)) continue;
        // Left-top, left-bottom, right-top, right-bottom, across the whole box.
        Vec3 c[4];
        widget->calcWorldCorners(c);
        // Only x is replaced: the answer keeps its own height but reaches from side to side of the
        // box, so the mouse need not be on the text itself.
        c[0].x = c[1].x = left;
        c[2].x = c[3].x = right;
        query.mpCorners = c;
        widget->hitTest(query);
        // c lives only for this pass of the loop, so the query must not keep pointing to it.
        query.mpCorners = savedCorners;
    }
    return query.mpBest != before;
}

}  // namespace Vx
