/*
 * Builds a thirteen-joint character and five animations as descriptions, then turns them into file
 * bytes in memory. The helpers fill in one joint, mesh or track at a time; characterModel and
 * characterAnimations combine them by table index, so the order of the joint and material lists
 * matters. characterPresetFiles passes the results to writeModel and writeAnimation and pairs the
 * bytes with paths under the folder.
 */
#include "model/CharacterPreset.h"

namespace yoha::tools {

namespace {

MDL_JOINT_T joint(const char* name, uint32_t parent, float x, float y, float z) {
    MDL_JOINT_T j;
    j.name = name;
    j.parent = parent;
    j.translation = {x, y, z};
    return j;
}

// A small triangle on the joint.
MDL_MESH_T mesh(const char* name, uint32_t material, uint32_t joint) {
    MDL_MESH_T m;
    m.name = name;
    m.material = material;
    m.joint = joint;
    m.format = 4;
    m.vertexCount = 3;
    // Format 4 takes seven numbers a vertex here, three for position and four for colour;
    // packVertices throws if the count does not fit.
    m.vertices = packVertices(
        4, {{-5, 0, 0, 255, 255, 255, 255}, {5, 0, 0, 255, 255, 255, 255}, {0, 10, 0, 255, 255, 255, 255}});
    m.indices = {0, 1, 2};
    return m;
}

ANM_TRACK_T track(const char* name, uint16_t kind, uint16_t floats, std::vector<float> keys) {
    ANM_TRACK_T t;
    t.name = name;
    t.kind = kind;
    t.floats = floats;
    t.keys = std::move(keys);
    return t;
}

// One key holds the pose for the whole length; its size becomes the floats per key, so three
// numbers make a translation and four a rotation.
ANM_DESC_T still(uint32_t frames, const char* trackName, std::vector<float> key) {
    ANM_DESC_T a;
    a.frameRate = 30.0f;
    a.frameCount = frames;
    // Read before the move below, which may leave the vector empty.
    const uint16_t floats = static_cast<uint16_t>(key.size());
    a.tracks.push_back(track(trackName, 0, floats, std::move(key)));
    return a;
}

}  // namespace

MDL_DESC_T characterModel() {
    MDL_DESC_T d;
    // Parents are indices into this same list and have to come earlier, or writeModel throws:
    // "Sword" names 9, which is "R_Weapon".
    d.joints = {
        joint("Y", kMdlNone, 0, 0, 0),   joint("Hip", 0, 0, 90, 0),        joint("Neck", 1, 0, 60, 0),
        joint("Head", 2, 0, 15, 0),      joint("L_Foot", 1, 10, -85, 0),   joint("R_Foot", 1, -10, -85, 0),
        joint("L_Collar", 2, 15, 0, 0),  joint("R_Collar", 2, -15, 0, 0),  joint("R_Hand", 7, -40, -20, 0),
        joint("R_Weapon", 8, 0, -5, 0),  joint("L_Weapon", 6, 40, -20, 0), joint("Sword", 9, 0, 0, -10),
        joint("Magatama", 2, 0, -10, -8)};
    MDL_MATERIAL_T body;
    body.name = "Mat_Body";
    MDL_MATERIAL_T eye;
    eye.name = "Mat_Eye";
    d.materials = {body, eye};
    d.meshes = {mesh("Body", 0, 1), mesh("Body_Cape", 0, 2), mesh("Eye", 1, 3), mesh("Foot_Waraji", 0, 4),
                mesh("Foot_Geta", 0, 5)};
    d.boundingSphere = {0.0f, 90.0f, 0.0f, 100.0f};
    return d;
}

std::vector<std::pair<std::string, ANM_DESC_T>> characterAnimations() {
    ANM_DESC_T walk;
    walk.frameRate = 30.0f;
    walk.frameCount = 30;
    std::vector<float> keys;
    // Two game frames per animation frame.
    for (uint32_t i = 0; i <= walk.frameCount; ++i) {
        // The loop includes the last frame, so there are 31 keys: z runs from 0 to -4 * 30 = -120,
        // which is 60 game frames of 2 units.
        keys.insert(keys.end(), {0.0f, 0.0f, 0.0f - 2.0f * kPresetWalkStep * static_cast<float>(i)});
    }
    walk.tracks.push_back(track("Y:t", 1, 3, std::move(keys)));
    ANM_DESC_T turn = still(10, "Y:r", {0.0f, 0.7071068f, 0.0f, 0.7071068f});
    // The head stays still (no look-at) for its first 20 frames.
    ANM_DESC_T idle = still(30, "Hip:t", {0.0f, 90.0f, 0.0f});
    idle.rangeMax = 20;
    return {{kPresetWalk, walk},
            {kPresetIdle, idle},
            {kPresetTurn, turn},
            {kPresetSit, still(10, "Hip:t", {0.0f, 60.0f, 0.0f})},
            {kPresetFacial, still(10, "Head:r", {0.0f, 0.0f, 0.0f, 1.0f})}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> characterPresetFiles(const std::string& folder) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back(folder + "Model.zkmdl", writeModel(characterModel()));
    for (const auto& [name, desc] : characterAnimations()) {
        files.emplace_back(folder + name + ".zkanm", writeAnimation(desc));
    }
    return files;
}

}  // namespace yoha::tools
