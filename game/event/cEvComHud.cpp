/*
 * Opens one HUD group from a layout path and ties that group's life to the component. The update
 * makes a single attempt, keeps the group's id once the layout has loaded and moves the flagged
 * widgets to the event. The destructor finds the group again through that id and kills its
 * widgets.
 */
#include "event/cEvComHud.h"

#include "event/cEventObject.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

std::unique_ptr<iEventComponent> cEvComHud::make(cEventObject& object) {
    return std::make_unique<cEvComHud>(&object);
}

cEvComHud::~cEvComHud() {
    if (mHudGroupKey == 0) return;
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    if (Vx::cHudGroup* group = hud->findGroup(static_cast<int32_t>(mHudGroupKey))) group->killAll();
}

void cEvComHud::update(float dt) {
    (void)dt;
    if (!mPending) return;
    // Cleared before the checks below, so a path set after the first update opens nothing.
    mPending = false;
    if (mHudGroupKey != 0 || mResourcePath.empty()) return;
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    const Vx::cHudGroupRef ref = hud->createGroup(kHudList);
    Vx::cHudGroup* group = ref.get();
    if (!group) return;
    if (!group->loadJson(mResourcePath.c_str())) return;
    // An id is kept instead of a pointer, so the destructor can cope with a group that has already
    // gone.
    mHudGroupKey = static_cast<uint32_t>(group->getId());
    const cEventObject* object = getObject();
    if (!object) return;
    // The attachment's world translation when bound, else its local offset.
    const Vx::Vec3 at = object->mAttachment.getPosition();
    for (Vx::tHudBase* widget : group->copyWidgets()) {
        if (widget->mHudF & kPlacedFlag) widget->setPositionNow(at);
    }
}

void cEvComHud::collectResources(std::vector<std::string>& paths) const {
    if (!mResourcePath.empty()) paths.push_back(mResourcePath);
}

void cEvComHud::writeInternal(std::string& out, uint8_t indent) const {
    Vx::jsonWriteString(out, "mResourcePath", mResourcePath, indent, ",");
}

void cEvComHud::readInternalChild(const picojson::object& object) {
    Vx::jsonGetString(mResourcePath, object, "mResourcePath");
}
