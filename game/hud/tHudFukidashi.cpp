/*
 * Runs a speech balloon: a message box that follows an anchor point, carries a name plate, a name
 * and a wait icon, and draws a beak towards its speaker. onCreated makes the child widgets, setup
 * places them and loads the beak's settings, and the text setters start the opening animation. In
 * each frame updateA finds the speaker and asks for the points to keep clear, then updateC places
 * the box and the beak from those results, and render draws the beak from the base updateC left.
 * Positions are in HUD units with y growing downwards, and only the beak's base is kept in render
 * pixels. NaN in the anchor, target, offset or beak base means not set yet, or no beak.
 */
#include "hud/tHudFukidashi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "camera/tGameCamera.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "hud/tHudInputWaitIcon.h"
#include "system/Hash.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

const uint32_t tHudFukidashi::kDebugId = Vx::hashString("Fukidashi");

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr uint32_t kHeroine = Vx::hashStringConst("Yorune");

// Counts the characters by their first bytes, so a two-byte letter such as C3 A9 adds one. The
// result is the upper limit for mRevealPos while the text is being typed.
uint32_t countCharacters(const std::string& text) {
    uint32_t count = 0;
    for (const char c : text) {
        // Continuation bytes of a UTF-8 sequence do not start a character.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
    }
    return count;
}

tChrPostProcess* postProcess() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPostProcess() : nullptr;
}

// min/max rather than std::clamp: a box wider than the screen gives lo > hi.
float clampTo(float v, float lo, float hi) {
    // With lo above hi the upper limit wins: v 500, lo 700 and hi 580 give 580. std::clamp has
    // undefined behaviour for such a range.
    return std::min(std::max(v, lo), hi);
}

// Null counts as not alive. The state is read through the pointer, so the widget must not have
// been deleted yet.
bool isAlive(const Vx::tHudBase* widget) {
    return widget && widget->getState() < Vx::Task::STATE_DYING;
}

// A world point in HUD units (render pixels over the display scale).
Vx::Vec2 projectToHud(const Vx::Vec3& p, const Vx::tCamera& camera) {
    // The point is multiplied as a row vector, with the translation in r3, and z is left out
    // because nothing here uses it.
    const Vx::Matrix& m = camera.getViewProjectionMatrix();
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    // Keeps the divisions below from dividing by zero for a point in the camera's plane.
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    const Vx::cViewport& vp = camera.getViewport();
    const float scale = Vx::tHudBase::getDisplayScale();
    // Maps -1 to 1 onto the viewport and turns y over: x/w of -1 gives 0 and +1 gives the full
    // width, while y/w of +1 is the top edge. The division by the display scale is undone by
    // placeBeak when it stores the beak's base.
    return {(x / w + 1.0f) * vp.mWidth * 0.5f / scale, (1.0f - y / w) * vp.mHeight * 0.5f / scale};
}

// Returns null when the creator makes nothing, so callers must check the pointer before use.
Vx::tHudBase* makeChild(const char* className, Vx::tHudBase* parent) {
    Vx::tHudBase* made = Vx::cHudCreatorParent(Vx::hashString(className), parent).create();
    if (made) made->mState |= Vx::tHudBase::STATE_GENERATED;
    return made;
}

void setHidden(Vx::tHudBase* widget, bool hidden) {
    if (!widget) return;
    if (hidden)
        widget->mHudF |= Vx::tHudBase::HUDF_HIDE;
    else
        widget->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
}

// A screen rectangle; mMin must not exceed mMax on either axis, or overlaps gives wrong answers.
struct BOX_T {
    Vx::Vec2 mMin;
    Vx::Vec2 mMax;
};

// Edges that only touch count as an overlap: a box ending at 130 overlaps one starting at 130.
bool overlaps(const BOX_T& box, const BOX_T& copy) {
    return box.mMax.x >= copy.mMin.x && box.mMax.y >= copy.mMin.y && box.mMin.x <= copy.mMax.x &&
           box.mMin.y <= copy.mMax.y;
}

}  // namespace

// The children belong to the task system, which may have deleted them already.
tHudFukidashi::~tHudFukidashi() = default;

// Falls back to 720 while there is no camera system, so the layout has a usable size even then.
float tHudFukidashi::hudHeight() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return static_cast<float>(cameras ? cameras->getReferenceHeight() : 720);
}

// The width of a 16:9 screen cut to a whole number: a height of 720 gives 1280.
float tHudFukidashi::hudWidth() {
    return static_cast<float>(static_cast<int32_t>(hudHeight() * 1.7777778f));
}

void tHudFukidashi::onCreated() {
    tHudMsgBox::onCreated();
    mHudF |= HUDF_3DATTACH2D;
    // The position is the bottom centre of the box. updateC and placeBeak both calculate with that
    // point, so another alignment would shift the balloon and its beak.
    mAlign = CB;
    DrawPriority = kDrawPriority;
    mpNameFont = makeChild("Font", this);
    mpNamePlate = dynamic_cast<Vx::tHudTexture*>(makeChild("Texture", this));
    mpWaitIcon = makeChild("InputWaitIcon", this);
    if (Vx::tHudFont* text = getTextWidget()) text->mCrRuby = 2;
    // Full size until a text is set, because updateC copies this value into the scale of the box.
    mOpen.setValue(1.0f);
    mOpen.mParam = 2.0f;
}

void tHudFukidashi::setup() {
    if (mState & STATE_STARTED) return;
    tHudMsgBox::setup();
    if (Vx::tHudFont* text = getTextWidget()) text->mScrollSpd = 1.0f;
    // Gives a child the box's draw settings. The mask limits the copy to three flag bits, so the
    // child's other flags, such as its hidden bit if outside the mask, stay as they are.
    const auto inherit = [this](Vx::tHudBase& child, uint16_t below) {
        constexpr uint32_t kMask = 0xC4u;
        child.mHudF = (child.mHudF & ~kMask) | (mHudF & kMask);
        child.mDrawPass = mDrawPass;
        // Stops at 0 because the priority is unsigned: priority 1 with below 2 gives 0, where a
        // plain subtraction would wrap to 65535.
        child.DrawPriority = static_cast<uint16_t>(DrawPriority > below ? DrawPriority - below : 0);
        child.mCameraFlag = mCameraFlag;
        child.mAttachPlace = LT;
    };
    const auto place = [](Vx::tHudBase& child, const Vx::Vec3& pos, const Vx::Vec3& scale) {
        for (int i = 0; i < 3; ++i) {
            // Reads x, y and z as an array of three, which needs them to lie next to each other in
            // Vec3.
            child.mPos[i].setValue((&pos.x)[i]);
            child.mScale[i].setValue((&scale.x)[i]);
        }
    };
    if (mpNamePlate) {
        inherit(*mpNamePlate, 1);
        mpNamePlate->mAlign = LC;
        place(*mpNamePlate, {-4.0f, -7.0f, 0.0f}, {1.05f, 1.05f, 1.0f});
        mpNamePlate->mWidth = 106.667f;
        mpNamePlate->mHeight = 42.667f;
        if (const Vx::cTexture* texture = Vx::loadHudTexture(kNamePlateTexture))
            mpNamePlate->mLayers[0].setTexture(texture);
        mpNamePlate->mLayers[0].mTW.setValue(0.668f);
        // Hidden until updateA sees a name that is not empty.
        setHidden(mpNamePlate, true);
    }
    if (mpNameFont) {
        inherit(*mpNameFont, 2);
        mpNameFont->mAlign = LC;
        place(*mpNameFont, {8.0f, -6.0f, 0.0f}, {0.9f, 0.9f, 1.0f});
    }
    if (mpWaitIcon) {
        inherit(*mpWaitIcon, 1);
        // Must come after inherit, which sets the place to LT for every child.
        mpWaitIcon->mAttachPlace = RB;
        place(*mpWaitIcon, {-32.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
        // Only an icon that is itself a font widget gets the decide text; other icon classes draw
        // themselves.
        if (auto* icon = dynamic_cast<Vx::tHudFont*>(mpWaitIcon)) {
            icon->setText(kDecideIconText);
            icon->mRevealPos = 0.0f;
        }
        setHidden(mpWaitIcon, true);
    }
    const Vx::sHud* hud = Vx::sHud::get();
    const auto* preset =
        hud ? dynamic_cast<const Vx::cHudPresetWindow*>(hud->getPreset(Vx::iHudPreset::KIND_WINDOW, mPreset))
            : nullptr;
    // Without a window preset the beak keeps its present settings and the name parts stay where
    // place put them.
    if (!preset) return;
    if (const Vx::sTexture* textures = Vx::sTexture::get())
        mpBeakTexture = textures->getTextureView(preset->mBeakTexture);
    mBeakOffset = preset->mFukidashiBeakOffset;
    mBeakSize = preset->mFukidashiBeakWH;
    for (int i = 0; i < 4; ++i) mBeakUv[i] = preset->mFukidashiBeakUVWH[i];
    for (Vx::tHudBase* child : {static_cast<Vx::tHudBase*>(mpNamePlate), mpNameFont}) {
        if (!child) continue;
        // The preset's offset comes on top of the positions set above: an x offset of 10 takes the
        // plate from -4 to 6 and the name from 8 to 18, so the two move together.
        child->mPos[0].setValue(child->mPos[0].mCurrent + preset->mFukidashiNameOffset.x);
        child->mPos[1].setValue(child->mPos[1].mCurrent + preset->mFukidashiNameOffset.y);
    }
}

// Restarts mOpen, whose value updateC copies to the scale, so each new text plays the opening
// again.
void tHudFukidashi::startOpening() {
    if (Vx::tHudFont* text = getTextWidget()) text->mAlign = LT;
    mOpen.play(Vx::iEasing::Normal, kOpenFrames, Vx::iEasing::Back, 1.0f, 0.0f, 1.0f, true);
}

// The font child is made first because the base setter and startOpening work on it. Dropping the
// record keeps a later refresh from replacing this text with the old record's.
void tHudFukidashi::setText(const std::string& text) {
    createFontChild();
    mpTextRecord = nullptr;
    tHudMsgBox::setText(text);
    startOpening();
}

void tHudFukidashi::setTextFromCsv(const std::string& path, const std::string& code) {
    createFontChild();
    mpTextRecord = nullptr;
    tHudMsgBox::setTextFromCsv(path, code);
    startOpening();
}

void tHudFukidashi::setTextRecord(const TEXT_RECORD_T* record) {
    if (!record) return;
    const uint8_t language = Vx::hudTextLanguage();
    // An unknown language falls back to entry 1. The record is stored only after this call,
    // because setText clears it.
    setText(record->mTexts[language < 6 ? language : 1]);
    mpTextRecord = record;
}

// Sets both texts and starts the typing that updateA advances. The text is handed to setText
// before it is moved, and the length is counted from mText because the parameter is empty or
// unspecified after the move.
void tHudFukidashi::setTexts(std::string text, std::string subText) {
    setText(text);
    if (auto* name = dynamic_cast<Vx::tHudFont*>(mpNameFont)) name->setText(subText);
    mText = std::move(text);
    mSubText = std::move(subText);
    mTextLength = countCharacters(mText);
    mRevealPos = 0.0f;
    mbTyping = true;
}

uint32_t tHudFukidashi::getShownCount() const {
    if (!mbTyping) return mTextLength;
    // Negative positions become 0 before the cast, since converting a negative float to an
    // unsigned type is undefined. A position of 3.7 shows 3 characters.
    return std::min(static_cast<uint32_t>(std::max(mRevealPos, 0.0f)), mTextLength);
}

// Two sources are possible: after setTexts the balloon's own counter decides, otherwise the font
// widget's reveal position does. A font with a scroll speed of 0 is never typing.
bool tHudFukidashi::isTyping() const {
    if (mbTyping) return getShownCount() < mTextLength;
    const Vx::tHudFont* text = getTextWidget();
    return isAlive(text) && text->mScrollSpd > 0.0f &&
           text->mRevealPos < static_cast<float>(text->getCharCount());
}

bool tHudFukidashi::isRevealing(uint32_t buttons) {
    return advanceText(true, buttons, 0.0f);
}

void tHudFukidashi::showWaitIcon(bool show) {
    if (isAlive(mpWaitIcon)) {
        // The pulsing icon keeps itself hidden unless its mode says shown.
        if (auto* pulsing = dynamic_cast<tHudInputWaitIcon*>(mpWaitIcon))
            pulsing->mMode = show ? tHudInputWaitIcon::MODE_SHOWN : tHudInputWaitIcon::MODE_HIDDEN;
        setHidden(mpWaitIcon, !show);
        return;
    }
    // Without an icon class of its own the box's decide icon stands in.
    if (show)
        showDecideIcon();
    else
        hideDecideIcon();
}

// Shrinks and fades the balloon together. HUDF_ALPHAEND also tells updateC that the balloon is
// closing, so that a camera cut can end it early.
void tHudFukidashi::close() {
    mOpen.playFromCurrent(Vx::iEasing::Normal, kCloseFrames, Vx::iEasing::Linear, -1.0f, 0.0f, false);
    mAlpha.playFromCurrent(Vx::iEasing::Normal, kCloseFrames, Vx::iEasing::Add, 2.0f, 0.0f, false);
    mHudF |= HUDF_ALPHAEND;
}

// Handles code 0 only. A text from a record is picked again, which takes the language set now and
// replays the opening; other texts are left to the base class.
void tHudFukidashi::refresh(uint8_t code) {
    if (code != 0) return;
    if (mpTextRecord) {
        setTextRecord(mpTextRecord);
        return;
    }
    tHudMsgBox::refresh(code);
}

tCharacter* tHudFukidashi::findSpeaker() const {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    // The sword flag is tested before the speaker's id, so a sword balloon finds its character
    // even with id 0.
    if (mBalloonFlags & FLAG_SWORD) return characters->findCharacterByName(kHeroine, false);
    if (mSpeakerId == 0) return nullptr;
    return characters->findCharacter(static_cast<uint32_t>(mSpeakerId));
}

// With a target the point is the target's position; without one the stored offset is itself the
// point. updateC takes it as HUD units under FLAG_SCREEN and as a world point otherwise.
Vx::Vec3 tHudFukidashi::anchorPoint() const {
    return mAttachment.hasTarget() ? mAttachment.getMatrix().getTranslation() : mAttachment.getOffset();
}

void tHudFukidashi::updateA() {
    // Children may have been killed from outside, so dying ones are dropped before anything below
    // reads them.
    if (mpNameFont && !isAlive(mpNameFont)) mpNameFont = nullptr;
    if (mpNamePlate && !isAlive(mpNamePlate)) mpNamePlate = nullptr;
    if (mpWaitIcon && !isAlive(mpWaitIcon)) mpWaitIcon = nullptr;
    const auto* name = dynamic_cast<const Vx::tHudFont*>(mpNameFont);
    setHidden(mpNamePlate, !name || name->getText().empty());

    // When no speaker is found, the beak target and the facing of the last frame stay in use.
    if (tCharacter* speaker = findSpeaker()) {
        if ((mBalloonFlags & FLAG_SWORD) && speaker->hasJoint("Sword")) {
            mBeakTarget = speaker->getJointMatrix("Sword").getTranslation();
        } else {
            mBeakTarget = speaker->getWorldPosition();
        }
        // The facing is the negated third row of the matrix. If it points against the camera's
        // right, the character looks to the left of the screen: facing (-1, 0, 0) with right (1,
        // 0, 0) gives -1, so mbFacesAway is set.
        const Vx::Vec3 facing(-speaker->mMatrix.r2.x, -speaker->mMatrix.r2.y, -speaker->mMatrix.r2.z);
        const Vx::sCamera* cameras = Vx::sCamera::get();
        if (const Vx::tCamera* camera =
                cameras ? cameras->findById(static_cast<uint8_t>(cameras->getCurrent())) : nullptr)
            mbFacesAway = Vx::Vec3::dot(camera->getRight(), facing) < 0.0f;
    }
    // Exchanged, so that balloons on many job threads raise the request once.
    if (tChrPostProcess* post = postProcess()) post->mMouthRequest.exchange(1);

    // Stops exactly at the length, so isTyping turns false once the last character is shown.
    if (mbTyping && mRevealPos < static_cast<float>(mTextLength))
        mRevealPos = std::min(mRevealPos + mScrollSpd * getFrameDelta(), static_cast<float>(mTextLength));
    tHudMsgBox::updateA();
}

// Pushes the target off the points to keep clear and off the speaker. t and B are half the box's
// width and height. It tries each allowed side on its own and takes the shortest push that clears
// the box.
void tHudFukidashi::avoid(const Vx::tCamera& camera, float t, float B) {
    const Vx::Vec3 up = camera.getUp();
    const Vx::Vec3 right = camera.getRight();
    // Half the diagonal of a square of 40 world units facing the camera, so the area kept clear
    // grows on screen as the point comes nearer.
    const Vx::Vec3 d = (up + right) * 20.0f;
    // Kept per thread: balloons update on job threads every frame, and the list's capacity
    // stays for the next one.
    thread_local std::vector<BOX_T> boxes;
    boxes.clear();
    const auto addBox = [&](const Vx::Vec3& p) {
        const Vx::Vec2 a = projectToHud(p - d, camera);
        const Vx::Vec2 b = projectToHud(p + d, camera);
        // Min and max are needed because the projection turns y over: the corner with +up has the
        // smaller y.
        boxes.push_back({{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}});
    };
    for (const Vx::Vec3& p : mMouthPoints) addBox(p);
    addBox(mBeakTarget);

    BOX_T box{{mTarget.x - t, mTarget.y - B}, {mTarget.x + t, mTarget.y + B}};
    static constexpr uint8_t kSideBits[4] = {MOVE_DOWN, MOVE_UP, MOVE_RIGHT, MOVE_LEFT};
    float push[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // For kSideLockFrames after a push only the same side may be tried, which keeps the balloon
    // from jumping between sides from one frame to the next. A negative timer means no lock.
    const bool locked = mPushTimer >= 0.0f && mPushTimer < kSideLockFrames;
    for (uint8_t i = 0; i < 4; ++i) {
        if (!(mMoveMask & kSideBits[i])) continue;
        if (locked && i != mLastPushSide) continue;
        // Every side starts from the unmoved box, so the four distances can be compared.
        BOX_T copy = box;
        // Leaving one box can push the copy into another that was already checked, so the list is
        // run again, up to four times.
        for (int pass = 0; pass < 4; ++pass) {
            bool any = false;
            for (const BOX_T& other : boxes) {
                if (!overlaps(other, copy)) continue;
                any = true;
                float move = 0.0f;
                switch (i) {
                    case PUSH_DOWN:
                        // Example for a box from y 100 to 200: an obstacle from 90 to 130 moves it
                        // by 30 to 130-230, and a second one from 125 to 150 then by 20, so
                        // push[0] ends at 50.
                        move = other.mMax.y - copy.mMin.y;
                        break;
                    case PUSH_UP:
                        move = other.mMin.y - copy.mMax.y;
                        break;
                    case PUSH_RIGHT:
                        move = other.mMax.x - copy.mMin.x;
                        break;
                    default:
                        move = other.mMin.x - copy.mMax.x;
                        break;
                }
                if (i < 2) {
                    copy.mMin.y += move;
                    copy.mMax.y += move;
                } else {
                    copy.mMin.x += move;
                    copy.mMax.x += move;
                }
                push[i] += move;
            }
            if (!any) break;
        }
    }
    uint8_t chosen = PUSH_NONE;
    for (uint8_t i = 0; i < 4; ++i) {
        // Zero means the side was not allowed or needed no push.
        if (push[i] == 0.0f) continue;
        // The smallest distance wins. On a tie the later side does, so left is preferred to right,
        // then up, then down.
        if (chosen == PUSH_NONE || std::fabs(push[i]) <= std::fabs(push[chosen])) chosen = i;
    }
    const uint8_t previous = mLastPushSide;
    if (chosen != PUSH_NONE) {
        // One unit more, so that the pushed box no longer touches.
        const float move = push[chosen] + (push[chosen] > 0.0f ? 1.0f : -1.0f);
        if (chosen < 2) {
            box.mMin.y += move;
            box.mMax.y += move;
        } else {
            box.mMin.x += move;
            box.mMax.x += move;
        }
        mTarget = {(box.mMin.x + box.mMax.x) * 0.5f, (box.mMin.y + box.mMax.y) * 0.5f};
        mLastPushSide = chosen;
        mPushTimer = 0.0f;
    }
    // The timer counts on from the last push. Without a push the side is unchanged, so time runs
    // until the lock ends; a push to a new side leaves it at 0 for this frame.
    if (mLastPushSide == previous) mPushTimer += getFrameDelta();
}

// Takes the angle from placeBeak, where 0 means the balloon is straight above its target. Bottom
// and top cover 130 degrees each, left and right only 50, so the beak mostly sits on a horizontal
// edge.
uint8_t tHudFukidashi::beakSideForAngle(float o) {
    if (o >= -65.0f && o < 65.0f) return BEAK_BOTTOM;
    if (o >= 65.0f && o < 115.0f) return BEAK_LEFT;
    if (o >= -115.0f && o < -65.0f) return BEAK_RIGHT;
    return BEAK_TOP;
}

// Must run after updateC has set the position and scale, since it reads both to find the box's
// edges.
void tHudFukidashi::placeBeak(const Vx::tCamera* camera) {
    // Cleared first, so that each early return leaves no beak for buildBeakVertices.
    mBeakBase = {NAN, NAN, NAN};
    if ((mBalloonFlags & (FLAG_BEHIND | FLAG_NO_SPEAKER)) || !camera) return;
    const Vx::Vec2 km = projectToHud(mBeakTarget, *camera);
    Vx::Vec2 dir(mTarget.x - km.x, mTarget.y - km.y);
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // When balloon and target coincide there is no direction, so the balloon is taken to be above,
    // which gives the bottom side.
    dir = length < 1e-5f ? Vx::Vec2(0.0f, -1.0f) : Vx::Vec2(dir.x / length, dir.y / length);
    // With y down, a balloon straight above has direction (0, -1), or -90 degrees, and so 0 here.
    // One to the right gives 90 and a left beak; one to the left gives 270, which the next line
    // turns into -90 and a right beak.
    float o = std::atan2(dir.y, dir.x) * kRadToDeg + 90.0f;
    if (o > 180.0f) o -= 360.0f;
    mBeakSide = beakSideForAngle(o);

    // Sets the beak's foot 32 units beside the target, on the side the speaker looks towards.
    Vx::Vec3 base(km.x + (mbFacesAway ? -32.0f : 32.0f), km.y, 0.0f);
    const Vx::Vec2 p(mAnchor.x + mPos[0].mCurrent, mAnchor.y + mPos[1].mCurrent);
    // The scaled size is used, so the beak stays on the edge while the box opens or closes.
    const float w = mScale[0].mCurrent * mWidth;
    const float h = mScale[1].mCurrent * mHeight;
    const float off = mBeakOffset.y;
    const float m = mFrameOutSize + 20.0f;
    switch (mBeakSide) {
        case BEAK_BOTTOM:
            base.y = p.y + off;
            break;
        case BEAK_TOP:
            base.y = p.y - h - off;
            break;
        case BEAK_RIGHT:
            base.x = p.x + w * 0.5f + off;
            break;
        default:
            base.x = p.x - w * 0.5f - off;
            break;
    }
    if (mBeakSide == BEAK_BOTTOM || mBeakSide == BEAK_TOP) {
        // Keeps the foot away from the rounded ends: width 200 and m 30 allow 70 units to either
        // side. A box narrower than twice m gets its beak in the middle.
        const float limit = std::max(w * 0.5f - m, 0.0f);
        base.x = p.x + clampTo(base.x - p.x, -limit, limit);
    } else {
        const float limit = std::max(h * 0.5f - m, 0.0f);
        base.y = (p.y - h * 0.5f) + clampTo(base.y - p.y, -limit, limit);
    }
    const float scale = getDisplayScale();
    mBeakBase = {base.x * scale, base.y * scale, 0.0f};
}

void tHudFukidashi::updateC() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(mCameraFlag) : nullptr;
    // The points are copied only once the request raised in updateA is no longer pending; until
    // then the last ones stay in use.
    if (tChrPostProcess* post = postProcess(); post && post->mMouthRequest.load() == 0)
        mMouthPoints = post->mMouthPoints;
    const float dt = getFrameDelta();
    const float t = mWidth * 0.5f;
    const float B = mHeight * 0.5f + 16.0f;
    const float W = hudWidth();
    const float H = hudHeight();

    // 1-2. The anchor and how far it moved.
    const Vx::Vec3 point = anchorPoint();
    Vx::Vec2 anchor(point.x, point.y);
    if (!(mBalloonFlags & FLAG_SCREEN)) {
        // Worked out anew each frame, so the balloon recovers as soon as the anchor is in front of
        // the camera again.
        mBalloonFlags &= ~FLAG_BEHIND;
        if (camera) {
            anchor = projectToHud(point, *camera);
            const Vx::Vec3 d = point - camera->mPosition;
            // The anchor is behind when it lies against the camera's direction. A point almost at
            // the camera has no usable direction and is not counted.
            if (Vx::Vec3::lengthSq(d) >= 1e-5f && Vx::Vec3::dot(d, camera->getDirection()) <= 0.0f)
                mBalloonFlags |= FLAG_BEHIND;
        }
    }
    // Stands for a large move on the first frame, when there is no earlier anchor.
    float moved = 10000.0f;
    if (!std::isnan(mAnchor.x)) {
        const float dx = anchor.x - mAnchor.x;
        const float dy = anchor.y - mAnchor.y;
        moved = std::sqrt(dx * dx + dy * dy);
    }
    mAnchor = anchor;

    // 3-4. The target beside the anchor, and the first offset.
    if (std::isnan(mTarget.x) || moved >= 1.0f) {
        // A new target is set only after a move of at least one unit, so small jitter does not
        // undo the push avoid gave it.
        const float side = mbFacesAway ? -1.0f : 1.0f;
        // The target is the centre of the box: with height 88, B is 60, and an anchor at y 400
        // gives 325, so the bottom lies at 385, 15 above the anchor.
        mTarget = {anchor.x + side * std::min(t, kMaxSideShift), anchor.y - 15.0f - B};
        // The projection of a point behind the camera is no guide to its place, so the balloon
        // goes to the nearer screen edge; the clamp below brings it back inside.
        if (mBalloonFlags & FLAG_BEHIND) mTarget.x = mTarget.x < W * 0.5f ? 0.0f : W;
    }
    const auto bottomCentre = [&]() {
        // Keeps the full width on screen: width 200 on a screen of 1280 limits x to 100-1180.
        return Vx::Vec2(clampTo(mTarget.x, t, W - t), clampTo(mTarget.y + B, 2.0f * B, H));
    };
    if (std::isnan(mOffset.x)) {
        // The first offset is taken at once, so a new balloon does not slide in from somewhere
        // else.
        const Vx::Vec2 q = bottomCentre();
        mOffset = {q.x - anchor.x, q.y - anchor.y};
    }

    // 5. Away from the points the character manager keeps clear.
    if (camera && !mMouthPoints.empty()) avoid(*camera, t, B);

    // 6-7. Inside the screen, and the lagging offset.
    mTarget = {clampTo(mTarget.x, t, W - t), clampTo(mTarget.y, B, H - B - 12.0f)};
    const Vx::Vec2 q = bottomCentre();
    // A tenth of the gap is closed per unit of frame time: 50 units become 45 after a frame of 1.
    // Only the offset lags, so the balloon follows a moving anchor without delay.
    const float k = dt * 0.1f;
    mOffset.x += ((q.x - anchor.x) - mOffset.x) * k;
    mOffset.y += ((q.y - anchor.y) - mOffset.y) * k;
    mPos[0].setValue(mOffset.x);
    mPos[1].setValue(mOffset.y);
    mPos[2].setValue(0.0f);

    // 8. Opening.
    if (mAge < static_cast<float>(mOpenDelay) && mOpen.mEnd >= 1e-5f) {
        // Invisible until the delay is over. An animation that ends at 0 is not held back, so a
        // balloon can close during its delay.
        for (auto& s : mScale) s.setValue(0.0f);
    } else {
        for (auto& s : mScale) s.setValue(mOpen.mCurrent);
        mOpen.update(dt);
    }

    // 9. The beak.
    placeBeak(camera);

    tHudMsgBox::updateC();

    // 11. A camera cut ends a closing balloon at once.
    if ((mHudF & HUDF_ALPHAEND) && getState() < STATE_DYING) {
        if (const tGameCamera* game = tGameCamera::getCurrent(); game && game->isJustReset()) kill();
    }
}

// Builds the beak's quad as a triangle strip: base, tip, base, tip. Returns false, with out
// untouched, when placeBeak found no base.
bool tHudFukidashi::buildBeakVertices(VERTEX_T out[4]) const {
    if (std::isnan(mBeakBase.x)) return false;
    const float scale = getDisplayScale();
    static constexpr float kDir[4][2] = {{0.0f, 1.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}};
    static constexpr float kAcross[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    // Keeps the index inside the four rows of both tables.
    const uint8_t side = mBeakSide & 3u;
    const float length = mBeakSize.y * scale;
    const float half = mBeakSize.x * scale * 0.5f;
    const Vx::Vec2 base(mBeakBase.x, mBeakBase.y);
    const Vx::Vec2 tip(base.x + kDir[side][0] * length, base.y + kDir[side][1] * length);
    const Vx::Vec2 p(kAcross[side][0] * half, kAcross[side][1] * half);
    const Vx::Vec2 points[4] = {{base.x - p.x, base.y - p.y},
                                {tip.x - p.x, tip.y - p.y},
                                {base.x + p.x, base.y + p.y},
                                {tip.x + p.x, tip.y + p.y}};
    const float u = mBeakUv[0];
    const float v = mBeakUv[1];
    const float uw = mBeakUv[2];
    const float vh = mBeakUv[3];
    // Swaps the left and right texture edges so that a slanted beak leans the right way for its
    // side and the speaker's facing. With u 0.5 and width 0.25 the first two corners get 0.5 when
    // mirrored and 0.75 otherwise.
    const bool mirrored = (side == BEAK_BOTTOM && !mbFacesAway) || (side == BEAK_TOP && mbFacesAway) ||
                          side == BEAK_RIGHT || side == BEAK_LEFT;
    const float us[4] = {mirrored ? u : u + uw, mirrored ? u : u + uw, mirrored ? u + uw : u,
                         mirrored ? u + uw : u};
    const float vs[4] = {v, v + vh, v, v + vh};
    Vx::Color color = mColor[0].mCurrent;
    // Clamped before the cast, because a float outside 0-255 does not convert to a byte in a
    // defined way: alpha 200 times 1.5 becomes 255.
    const float alpha = clampTo(static_cast<float>(color.a()) * mAlpha.mCurrent, 0.0f, 255.0f);
    color.setA(static_cast<uint8_t>(alpha));
    for (int i = 0; i < 4; ++i) {
        out[i].x = points[i].x;
        out[i].y = points[i].y;
        out[i].z = 0.0f;
        std::memcpy(out[i].rgba, &color.value, sizeof(out[i].rgba));
        out[i].u = us[i];
        out[i].v = vs[i];
    }
    return true;
}

void tHudFukidashi::render() {
    // The box is drawn first, so the beak lies over its edge.
    tHudMsgBox::render();
    VERTEX_T vertices[4];
    if (!buildBeakVertices(vertices)) return;
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    const Vx::sGraphics::PARAM_T param = makeShaderParams();
    const int32_t kind = graphics->setTextureShader(mBlend, mpBeakTexture, param);
    graphics->setShaderParams(kind, true, param);
    void* room = Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, 4);
    if (!room) return;
    std::memcpy(room, vertices, sizeof(vertices));
    // The vertices must be written before the ring is unmapped, and unmapped before the draw reads
    // them.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// Ends the children along with the box. The pointers are cleared because the task system may
// delete the widgets afterwards, and a later call would read freed memory.
void tHudFukidashi::kill() {
    tHudMsgBox::kill();
    for (Vx::tHudBase* child : {mpNameFont, static_cast<Vx::tHudBase*>(mpNamePlate), mpWaitIcon}) {
        if (isAlive(child)) child->kill();
    }
    mpNameFont = nullptr;
    mpNamePlate = nullptr;
    mpWaitIcon = nullptr;
}

void tHudFukidashi::collectChildren(std::vector<Vx::tHudBase*>& list) {
    tHudMsgBox::collectChildren(list);
    if (mpNameFont) list.push_back(mpNameFont);
    if (mpNamePlate) list.push_back(mpNamePlate);
}
