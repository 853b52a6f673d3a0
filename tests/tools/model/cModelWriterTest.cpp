/*
 * Checks model writing from two sides. The command-line tests run the tool as a child process
 * through mdl, which returns its exit status and standard error, then load the files it wrote with
 * the device-layer classes and compare counts, names and bytes. The other tests call writeModel,
 * packVertices and the preset functions directly and look at the returned bytes or the exception.
 * Tool output goes into a TempDir made by each test, and the exit status is asserted before an
 * output file is read back.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "collision/DynamicBoneCollision.h"
#include "device/Animation.h"
#include "device/Model.h"
#include "model/CharacterPreset.h"
#include "model/cModelWriter.h"
#include "support/ModelFixtures.h"
#include "support/TempDir.h"
#include "YohaTestPaths.h"

namespace {

using namespace yoha::tools;
using yoha::test::TempDir;

// Reads in binary mode so no byte is translated. A file that cannot be opened gives an empty
// vector, not an error, which is why callers assert the tool's exit status first.
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Result of one tool run: the exit status, or -1 when the process did not exit normally (a signal
// ended it, for instance), and everything it wrote to standard error.
struct Outcome {
    int status;
    std::string err;
};

// The shell receives args as they are, so callers put their own quotes around paths. Standard
// error goes to the file "err" in dir, which the next run in the same directory overwrites; the
// text is therefore read back before returning.
Outcome mdl(const TempDir& dir, const std::string& args) {
    const std::string command = "'" YOHA_MDL_PATH "' " + args + " 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(dir / "err")};
}

TEST(YohaMdl, ExampleDescriptionsBuildImagesTheDeviceLayerLoads) {
    TempDir dir;
    const std::string examples = YOHA_MDL_EXAMPLES;
    // An assertion and not an expectation: everything after it depends on the file this run
    // writes.
    ASSERT_EQ(mdl(dir, "build '" + examples + "/quad.json' '" + (dir / "quad.zkmdl").string() + "'").status,
              0);
    const std::vector<uint8_t> bytes = readFile(dir / "quad.zkmdl");
    const auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
    EXPECT_EQ(data->getJointCount(), 2u);
    EXPECT_EQ(data->getTextureName(0), "Quad_Diffuse");
    EXPECT_EQ(data->getExtendTextureName(0, 0), "Quad_Mask.zktex");
    EXPECT_EQ(data->getTaggedTextureText().substr(0, 4), "Red'");
    EXPECT_EQ(data->getCollisionMeshCount(), 1u);
    ASSERT_NE(data->getAnimation(), nullptr);
    EXPECT_EQ(data->getAnimation()->getFrameCount(), 2u);
    Zarnik::CModel model(data);
    EXPECT_EQ(model.getMesh(0).indexCount, 6u);

    // Skin vertices grouped by influence count, and morph blocks, from their JSON members.
    for (const char* name : {"skinned", "skinned_tangent"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path out = dir / (std::string(name) + ".zkmdl");
        ASSERT_EQ(mdl(dir, "build '" + examples + "/" + name + ".json' '" + out.string() + "'").status, 0);
        const std::vector<uint8_t> skinned = readFile(out);
        const auto skinnedData = std::make_shared<Zarnik::CModelData>(skinned.data(), skinned.size());
        const bool tangent = std::string(name) == "skinned_tangent";
        // Expected totals, kept as sums of their parts: 28 + 32 + 36 = 96 skin bytes and 3 * 3 *
        // 24 = 216 morph bytes for "skinned", 180 and 288 for "skinned_tangent". Geometry 0
        // carries the skin data and geometry 1 the morph data.
        const size_t skinBytes = tangent ? 64 + 64 + 52 : 28 + 32 + 36;
        const size_t morphBytes = tangent ? 2 * 3 * 48 : 3 * 3 * 24;
        EXPECT_EQ(skinnedData->getGeometry(0).skinData.size(), skinBytes);
        EXPECT_EQ(skinnedData->getGeometry(1).skinData.size(), morphBytes);
    }

    // Dynamic-bone records on the joints and a full collision mesh with its arrays and box.
    ASSERT_EQ(mdl(dir, "build '" + examples + "/bones.json' '" + (dir / "bones.zkmdl").string() + "'").status,
              0);
    const std::vector<uint8_t> bones = readFile(dir / "bones.zkmdl");
    const auto bonesData = std::make_shared<Zarnik::CModelData>(bones.data(), bones.size());
    // The 64-bit offset stored here counts from its own position, not from the start of the record
    // or the file. An offset of 0x100 would lead to byte 0x128 of the joint record, so the same
    // pointer serves as the base for both copies below.
    const uint8_t* joint = bonesData->getJointRecord(3) + 0x28;
    int64_t offset = 0;
    std::memcpy(&offset, joint, sizeof(offset));
    Vx::DYNAMIC_BONE_PARAM_T param;
    std::memcpy(&param, joint + offset, sizeof(param));
    EXPECT_EQ(param.mKind, 1);
    EXPECT_FLOAT_EQ(param.mGravity, 0.02f);
    EXPECT_FLOAT_EQ(param.mMaxY, 1.5f);
    EXPECT_FLOAT_EQ(param.mModelWindInfluence, 1.0f);
    ASSERT_EQ(bonesData->getCollisionMeshCount(), 1u);
    const auto& mesh = *reinterpret_cast<const Vx::DYNAMIC_BONE_COLLISION_T*>(bonesData->getCollisionMesh(0));
    EXPECT_EQ(mesh.mNode, 1u);
    EXPECT_EQ(mesh.getVertexCount(), 4u);
    EXPECT_EQ(mesh.getTriangleCount(), 2u);
    // Two triangles have six sides, and the one they share is stored once, which leaves five
    // edges. Edge 4, read below, is the last of them.
    EXPECT_EQ(mesh.getEdgeCount(), 5u);
    EXPECT_EQ(mesh.getVertex(2), Vx::Vec3(1, 0, 1));
    uint16_t edge[2];
    mesh.getEdge(4, edge);
    EXPECT_EQ(edge[1], 2);
    // The box spans the vertices; vertex 2, checked above, sits on its maximum corner. The mesh is
    // flat, so both y bounds are 0.
    EXPECT_EQ(mesh.mBoxMin, Vx::Vec3(-1, 0, -1));
    EXPECT_EQ(mesh.mBoxMax, Vx::Vec3(1, 0, 1));

    ASSERT_EQ(mdl(dir, "anim '" + examples + "/shot.json' '" + (dir / "shot.zkanm").string() + "'").status,
              0);
    const std::vector<uint8_t> anim = readFile(dir / "shot.zkanm");
    const Zarnik::CAnimation animation(anim.data(), anim.size());
    EXPECT_EQ(animation.getTrackCount(), 3u);
    // Lookup takes the name together with its hash, and the hash has to come from mdlNameHash to
    // match the one stored in the file.
    EXPECT_NE(animation.findTrack("camera:fov", mdlNameHash("camera:fov")), nullptr);
}

// Pins the exit codes: 1 when an input file cannot be used, 2 when the command line itself is
// wrong. The message is matched by a fragment, so the wording around it may change.
TEST(YohaMdl, BadInputAndUsage) {
    TempDir dir;
    // Joint 0 names itself as parent. A parent has to stand earlier in the array, so index 0 is
    // already too high for the first joint.
    dir.write("bad.json", R"({"joints": [{"name": "A", "parent": 0}]})");
    dir.write("member.json", R"({"joints": "not an array"})");
    dir.write("text.json", "not json");
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"build '" + (dir / "bad.json").string() + "' '" + (dir / "o.zkmdl").string() + "'", 1,
         "before its parent"},
        {"build '" + (dir / "member.json").string() + "' '" + (dir / "o.zkmdl").string() + "'", 1,
         "\"joints\""},
        {"anim '" + (dir / "text.json").string() + "' '" + (dir / "o.zkanm").string() + "'", 1, "not JSON"},
        {"build '" + (dir / "missing.json").string() + "' '" + (dir / "o.zkmdl").string() + "'", 1,
         "cannot read"},
        {"pack a b", 2, "usage"},
        {"build only-two", 2, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome out = mdl(dir, c.args);
        EXPECT_EQ(out.status, c.status);
        EXPECT_NE(out.err.find(c.message), std::string::npos) << out.err;
    }
    // Three of the failing builds above name this output path, so a refused description must not
    // leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.zkmdl"));
}

TEST(ModelWriter, RefusesDescriptionsItCannotWrite) {
    const uint8_t white[4] = {255, 255, 255, 255};
    // Each entry makes one change to a model that is otherwise valid, so the exception can be
    // traced to that change.
    const struct {
        const char* name;
        std::function<void(MDL_DESC_T&)> change;
    } cases[] = {
        {"mesh material past the table", [](MDL_DESC_T& d) { d.meshes[0].material = 3; }},
        {"mesh joint past the table", [](MDL_DESC_T& d) { d.meshes[0].joint = 9; }},
        {"index past the vertices", [](MDL_DESC_T& d) { d.meshes[0].indices[0] = 4; }},
        {"too few vertex bytes", [](MDL_DESC_T& d) { d.meshes[0].vertexCount = 5; }},
        {"material texture past the table", [](MDL_DESC_T& d) { d.materials[0].textures = {0}; }},
        {"channel of five floats",
         [](MDL_DESC_T& d) {
             d.channels.push_back({"x", false, {1, 2, 3, 4, 5}});
         }},
        {"skin joint past the joints", [](MDL_DESC_T& d) { d.skinJoints = {1}; }},
        {"collision mesh joint past the joints",
         [](MDL_DESC_T& d) {
             d.collisionMeshes.emplace_back();
             d.collisionMeshes[0].joint = 1;
         }},
        {"collision triangle past the vertices",
         [](MDL_DESC_T& d) {
             d.collisionMeshes.emplace_back();
             // Three vertices allow indices 0 to 2, so the 3 in the triangle is the first one out
             // of range.
             d.collisionMeshes[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
             d.collisionMeshes[0].triangles = {{0, 1, 3}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is built anew for each case, so no earlier change carries over. Writing it
        // once unchanged shows that the starting point is accepted; without that, a broken fixture
        // would make every case pass.
        MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("Quad", -1, 1, 1, -1, white, true)});
        EXPECT_NO_THROW(writeModel(d));
        c.change(d);
        EXPECT_THROW(writeModel(d), std::invalid_argument);
    }
    // A vertex must supply exactly as many numbers as its format takes: three are too few for the
    // colour format and eight too many. In the textured format nine numbers pack into 24 bytes,
    // less than the 36 that nine floats would need, so some are stored narrower.
    EXPECT_THROW(packVertices(yoha::test::kColorFormat, {{1, 2, 3}}), std::invalid_argument);
    EXPECT_THROW(packVertices(yoha::test::kColorFormat, {{1, 2, 3, 4, 5, 6, 7, 8}}), std::invalid_argument);
    EXPECT_EQ(packVertices(yoha::test::kTexturedFormat, {{0, 0, 0, 1, 2, 3, 4, 0.5f, 0.25f}}).size(), 24u);
}

// Fixes the channel order: camera, joints, materials, the rec40 record, then the channels the
// description lists itself. Changing that order in the writer breaks this test.
TEST(ModelWriter, ChannelsFollowTheDocumentedOrder) {
    MDL_DESC_T d;
    d.camera = true;
    d.joints.push_back(yoha::test::joint("Root"));
    // Unlike Root, this joint adds no channels: the expected names go from "Root:k" straight to
    // "Glow:color".
    d.joints.push_back(yoha::test::joint("Pin", 0, 2));
    MDL_MATERIAL_T m;
    m.name = "Glow";
    m.animatedColor = true;
    d.materials.push_back(m);
    d.records40 = 1;
    d.channels.push_back({"extra", false, {1}});
    const std::vector<uint8_t> bytes = writeModel(d);
    const Zarnik::CModelData data(bytes.data(), bytes.size());
    std::vector<std::string> names;
    for (const Zarnik::CHANNEL_T& c : data.getChannels()) {
        names.emplace_back(c.name);
        // The stored hash must equal the hash of the stored name, since lookups pass both.
        EXPECT_EQ(c.hash, mdlNameHash(std::string(c.name)));
    }
    const std::vector<std::string> expected = {"camera:position", "camera:target", "camera:up", "camera:fov",
                                               "Root:a",          "Root:s",        "Root:r",    "Root:t",
                                               "Root:k",          "Glow:color",    "rec40:0",   "extra"};
    EXPECT_EQ(names, expected);
    // Summed in channel order: 10 for the camera, 12 for Root, 4 for the colour, 1 for the record
    // and 1 for "extra", 28 in all. Position, target and up take three values each, so the field
    // of view lands at index 9; 1.0471976 is pi / 3, or 60 degrees.
    EXPECT_EQ(data.getValueCount(), 10u + 12u + 4u + 1u + 1u);
    EXPECT_FLOAT_EQ(data.getInitialValues()[9], 1.0471976f);  // the default camera fov
}

}  // namespace

namespace yoha::test {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares the written images, not the descriptions, so a difference between the JSON files and
// the built-in preset shows up as soon as it changes a byte. Whoever edits one has to edit the
// other.
TEST(CharacterPreset, TheExampleDescriptionsAreThePreset) {
    const std::string examples = YOHA_MDL_EXAMPLES;
    EXPECT_EQ(tools::writeModel(tools::modelFromJson(readText(examples + "/character.json"))),
              tools::writeModel(tools::characterModel()));
    const auto animations = tools::characterAnimations();
    // The walk has to be the first animation, because the comparison below takes front() as the
    // counterpart of character_walk.json.
    ASSERT_EQ(animations.front().first, tools::kPresetWalk);
    EXPECT_EQ(tools::writeAnimation(tools::animationFromJson(readText(examples + "/character_walk.json"))),
              tools::writeAnimation(animations.front().second));

    const std::vector<uint8_t> image = tools::writeModel(tools::characterModel());
    const Zarnik::CModelData model(image.data(), image.size());
    // These joints must exist by name in the written model; findJoint gives a negative number for
    // a name it does not find.
    for (const char* name : {"Y", "Hip", "Neck", "Head", "L_Foot", "R_Foot", "L_Weapon", "R_Weapon", "R_Hand",
                             "L_Collar", "R_Collar", "Sword", "Magatama"})
        EXPECT_GE(model.findJoint(name), 0) << name;
}

}  // namespace
}  // namespace yoha::test
