/*
 * Edits the lights of one light group from the debug menu and draws arrows for their directions in
 * the scene. onOpen turns the group at mGroupIndex into a list of lines, execute edits the value
 * under the cursor, drawItem prints a line and draw adds the arrows. The group is looked up by
 * index on each call, and mpShownGroup remembers which one the lines were built for, so that
 * execute can rebuild them when the lookup gives another. Lines of directional lights carry the
 * light's index as parameter 0.
 */
#include "debug/cLightDm.h"

#include <cstdio>

#include "debug/cSceneDm.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sLight.h"
#include "graphics/sPrim.h"
#include "graphics/tCamera.h"

namespace Vx {

namespace {

// A colour's red, green and blue as a vector (the fourth value stays).
void addToChannel(cDebugMenuItem& item, ColorF& colour, float delta) {
    // Decide moves on to the next channel: 0, 1, 2, then 0 again.
    if (debug_input::decidePressed()) item.mComponent = (item.mComponent + 1) % 3;
    // The remainder of a negative number stays negative in C++, (-2 + 1) % 3 being -1, so the
    // component is brought into range before it serves as an axis.
    if (item.mComponent < 0 || item.mComponent >= 3) item.mComponent = 0;
    Vec3 rgb(colour.r, colour.g, colour.b);
    rgb.addToAxis(static_cast<AxisCode>(item.mComponent), delta);
    colour.r = rgb.x;
    colour.g = rgb.y;
    colour.b = rgb.z;
}

// Gives null both for an index out of range and for a light that is not a cDirectionalLight, so
// callers need only the one test before they use mDirection.
cDirectionalLight* directionalAt(cLightGroup& group, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= group.mDirectionalLights.size()) return nullptr;
    return dynamic_cast<cDirectionalLight*>(group.mDirectionalLights[static_cast<size_t>(index)].get());
}

const tCamera* currentCamera() {
    const sCamera* cameras = sCamera::get();
    return cameras ? cameras->findCamera(0) : nullptr;
}

}  // namespace

cLightGroup* cLightDm::findGroup(uint32_t index) {
    sLight* light = sLight::get();
    if (!light) return nullptr;
    // The group list is read under the manager's lock, here and in getGroupCount.
    cScopedLock lock(light);
    return index < light->mGroups.size() ? light->mGroups[index].get() : nullptr;
}

int32_t cLightDm::getGroupCount() {
    sLight* light = sLight::get();
    if (!light) return 0;
    cScopedLock lock(light);
    return static_cast<int32_t>(light->mGroups.size());
}

void cLightDm::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Light";
    mWidth = cSceneDm::kSubPageWidth;
    clearItems();
    addItem(LINE_GROUP);
    const cLightGroup* group = findGroup(mGroupIndex);
    // Stored before the null test, so that having no group is remembered as well; otherwise
    // execute would find a difference on each call and rebuild the page again and again.
    mpShownGroup = group;
    if (!group) return;
    // Flat and hemisphere ambient exclude each other, and any other mode gets no ambient line at
    // all.
    if (group->mAmbientMode == cLightGroup::AMBIENT_FLAT) {
        addItem(LINE_AMBIENT).mHeader = "Ambient";
    } else if (group->mAmbientMode == cLightGroup::AMBIENT_HEMISPHERE) {
        addItem(LINE_SKY_DIRECTION).mHeader = "Hemisphere";
        addItem(LINE_SKY_COLOR);
        addItem(LINE_GROUND_COLOR);
    }
    char header[32];
    for (size_t i = 0; i < group->mDirectionalLights.size(); ++i) {
        cDebugMenuItem& direction = addItem(LINE_DIRECTION);
        std::snprintf(header, sizeof(header), "Directional %d", static_cast<int>(i));
        direction.mHeader = header;
        // All directional lights share the same two line kinds; parameter 0 is what tells execute,
        // drawItem and draw which light a line belongs to.
        direction.setParam(0, static_cast<int32_t>(i));
        addItem(LINE_DIRECTION_COLOR).setParam(0, static_cast<int32_t>(i));
    }
    addItem(LINE_RIM_DIRECTION).mHeader = "Rim";
    addItem(LINE_RIM_COLOR);
    addItem(LINE_RIM_CONTRAST);
    addItem(LINE_CAMERA_COLOR).mHeader = "Camera";
    addItem(LINE_CAMERA_CONTRAST);
    addItem(LINE_THRESHOLD);
}

void cLightDm::execute() {
    const cDebugMenuItem* cursor = getCursorItem();
    if (cursor && cursor->mKind == LINE_GROUP && mStep != 0) {
        const int32_t last = getGroupCount() - 1;
        int32_t index = mGroupIndex + mStep;
        // The choice wraps at both ends: with three groups, last is 2, so a step of -1 from 0
        // gives 2 and a step of +1 from 2 gives 0. Without groups last is -1, and the test on the
        // cast below turns that into 0.
        if (index < 0) index = last;
        if (index > last) index = 0;
        mGroupIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
    }
    cLightGroup* group = findGroup(mGroupIndex);
    // Only the addresses are compared; the remembered pointer is not dereferenced. The rebuild
    // clears the items, so the cursor item has to be fetched again afterwards and the earlier
    // pointer must not be used past this point.
    if (group != mpShownGroup) onOpen();
    cDebugMenuItem* item = getCursorItem();
    if (!group || !item) return;
    const tCamera* camera = currentCamera();
    // One step is a hundredth, so a step of 5 adds 0.05; the contrast lines use a tenth per step
    // instead.
    const float delta = static_cast<float>(mStep) * 0.01f;
    switch (item->mKind) {
        case LINE_AMBIENT:
            item->editVector(group->mAmbient.mColor, delta, true);
            break;
        case LINE_SKY_DIRECTION:
            item->editDirectionDrag(group->mHemisphere.mDirection, camera);
            break;
        case LINE_SKY_COLOR:
            item->editVector(group->mHemisphere.mColorSky, delta, true);
            break;
        case LINE_GROUND_COLOR:
            item->editVector(group->mHemisphere.mColor, delta, true);
            break;
        case LINE_DIRECTION:
            if (cDirectionalLight* light = directionalAt(*group, item->getParam(0))) {
                item->editDirectionDrag(light->mDirection, camera);
            }
            break;
        case LINE_DIRECTION_COLOR: {
            const int32_t index = item->getParam(0);
            // The index was stored when the lines were built, and a change in the number of lights
            // of the same group does not rebuild them, so it is checked against the current size.
            // The colour is reached without the cast that the direction needs.
            if (index >= 0 && static_cast<size_t>(index) < group->mDirectionalLights.size()) {
                item->editVector(group->mDirectionalLights[static_cast<size_t>(index)]->mColor, delta, true);
            }
            break;
        }
        case LINE_RIM_DIRECTION:
            item->editDirectionDrag(group->mRim.mDirection, camera);
            break;
        case LINE_RIM_COLOR:
            // The fourth value of the rim colour is its contrast, which has a line of its own, so
            // only red, green and blue are edited here. The camera light is split in the same way.
            addToChannel(*item, group->mRim.mColor, delta);
            break;
        case LINE_RIM_CONTRAST:
            group->mRim.mColor.a += static_cast<float>(mStep) * 0.1f;
            break;
        case LINE_CAMERA_COLOR:
            addToChannel(*item, group->mCameraLight.mColor, delta);
            break;
        case LINE_CAMERA_CONTRAST:
            group->mCameraLight.mColor.a += static_cast<float>(mStep) * 0.1f;
            break;
        case LINE_THRESHOLD:
            // Both ends of the threshold are edited within 0 to 1.
            item->editRange(group->mCameraLight.mThreshold, delta, 0.0f, 1.0f);
            break;
        default:
            break;
    }
}

void cLightDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    // Handled ahead of the group lookup, so the line is printed even when no group exists. It
    // shows the highest index, not the count: the first of three groups reads 0/2.
    if (item.mKind == LINE_GROUP) {
        debug_print::format(color, "Group : %d/%d\n", mGroupIndex, getGroupCount() - 1);
        return;
    }
    const cLightGroup* group = findGroup(mGroupIndex);
    if (!group) return;
    switch (item.mKind) {
        case LINE_AMBIENT:
            item.printColorF("Color : ", group->mAmbient.mColor, isCursor, color, true);
            break;
        case LINE_SKY_DIRECTION:
            item.printVector3(2, "SkyDirection: ", group->mHemisphere.mDirection, isCursor, color);
            break;
        case LINE_SKY_COLOR:
            item.printColorF("SkyColor    : ", group->mHemisphere.mColorSky, isCursor, color, true);
            break;
        case LINE_GROUND_COLOR:
            item.printColorF("GroundColor : ", group->mHemisphere.mColor, isCursor, color, true);
            break;
        case LINE_DIRECTION: {
            const int32_t index = item.getParam(0);
            // Same checks as directionalAt, written out for a const group; a light that fails them
            // is printed as a default vector, so the line keeps its place.
            const cDirectionalLight* light =
                index >= 0 && static_cast<size_t>(index) < group->mDirectionalLights.size()
                    ? dynamic_cast<const cDirectionalLight*>(group->mDirectionalLights[static_cast<size_t>(index)].get())
                    : nullptr;
            item.printVector3(2, "Direction: ", light ? light->mDirection : Vec3{}, isCursor, color);
            break;
        }
        case LINE_DIRECTION_COLOR: {
            const int32_t index = item.getParam(0);
            const ColorF colour = index >= 0 && static_cast<size_t>(index) < group->mDirectionalLights.size()
                                      ? group->mDirectionalLights[static_cast<size_t>(index)]->mColor
                                      : ColorF{};
            item.printColorF("Color    : ", colour, isCursor, color, true);
            break;
        }
        case LINE_RIM_DIRECTION:
            item.printVector3(2, "Direction: ", group->mRim.mDirection, isCursor, color);
            break;
        case LINE_RIM_COLOR:
            item.printColorF("Color    : ", group->mRim.mColor, isCursor, color, false);
            break;
        case LINE_RIM_CONTRAST:
            debug_print::format(color, "Contrast : %0.1f\n", group->mRim.mColor.a);
            break;
        case LINE_CAMERA_COLOR:
            item.printColorF("Color    : ", group->mCameraLight.mColor, isCursor, color, false);
            break;
        case LINE_CAMERA_CONTRAST:
            debug_print::format(color, "Contrast : %0.1f\n", group->mCameraLight.mColor.a);
            break;
        case LINE_THRESHOLD:
            item.printRange("Threshold : ", group->mCameraLight.mThreshold.mMin, group->mCameraLight.mThreshold.mMax,
                            isCursor, color);
            break;
        default:
            break;
    }
}

void cLightDm::draw() {
    cDebugMenuItem* item = getCursorItem();
    cLightGroup* group = findGroup(mGroupIndex);
    const tCamera* camera = currentCamera();
    sPrim* prims = sPrim::get();
    // Everything the arrows need is tested together: the camera gives their anchor point and mask,
    // and the primitive manager takes them.
    if (!item || !group || !camera || !prims) return;
    const uint32_t mask = camera->getCameraMask();
    const Vec3 target = camera->mTarget;
    const auto arrow = [&](const Vec3& point, const Vec3& direction, float length, Color colour) {
        prims->addPrimArrow(cPrimArrow(point, direction, length, colour, colour), mask);
    };
    const Color white(0xFFFFFFFFu);
    switch (item->mKind) {
        // The two colour lines draw the same pair of arrows as the direction line, so the
        // direction stays visible while a colour is edited.
        case LINE_SKY_DIRECTION:
        case LINE_SKY_COLOR:
        case LINE_GROUND_COLOR: {
            const Vec3 sky = Vec3::normalize(group->mHemisphere.mDirection);
            // The two arrows run in opposite directions from points 5 units to either side of the
            // camera target. With the sky direction at (0, 1, 0), the sky arrow is given a point 5
            // below the target and points up, and the ground arrow a point 5 above it and points
            // down.
            arrow(target - sky * kHemisphereOffset, sky, kHemisphereArrow, Color::fromColorF(group->mHemisphere.mColorSky));
            arrow(target + sky * kHemisphereOffset, sky * -1.0f, kHemisphereArrow,
                  Color::fromColorF(group->mHemisphere.mColor));
            break;
        }
        case LINE_DIRECTION:
        case LINE_DIRECTION_COLOR:
            if (const cDirectionalLight* light = directionalAt(*group, item->getParam(0))) {
                arrow(target, Vec3::normalize(light->mDirection), kDirectionArrow, white);
            }
            break;
        case LINE_RIM_DIRECTION:
        case LINE_RIM_COLOR: {
            // The rim direction is held relative to the camera, so it is turned by the camera's
            // world matrix before it is drawn; the directional lights above are used as they are.
            // Normalizing comes last, so that a scale in the matrix does not alter the direction's
            // length.
            const Vec3 world = Vec3::normalize(Vec3::transformNormal(group->mRim.mDirection, camera->getWorldMatrix()));
            arrow(target, world, kDirectionArrow, white);
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
