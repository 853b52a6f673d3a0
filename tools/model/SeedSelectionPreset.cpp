/*
 * Makes coarse box models as descriptions and writes them to file bytes in memory. box packs eight
 * corners and twelve triangles, withMeshes wraps the boxes with a root joint and a material, and
 * seedSelectionModelFiles runs the descriptions through writeModel and pairs the bytes with their
 * paths.
 */
#include "model/SeedSelectionPreset.h"

#include <array>
#include <cstdint>

namespace yoha::tools {

namespace {

constexpr uint32_t kColorFormat = 4;  // position and colour

// A box between lo and hi, as a triangle list in the colour.
MDL_MESH_T box(const std::string& name, const std::array<float, 3>& lo, const std::array<float, 3>& hi,
               const std::array<float, 4>& rgba) {
    MDL_MESH_T m;
    m.name = name;
    m.format = kColorFormat;
    std::vector<std::vector<float>> vertices;
    // Bits 0, 1 and 2 of i choose hi over lo for x, y and z: corner 5 is high x, low y, high z.
    for (int i = 0; i < 8; ++i) {
        vertices.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2],
                            rgba[0], rgba[1], rgba[2], rgba[3]});
    }
    m.vertices = packVertices(kColorFormat, vertices);
    m.vertexCount = 8;
    m.flags = 4;
    // Two triangles a face, in the order low z, high z, low y, high y, low x, high x. Keep the
    // corner order: (b - a) x (c - a) points out of the box for each triangle.
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

MDL_DESC_T withMeshes(std::vector<MDL_MESH_T> meshes, float radius) {
    MDL_DESC_T d;
    MDL_JOINT_T root;
    root.name = "Root";
    d.joints.push_back(root);
    MDL_MATERIAL_T material;
    material.name = "Mat";
    d.materials.push_back(material);
    d.meshes = std::move(meshes);
    // The centre sits half a radius above the origin: 45 for the tub gives (0, 22.5, 0).
    d.boundingSphere = {0.0f, radius * 0.5f, 0.0f, radius};
    return d;
}

}  // namespace

MDL_DESC_T seedTubModel() {
    const std::array<float, 4> wood{150, 110, 70, 255};
    // A bottom and four walls around a 60 x 60 inside.
    return withMeshes({box("Oke_Bottom", {-32, 0, -32}, {32, 5, 32}, wood),
                       box("Oke_Wall_N", {-32, 0, 30}, {32, 25, 32}, wood),
                       box("Oke_Wall_S", {-32, 0, -32}, {32, 25, -30}, wood),
                       box("Oke_Wall_E", {30, 0, -32}, {32, 25, 32}, wood),
                       box("Oke_Wall_W", {-32, 0, -32}, {-30, 25, 32}, wood)},
                      45.0f);
}

MDL_DESC_T seedJarModel() {
    return withMeshes({box("Tsubo", {-6, 0, -6}, {6, 16, 6}, {120, 90, 60, 255})}, 12.0f);
}

MDL_DESC_T seedJewelModel() {
    return withMeshes({box("Magatama", {-3, -1, -2}, {3, 1, 2}, {60, 200, 120, 255})}, 4.0f);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> seedSelectionModelFiles() {
    return {
        {"Model/Bg/Mura/Naya/WorkTaneSenbetsu/Oke/Oke.zkmdl", writeModel(seedTubModel())},
        {"Model/Bg/Mura/Naya/WorkTaneSenbetsu/Tsubo_Doro/Tsubo_Doro.zkmdl", writeModel(seedJarModel())},
        {"Model/Bg/Mura/Naya/WorkTaneSenbetsu/Tsubo_Shio/Tsubo_Shio.zkmdl", writeModel(seedJarModel())},
        {"Model/Object/Item/Magatama_M/Magatama_M.zkmdl", writeModel(seedJewelModel())},
    };
}

}  // namespace yoha::tools
