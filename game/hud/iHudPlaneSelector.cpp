/*
 * Runs a strip of planes, each with a HUD group of its own, that slides over a list of entries
 * with the current one in the middle. create picks the subclass by list code, and setup collects
 * the entries and makes the first planes. From then on update drives the rest: readInput changes
 * mCurrentIndex and makes the planes that come into range, layoutPlanes places and fades planes,
 * and removeFadedPlanes drops those that have left. Groups and widgets are held by id or hash and
 * looked up at each use, so each lookup may come back null.
 */
#include "hud/iHudPlaneSelector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "hud/cHudPlaneSelectors.h"
#include "hud/sHud.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/cHudPrioritySort.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "items/iDatabase.h"
#include "items/cDbItem.h"

namespace {

std::atomic<int32_t> gNextSelectorId{0};
std::atomic<int32_t> gNextPlaneId{0};

float frameDelta() {
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

// Stops every easing of the three and sets them to the values.
void setNow(std::array<Vx::cEasing<float>, 3>& easings, const float (&values)[3]) {
    for (size_t i = 0; i < 3; ++i) easings[i].setValue(values[i]);
}

}  // namespace

std::unique_ptr<iHudPlaneSelector> iHudPlaneSelector::create(const CREATE_T& record) {
    std::unique_ptr<iHudPlaneSelector> selector;
    CREATE_T adjusted = record;
    switch (record.mListCode) {
        case LIST_COOKING:
            selector = std::make_unique<cHudPlaneSelectorCooking>();
            break;
        case LIST_WEAPON:
        case LIST_ARMOR:
            selector = std::make_unique<cHudPlaneSelectorEquip>();
            break;
        case LIST_ENCHANT:
            selector = std::make_unique<cHudPlaneSelectorEnchant>();
            break;
        case LIST_SKILL:
            selector = std::make_unique<cHudPlaneSelectorSkill>();
            // Skill slots 4-7 choose among the hagoromo skills.
            adjusted.mFilter = record.mParam > 3 ? 1 : 0;
            break;
        case LIST_QUEST:
            selector = std::make_unique<cHudPlaneSelectorQuest>();
            break;
        default:
            return nullptr;
    }
    // Called here and not from the constructor, because setup relies on virtual calls such as
    // collectEntries and fillPlane, which would not reach the subclass while the base is being
    // built.
    selector->setup(adjusted);
    return selector;
}

// mName is built from mId, which therefore has to be declared before it in the class. The name is
// also the mouse-over code of this selector's planes, by which readInput knows its own, so it must
// differ between selectors.
iHudPlaneSelector::iHudPlaneSelector()
    : mId(gNextSelectorId.fetch_add(1, std::memory_order_relaxed) + 1),
      mName("iHudPlaneSelector_" + std::to_string(mId)) {
    mSpread.mParam = 2.0f;
    mScroll.mParam = 2.0f;
}

// Planes hold their groups by id only, so the groups are killed by hand. The cursor widget is not
// the selector's to kill: it is only unlinked from the plane it hung on.
iHudPlaneSelector::~iHudPlaneSelector() {
    for (const auto& plane : mPlanes) {
        if (Vx::cHudGroup* group = planeGroup(*plane)) group->killAll();
    }
    mPlanes.clear();
    if (Vx::sHud* hud = Vx::sHud::get(); hud && mCursorHash != 0) {
        if (Vx::tHudBase* cursor = hud->findHudByHash(mCursorHash)) cursor->setParent(nullptr);
    }
}

// The order matters: the collectors read the list code, filter and parameter, findEntry searches
// what they collected, and the planes made last need both the entries and the template.
void iHudPlaneSelector::setup(const CREATE_T& record) {
    mListCode = record.mListCode;
    mFilter = record.mFilter;
    mParam = record.mParam;
    mHalfWidth = record.mHalfWidth;
    mNameHash = record.mpNameHud ? record.mpNameHud->getId() : 0;
    const void* first = nullptr;
    if (record.mpOwner) {
        mOwnerGroupId = record.mpOwner->getId();
        first = record.mpOwner->getGuideCursor();
        if (const Vx::tHudBase* bg = record.mpOwner->findHudByName("Bg")) {
            mTemplateHash = bg->getId();
            mBase = Vx::Vec3(bg->mPos[0].mCurrent, bg->mPos[1].mCurrent, bg->mPos[2].mCurrent);
        }
    }
    mEntries.clear();
    if (hasEmptyEntry()) mEntries.push_back(nullptr);
    collectEntries();
    const int32_t found = findEntry(first);
    // A starting entry that is not found gives index 0, even when the list is empty; the range
    // check below then makes no plane.
    mInitialIndex = mCurrentIndex = found >= 0 ? found : 0;
    const int32_t g = mHalfWidth;
    // With half width 2, current index 1 and 5 entries, i runs from -1 to 3 and planes 0 to 3 are
    // made.
    for (int32_t i = mCurrentIndex - g; i <= mCurrentIndex + g; ++i) {
        if (i >= 0 && i < static_cast<int32_t>(mEntries.size())) makePlane(i, i < mCurrentIndex);
    }
}

void iHudPlaneSelector::fillPlane(Vx::cHudGroup& group, int32_t index) {
    (void)group;
    (void)index;
}

int32_t iHudPlaneSelector::findEntry(const void* value) const {
    const auto it = std::find(mEntries.begin(), mEntries.end(), value);
    return it == mEntries.end() ? -1 : static_cast<int32_t>(it - mEntries.begin());
}

void iHudPlaneSelector::showName(bool isCurrent) {
    if (!isCurrent || mNameHash == 0) return;
    Vx::sHud* hud = Vx::sHud::get();
    auto* font = hud ? dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(mNameHash)) : nullptr;
    if (!font) return;
    // Every kind but cooking lists inventory objects (cDbItem, or the quest rows, which name
    // themselves through their own override of the row filler).
    const auto* item = static_cast<const cDbItem*>(getCurrentEntry());
    const iDatabase* entry = item ? item->getDatabase() : nullptr;
    font->setText(entry ? entry->getName() : std::string());
}

// Null stands both for an index out of range and for the empty entry, so callers cannot tell the
// two apart.
const void* iHudPlaneSelector::getEntry(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(mEntries.size()) ? mEntries[static_cast<size_t>(index)]
                                                                       : nullptr;
}

const iHudPlaneSelector::PLANE_T* iHudPlaneSelector::getCenterPlane() const {
    for (const auto& plane : mPlanes) {
        if (plane->mIndex == mCurrentIndex) return plane.get();
    }
    return nullptr;
}

const iHudPlaneSelector::PLANE_T* iHudPlaneSelector::findPlane(int32_t planeId) const {
    for (const auto& plane : mPlanes) {
        if (plane->mId == planeId) return plane.get();
    }
    return nullptr;
}

const iHudPlaneSelector::PLANE_T* iHudPlaneSelector::findPlaneOfEntry(const void* entry) const {
    for (const auto& plane : mPlanes) {
        if (plane->mIndex >= 0 && plane->mIndex < static_cast<int32_t>(mEntries.size()) &&
            mEntries[static_cast<size_t>(plane->mIndex)] == entry)
            return plane.get();
    }
    return nullptr;
}

void iHudPlaneSelector::easeSpread(uint8_t mode, float frames, uint8_t curve, float param, float spread) {
    mSpread.playFromCurrent(mode, frames, curve, param, spread, false);
}

// Only remembers the hash; the widget is hung on the middle plane by the next relinkCursor that
// finds both.
void iHudPlaneSelector::setCursorHud(const Vx::tHudBase* widget) {
    mCursorHash = widget ? widget->getId() : 0;
}

void iHudPlaneSelector::refillPlanes() {
    for (const auto& plane : mPlanes) refillPlane(*plane);
}

void iHudPlaneSelector::refillPlane(const PLANE_T& plane) {
    if (Vx::cHudGroup* group = planeGroup(plane)) fillPlane(*group, plane.mIndex);
}

Vx::cHudGroup* iHudPlaneSelector::planeGroup(const PLANE_T& plane) const {
    Vx::sHud* hud = Vx::sHud::get();
    return hud && plane.mGroupId != 0 ? hud->findGroup(plane.mGroupId) : nullptr;
}

void iHudPlaneSelector::makePlane(int32_t index, bool front) {
    const char* layout = getLayoutPath();
    Vx::sHud* hud = Vx::sHud::get();
    if (!layout || !hud) return;
    auto plane = std::make_unique<PLANE_T>();
    plane->mId = gNextPlaneId.fetch_add(1, std::memory_order_relaxed) + 1;
    plane->mpSelector = this;
    plane->mIndex = index;
    Vx::cHudGroup* group = hud->createGroup(1, layout).get();
    if (group) {
        plane->mGroupId = group->getId();
        const Vx::tHudBase* pattern = mTemplateHash != 0 ? hud->findHudByHash(mTemplateHash) : nullptr;
        if (Vx::tHudBase* bg = group->findHudByName("Bg")) {
            if (pattern) {
                const float pos[3] = {pattern->mPos[0].mCurrent, pattern->mPos[1].mCurrent, pattern->mPos[2].mCurrent};
                const float rot[3] = {pattern->mRot[0].mCurrent, pattern->mRot[1].mCurrent, pattern->mRot[2].mCurrent};
                const float scale[3] = {pattern->mScale[0].mCurrent, pattern->mScale[1].mCurrent,
                                        pattern->mScale[2].mCurrent};
                setNow(bg->mPos, pos);
                setNow(bg->mRot, rot);
                setNow(bg->mScale, scale);
            }
            bg->setMouseOverCode(mName);
            plane->mBgHash = bg->getId();
        }
        fillPlane(*group, index);
        if (pattern) {
            for (Vx::tHudBase* widget : group->copyWidgets()) widget->mpExternalTransform = pattern->mpExternalTransform;
        }
        if (const ::sHud* gameHud = ::sHud::get()) {
            if (Vx::cHudPrioritySort* sort = gameHud->getPrioritySort(0)) sort->mGroupIds.push_back(group->getId());
        }
    }
    if (front) {
        mPlanes.push_front(std::move(plane));
    } else {
        mPlanes.push_back(std::move(plane));
    }
}

void iHudPlaneSelector::relinkCursor() {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud || mCursorHash == 0) return;
    Vx::tHudBase* cursor = hud->findHudByHash(mCursorHash);
    const PLANE_T* middle = getCenterPlane();
    Vx::tHudBase* bg = middle && middle->mBgHash != 0 ? hud->findHudByHash(middle->mBgHash) : nullptr;
    if (cursor && bg) cursor->setParent(bg);
}

// Returns false only in the call in which the close timer runs out; a timer already below
// kCloseEpsilon means that no closing is under way. Planes made by readInput are placed in the
// same call, and the removal must follow the layout, whose alpha it tests.
bool iHudPlaneSelector::update() {
    // A state lasts for one update, so it has to be read before the next.
    mState = STATE_NONE;
    const float delta = frameDelta();
    mSpread.update(delta);
    mScroll.update(delta);
    if (mbRelink) relinkCursor();
    if (mbActive) readInput();
    layoutPlanes();
    removeFadedPlanes();
    if (mCloseTimer >= kCloseEpsilon) {
        mCloseTimer -= delta;
        if (mCloseTimer < kCloseEpsilon) return false;
    }
    mbRelink = false;
    return true;
}

void iHudPlaneSelector::readInput() {
    const int32_t n = static_cast<int32_t>(mEntries.size());
    // A selector without entries has nothing to slide to or decide.
    if (n == 0) return;
    const int32_t a = mCurrentIndex;
    const int32_t g = mHalfWidth;
    int32_t d = 0;
    Vx::sHud* hud = Vx::sHud::get();
    const Vx::sMouseWindows* mouse = Vx::sMouseWindows::get();
    const uint32_t mouseFlags = mouse ? mouse->mFrameFlags : 0;
    if ((mouseFlags & kMouseLeftPressed) && hud) {
        const Vx::tHudBase* over = hud->findHudByHash(hud->mMouseOverId[0]);
        const std::string* code = over ? over->getMouseOverCode() : nullptr;
        if (code && *code == mName) {
            for (const auto& plane : mPlanes) {
                if (plane->mBgHash != over->getId()) continue;
                if (plane->mIndex != a) {
                    d = plane->mIndex - a;
                    mbClicked = true;
                }
                break;
            }
        }
    }
    Vx::sPad* pads = Vx::sPad::get();
    const uint32_t repeat = pads ? pads->getMerged().mRepeat : 0;
    const uint32_t pressed = pads ? pads->getMerged().mTrigger : 0;
    if (mouseFlags & kWheelBack) d -= 1;
    if (mouseFlags & kWheelForward) d += 1;
    if (repeat & kRepeatPrev) d -= 1;
    if (repeat & kRepeatNext) d += 1;
    if (repeat & kRepeatPagePrev) d -= g;
    if (repeat & kRepeatPageNext) d += g;

    // Steps past an end stop there: from index 1, a page of 2 back gives -1, which becomes 0. n is
    // at least 1 here, which std::clamp needs for its bounds to be in order.
    const int32_t now = std::clamp(a + d, 0, n - 1);
    if (now != a) {
        mCurrentIndex = now;
        mState = STATE_MOVED;
        // The scroll starts where the planes stand now, so the change of index makes no jump. In a
        // step from 3 to 4 at rest, s is 1: plane 4 is now the middle one but is drawn at 0 + 1,
        // its old place, and slides to 0. A move during a slide adds what is left of that slide,
        // and the clamp keeps the way within the half width.
        const float s = std::clamp(static_cast<float>(now - a) + mScroll.mCurrent, -static_cast<float>(g),
                                   static_cast<float>(g));
        if (s == 0.0f) {
            mScroll.setValue(0.0f);
        } else {
            mScroll.play(Vx::iEasing::Normal, kSlideFrames, kSlideCurve, kSlideParam, s, 0.0f, false);
        }
        for (const auto& plane : mPlanes) {
            if (Vx::cHudGroup* group = planeGroup(*plane)) {
                (void)group;
                showName(plane->mIndex == now);
            }
        }
        // Makes the planes that the step brings into range: from 3 to 5 with half width 2, planes
        // up to 5 were in range, so 6 and 7 are added. An index past the end of the list stops the
        // loop.
        const int32_t steps = std::abs(now - a);
        for (int32_t i = 0; i < steps; ++i) {
            const int32_t index = now < a ? a - g - 1 - i : a + g + 1 + i;
            if (index < 0 || index >= n) break;
            makePlane(index, now < a);
        }
        relinkCursor();
    }
    // A click on a side plane takes two updates: the first moves to it, and the flag left set
    // makes the next one without a move decide. The decide button does not count while the click
    // is pending.
    if (((pressed & kPressedDecide) && !mbClicked) || (mbClicked && mState != STATE_MOVED)) {
        mState = STATE_DECIDED;
        mbClicked = false;
    }
    // Tested last, so cancel wins over a move or a decision in the same update.
    if (pressed & kPressedCancel) mState = STATE_CANCELLED;
}

void iHudPlaneSelector::layoutPlanes() {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    const float g = static_cast<float>(mHalfWidth);
    Vx::tHudBase* cursor = mCursorHash != 0 ? hud->findHudByHash(mCursorHash) : nullptr;
    for (const auto& plane : mPlanes) {
        Vx::cHudGroup* group = planeGroup(*plane);
        Vx::tHudBase* bg = group && plane->mBgHash != 0 ? hud->findHudByHash(plane->mBgHash) : nullptr;
        if (!bg) continue;
        const int32_t c = plane->mIndex - mCurrentIndex;
        float opacity = c == 0 ? 1.0f : 0.0f;
        Vx::Vec3 position = mBase;
        // With no planes beside the middle one every plane sits at the base.
        if (mHalfWidth > 0) {
            const float h = (static_cast<float>(c) + mScroll.mCurrent) / g;
            // g cancels out, so neighbouring planes stand mSpread apart along mDirection.
            position = mBase + mDirection * (g * mSpread.mCurrent * h);
            // The fade runs from one place inside the half width to one place outside it. With
            // half width 2, a plane 1 from the middle has h 0.5, e 0 and opacity 1; at 2, h is 1,
            // e 0.5 and opacity 0.5; at 3, h is 1.5, e 1 and opacity 0.
            const float lo = (g - 1.0f) / g;
            const float hi = (g + 1.0f) / g;
            const float e = std::clamp((std::fabs(h) - lo) / (hi - lo), 0.0f, 1.0f);
            opacity = 1.0f - (3.0f - 2.0f * e) * e * e;
        }
        bg->mPos[0].setValue(position.x);
        bg->mPos[1].setValue(position.y);
        bg->mPos[2].setValue(position.z);
        group->mAlpha.setValue(opacity);
        // The cursor takes the middle plane's opacity, which can be below 1 while that plane is
        // still sliding in from the edge.
        if (c == 0 && cursor) cursor->mAlpha.setValue(opacity);
    }
}

void iHudPlaneSelector::removeFadedPlanes() {
    const int32_t g = mHalfWidth;
    for (auto it = mPlanes.begin(); it != mPlanes.end();) {
        const PLANE_T& plane = **it;
        // A plane out of range is kept until its alpha has run down. After a step from 3 to 4 with
        // half width 2, plane 1 is first drawn 2 places from the middle at opacity 0.5, and it
        // goes once the slide has taken it to 3.
        if (std::abs(plane.mIndex - mCurrentIndex) > g) {
            Vx::cHudGroup* group = planeGroup(plane);
            if (!group || group->mAlpha.mCurrent < kCloseEpsilon) {
                if (group) group->killAll();
                it = mPlanes.erase(it);
                continue;
            }
        }
        ++it;
    }
}
