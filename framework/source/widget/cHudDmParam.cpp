/*
 * Edits the HUD live: it picks a widget by list, group and index, shows that widget's own rows
 * below the page's fixed lines, and creates, deletes or saves from there. The selection exists
 * twice, as a place that input moves and as the id of the widget the rows were built for. Whenever
 * the two disagree, the page is opened again, which rebuilds the rows and brings the id back in
 * line. Each frame's update handles mouse picking and the widget's debug step, while execute
 * applies the cursor line's action and then passes editing on to the widget.
 */
#include "widget/cHudDmParam.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "debug/cDebugMenuList.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "device/Files.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "input/sKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

namespace {

constexpr float kHighlightFall = 0.017f;
constexpr float kHighlightEnd = 1e-5f;
constexpr uint8_t kLastList = sHud::kListCount - 1;
// Entries of the widget list on each side of the chosen one.
constexpr int32_t kListRadius = 5;

// Clamps the strength to 0..1 and puts it in the alpha byte over the plain colour; 0.25 gives 63,
// as the fraction is cut off.
Color markColor(uint32_t rgb, float amount) {
    const auto alpha = static_cast<uint32_t>(std::clamp(amount, 0.0f, 1.0f) * 255.0f);
    return Color((rgb & 0x00FFFFFFu) | (alpha << 24));
}

float frameDelta() {
    sTimer* timer = sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

}  // namespace

cHudDmParam::cHudDmParam(cDebugMenuRoot* root) : cDebugMenu(root, kTypeId) {
    mTitle = "HudMenu Parameter";
    mRowLimit = kRowLimit;
    mWidth = kDefaultWidth;
}

cHudDmParam::~cHudDmParam() {
    // Leaving the page by cancel does not close the tree: the groups made while it was open
    // would otherwise stay for good, empty or not.
    releaseGroups();
}

cHudDmParam* cHudDmParam::find() {
    return static_cast<cHudDmParam*>(sDebugMenu::findPageNow(kTypeId));
}

// Fixed lines come first, so their index equals their mKind; the widget's rows follow. Everything
// that changes the selection ends up here, since this is where mSelectedId is set.
void cHudDmParam::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "HudMenu Parameter";
    // Cleared before the rows are made, because a full build already satisfies a pending request.
    mbRebuild = false;
    clearItems();
    for (int32_t line = 0; line < LINE_COUNT; ++line) addItem(line);
    getItem(LINE_GROUP)->mHeader = "Group";
    getItem(LINE_HUD)->mHeader = "Hud";
    getItem(LINE_SAVE)->mEditing = 1;
    getItem(LINE_PRESET)->mEditing = 1;
    tHudBase* widget = getSelectedHud();
    mSelectedId = widget ? widget->getId() : 0;
    if (widget) widget->addDebugItems(*this);
}

// The new widget may bring fewer rows than the old one, so the cursor has to be brought back into
// range after the build.
void cHudDmParam::reopen() {
    onOpen();
    clampCursor();
}

cHudGroup* cHudDmParam::getCurrentGroup() const {
    const sHud* hud = sHud::get();
    if (!hud || mCategory > kLastList) return nullptr;
    cScopedLock lock(hud);
    const auto& groups = hud->getGroups(mCategory);
    // The stored position can outlast the group it named, so it is checked against the current
    // size and gives null past the end.
    return mGroupPos < groups.size() ? groups[mGroupPos].get() : nullptr;
}

// Resolves the place, not the id: after the place moves, this already returns the new widget while
// getSelected still returns the one the rows belong to.
tHudBase* cHudDmParam::getSelectedHud() const {
    const cHudGroup* group = getCurrentGroup();
    return group && mHudPos >= 0 ? group->getHud(static_cast<size_t>(mHudPos)) : nullptr;
}

void cHudDmParam::selectHud(int32_t step) {
    if (step == 0) return;
    const cHudGroup* group = getCurrentGroup();
    const auto count = group ? static_cast<int32_t>(group->getWidgetCount()) : 0;
    // An empty or missing group leaves both the place and the highlight as they were.
    if (count <= 0) return;
    mHighlight = 1.0f;
    mHudPos = static_cast<int16_t>(cDebugMenu::wrapStep(mHudPos, step, 0, count - 1));
}

void cHudDmParam::select(tHudBase* widget) {
    // The place names the selection: a widget found in no list selects nothing.
    mHudPos = -1;
    const sHud* hud = sHud::get();
    if (widget && hud) {
        cScopedLock lock(hud);
        // The break below leaves only the loop over groups; the test of mHudPos in this condition
        // ends the search over the lists.
        for (uint8_t list = 0; list <= kLastList && mHudPos < 0; ++list) {
            const auto& groups = hud->getGroups(list);
            for (size_t g = 0; g < groups.size(); ++g) {
                const int32_t index = groups[g]->indexOfHud(widget->getId());
                if (index < 0) continue;
                mCategory = list;
                mGroupPos = static_cast<uint16_t>(g);
                mHudPos = static_cast<int16_t>(index);
                break;
            }
        }
    }
    if (mHudPos >= 0) mHighlight = 1.0f;
    reopen();
}

// Looks the widget up by id on every call instead of keeping a pointer, so a widget that the
// manager no longer finds gives null. Id 0 stands for no selection.
tHudBase* cHudDmParam::getSelected() const {
    if (mSelectedId == 0) return nullptr;
    const sHud* hud = sHud::get();
    return hud ? hud->findHudByHash(mSelectedId) : nullptr;
}

bool cHudDmParam::isShownFor(const tHudBase* widget) {
    if (!gAppSetup.mbDevelop || !widget) return false;
    const sDebugMenu* menu = sDebugMenu::get();
    const cHudDmParam* page = find();
    // The menu must be taking input and showing this page's tree, and the widget must be the one
    // the rows were built for; a page left open in the background does not count.
    return menu && page && menu->isInputTaken() && menu->getCurrentTree() == page->getRoot() &&
           page->getSelectedId() == widget->getId();
}

void cHudDmParam::rebuild() {
    // The cursor stays on the widget's row it was on, wherever that row lands.
    const cDebugMenuItem* cursor = getCursorItem();
    // Widget rows use ids as kinds, and a large id turns negative when cast to int32_t, so
    // anything outside 0..LINE_COUNT-1 counts as a widget row. Fixed lines keep their index and
    // need no search.
    const bool onWidgetRow = cursor && (cursor->mKind < 0 || cursor->mKind >= LINE_COUNT);
    // Copied out before reopen, which clears the items and leaves the cursor pointer unusable.
    const int32_t kind = cursor ? cursor->mKind : 0;
    const int32_t value = cursor ? cursor->mValue : 0;
    reopen();
    if (onWidgetRow) moveCursorTo(static_cast<uint32_t>(kind), value);
}

// The id goes into mKind and the value tells rows with the same id apart; findRow needs both to
// match.
cDebugMenuItem& cHudDmParam::addRow(uint32_t id, int32_t value, const char* header) {
    cDebugMenuItem& item = addItem(static_cast<int32_t>(id));
    item.mValue = value;
    if (header) item.mHeader = header;
    return item;
}

int32_t cHudDmParam::findRow(uint32_t id, int32_t value) const {
    for (size_t i = 0; i < getItemCount(); ++i) {
        const cDebugMenuItem* item = getItem(i);
        if (static_cast<uint32_t>(item->mKind) == id && item->mValue == value) return static_cast<int32_t>(i);
    }
    return -1;
}

bool cHudDmParam::moveCursorTo(uint32_t id, int32_t value) {
    const int32_t index = findRow(id, value);
    if (index < 0) return false;
    // Scrolled so that the row is the window's last one when it lies past the first window.
    const int32_t window = getWindow();
    // With a window of 10 rows, index 14 gives scroll 5 and row 9, and 5 + 9 is 14 again. An index
    // inside the first window goes through setCursor instead.
    if (window > 0 && index >= window) {
        mScroll = index - window + 1;
        mRow = window - 1;
    } else {
        setCursor(index);
    }
    return true;
}

uint32_t cHudDmParam::getCursorId() const {
    const cDebugMenuItem* item = getCursorItem();
    return item ? static_cast<uint32_t>(item->mKind) : 0;
}

// Tests every listed widget without stopping at the first hit, so where several overlap the last
// one in list, group and widget order wins. The result keeps the place as well as the pointer,
// because a click stores the place.
cHudDmParam::PICK_T cHudDmParam::pickAt(const Vec2* cursor) {
    PICK_T pick;
    const sHud* hud = sHud::get();
    if (!hud) return pick;
    tHudBase::HIT_QUERY_T query;
    query.mbAny = true;
    query.mpCursor = cursor;
    cScopedLock lock(hud);
    for (uint8_t list = 0; list <= kLastList; ++list) {
        const auto& groups = hud->getGroups(list);
        for (size_t g = 0; g < groups.size(); ++g) {
            // Taken inside the manager's lock and held for one group at a time, so the indices
            // found match the list being walked.
            std::lock_guard<std::recursive_mutex> widgets(groups[g]->getWidgetMutex());
            const std::vector<tHudBase*>& listed = groups[g]->getWidgets();
            for (size_t i = 0; i < listed.size(); ++i) {
                if (!listed[i]->hitTest(query)) continue;
                pick.mpWidget = listed[i];
                pick.mList = list;
                pick.mGroup = static_cast<uint16_t>(g);
                pick.mIndex = static_cast<int16_t>(i);
                // Copied at the hit itself, since the same query object goes on to the next
                // widget's test.
                for (int c = 0; c < 4; ++c) pick.mCorners[c] = query.mCorners[c];
            }
        }
    }
    return pick;
}

bool cHudDmParam::update() {
    // Read before the base step, so that an execute run from it decides on this frame's press.
    mbDecide = isCurrentTree() && debug_input::decidePressed();
    const bool back = cDebugMenu::update();
    pickAndStep();
    updateSelected();
    return back;
}

void cHudDmParam::pickAndStep() {
    // Picking and pad stepping share the Ctrl key; execute sets its own step to 0 while it is
    // held, so one press does not move the selection twice.
    if (!debug_input::ctrlHeld()) return;
    const sCamera* cameras = sCamera::get();
    const Vec2 cursor = cameras ? cameras->getMousePosition() : debug_input::mousePosition();
    const PICK_T pick = pickAt(&cursor);
    if (pick.mpWidget) {
        if (sPrim* prims = sPrim::get()) {
            const Vec3* c = pick.mCorners;
            prims->addPrim2QuadWire(cPrim2Quad(Vec2{c[0].x, c[0].y}, Vec2{c[1].x, c[1].y}, Vec2{c[2].x, c[2].y},
                                               Vec2{c[3].x, c[3].y}, markColor(kMarkColor, mBlinkValue)));
        }
        const uint32_t buttons = cameras ? cameras->getMouseButtons() : debug_input::mouseFlags();
        if (buttons & sCamera::BUTTON_LEFT_PRESSED) {
            // The whole place is stored before reopen, which reads it to find the widget whose
            // rows it adds.
            mCategory = pick.mList;
            mGroupPos = pick.mGroup;
            mHudPos = pick.mIndex;
            mHighlight = 1.0f;
            reopen();
        }
    }
    const uint32_t repeat = debug_input::padRepeat();
    if (repeat & kPadLeft) selectHud(-1);
    if (repeat & kPadRight) selectHud(1);
}

void cHudDmParam::updateSelected() {
    tHudBase* widget = getSelectedHud();
    if (widget) widget->updateDebug(*this);
    // A sawtooth from 0 towards 1 that repeats every 30 calls. It advances by call and is not
    // scaled by the timer's delta.
    mBlink += 1.0f / 30.0f;
    if (mBlink >= 1.0f) mBlink -= 1.0f;
}

// Works in three stages: the cursor line's own action, a rebuild if that left the place on another
// widget, and then the widget's editing. The order matters, because the widget's editing relies on
// rows that belong to it.
void cHudDmParam::execute() {
    sHud* hud = sHud::get();
    sKeyboard* keyboard = sKeyboard::get();
    cDebugMenuItem* item = getCursorItem();
    // Ctrl steps through the widgets in update instead.
    const int32_t step = debug_input::ctrlHeld() ? 0 : mStep;
    cHudGroup* group = getCurrentGroup();
    // With no cursor item the value -1 matches no line, and the stages after the switch still run.
    switch (item ? item->mKind : -1) {
        case LINE_CATEGORY:
            // Without this exit the group and widget positions would be reset to 0 on each call
            // while the cursor rests on the line.
            if (step == 0) break;
            mCategory = static_cast<uint8_t>(cDebugMenu::wrapStep(mCategory, step, 0, kLastList));
            mGroupPos = 0;
            mHudPos = 0;
            break;
        case LINE_GROUP: {
            if (step == 0 || !hud) break;
            const auto count = static_cast<int32_t>(hud->getGroups(mCategory).size());
            // An empty list would give the range 0..-1, so the position is set to 0 without
            // calling wrapStep.
            mGroupPos = static_cast<uint16_t>(count > 0 ? cDebugMenu::wrapStep(mGroupPos, step, 0, count - 1) : 0);
            mHudPos = 0;
            mHighlight = 1.0f;
            break;
        }
        case LINE_CREATE:
            if (mbDecide) createGroup();
            break;
        case LINE_SAVE:
            if (!group) break;
            // The typed text goes straight into the group, so the save on Enter below already uses
            // the new path.
            if (keyboard) group->mLayoutPath = keyboard->editText(group->mLayoutPath);
            if (sKeyboard::pressedNow(sKeyboard::KEY_ENTER)) saveGroup();
            break;
        case LINE_HUD:
            selectHud(step);
            break;
        case LINE_PRESET:
            if (!group) break;
            if (keyboard) mPresetName = keyboard->editText(mPresetName);
            mPresetNo = static_cast<uint8_t>(cDebugMenu::wrapStep(mPresetNo, step, 0, 255));
            if (sKeyboard::pressedNow(sKeyboard::KEY_ENTER)) createHud();
            if (sKeyboard::pressedNow(sKeyboard::KEY_DELETE)) deleteHud();
            break;
        default:
            break;
    }
    tHudBase* placed = getSelectedHud();
    // Compares ids and not positions, so it also notices when the same place now holds another
    // widget, for example after an insertion or removal. No widget counts as id 0.
    if ((placed ? placed->getId() : 0u) != mSelectedId) reopen();
    tHudBase* widget = getSelected();
    if (!widget) return;
    widget->editDebug(*this);
    // An edit may have dropped or added rows (the parent rows).
    if (mbRebuild) rebuild();
}

// The lock spans both the creation and the size read, so the last index is that of the new group.
cHudGroup* cHudDmParam::createGroup() {
    sHud* hud = sHud::get();
    if (!hud) return nullptr;
    cScopedLock lock(hud);
    cHudGroup* group = hud->createGroup(mCategory).get();
    if (!group) return nullptr;
    // Turned off so that the group can stay while it is still empty; releaseGroups turns it on
    // again when the tree closes or the page is deleted.
    group->mAutoDelete = 0;
    mGroupPos = static_cast<uint16_t>(hud->getGroups(mCategory).size() - 1);
    mHudPos = 0;
    return group;
}

tHudBase* cHudDmParam::createHud() {
    cHudGroup* group = getCurrentGroup();
    const sHud* hud = sHud::get();
    if (!group || !hud) return nullptr;
    const uint8_t taskList = hud->getBaseTaskList();
    const uint8_t preset = mPresetNo;
    // The selected widget decides where the new one goes: right behind it, or at the place
    // addWidget chooses when nothing is selected.
    tHudBase* after = getSelectedHud();
    // The preset name's hash picks what is created. The callback captures its values beforehand,
    // and it links the widget to its group, adds it to the base task list and sets its first
    // position to the middle of the screen.
    cHudCreatorCb creator(hashString(mPresetName), [group, after, taskList, preset](tHudBase* widget, iHudCreator*) {
        widget->mpGroup = group;
        if (after) {
            group->insertWidgetAfter(after, widget);
        } else {
            group->addWidget(widget);
        }
        if (sTask* tasks = sTask::get()) tasks->add(widget, taskList, true);
        widget->mPreset = preset;
        widget->mPos[0].setValue(static_cast<float>(sDebugMenu::screenWidth() / 2));
        widget->mPos[1].setValue(static_cast<float>(sDebugMenu::screenHeight() / 2));
    });
    tHudBase* widget = creator.create();
    if (!widget) return nullptr;
    if (after) {
        // The new widget sits directly behind the old place, so one step reaches it: from index 2
        // it is at 3. The step cannot wrap here, as the list has just grown by one.
        selectHud(1);
    } else {
        // The only widget of an empty group, or the last one when the place named none.
        mHudPos = static_cast<int16_t>(group->indexOfHud(widget->getId()));
        mHighlight = 1.0f;
    }
    return widget;
}

void cHudDmParam::deleteHud() {
    tHudBase* widget = getSelected();
    sHud* hud = sHud::get();
    // Passes the id and not the pointer to the manager. The place is left alone, and the id check
    // in execute rebuilds the page once another widget or none is found there.
    if (widget && hud) hud->killHud(widget->getId());
}

// A given path takes precedence over the group's own and is not stored in it. The result is that
// of the group's save, or false when there is no group or the path is refused.
bool cHudDmParam::saveGroup(const char* path) {
    cHudGroup* group = getCurrentGroup();
    if (!group) {
        VX_WARNING("cHudDmParam::saveGroup: no group");
        return false;
    }
    const std::string text = path ? std::string(path) : group->mLayoutPath;
    std::string target;
    if (!text.empty()) {
        const cPath normal(text);
        // A path above the data root is refused (the path logs it).
        if (normal.empty()) return false;
        target = normal.getFullPath();
        // A bare root is emptied so that the default name is not joined to a slash: "/" ends up as
        // "_.json", just like an empty path.
        if (target == "/") target.clear();
        // A path that names only a directory gets the default file name appended.
        if (normal.getFileName().empty()) target += "_.json";
    } else {
        target = "_.json";
    }
    return group->save(target.c_str());
}

// Prints the page's own text for a fixed line, then offers the same row to the selected widget.
// Rows added by the widget match no case here, so their text comes from that last call alone.
void cHudDmParam::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    const sHud* hud = sHud::get();
    const cHudGroup* group = getCurrentGroup();
    switch (item.mKind) {
        case LINE_CATEGORY:
            debug_print::format(color, "CATEGORY : %d/%d %s\n", mCategory, kLastList,
                                hud ? hud->getListName(mCategory).c_str() : "");
            break;
        case LINE_GROUP: {
            const auto count = hud ? static_cast<int32_t>(hud->getGroups(mCategory).size()) : 0;
            debug_print::format(color, "%d/%d \n", mGroupPos, count - 1);
            break;
        }
        case LINE_CREATE:
            debug_print::text(color, "Create : \n");
            break;
        case LINE_SAVE:
            debug_print::format(color, "Save : \"%s\"\n", group ? group->mLayoutPath.c_str() : "");
            break;
        case LINE_HUD: {
            // Works on a copy of the list, so the count, the bounds and the entries printed all
            // come from the same state.
            const std::vector<tHudBase*> widgets = group ? group->copyWidgets() : std::vector<tHudBase*>{};
            const auto count = static_cast<int32_t>(widgets.size());
            if (count == 0) {
                debug_print::text(color, "No Hud\n");
                break;
            }
            // Cuts a window of up to 11 entries around the selection. With index 7 of 9 widgets,
            // first is 2 and end is 9, so seven entries are listed and the chosen one is number 5
            // among them.
            const int32_t first = std::max(mHudPos - kListRadius, 0);
            const int32_t end = std::min(count, mHudPos + kListRadius + 1);
            std::vector<std::string> entries;
            for (int32_t i = first; i < end; ++i) {
                const tHudBase* widget = widgets[static_cast<size_t>(i)];
                std::string entry = widget->typeName();
                if (!widget->mName.empty()) entry += " \"" + widget->mName + "\"";
                entries.push_back(std::move(entry));
            }
            cDebugMenuList list;
            list.mpPage = this;
            list.mbCursor = isCursor ? 1 : 0;
            list.mColor = static_cast<int32_t>(color);
            list.mpEntries = &entries;
            // The index is relative to the cut-out entries, while the first and last numbers refer
            // to the whole group.
            list.mIndex = mHudPos - first;
            list.mFirstNumber = first;
            list.mLastNumber = count - 1;
            list.mRadius = kListRadius;
            list.mpLabel = "";
            list.mpSuffix = nullptr;
            list.print();
            break;
        }
        case LINE_PRESET:
            debug_print::format(color, "\"%s\" (Preset:%d) %s\n", mPresetName.c_str(), mPresetNo,
                                isCursor ? "[Enter:New, Delete:Delete]" : "");
            break;
        default:
            break;
    }
    if (tHudBase* widget = getSelected()) widget->printDebug(*this, item, color, isCursor);
}

void cHudDmParam::draw() {
    tHudBase* widget = getSelected();
    // The marker follows the widget the rows belong to, found by id, and is skipped once the
    // highlight has faded.
    if (widget && mHighlight >= kHighlightEnd) {
        const Color color = markColor(kMarkColor, mHighlight);
        const Vec3 at = widget->getWorldMatrix().getTranslation();
        if (sPrim* prims = sPrim::get()) {
            if (widget->is3d()) {
                prims->addPrimCross(cPrimCross(at, kMarkSize, color), 0, widget->mCameraFlag);
            } else {
                prims->addPrim2Cross(cPrim2Cross(Vec2{at.x, at.y}, kMarkSize, color));
            }
        }
    }
    // Runs with or without a widget, so an old highlight does not wait to flash on the next one.
    // At a delta of 1 it takes 59 draws to reach 0.
    mHighlight = std::clamp(mHighlight - kHighlightFall * frameDelta(), 0.0f, 1.0f);
}

void cHudDmParam::setActive(bool open) {
    if (!open) releaseGroups();
}

// Starts at index 1: the first group of each list keeps its setting, and the others are marked for
// automatic deletion, whoever created them.
void cHudDmParam::releaseGroups() {
    sHud* hud = sHud::get();
    if (!hud) return;
    cScopedLock lock(hud);
    for (uint8_t list = 0; list <= kLastList; ++list) {
        const auto& groups = hud->getGroups(list);
        for (size_t g = 1; g < groups.size(); ++g) groups[g]->mAutoDelete = 1;
    }
}

void cHudDmParam::outline(const tHudBase* widget, uint32_t color, bool invertBlink) const {
    sPrim* prims = sPrim::get();
    // The outline is flat, so 3D widgets are left out.
    if (!widget || !prims || widget->is3d()) return;
    Vec3 corners[4];
    widget->calcWorldCorners(corners);
    const float scale = tHudBase::getDisplayScale();
    const float blink = invertBlink ? 1.0f - mBlink : mBlink;
    // The blink phase becomes the alpha, rounded: 0.25 gives 64, and 191 when inverted. Two
    // outlines with opposite settings therefore fade in turn.
    const Color c((color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(blink * 255.0f)) << 24));
    // Corners come left-top, left-bottom, right-top, right-bottom; walk them around.
    static constexpr int kRing[5] = {0, 1, 3, 2, 0};
    // The five ring entries give four edges, 0-1, 1-3, 3-2 and 2-0. Taking the corners in their
    // stored order would draw a diagonal.
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = corners[kRing[i]];
        const Vec3& b = corners[kRing[i + 1]];
        prims->addPrim2Line(cPrim2Line(Vec2{a.x * scale, a.y * scale}, Vec2{b.x * scale, b.y * scale}, c, c));
    }
}

// Returns the text for a code in a CSV file and loads the file on first need. An empty code or a
// file that is not on disk gives an empty string.
std::string getDebugCsvText(const std::string& path, const std::string& code) {
    if (code.empty()) return {};
    sFile* files = sFile::get();
    // A file that is already registered skips the disk checks and the read, so repeated calls go
    // straight to the lookup.
    if (files && !files->find(path)) {
        // Read at once from the data root, when the file is there at all.
        const std::string full = makeFullPath(path);
        std::string found;
        if (!Zarnik::fileExists(full) && !findDataFileNoCase(full, found)) return {};
        sFile::READ_PARAM_T param;
        // The read has to be synchronous, because the lookup below follows immediately.
        param.mSync = 1;
        files->read(cPath(path), param);
    }
    return cResourceCsv::getResourceText(path, code);
}

}  // namespace Vx
