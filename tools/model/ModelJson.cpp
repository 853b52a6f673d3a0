// The JSON form of the model and animation descriptions (see README.md).
#include <picojson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "device/InputLayoutData.h"
#include "model/cModelWriter.h"

namespace yoha::tools {

namespace {

using Object = picojson::object;

// Ends the read with std::runtime_error; being noreturn, it lets the readers below test and then
// use the value without a second branch.
[[noreturn]] void bad(const std::string& member) {
    throw std::runtime_error("bad description member \"" + member + "\"");
}

// Null means the member is absent, which the readers below turn into a default; a member holding
// JSON null is present and fails their type checks. The pointer stays good only while o lives
// unchanged.
const picojson::value* member(const Object& o, const char* name) {
    const auto it = o.find(name);
    return it == o.end() ? nullptr : &it->second;
}

double number(const picojson::value& v, const std::string& name) {
    if (!v.is<double>()) bad(name);
    return v.get<double>();
}

double number(const Object& o, const char* name, double fallback) {
    const picojson::value* v = member(o, name);
    return v ? number(*v, name) : fallback;
}

// Any negative number means none, so JSON can write "parent": -1; a kMdlNone fallback goes in as
// -1.0 to come out the same way. Fractions and values past 32 bits throw, so 3 passes and 3.5 does
// not.
uint32_t index(const Object& o, const char* name, uint32_t fallback) {
    const double d = number(o, name, fallback == kMdlNone ? -1.0 : fallback);
    if (d < 0) return kMdlNone;
    if (d > 4294967295.0 || d != std::floor(d)) bad(name);
    return static_cast<uint32_t>(d);
}

std::string text(const Object& o, const char* name) {
    const picojson::value* v = member(o, name);
    if (!v) return {};
    if (!v->is<std::string>()) bad(name);
    return v->get<std::string>();
}

bool flag(const Object& o, const char* name) {
    const picojson::value* v = member(o, name);
    if (!v) return false;
    if (!v->is<bool>()) bad(name);
    return v->get<bool>();
}

const picojson::array* array(const Object& o, const char* name) {
    const picojson::value* v = member(o, name);
    if (!v) return nullptr;
    if (!v->is<picojson::array>()) bad(name);
    return &v->get<picojson::array>();
}

// Absent and empty both give an empty vector. The numbers narrow to float, so whole numbers are
// exact up to 16777216 and may round beyond it.
std::vector<float> floats(const Object& o, const char* name) {
    std::vector<float> out;
    if (const picojson::array* a = array(o, name)) {
        for (const picojson::value& v : *a) out.push_back(static_cast<float>(number(v, name)));
    }
    return out;
}

// An absent or empty array leaves out as it was, so the description's defaults survive; otherwise
// the count must be exactly N, and a "scale" of two numbers throws.
template <size_t N>
void fixed(const Object& o, const char* name, std::array<float, N>& out) {
    const std::vector<float> v = floats(o, name);
    if (v.empty()) return;
    if (v.size() != N) bad(name);
    std::copy(v.begin(), v.end(), out.begin());
}

const Object& object(const picojson::value& v, const std::string& name) {
    if (!v.is<Object>()) bad(name);
    return v.get<Object>();
}

// Returns a copy: the reference from object() points into root, which is gone after the return.
Object parse(const std::string& textIn) {
    picojson::value root;
    const std::string error = picojson::parse(root, textIn);
    if (!error.empty()) throw std::runtime_error("description is not JSON: " + error);
    return object(root, "(root)");
}

// One vertex's numbers, also used for a morph target's deltas; errors name "vertices" in both
// cases.
std::vector<float> vertexNumbers(const picojson::value& v) {
    if (!v.is<picojson::array>()) bad("vertices");
    std::vector<float> out;
    for (const picojson::value& n : v.get<picojson::array>())
        out.push_back(static_cast<float>(number(n, "vertices")));
    return out;
}

// "skin": {"tangent": bool, "vertices": [{"position", "normal", "tangent", "binormal",
// "joints" (1-4 slots; their count is the influence count), "weights"}]}.
void skinFrom(const Object& o, MDL_MESH_T& mesh) {
    std::vector<MDL_SKIN_VERTEX_T> vertices;
    if (const picojson::array* list = array(o, "vertices")) {
        for (const picojson::value& v : *list) {
            const Object& vo = object(v, "skin vertices");
            MDL_SKIN_VERTEX_T sv;
            fixed(vo, "position", sv.position);
            fixed(vo, "normal", sv.normal);
            fixed(vo, "tangent", sv.tangent);
            fixed(vo, "binormal", sv.binormal);
            const std::vector<float> joints = floats(vo, "joints");
            if (joints.empty() || joints.size() > 4) bad("joints");
            // The number of joints is the influence count, by which packSkin groups the vertices.
            sv.influences = static_cast<uint32_t>(joints.size());
            for (size_t k = 0; k < joints.size(); ++k) {
                // Checked before the cast, since a slot is stored in one byte.
                if (joints[k] < 0 || joints[k] > 255 || joints[k] != std::floor(joints[k])) bad("joints");
                sv.joints[k] = static_cast<uint8_t>(joints[k]);
            }
            // The count need not match the joints. packSkin stores one weight fewer than the
            // influences, so with three joints the first two weights reach the file.
            const std::vector<float> weights = floats(vo, "weights");
            if (weights.size() > 4) bad("weights");
            std::copy(weights.begin(), weights.end(), sv.weights.begin());
            vertices.push_back(sv);
        }
    }
    // Runs without any vertices too: an empty "skin" still changes the mesh's flags.
    packSkin(mesh, vertices, flag(o, "tangent"));
}

// "morph": {"base": [floats], "deltas": [[floats], ...]}.
void morphFrom(const Object& o, MDL_MESH_T& mesh) {
    std::vector<std::vector<float>> deltas;
    if (const picojson::array* list = array(o, "deltas")) {
        for (const picojson::value& v : *list) deltas.push_back(vertexNumbers(v));
    }
    // Sets morphCount to the number of deltas, replacing the "morphCount" member read before.
    packMorph(mesh, floats(o, "base"), deltas);
}

// "dynamicBone": {"kind", "gravity", "drag", "stiffnessZ", "stiffnessY", "minZ", "maxZ",
// "minY", "maxY", "reaction", "radius", "wind", "modelWind"}.
Vx::DYNAMIC_BONE_PARAM_T dynamicBoneFrom(const Object& o) {
    Vx::DYNAMIC_BONE_PARAM_T p;
    const double kind = number(o, "kind", 0.0);
    // A double outside the int32 range has no defined conversion, so the range is tested before
    // the cast.
    if (kind != std::floor(kind) || kind < -2147483648.0 || kind > 2147483647.0) bad("kind");
    p.mKind = static_cast<int32_t>(kind);
    const auto f = [&o](const char* name) { return static_cast<float>(number(o, name, 0.0)); };
    p.mGravity = f("gravity");
    p.mDrag = f("drag");
    p.mStiffnessZ = f("stiffnessZ");
    p.mStiffnessY = f("stiffnessY");
    p.mMinZ = f("minZ");
    p.mMaxZ = f("maxZ");
    p.mMinY = f("minY");
    p.mMaxY = f("maxY");
    p.mReaction = f("reaction");
    p.mCollisionRadius = f("radius");
    p.mWindInfluence = f("wind");
    p.mModelWindInfluence = f("modelWind");
    return p;
}

// Groups of n whole numbers below 65536 from a flat array.
template <size_t N>
std::vector<std::array<uint16_t, N>> indexGroups(const Object& o, const char* name) {
    // Numbers up to 65535 are exact as floats, so the whole-number test below is reliable.
    const std::vector<float> v = floats(o, name);
    if (v.size() % N != 0) bad(name);
    std::vector<std::array<uint16_t, N>> out(v.size() / N);
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] < 0 || v[i] > 65535 || v[i] != std::floor(v[i])) bad(name);
        // With N = 3, number 7 goes to place 1 of group 2, both counted from 0.
        out[i / N][i % N] = static_cast<uint16_t>(v[i]);
    }
    return out;
}

// "collisionMeshes": [{"joint", "vertices": [x, y, z, ...], "triangles": [a, b, c, ...],
// "edges": [a, b, ...], "box": [min x, y, z, max x, y, z]}].
MDL_COLLISION_MESH_T collisionMeshFrom(const Object& o) {
    MDL_COLLISION_MESH_T m;
    m.joint = index(o, "joint", 0);
    const std::vector<float> v = floats(o, "vertices");
    if (v.size() % 3 != 0) bad("vertices");
    for (size_t i = 0; i < v.size(); i += 3) m.vertices.push_back({v[i], v[i + 1], v[i + 2]});
    m.triangles = indexGroups<3>(o, "triangles");
    m.edges = indexGroups<2>(o, "edges");
    // Without a box the optional stays empty and writeModel measures one from the vertices; a box
    // given as [] counts as present and is all zeros.
    if (member(o, "box")) {
        std::array<float, 6> box{};
        fixed(o, "box", box);
        m.box = box;
    }
    return m;
}

// Serves both an animation file of its own and the "animation" member of a model. Absent members
// take the defaults given here.
ANM_DESC_T animationFrom(const Object& o) {
    ANM_DESC_T a;
    a.frameRate = static_cast<float>(number(o, "frameRate", 30.0));
    a.frameCount = index(o, "frameCount", 0);
    a.playbackByte = static_cast<uint8_t>(index(o, "playbackByte", 0));
    a.loopStart = static_cast<uint16_t>(index(o, "loopStart", 0));
    const std::vector<float> range = floats(o, "range");
    // Both ends or neither; without them the description's own defaults stay.
    if (!range.empty()) {
        if (range.size() != 2) bad("range");
        a.rangeMin = static_cast<uint16_t>(range[0]);
        a.rangeMax = static_cast<uint16_t>(range[1]);
    }
    if (const picojson::array* tracks = array(o, "tracks")) {
        for (const picojson::value& v : *tracks) {
            const Object& t = object(v, "tracks");
            ANM_TRACK_T track;
            track.name = text(t, "name");
            track.kind = static_cast<uint16_t>(index(t, "kind", 1));
            track.floats = static_cast<uint16_t>(index(t, "floats", 1));
            track.keys = floats(t, "keys");
            // Set only when given, since writeAnimation otherwise hashes the name; a given 0 is
            // kept as a hash.
            if (member(t, "hash")) track.hash = index(t, "hash", 0);
            a.tracks.push_back(std::move(track));
        }
    }
    return a;
}

}  // namespace

// Walks the format's elements for each vertex and takes as many numbers as each needs, so the
// numbers must follow the layout's order. A vertex with too few or too many throws instead of
// shifting the ones after it.
std::vector<uint8_t> packVertices(uint32_t format, const std::vector<std::vector<float>>& vertices) {
    if (format >= 32) throw std::invalid_argument("vertex format past 31");
    std::vector<uint8_t> out;
    for (const std::vector<float>& numbers : vertices) {
        size_t next = 0;
        // The cursor next is new for each vertex and moves on with each number taken.
        auto take = [&]() {
            if (next >= numbers.size())
                throw std::invalid_argument("a vertex has too few numbers for its format");
            return numbers[next++];
        };
        for (const Zarnik::INPUT_ELEMENT_T& e : Zarnik::CInputLayoutData::standard().getElements(format)) {
            // Elements of other slots take no numbers; writeModel measures the stride for slot 0
            // too.
            if (e.slot != 0) continue;
            // Four numbers in 0-255, clamped and then cut to whole: 300 gives 255 and 127.9 gives
            // 127.
            if (e.format == Zarnik::ELEMENT_UBYTE4_UNORM) {
                for (int i = 0; i < 4; ++i)
                    out.push_back(static_cast<uint8_t>(std::clamp(take(), 0.0f, 255.0f)));
            } else {
                // Four bytes a float: a 12-byte element takes three numbers. They are copied in
                // the machine's own byte order.
                const uint32_t count = Zarnik::CInputLayoutData::elementSize(e.format) / 4;
                for (uint32_t i = 0; i < count; ++i) {
                    const float f = take();
                    uint8_t b[4];
                    std::memcpy(b, &f, 4);
                    out.insert(out.end(), b, b + 4);
                }
            }
        }
        if (next != numbers.size())
            throw std::invalid_argument("a vertex has too many numbers for its format");
    }
    return out;
}

ANM_DESC_T animationFromJson(const std::string& textIn) {
    return animationFrom(parse(textIn));
}

// Builds the description without checking how its parts refer to each other; writeModel does that
// for parents, materials, joints and textures. Objects are read from root, which has to outlive
// the references into it.
MDL_DESC_T modelFromJson(const std::string& textIn) {
    const Object root = parse(textIn);
    MDL_DESC_T d;
    d.camera = flag(root, "camera");
    fixed(root, "cameraPose", d.cameraPose);
    if (const picojson::array* joints = array(root, "joints")) {
        for (const picojson::value& v : *joints) {
            const Object& o = object(v, "joints");
            MDL_JOINT_T j;
            j.name = text(o, "name");
            j.parent = index(o, "parent", kMdlNone);
            j.kind = index(o, "kind", 1);
            j.first = static_cast<float>(number(o, "first", 0.0));
            fixed(o, "scale", j.scale);
            fixed(o, "rotation", j.rotation);
            fixed(o, "translation", j.translation);
            j.compensation = static_cast<float>(number(o, "compensation", 0.0));
            fixed(o, "fixedWorld", j.fixedWorld);
            fixed(o, "fixedInverse", j.fixedInverse);
            if (const picojson::value* bone = member(o, "dynamicBone"))
                j.dynamicBone = dynamicBoneFrom(object(*bone, "dynamicBone"));
            d.joints.push_back(std::move(j));
        }
    }
    if (const picojson::array* textures = array(root, "textures")) {
        for (const picojson::value& v : *textures) {
            if (!v.is<std::string>()) bad("textures");
            d.textures.push_back(v.get<std::string>());
        }
    }
    if (const picojson::array* materials = array(root, "materials")) {
        for (const picojson::value& v : *materials) {
            const Object& o = object(v, "materials");
            MDL_MATERIAL_T m;
            m.name = text(o, "name");
            m.shader = text(o, "shader");
            m.blend = index(o, "blend", 0);
            fixed(o, "color", m.color);
            m.depth = index(o, "depth", 3);
            for (float t : floats(o, "textures")) m.textures.push_back(static_cast<uint32_t>(t));
            if (const picojson::array* extend = array(o, "extend")) {
                // Four names at most, kept by position; a shorter list leaves the rest at their
                // defaults.
                if (extend->size() > 4) bad("extend");
                for (size_t k = 0; k < extend->size(); ++k) {
                    if (!(*extend)[k].is<std::string>()) bad("extend");
                    m.extend[k] = (*extend)[k].get<std::string>();
                }
            }
            m.animatedColor = flag(o, "animatedColor");
            d.materials.push_back(std::move(m));
        }
    }
    if (const picojson::array* meshes = array(root, "meshes")) {
        for (const picojson::value& v : *meshes) {
            const Object& o = object(v, "meshes");
            MDL_MESH_T m;
            m.name = text(o, "name");
            m.material = index(o, "material", 0);
            m.joint = index(o, "joint", 0);
            m.flags = index(o, "flags", 4);
            m.format = index(o, "format", 0);
            // Tested here as well, so a mesh without vertices is refused too; packVertices is
            // called just for those that have the member.
            if (m.format >= 32) bad("format");
            // May be negative, so it does not go through index, which would turn it into kMdlNone.
            m.drawOrder = static_cast<int32_t>(number(o, "drawOrder", 0.0));
            m.morphCount = index(o, "morphCount", 0);
            m.paletteSlot = static_cast<int32_t>(number(o, "paletteSlot", -1.0));
            // Uses m.format, so the format has to be read first.
            if (const picojson::array* vertices = array(o, "vertices")) {
                std::vector<std::vector<float>> numbers;
                for (const picojson::value& vertex : *vertices) numbers.push_back(vertexNumbers(vertex));
                m.vertices = packVertices(m.format, numbers);
                m.vertexCount = static_cast<uint32_t>(numbers.size());
            }
            for (float i : floats(o, "indices")) m.indices.push_back(static_cast<uint16_t>(i));
            // Both fill m.skinData and rewrite the low two bits of the flags read above. Keep them
            // after "flags" and "morphCount"; where a mesh has both, the morph data replaces the
            // skin data.
            if (const picojson::value* skin = member(o, "skin")) skinFrom(object(*skin, "skin"), m);
            if (const picojson::value* morph = member(o, "morph")) morphFrom(object(*morph, "morph"), m);
            d.meshes.push_back(std::move(m));
        }
    }
    if (const picojson::array* channels = array(root, "channels")) {
        for (const picojson::value& v : *channels) {
            const Object& o = object(v, "channels");
            d.channels.push_back({text(o, "name"), flag(o, "quaternion"), floats(o, "initial")});
        }
    }
    // Not compared with the joints here; writeModel refuses one that is not below the joint count.
    for (float j : floats(root, "skinJoints")) d.skinJoints.push_back(static_cast<uint32_t>(j));
    fixed(root, "boundingSphere", d.boundingSphere);
    fixed(root, "modelParams", d.modelParams);
    d.tag = text(root, "tag");
    d.records48 = index(root, "records48", 0);
    for (float j : floats(root, "collisionJoints")) d.collisionJoints.push_back(static_cast<uint32_t>(j));
    if (const picojson::array* meshes = array(root, "collisionMeshes")) {
        for (const picojson::value& v : *meshes)
            d.collisionMeshes.push_back(collisionMeshFrom(object(v, "collisionMeshes")));
    }
    d.records40 = index(root, "records40", 0);
    // Left unset when absent, so writeModel writes an animation size of 0.
    if (const picojson::value* anim = member(root, "animation"))
        d.animation = animationFrom(object(*anim, "animation"));
    return d;
}

}  // namespace yoha::tools
