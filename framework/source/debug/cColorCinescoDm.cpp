/*
 * Shows and edits a cColorCinesco filter in a debug-menu page whose lines depend on the filter's
 * own state. onOpen builds the common lines and then a block for each of the two meshes, and
 * records the mesh type and colour edit modes it built for. linesMatch compares that record with
 * the filter, and both update and execute call onOpen again when they differ. Items carry the mesh
 * index in parameter 0 and, for a plane's colours, the colour index in parameter 1; execute and
 * drawItem use these to find the value.
 */
#include "debug/cColorCinescoDm.h"

#include <cmath>
#include <cstdio>

#include "graphics/cColorCinesco.h"
#include "math/ScalarMath.h"

namespace Vx {

namespace {

using cMeshPlane = cColorCinesco::cMeshPlane;
using cMeshRing = cColorCinesco::cMeshRing;
using cMeshFlipRing = cColorCinesco::cMeshFlipRing;

// Returns 255 for a missing mesh or one that is not a plane. The editor sets only 0 or 1, so 255
// stands apart from both real modes when linesMatch compares.
uint8_t editModeOf(const cColorCinesco& cinesco, uint32_t mesh) {
    const auto* plane = dynamic_cast<const cMeshPlane*>(cinesco.getMesh(mesh));
    return plane ? plane->mbColorEdit : uint8_t{255};
}

// An 8-bit colour edited through the shared editor.
void editColor(cDebugMenuItem& item, uint32_t& value, int32_t step) {
    // The filter keeps packed integers, so the value is unpacked into a Color, edited there and
    // written back.
    Color colour(value);
    item.editColorComponent(colour, step, true);
    value = colour.value;
}

}  // namespace

// Indexed by the filter's mesh type, so the order has to follow the type values.
const char* const cColorCinescoDm::kMeshTypeNames[kMeshTypeCount] = {"Plane", "Ring", "FlipRing"};
const char* const cColorCinescoDm::kColorEditNames[2] = {"Simple", "Full"};
const char* const cColorCinescoDm::kMeshHeaders[2] = {"Mesh Top", "Mesh Bottom"};
// The trailing blank in the second name keeps both labels equally wide.
const char* const cColorCinescoDm::kSimpleColorNames[2] = {"Out", "In "};
// Same order as a plane's mColors: centre, left and right of the outer group at 0 to 2, then of
// the inner group at 3 to 5.
const char* const cColorCinescoDm::kFullColorNames[6] = {"Out C", "Out L", "Out R", "In  C", "In  L", "In  R"};

cColorCinescoDm::cColorCinescoDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cColorCinescoDm::onOpen();
}

void cColorCinescoDm::onOpen() {
    beginLines();
    // These lines concern the whole filter and get no mesh parameter here.
    for (int32_t kind = LINE_SPACE; kind <= LINE_MESH_TYPE; ++kind) addItem(kind);
    const cColorCinesco* cinesco = findTargetAs<cColorCinesco>();
    // Without a filter the record holds 255, so once a filter with a real mesh type turns up,
    // linesMatch fails and the page is built in full.
    mBuiltMeshType = cinesco ? cinesco->getMeshType() : uint8_t{255};
    for (uint32_t mesh = 0; mesh < 2; ++mesh) {
        mBuiltEditModes[mesh] = cinesco ? editModeOf(*cinesco, mesh) : uint8_t{255};
        if (!cinesco || !cinesco->getMesh(mesh)) continue;
        // Stamps each line with its mesh, so that one kind can serve both the top and the bottom
        // mesh.
        const auto add = [this, mesh](int32_t kind) -> cDebugMenuItem& {
            cDebugMenuItem& item = addItem(kind);
            item.setParam(0, static_cast<int32_t>(mesh));
            return item;
        };
        // Only the first line of a block carries the header, which puts the title above the block
        // once.
        add(LINE_SCALE).mHeader = kMeshHeaders[mesh];
        add(LINE_BLEND);
        switch (cinesco->getMeshType()) {
            case cColorCinesco::MESH_PLANE:
                add(LINE_COLOR_EDIT);
                // The two meshes are handled apart: a plane has 5 lines in simple mode (scale,
                // blend, edit mode, 2 colours) and 9 in full mode, so one of each gives 14 lines
                // after the common ones.
                if (mBuiltEditModes[mesh] == 0) {
                    for (int32_t colour = 0; colour < 2; ++colour) add(LINE_COLOR_SIMPLE).setParam(1, colour);
                } else {
                    for (int32_t colour = 0; colour < 6; ++colour) add(LINE_COLOR_FULL).setParam(1, colour);
                }
                break;
            case cColorCinesco::MESH_RING:
                add(LINE_RING_OUT);
                add(LINE_RING_IN);
                add(LINE_HUE_OFFSET);
                break;
            case cColorCinesco::MESH_FLIP_RING:
                add(LINE_FLIP_IN);
                add(LINE_FLIP_OUT);
                break;
            default:
                break;
        }
    }
}

bool cColorCinescoDm::linesMatch() const {
    const cColorCinesco* cinesco = findTargetAs<cColorCinesco>();
    // With the filter gone there is nothing to compare, so the old lines stay; drawItem prints
    // nothing for them.
    if (!cinesco) return true;
    return cinesco->getMeshType() == mBuiltMeshType && editModeOf(*cinesco, 0) == mBuiltEditModes[0] &&
           editModeOf(*cinesco, 1) == mBuiltEditModes[1];
}

bool cColorCinescoDm::update() {
    // Done before the base update, so that it already works on lines that fit the filter.
    if (!linesMatch()) onOpen();
    return iFilterDm::update();
}

void cColorCinescoDm::execute() {
    cColorCinesco* cinesco = findTargetAs<cColorCinesco>();
    cDebugMenuItem* item = getCursorItem();
    if (!cinesco || !item) return;
    const auto step = static_cast<float>(mStep);
    cColorCinesco::iMesh* mesh = cinesco->getMesh(static_cast<uint32_t>(item->getParam(0)));
    // At most one of these three casts succeeds for the mesh classes used here, and all give null
    // for a missing mesh. A line left from another mesh type therefore changes nothing.
    auto* plane = dynamic_cast<cMeshPlane*>(mesh);
    auto* ring = dynamic_cast<cMeshRing*>(mesh);
    auto* flip = dynamic_cast<cMeshFlipRing*>(mesh);
    switch (item->mKind) {
        case LINE_SPACE:
            stepFloat(cinesco->mSpace, mStep, 0.01f, -kNoLimit, 1.0f);
            break;
        case LINE_ROTATE:
            if (mStep == 0) break;
            if (cinesco->getMeshType() == cColorCinesco::MESH_PLANE) {
                // A plane turns in steps of 45 degrees. Rounding comes first because an angle kept
                // in radians may read back as 44.999, which the integer division would turn into
                // 0. From 100 degrees, 100 / 45 gives 2, and a step of +1 leads to 3 * 45 = 135.
                const auto eighths = static_cast<int32_t>(std::round(cinesco->mRotate * kRadToDeg)) / 45;
                cinesco->mRotate = wrapAngle(static_cast<float>(eighths + mStep) * 45.0f * kDegToRad);
            } else {
                // The other mesh types turn by one degree a step.
                cinesco->mRotate = wrapAngle(cinesco->mRotate + step * kDegToRad);
            }
            break;
        case LINE_ROTATE_RADIUS:
            stepFloat(cinesco->mRotateRadius, mStep, 0.01f, 0.0f);
            break;
        case LINE_MESH_TYPE:
            // The mesh pointers taken above may be stale after setMesh, so nothing below may use
            // them; the check at the end reads the filter again.
            if (mStep != 0) cinesco->setMesh(static_cast<uint8_t>(wrapStep(cinesco->getMeshType(), mStep, 0, kMeshTypeCount - 1)));
            break;
        case LINE_SCALE:
            if (mesh) stepFloat(mesh->mScale, mStep, 0.01f, 0.0f);
            break;
        case LINE_BLEND:
            if (mesh && mStep != 0) mesh->mBlendMode = static_cast<uint8_t>(wrapStep(mesh->mBlendMode, mStep, 0, kBlendCount - 1));
            break;
        case LINE_COLOR_EDIT:
            // Switching the mode changes which colour lines this mesh needs; the check at the end
            // of this method rebuilds them.
            if (plane && mStep != 0) plane->mbColorEdit = static_cast<uint8_t>(wrapStep(plane->mbColorEdit, mStep, 0, 1));
            break;
        case LINE_COLOR_SIMPLE:
            if (plane) {
                // The group's centre colour; its left and right follow it.
                const int32_t centre = item->getParam(1) == 0 ? 0 : 3;
                editColor(*item, plane->mColors[centre], mStep);
                // Side colours set earlier in full mode are overwritten here, whichever group is
                // edited keeping its three entries equal.
                plane->mColors[centre + 1] = plane->mColors[centre];
                plane->mColors[centre + 2] = plane->mColors[centre];
            }
            break;
        case LINE_COLOR_FULL:
            // The remainder keeps the index inside the six colours.
            if (plane) editColor(*item, plane->mColors[item->getParam(1) % 6], mStep);
            break;
        case LINE_RING_OUT:
            if (ring) editColor(*item, ring->mEdgeColor, mStep);
            break;
        case LINE_RING_IN:
            if (ring) editColor(*item, ring->mInnerColor, mStep);
            break;
        case LINE_HUE_OFFSET:
            // The change is already scaled to 0.01 a step, where stepFloat takes the step and its
            // size apart. Both ends of the range share the limits -1 and 1.
            if (ring) item->editRange(ring->mHueRange, step * 0.01f, -1.0f, 1.0f);
            break;
        case LINE_FLIP_IN:
            // A flip ring keeps its inner colour first and its outer colour second, the reverse of
            // a plane's groups.
            if (flip) editColor(*item, flip->mColors[0], mStep);
            break;
        case LINE_FLIP_OUT:
            if (flip) editColor(*item, flip->mColors[1], mStep);
            break;
        default:
            break;
    }
    // Comes last because onOpen builds the items anew, after which the item pointer above must not
    // be used.
    if (!linesMatch()) onOpen();
}

void cColorCinescoDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    const cColorCinesco* cinesco = findTargetAs<cColorCinesco>();
    if (!cinesco) return;
    const cColorCinesco::iMesh* mesh = cinesco->getMesh(static_cast<uint32_t>(item.getParam(0)));
    const auto* plane = dynamic_cast<const cMeshPlane*>(mesh);
    const auto* ring = dynamic_cast<const cMeshRing*>(mesh);
    const auto* flip = dynamic_cast<const cMeshFlipRing*>(mesh);
    // Holds the longest label built here, such as "Color Out C : " with 14 characters and its
    // terminator.
    char label[32];
    switch (item.mKind) {
        case LINE_SPACE:
            debug_print::format(color, "Space  : %0.2f\n", cinesco->mSpace);
            break;
        case LINE_ROTATE:
            // Stored in radians and shown in whole degrees.
            debug_print::format(color, "Rotate : %0.0f\n", cinesco->mRotate * kRadToDeg);
            break;
        case LINE_ROTATE_RADIUS:
            debug_print::format(color, "RotateRadius : %0.2f\n", cinesco->mRotateRadius);
            break;
        case LINE_MESH_TYPE: {
            const uint8_t type = cinesco->getMeshType();
            // A type beyond the table prints an empty name instead of reading past its end.
            debug_print::format(color, "MeshType : %d/%d %s\n", type, kMeshTypeCount - 1,
                                type < kMeshTypeCount ? kMeshTypeNames[type] : "");
            break;
        }
        case LINE_SCALE:
            if (mesh) debug_print::format(color, "Scale : %0.2f\n", mesh->mScale);
            break;
        case LINE_BLEND:
            if (mesh) debug_print::format(color, "Blend : %d/%d %s\n", mesh->mBlendMode, kBlendCount - 1, blendName(mesh->mBlendMode));
            break;
        case LINE_COLOR_EDIT:
            if (plane) {
                // Any mode other than 0 prints as "Full", matching onOpen, which gives six colour
                // lines to every mode but 0.
                debug_print::format(color, "Color Edit : %d/%d %s\n", plane->mbColorEdit, 1,
                                    kColorEditNames[plane->mbColorEdit != 0 ? 1 : 0]);
            }
            break;
        case LINE_COLOR_SIMPLE:
            if (plane) {
                const int32_t index = item.getParam(1) == 0 ? 0 : 1;
                std::snprintf(label, sizeof(label), "Color %s : ", kSimpleColorNames[index]);
                // Shows the centre colour of the group: index 0 reads entry 0 and index 1 reads
                // entry 3, the same entries that execute edits.
                item.printColor(label, Color(plane->mColors[index * 3]), isCursor, color, true);
            }
            break;
        case LINE_COLOR_FULL:
            if (plane) {
                const int32_t index = item.getParam(1) % 6;
                std::snprintf(label, sizeof(label), "Color %s : ", kFullColorNames[index]);
                item.printColor(label, Color(plane->mColors[index]), isCursor, color, true);
            }
            break;
        case LINE_RING_OUT:
            if (ring) item.printColor("Color Out : ", Color(ring->mEdgeColor), isCursor, color, true);
            break;
        case LINE_RING_IN:
            if (ring) item.printColor("Color In  : ", Color(ring->mInnerColor), isCursor, color, true);
            break;
        case LINE_HUE_OFFSET:
            if (ring) item.printRange("Hue Offset : ", ring->mHueRange.mMin, ring->mHueRange.mMax, isCursor, color);
            break;
        case LINE_FLIP_IN:
            if (flip) item.printColor("Color In  : ", Color(flip->mColors[0]), isCursor, color, true);
            break;
        case LINE_FLIP_OUT:
            if (flip) item.printColor("Color Out : ", Color(flip->mColors[1]), isCursor, color, true);
            break;
        default:
            break;
    }
}

}  // namespace Vx
