// Collision grid reader: the bytes as a grid file, then the queries over everything it read, a
// clone with an owner added, moved and removed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "collision/cResourceCollisionGrid.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A grid without vertices takes no cell records, so a 48-byte file may ask for millions of
    // empty cells (within the reader's limit): slow to make and copy, and nothing to find in
    // them. Larger headers with geometry need 16 bytes a cell, which the input size bounds.
    if (size >= 32) {
        uint16_t columns, rows;
        std::memcpy(&columns, data + 12, 2);
        std::memcpy(&rows, data + 14, 2);
        if (uint32_t{columns} * rows > 4096 && size < uint32_t{columns} * rows) return 0;
    }
    const Grid grid(data, size, "fuzz.col");
    const Grid::HEADER_T& h = grid.getHeader();
    // Corners of the grid in world space, whatever its plane.
    const float extent = h.mCellSize * static_cast<float>(h.mColumns > h.mRows ? h.mColumns : h.mRows);
    const Vx::Vec3 low(h.mOriginU, h.mOriginV, h.mOriginV);
    const Vx::Vec3 high = low + Vx::Vec3(extent, extent, extent);
    float sum = 0.0f;

    Grid::RAY_QUERY_T ray;
    ray.mRay = {low - Vx::Vec3(1, 1, 1), Vx::Vec3::normalize(high - low + Vx::Vec3(1, 1, 1))};
    ray.mLength = extent * 2.0f;
    sum += grid.raycast(ray).mDistance;
    ray.mRay = {Vx::Vec3(low.x, high.y, low.z), Vx::Vec3(0.3f, -1.0f, 0.2f)};
    sum += grid.raycast(ray).mDistance;

    Grid::BOX_QUERY_T box;
    box.mBox.mMin = low;
    box.mBox.mMax = high;
    box.mDirection = Vx::Vec3(0, -1, 0);
    sum += grid.findOverlappingObject(box) != nullptr;

    for (const float f : {0.25f, 0.5f, 0.75f}) {
        Grid::CAPSULE_QUERY_T capsule;
        capsule.mCapsule = {low + (high - low) * f, 50.0f, 20.0f};
        capsule.mDirection = Vx::Vec3(0, -1, 0);
        capsule.mbKeepDepth = f == 0.5f;
        std::vector<void*> touched;
        Grid::PUSH_RESULT_T result;
        result.mpTouched = &touched;
        grid.pushCapsule(capsule, &result);
        sum += result.mPush.x + static_cast<float>(touched.size());
    }

    // The owners of a dynamic copy: one added after the file's, moved, then taken out.
    const std::unique_ptr<Grid> copy(grid.clone());
    const Vx::Vec3 step[3] = {low, low + Vx::Vec3(40, 0, 0), low + Vx::Vec3(0, 0, 40)};
    const uint32_t triangle[3] = {0, 1, 2};
    const uint32_t edges[2] = {0, 1};
    const auto id = static_cast<uint16_t>(copy->getOwners().size() & 0xFFFF);
    int object = 0;
    if (copy->addOwner(step, triangle, edges, id, &object)) {
        const Vx::Vec3 moved[3] = {step[0] + Vx::Vec3(300, 0, 300), step[1] + Vx::Vec3(300, 0, 300),
                                   step[2] + Vx::Vec3(300, 0, 300)};
        Vx::Aabb before;
        Vx::Aabb::extend(&before, step, 3);
        copy->updateOwner(moved, id, before);
        sum += copy->raycast(ray).mDistance;
        Vx::Aabb after;
        Vx::Aabb::extend(&after, moved, 3);
        copy->removeOwnerFromCells(id, after);
    }
    // An owner of the file, moved in place.
    if (!copy->getOwners().empty()) {
        const Grid::OWNER_T owner = copy->getOwners()[0];
        std::vector<Vx::Vec3> same(copy->getVertices().begin() + owner.mFirstVertex,
                                   copy->getVertices().begin() + owner.mFirstVertex + owner.mVertexCount);
        copy->updateOwner(same, 0, box.mBox);
    }
    volatile float sink = sum;  // keep the queries
    (void)sink;
    return 0;
}
