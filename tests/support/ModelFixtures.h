#pragma once
// Small models and animations made with the model writer, shared by the device, resource
// and camera tests.
#include <cstdint>
#include <string>
#include <vector>

#include "model/cModelWriter.h"

namespace yoha::test {

// Format 4: position (3 floats) and colour (4 bytes); format 12 adds texture coordinates.
inline constexpr uint32_t kColorFormat = 4;
inline constexpr uint32_t kTexturedFormat = 12;

inline tools::MDL_JOINT_T joint(const std::string& name, uint32_t parent = tools::kMdlNone,
                                uint32_t kind = 1) {
    tools::MDL_JOINT_T j;
    j.name = name;
    j.parent = parent;
    j.kind = kind;
    return j;
}

// A rectangle in clip space at depth 0.5, clockwise on screen, as a list or a strip.
inline tools::MDL_MESH_T rectangle(const std::string& name, float left, float top, float right, float bottom,
                                   const uint8_t rgba[4], bool list, uint32_t material = 0) {
    tools::MDL_MESH_T m;
    m.name = name;
    m.material = material;
    m.format = kColorFormat;
    const auto v = [&](float x, float y) {
        return std::vector<float>{x, y, 0.5f, float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3])};
    };
    m.vertices =
        tools::packVertices(kColorFormat, {v(left, top), v(right, top), v(left, bottom), v(right, bottom)});
    m.vertexCount = 4;
    m.flags = list ? 4u : 0u;
    m.indices = list ? std::vector<uint16_t>{0, 1, 2, 2, 1, 3} : std::vector<uint16_t>{0, 1, 2, 3};
    return m;
}

// A model with one root joint, one material and the given meshes.
inline tools::MDL_DESC_T meshModel(std::vector<tools::MDL_MESH_T> meshes) {
    tools::MDL_DESC_T d;
    d.joints.push_back(joint("Root"));
    tools::MDL_MATERIAL_T material;
    material.name = "Mat";
    d.materials.push_back(material);
    d.meshes = std::move(meshes);
    return d;
}

inline tools::ANM_TRACK_T track(const std::string& name, uint16_t floats, std::vector<float> keys,
                                uint16_t kind = 1) {
    tools::ANM_TRACK_T t;
    t.name = name;
    t.kind = kind;
    t.floats = floats;
    t.keys = std::move(keys);
    return t;
}

}  // namespace yoha::test
