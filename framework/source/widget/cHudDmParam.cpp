#include "widget/cHudDmParam.h"

#include <cmath>

#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "input/sKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

cHudDmParam::cHudDmParam(cDebugMenuRoot* root) : cDebugMenu(root, kTypeId) {
    mTitle = "Hud Param";
}

cHudDmParam* cHudDmParam::find() {
    return static_cast<cHudDmParam*>(sDebugMenu::findPageNow(kTypeId));
}

tHudBase* cHudDmParam::getSelected() const {
    if (mSelectedId == 0) return nullptr;
    const sHud* hud = sHud::get();
    return hud ? hud->findHudByHash(mSelectedId) : nullptr;
}

bool cHudDmParam::isShownFor(const tHudBase* widget) {
    if (!gAppSetup.mbDevelop || !widget) return false;
    const sDebugMenu* menu = sDebugMenu::get();
    const cHudDmParam* page = find();
    return menu && page && menu->isInputTaken() && menu->getCurrentTree() == page->getRoot() &&
           page->getSelectedId() == widget->getId();
}

void cHudDmParam::select(tHudBase* widget) {
    mSelectedId = widget ? widget->getId() : 0;
    clearItems();
    setCursor(0);
    mbRebuild = false;
    if (widget) widget->addDebugItems(*this);
}

void cHudDmParam::rebuild() {
    mbRebuild = false;
    const cDebugMenuItem* cursor = getCursorItem();
    const uint32_t id = cursor ? static_cast<uint32_t>(cursor->mKind) : 0;
    const int32_t value = cursor ? cursor->mValue : 0;
    tHudBase* widget = getSelected();
    clearItems();
    setCursor(0);
    if (!widget) {
        mSelectedId = 0;
        return;
    }
    widget->addDebugItems(*this);
    if (cursor) moveCursorTo(id, value);
}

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
    setCursor(index);
    return true;
}

uint32_t cHudDmParam::getCursorId() const {
    const cDebugMenuItem* item = getCursorItem();
    return item ? static_cast<uint32_t>(item->mKind) : 0;
}

tHudBase* cHudDmParam::pick(const Vec2* cursor) {
    const sHud* hud = sHud::get();
    if (!hud) return nullptr;
    tHudBase::HIT_QUERY_T query;
    query.mbAny = true;
    query.mpCursor = cursor;
    for (uint32_t list = 0; list < sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            std::lock_guard<std::recursive_mutex> lock(group->getWidgetMutex());
            for (tHudBase* widget : group->getWidgets()) widget->hitTest(query);
        }
    }
    return query.mpBest;
}

void cHudDmParam::execute() {
    if (mbPickEnabled && sKeyboard::heldNow(sKeyboard::KEY_CTRL)) {
        const sCamera* cameras = sCamera::get();
        if (cameras && (cameras->getMouseButtons() & sCamera::BUTTON_LEFT_PRESSED)) {
            const Vec2 cursor = cameras->getMousePosition();
            if (tHudBase* widget = pick(&cursor)) select(widget);
        }
    }
    if (mbRebuild) rebuild();
    tHudBase* widget = getSelected();
    if (!widget) {
        if (mSelectedId != 0) select(nullptr);
        return;
    }
    widget->editDebug(*this);
    // An edit may have dropped or added rows (the parent rows).
    if (mbRebuild) rebuild();
    widget->updateDebug(*this);
    mBlink += 1.0f / 30.0f;
    if (mBlink >= 1.0f) mBlink -= 1.0f;
}

void cHudDmParam::draw() {
    tHudBase* widget = getSelected();
    if (!widget) return;
    const cDebugMenuItem* cursor = getCursorItem();
    for (size_t i = 0; i < getItemCount(); ++i) {
        cDebugMenuItem& item = *getItem(i);
        if (!item.mHeader.empty()) debug_print::format(kHeaderColor, "[%s]\n", item.mHeader.c_str());
        const bool isCursor = &item == cursor;
        widget->printDebug(*this, item, isCursor ? kCursorColor : kRowColor, isCursor);
    }
}

bool cHudDmParam::saveGroup(const char* path) {
    tHudBase* widget = getSelected();
    if (!widget || !widget->mpGroup) {
        VX_WARNING("cHudDmParam::saveGroup: no widget selected");
        return false;
    }
    const std::string target = path ? std::string(path) : widget->mpGroup->mLayoutPath;
    return widget->mpGroup->save(target.c_str());
}

void cHudDmParam::outline(const tHudBase* widget, uint32_t color, bool invertBlink) const {
    sPrim* prims = sPrim::get();
    if (!widget || !prims || widget->is3d()) return;
    Vec3 corners[4];
    widget->calcWorldCorners(corners);
    const float scale = tHudBase::getDisplayScale();
    const float blink = invertBlink ? 1.0f - mBlink : mBlink;
    const Color c((color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(blink * 255.0f)) << 24));
    // Corners come left-top, left-bottom, right-top, right-bottom; walk them around.
    static constexpr int kRing[5] = {0, 1, 3, 2, 0};
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = corners[kRing[i]];
        const Vec3& b = corners[kRing[i + 1]];
        prims->addPrim2Line(cPrim2Line(Vec2{a.x * scale, a.y * scale}, Vec2{b.x * scale, b.y * scale}, c, c));
    }
}

std::string getDebugCsvText(const std::string& path, const std::string& code) {
    if (code.empty()) return {};
    sFile* files = sFile::get();
    if (files && !files->find(path)) {
        sFile::READ_PARAM_T param;
        param.mSync = 1;
        files->read(cPath(path), param);
    }
    return cResourceCsv::getResourceText(path, code);
}

}  // namespace Vx
