/*
 * Builds model and animation images in memory, loads them, and checks joint matrices, name lookup,
 * the tables of a model instance, animation sampling and the refusal of damaged images. Joint and
 * animation tests follow one path: describe, write to bytes, load, then read matrices or channel
 * values. Channel values live in one float buffer per model, which animations write and
 * computeJointTransforms turns into matrices. The damage tests start from an image that loads,
 * change a few bytes or its length, and expect an exception that names the table at fault.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/Animation.h"
#include "device/CGraphicsException.h"
#include "device/Model.h"
#include "device/ModelImage.h"
#include "support/ModelFixtures.h"

namespace {

using namespace yoha::tools;
using yoha::test::joint;

// The byte vector ends with this call, so the tests depend on the loaded data keeping no pointer
// into it.
std::shared_ptr<Zarnik::CModelData> load(const MDL_DESC_T& desc) {
    const std::vector<uint8_t> bytes = writeModel(desc);
    return std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
}

// p as a point through a joint's world matrix (row vectors).
std::array<float, 3> through(const Zarnik::MATRIX44_T& m, float x, float y, float z) {
    std::array<float, 3> r{};
    // The point counts as having w = 1, which is why row 3, the translation, is added whole. The
    // fourth column is not used.
    for (int k = 0; k < 3; ++k) r[k] = x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k] + m.m[3][k];
    return r;
}

void expectNear(const std::array<float, 3>& a, std::array<float, 3> b, float eps = 1e-5f) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], eps) << "component " << k;
}

void expectIdentity(const Zarnik::MATRIX44_T& m) {
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.m[i][k], i == k ? 1.0f : 0.0f, 1e-5f) << i << "," << k;
    }
}

bool finite(const Zarnik::MATRIX44_T& m) {
    for (const auto& row : m.m) {
        for (float v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    return true;
}

// Sine and cosine of 45 degrees. A quaternion holds half the angle, so z = w = kHalf is a turn of
// 90 degrees.
const float kHalf = std::sqrt(0.5f);

TEST(ModelJoints, AnimatedJointBuildsScaleRotationTranslationAndItsInverse) {
    MDL_DESC_T d;
    MDL_JOINT_T j = joint("Arm");
    j.rotation = {0.0f, 0.0f, kHalf, kHalf};  // 90 degrees about z
    j.scale = {2.0f, 1.0f, 1.0f};
    j.translation = {1.0f, 2.0f, 3.0f};
    d.joints.push_back(j);
    Zarnik::CModel model(load(d));
    const Zarnik::JOINT_INSTANCE_T& arm = model.getJoint(0);
    // The x axis turns onto y (scaled by 2), then moves by the translation.
    expectNear(through(arm.world, 1, 0, 0), {1.0f, 4.0f, 3.0f});
    // The y axis turns onto -x with length 1, giving (-1, 0, 0) + (1, 2, 3). Rotating before
    // scaling would have doubled it to -2, so this line fixes the order of the two steps.
    expectNear(through(arm.world, 0, 1, 0), {0.0f, 2.0f, 3.0f});
    expectIdentity(Zarnik::multiply44(arm.world, arm.inverse));
}

TEST(ModelJoints, ChildrenFollowTheirParent) {
    MDL_DESC_T d;
    MDL_JOINT_T root = joint("Root");
    root.translation = {5.0f, 0.0f, 0.0f};
    d.joints.push_back(root);
    MDL_JOINT_T fixed = joint("Fixed", 0, 2);
    fixed.fixedWorld = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    // Must really undo fixedWorld, since the last check multiplies the two after both have gone
    // through the parent.
    fixed.fixedInverse = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    d.joints.push_back(fixed);
    MDL_JOINT_T animated = joint("Hand", 0);
    animated.translation = {0.0f, 0.0f, 2.0f};
    d.joints.push_back(animated);
    ANM_DESC_T anim;
    anim.frameCount = 1;
    // One frame needs two keys, one at its start and one at its end, so x goes from 5 to 9.
    anim.tracks.push_back(yoha::test::track("Root:t", 3, {5, 0, 0, 9, 0, 0}));
    const std::vector<uint8_t> animBytes = writeAnimation(anim);
    const Zarnik::CAnimation animation(animBytes.data(), animBytes.size());

    Zarnik::CModel model(load(d));
    // Nothing has been computed by hand yet, so the constructor must already have placed the
    // joints: 5 in x from the root, 1 in y from the fixed matrix.
    expectNear(through(model.getJoint(1).world, 0, 0, 0), {5.0f, 1.0f, 0.0f});
    expectNear(through(model.getJoint(2).world, 0, 0, 0), {5.0f, 0.0f, 2.0f});
    // The fixed joint's stored matrices go through the parent step too.
    animation.apply(model, 60.0f, 60.0f);
    // Carries the sampled values into the matrices, so it has to follow apply. Frame 60 lies past
    // this clip's single frame, which leaves the root at its last key, x = 9.
    model.computeJointTransforms();
    expectNear(through(model.getJoint(1).world, 0, 0, 0), {9.0f, 1.0f, 0.0f});
    expectNear(through(model.getJoint(2).world, 0, 0, 0), {9.0f, 0.0f, 2.0f});
    expectIdentity(Zarnik::multiply44(model.getJoint(1).world, model.getJoint(1).inverse));
}

TEST(ModelJoints, CompensationUndoesTheParentScaleByItsWeight) {
    struct Case {
        float parentScale;
        float weight;
        float expectedX;  // where the child's unit x lands, relative to the child's origin
    };
    // The cases fit k = 1 + weight * (1 / scale - 1), with the child's x landing at scale * k. For
    // scale 2 and weight 0.5, k = 1 - 0.25 = 0.75 and x = 1.5. Scale 0 has no reciprocal, so k
    // stays 1 and x is 0.
    const Case cases[] = {
        {2.0f, 1.0f, 1.0f},  // fully compensated
        {2.0f, 0.0f, 2.0f},  // not at all: plain inheritance
        {2.0f, 0.5f, 1.5f},  // k = 0.75
        {0.0f, 1.0f, 0.0f},  // a parent scaled to nothing: k = 1, no NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.parentScale << " weight " << c.weight);
        MDL_DESC_T d;
        MDL_JOINT_T parent = joint("P");
        parent.scale = {c.parentScale, 1.0f, 1.0f};
        d.joints.push_back(parent);
        MDL_JOINT_T child = joint("C", 0, 3);
        child.compensation = c.weight;
        d.joints.push_back(child);
        // A grandchild, so that a NaN or infinity made in the compensated joint would also be seen
        // further down the chain.
        d.joints.push_back(joint("G", 1));
        Zarnik::CModel model(load(d));
        // Subtracting the transformed origin removes any translation and leaves only the scale
        // along x.
        const auto origin = through(model.getJoint(1).world, 0, 0, 0);
        const auto x = through(model.getJoint(1).world, 1, 0, 0);
        EXPECT_NEAR(x[0] - origin[0], c.expectedX, 1e-5f);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(finite(model.getJoint(i).world)) << "joint " << i;
            EXPECT_TRUE(finite(model.getJoint(i).inverse)) << "joint " << i;
        }
    }
}

TEST(ModelJoints, ZeroScaleGivesZeroInTheInverseInsteadOfInfinity) {
    MDL_DESC_T d;
    MDL_JOINT_T hidden = joint("Hidden");
    hidden.scale = {0.0f, 0.0f, 0.0f};
    hidden.translation = {1.0f, 1.0f, 1.0f};
    d.joints.push_back(hidden);
    d.joints.push_back(joint("Child", 0));
    Zarnik::CModel model(load(d));
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(finite(model.getJoint(i).world));
        EXPECT_TRUE(finite(model.getJoint(i).inverse));
    }
    // A zero scale collapses every point onto the parent's translation, so (3, 4, 5) must land on
    // (1, 1, 1).
    expectNear(through(model.getJoint(1).world, 3, 4, 5), {1.0f, 1.0f, 1.0f});
}

TEST(ModelJoints, NameLookupMatchesWholeNamesOnly) {
    MDL_DESC_T d;
    for (const char* name : {"Spine", "Arm", "ArmL", "Head"})
        d.joints.push_back(joint(name, d.joints.empty() ? kMdlNone : 0));
    Zarnik::CModel model(load(d));
    // The misses are close to real names: a shorter prefix, a longer name, an empty one and one in
    // the wrong case. All must give -1 and not the nearest match.
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"Spine", 0}, {"Arm", 1},      {"ArmL", 2}, {"Head", 3},
                 {"Ar", -1},   {"ArmLong", -1}, {"", -1},    {"arm", -1}};
    for (const auto& c : cases) EXPECT_EQ(model.findJointIndex(c.name), c.index) << c.name;
}

TEST(ModelInstance, BuildsMaterialsMeshesAndTablesFromTheData) {
    const uint8_t red[4] = {255, 0, 0, 255};
    MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("Quad", -1, 1, 1, -1, red, true)});
    d.materials[0].animatedColor = true;
    d.materials[0].color = {0.5f, 0.25f, 1.0f, 1.0f};
    d.records48 = 2;
    d.collisionJoints = {0};
    d.records40 = 1;
    MDL_MESH_T morphed = yoha::test::rectangle("Morph", -1, 1, 1, -1, red, true);
    // Bit 1 marks the mesh as morphed. This is the mesh that makes hasSkinnedOrMorphed true, and
    // its instance must receive a weight array.
    morphed.flags |= 1;
    morphed.morphCount = 2;
    morphed.skinData.resize(3 * 4 * 24);  // base and two targets of four vertices
    d.meshes.push_back(morphed);
    auto data = load(d);
    Zarnik::CModel model(data);

    EXPECT_EQ(model.getMaterialCount(), 1u);
    const Zarnik::MATERIAL_INSTANCE_T& m = model.getMaterial(0);
    // The material points into the model's value buffer, so whatever is written to that channel
    // shows in the material without a further copy.
    EXPECT_EQ(m.color, model.getValues() + data->getChannels()[5].first);  // the colour channel
    EXPECT_FLOAT_EQ(m.color[1], 0.25f);
    // Index 1 is one past the end. It yields an empty material that callers can still read, and
    // not the last real one.
    const Zarnik::MATERIAL_INSTANCE_T& past = model.getMaterial(1);
    EXPECT_EQ(past.viewCount, 0u);
    EXPECT_EQ(past.shader, nullptr);
    EXPECT_NE(&past, &m);

    EXPECT_EQ(model.getMeshCount(), 2u);
    EXPECT_TRUE(model.hasSkinnedOrMorphed());
    EXPECT_NE(model.getMesh(1).morphWeights, nullptr);
    EXPECT_EQ(data->getRecord48Count(), 2u);
    EXPECT_EQ(data->getCollisionMeshCount(), 1u);
    EXPECT_EQ(model.getCollisionMeshes()[0], data->getCollisionMesh(0));
    // The single record of this kind takes the last float of the value buffer.
    EXPECT_EQ(model.getRecord40Values()[0], model.getValues() + model.getValueCount() - 1);
    EXPECT_EQ(data->findMesh("Morph"), 1);
    EXPECT_EQ(data->findMesh("Mor"), -1);
}

// --- animation ------------------------------------------------------------------------

struct AnimFixture {
    std::shared_ptr<Zarnik::CModelData> data;
    std::unique_ptr<Zarnik::CModel> model;
    std::unique_ptr<Zarnik::CAnimation> animation;

    AnimFixture() {
        MDL_DESC_T d;
        // Each channel serves one case: v interpolates, q and zero are quaternions, c is a single
        // float, missing has no track and wide gets a track that is too narrow. The initial values
        // differ from the track values, so it shows which of the two was used.
        d.channels = {{"v", false, {-1, -1, -1}}, {"q", true, {0, 0, 0, 1}},  {"zero", true, {0, 0, 0, 1}},
                      {"c", false, {-2}},         {"missing", false, {7, 8}}, {"wide", false, {4, 4, 4}}};
        data = load(d);
        model = std::make_unique<Zarnik::CModel>(data);
        ANM_DESC_T a;
        a.frameRate = 30.0f;
        a.frameCount = 30;
        std::vector<float> v;
        // Thirty frames need 31 keys. Key i is (i, 2i, 3i), so sampling at any frame f must give
        // (f, 2f, 3f).
        for (int i = 0; i <= 30; ++i) v.insert(v.end(), {float(i), 2.0f * i, 3.0f * i});
        a.tracks.push_back(yoha::test::track("v", 3, v));
        // The final 0 makes a track with a single key that holds for the whole clip. This
        // quaternion has length 5 and is not normalised on purpose.
        a.tracks.push_back(yoha::test::track("q", 4, {0, 0, 3, 4}, 0));
        // A quaternion of length 0 cannot be normalised; dividing by its length would give NaN.
        a.tracks.push_back(yoha::test::track("zero", 4, {0, 0, 0, 0}, 0));
        a.tracks.push_back(yoha::test::track("c", 1, {5}, 0));
        a.tracks.push_back(yoha::test::track("wide", 2, {1, 1}, 0));  // the channel has 3
        const std::vector<uint8_t> bytes = writeAnimation(a);
        animation = std::make_unique<Zarnik::CAnimation>(bytes.data(), bytes.size());
    }
    // Finds the channel by exact name and returns a pointer into the live values, so a pointer
    // taken before an apply sees the result. An unknown name gives nullptr, which the tests do not
    // check.
    const float* channel(const char* name) const {
        for (const Zarnik::CHANNEL_T& c : data->getChannels()) {
            if (c.name == name) return model->getValues() + c.first;
        }
        return nullptr;
    }
    void fill(float value) {
        std::fill(model->getValues(), model->getValues() + model->getValueCount(), value);
    }
};

TEST(ModelAnimation, ApplySamplesEveryChannel) {
    struct Case {
        const char* name;
        float frame;
        float rate;
        std::array<float, 3> v;
    };
    // The sampled position is frame * 30 / rate, held within 0 to 30, because the clip runs at 30
    // frames per second. Frame 10 on a timeline of 60 becomes position 5 and gives (5, 10, 15);
    // frame 60 becomes 30, the last key.
    const Case cases[] = {
        {"before the start: the first key", -5.0f, 30.0f, {0, 0, 0}},
        {"at zero", 0.0f, 30.0f, {0, 0, 0}},
        {"past the end: the last key", 100.0f, 30.0f, {30, 60, 90}},
        {"exactly the end", 30.0f, 30.0f, {30, 60, 90}},
        {"a fraction interpolates", 2.5f, 30.0f, {2.5f, 5.0f, 7.5f}},
        {"30 fps on the 60 timeline", 10.0f, 60.0f, {5, 10, 15}},
        {"30 fps on the 60 timeline, its end", 60.0f, 60.0f, {30, 60, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimFixture f;
        // Overwrites the initial values too, so the 7, 8 and 4 expected below can only come from
        // apply putting them back.
        f.fill(99.0f);
        f.animation->apply(*f.model, c.frame, c.rate);
        const float* v = f.channel("v");
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.v[k], 1e-4f);
        const float* q = f.channel("q");
        EXPECT_FLOAT_EQ(q[2], 0.6f);  // (0, 0, 3, 4) normalised
        EXPECT_FLOAT_EQ(q[3], 0.8f);
        const float* zero = f.channel("zero");
        for (int k = 0; k < 4; ++k) EXPECT_EQ(zero[k], 0.0f);
        EXPECT_EQ(f.channel("c")[0], 5.0f);
        EXPECT_EQ(f.channel("missing")[0], 7.0f);  // initial values
        EXPECT_EQ(f.channel("missing")[1], 8.0f);
        EXPECT_EQ(f.channel("wide")[0], 4.0f);  // a track of the wrong width counts as missing
    }
}

TEST(ModelAnimation, PartialAppliesLeaveChannelsWithoutATrack) {
    struct Case {
        const char* name;
        float weight;  // < 0: applyOver
        float v0;      // channel v[0] after, from 10 toward the sample 10 at frame 5 (x = 5)
        std::array<float, 4> q;
    };
    // The sampled quaternion (0, 0, 0.6, 0.8) has a half angle of atan2(0.6, 0.8), about 36.87
    // degrees. Slerp from the identity at 0.5 halves that, giving about 0.316 and 0.949. A plain
    // lerp without normalising would give 0.3 and 0.9.
    const float s = std::sin(std::atan2(0.6f, 0.8f) / 2.0f), c = std::cos(std::atan2(0.6f, 0.8f) / 2.0f);
    // v[0] starts at 1 and its sample at frame 5 is 5, so weight 0.5 gives 1 + 0.5 * 4 = 3.
    const Case cases[] = {
        {"applyOver", -1.0f, 5.0f, {0, 0, 0.6f, 0.8f}},
        {"blended 1 is applyOver", 1.0f, 5.0f, {0, 0, 0.6f, 0.8f}},
        {"blended 0 changes nothing", 0.0f, 1.0f, {0, 0, 0, 1}},
        {"blended 0.5: lerp and slerp halfway", 0.5f, 3.0f, {0, 0, s, c}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        AnimFixture f;
        f.fill(1.0f);
        // The fill left all four components at 1. Clearing the first three makes the identity,
        // with w still 1, which the slerp needs as its starting rotation.
        float* q = const_cast<float*>(f.channel("q"));
        q[0] = q[1] = q[2] = 0.0f;  // identity
        if (cs.weight < 0.0f) {
            f.animation->applyOver(*f.model, 5.0f, 30.0f);
        } else {
            f.animation->applyBlended(*f.model, 5.0f, 30.0f, cs.weight);
        }
        EXPECT_NEAR(f.channel("v")[0], cs.v0, 1e-5f);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], cs.q[k], 1e-5f) << k;
        // This is the difference from apply, which would have restored the initial 7 here and the
        // 4 below.
        EXPECT_EQ(f.channel("missing")[0], 1.0f);  // untouched
        EXPECT_EQ(f.channel("wide")[0], 1.0f);
    }
}

TEST(ModelAnimation, ATrackOfTheWrongWidthIsReportedOnce) {
    AnimFixture f;
    // The capture must be closed by GetCapturedStdout before the checks, or their own output would
    // be swallowed with it.
    testing::internal::CaptureStdout();
    f.animation->apply(*f.model, 1.0f, 60.0f);
    f.animation->apply(*f.model, 2.0f, 60.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    // Two applies met the same mismatched track, yet it counts once.
    EXPECT_EQ(f.animation->getWidthMismatchCount(), 1u);
    EXPECT_NE(out.find("wide"), std::string::npos) << out;
}

// --- damaged images ---------------------------------------------------------------------

std::vector<uint8_t> goodModel(MDL_LAYOUT_T* layout) {
    const uint8_t white[4] = {255, 255, 255, 255};
    MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("Quad", -1, 1, 1, -1, white, true)});
    // The second joint gives the parent order something to violate. The texture, the embedded
    // animation and the collision mesh likewise give the damage cases a filled table to break.
    d.joints.push_back(joint("Child", 0));
    d.textures = {"Tex_Diffuse"};
    d.materials[0].textures = {0};
    ANM_DESC_T a;
    a.frameCount = 2;
    a.tracks.push_back(yoha::test::track("Root:t", 3, {0, 0, 0, 1, 1, 1, 2, 2, 2}));
    d.animation = a;
    d.collisionJoints = {1};
    return writeModel(d, layout);
}

// The self-relative offset stored at `at`.
int64_t readAt(const std::vector<uint8_t>& bytes, uint64_t at) {
    // Copied with memcpy because the position need not be aligned for an int64_t. The offset
    // counts from its own field, so the target lies at at + readAt(bytes, at).
    int64_t v;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
}

// Callers name T because it sets how many bytes are overwritten: poke<uint16_t> changes two and
// leaves the neighbouring field alone. The write is not bounds checked, so at + sizeof(T) must
// stay inside bytes.
template <class T>
void poke(std::vector<uint8_t>& bytes, uint64_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

TEST(ModelImages, DamagedImagesThrowNamingTheTable) {
    MDL_LAYOUT_T l;
    const std::vector<uint8_t> good = goodModel(&l);
    // Without this, a flaw in the undamaged image could make every case below throw and seem to
    // pass.
    ASSERT_NO_THROW(Zarnik::CModelData(good.data(), good.size()));
    namespace mdl = Zarnik::mdl;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* table;
    };
    // The layout holds file positions, while the image size counts from the image start, so
    // l.joints - l.image + 40 ends the image 40 bytes into the joint table. Many values are the
    // first bad one: index 4 for four vertices, material 1 for a single material. The count 1 <<
    // 62 is chosen because multiplying it by a record size of 24 wraps to 0 in 64 bits, which
    // would pass a plain size check.
    const Case cases[] = {
        {"file cut inside its header", [](auto& b) { b.resize(0x20); }, "header"},
        {"file cut inside the model image", [&](auto& b) { b.resize(l.image + 0x100); }, "model image"},
        {"image ends inside the joints",
         [&](auto& b) { poke<uint64_t>(b, mdl::FILE_IMAGE_SIZE, l.joints - l.image + 40); }, "joints"},
        {"image ends inside the materials",
         [&](auto& b) { poke<uint64_t>(b, mdl::FILE_IMAGE_SIZE, l.materials - l.image + 60); }, "materials"},
        {"image ends inside the meshes",
         [&](auto& b) { poke<uint64_t>(b, mdl::FILE_IMAGE_SIZE, l.meshes - l.image + 50); }, "meshes"},
        {"joint table offset past the end",
         [&](auto& b) { poke<int64_t>(b, l.image + mdl::JOINTS, 1 << 30); }, "joints"},
        {"negative offset before the image",
         [&](auto& b) { poke<int64_t>(b, l.image + mdl::MESHES, -(1 << 20)); }, "meshes"},
        {"count times size overflows",
         [&](auto& b) { poke<uint64_t>(b, l.image + mdl::CHANNELS + 8, uint64_t(1) << 62); },
         "value channels"},
        {"a parent after its child", [&](auto& b) { poke<uint32_t>(b, l.joints + mdl::JOINT_PARENT, 1); },
         "joint parents"},
        {"a joint its own parent",
         [&](auto& b) { poke<uint32_t>(b, l.joints + mdl::JOINT_SIZE + mdl::JOINT_PARENT, 1); },
         "joint parents"},
        {"joint values past the value buffer",
         [&](auto& b) { poke<uint32_t>(b, l.joints + mdl::JOINT_VALUE_INDEX, 1000); }, "joint values"},
        {"a channel of five floats", [&](auto& b) { poke<uint16_t>(b, l.channels + 20, 5); },
         "value channels"},
        {"a channel name without its NUL", [&](auto& b) { poke<uint64_t>(b, l.channels + 8, 100000); },
         "value channels"},
        {"a material texture past the table",
         [&](auto& b) {
             // The material stores an offset to its texture indices, so the damage follows it and
             // changes the first index itself. The model has one texture, which makes 5 out of
             // range.
             const uint64_t at = l.materials + mdl::MATERIAL_TEXTURES;
             poke<uint32_t>(b, at + readAt(b, at), 5);
         },
         "material textures"},
        {"a mesh material past the table",
         [&](auto& b) { poke<uint32_t>(b, l.meshes + mdl::MESH_MATERIAL, 1); }, "meshes"},
        {"an index past the vertices", [&](auto& b) { poke<uint16_t>(b, l.firstIndex + 2, 4); },
         "index data"},
        {"more vertices than the data holds",
         [&](auto& b) { poke<uint32_t>(b, l.meshes + mdl::MESH_VERTEX_COUNT, 5); }, "vertex data"},
        {"collision vertices past the image",
         [&](auto& b) { poke<uint32_t>(b, l.collisionMeshes + 24 + 8, 1u << 20); }, "collision meshes"},
        {"collision edges at an offset past the end",
         [&](auto& b) {
             // The count is set to 1 as well, so that the table is not empty and its bad offset
             // has to be followed.
             poke<int64_t>(b, l.collisionMeshes + 56, 1 << 30);
             poke<uint32_t>(b, l.collisionMeshes + 56 + 8, 1);
         },
         "collision meshes"},
        {"a collision triangle naming a vertex the mesh lacks",
         [&](auto& b) { poke<uint32_t>(b, l.collisionMeshes + 40 + 8, 1); }, "collision meshes"},
        {"embedded animation cut short", [&](auto& b) { poke<uint64_t>(b, mdl::FILE_ANIMATION_SIZE, 0x10); },
         "header"},
        {"embedded animation past the file",
         [&](auto& b) { poke<uint64_t>(b, mdl::FILE_ANIMATION_SIZE, b.size()); }, "embedded animation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case damages a fresh copy, so no damage carries over to the next one.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        // An exact-size copy, so AddressSanitizer sees any read past the end.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size()]);
        std::memcpy(exact.get(), bad.data(), bad.size());
        try {
            Zarnik::CModelData data(exact.get(), bad.size());
            ADD_FAILURE() << "no exception";
        } catch (const Zarnik::CGraphicsException& e) {
            // The message must contain the table name; an exception from some other check would
            // not prove that this damage was found.
            EXPECT_NE(std::string(e.what()).find(c.table), std::string::npos) << e.what();
            EXPECT_EQ(e.getCode(), 13);
        }
    }
}

TEST(ModelImages, DamagedAnimationsThrowNamingTheTable) {
    ANM_DESC_T a;
    a.frameCount = 3;
    a.tracks.push_back(yoha::test::track("t", 2, {0, 0, 1, 1, 2, 2, 3, 3}));
    const std::vector<uint8_t> good = writeAnimation(a);
    namespace mdl = Zarnik::mdl;
    // Position of the first track record, taken from the undamaged image. It stays valid in the
    // copies because the cases that use it change only bytes inside that record.
    const uint64_t track = mdl::ANIM_TRACKS + readAt(good, mdl::ANIM_TRACKS);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* table;
    };
    // Three frames need the four keys present, so a count of 4 is the smallest that fails. The
    // count 0xFFFFFFFF matters because adding 1 in 32 bits gives 0, which would make no keys at
    // all look sufficient.
    const Case cases[] = {
        {"cut inside the header", [](auto& b) { b.resize(0x10); }, "header"},
        {"playback block past the end", [](auto& b) { poke<uint64_t>(b, mdl::ANIM_PLAYBACK, b.size() - 8); },
         "playback block"},
        {"tracks past the end", [](auto& b) { poke<uint64_t>(b, mdl::ANIM_TRACKS + 8, 1000); }, "tracks"},
        {"more frames than keys", [](auto& b) { poke<uint32_t>(b, mdl::ANIM_FRAMES, 4); }, "track keys"},
        {"a huge frame count", [](auto& b) { poke<uint32_t>(b, mdl::ANIM_FRAMES, 0xFFFFFFFFu); },
         "track keys"},
        {"five floats per key", [&](auto& b) { poke<uint16_t>(b, track + mdl::TRACK_FLOATS, 5); }, "tracks"},
        {"an unknown track kind", [&](auto& b) { poke<uint16_t>(b, track + mdl::TRACK_KIND, 2); }, "tracks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        // Allocated at exactly the damaged size, as in the model test, so a read past the end
        // touches memory outside the block.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size()]);
        std::memcpy(exact.get(), bad.data(), bad.size());
        try {
            Zarnik::CAnimation animation(exact.get(), bad.size());
            ADD_FAILURE() << "no exception";
        } catch (const Zarnik::CGraphicsException& e) {
            EXPECT_NE(std::string(e.what()).find(c.table), std::string::npos) << e.what();
        }
    }
}

}  // namespace

// --- skin and morph data ----------------------------------------------------------------

namespace skin_fixture {

// Format 20: colour in slot 0, position and normal in slot 1.
constexpr uint32_t kSkinFormat = 20;

// Builds a mesh whose vertex stream holds only colour; position and normal go into the skin data
// through packSkin. All indices are 0, which is valid for any mesh with a vertex, so the index
// check cannot be the one that throws.
MDL_MESH_T skinnedMesh(const std::vector<MDL_SKIN_VERTEX_T>& vertices) {
    MDL_MESH_T m;
    m.name = "Skin";
    m.format = kSkinFormat;
    m.vertexCount = static_cast<uint32_t>(vertices.size());
    m.vertices =
        packVertices(kSkinFormat, std::vector<std::vector<float>>(vertices.size(), {255, 255, 255, 255}));
    m.indices.assign(vertices.size(), 0);
    packSkin(m, vertices, false);
    return m;
}

MDL_DESC_T skinnedModel(uint32_t skinJoints, const std::vector<MDL_SKIN_VERTEX_T>& vertices) {
    MDL_DESC_T d = yoha::test::meshModel({skinnedMesh(vertices)});
    // All slots name joint 0, because only their number matters here: a vertex may use slots 0 to
    // skinJoints - 1.
    d.skinJoints.assign(skinJoints, 0);
    return d;
}

// Joints left out of the braces become 0, so vertex(1, {4}) means slots 4, 0, 0, 0.
MDL_SKIN_VERTEX_T vertex(uint32_t influences, std::array<uint8_t, 4> joints) {
    MDL_SKIN_VERTEX_T v;
    v.influences = influences;
    v.joints = joints;
    v.weights = {0.25f, 0.25f, 0.25f, 0.25f};
    return v;
}

MDL_DESC_T morphedModel(uint32_t vertexCount, uint32_t targets, size_t floats) {
    MDL_MESH_T m;
    m.name = "Morph";
    m.format = kSkinFormat;
    m.vertexCount = vertexCount;
    m.vertices =
        packVertices(kSkinFormat, std::vector<std::vector<float>>(vertexCount, {255, 255, 255, 255}));
    m.indices.assign(vertexCount, 0);
    std::vector<std::vector<float>> deltas(targets, std::vector<float>(size_t(vertexCount) * 6, 0.0f));
    packMorph(m, std::vector<float>(size_t(vertexCount) * 6, 0.0f), deltas);
    // packMorph has written complete data by now; this cuts it to the size the case asks for. A
    // full set is (targets + 1) * vertexCount * 6 floats, so two targets of three vertices need 54
    // and the failing case keeps 53.
    m.skinData.resize(floats * 4);
    MDL_DESC_T d = yoha::test::meshModel({m});
    return d;
}

}  // namespace skin_fixture

TEST(ModelImages, DamagedSkinAndMorphDataAreRefused) {
    using namespace skin_fixture;
    const std::vector<MDL_SKIN_VERTEX_T> all = {vertex(1, {0}), vertex(2, {1, 0}), vertex(3, {0, 1, 2}),
                                                vertex(4, {3, 2, 1, 0})};
    struct Case {
        const char* name;
        MDL_DESC_T desc;
        const char* table;  // nullptr: loads
    };
    MDL_DESC_T shortSkin = skinnedModel(4, all);
    // A vertex takes 28 bytes with one influence and 4 more for each further one. The four groups
    // come to 136 bytes, and 135 leaves the last one incomplete.
    shortSkin.meshes[0].skinData.resize(28 + 32 + 36 + 40 - 1);
    // With two skin joints the limit is slot 1. The bytes 9 and 200 exceed it but lie beyond the
    // influence counts 1 and 2, so the image must load.
    MDL_DESC_T unusedByte = skinnedModel(2, {vertex(1, {1, 9, 9, 9}), vertex(2, {1, 0, 200, 200})});
    // The list in all uses slots up to 3, so four skin joints are just enough and three are one
    // too few. Cases that load stand beside those that fail, which pins each limit from both
    // sides.
    const Case cases[] = {
        {"every group fits", skinnedModel(4, all), nullptr},
        {"the last group one byte short", shortSkin, "skin data"},
        {"a slot at the skin joint count", skinnedModel(3, all), "skin data"},
        {"a slot past every joint in a 1-influence vertex", skinnedModel(4, {vertex(1, {4})}), "skin data"},
        {"slot bytes past the influence count are not read", unusedByte, nullptr},
        {"base and two targets fit", morphedModel(3, 2, 3 * 3 * 6), nullptr},
        {"the last target one float short", morphedModel(3, 2, 3 * 3 * 6 - 1), "morph data"},
        {"no data for a morphed mesh", morphedModel(3, 0, 0), "morph data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = writeModel(c.desc);
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        std::memcpy(exact.get(), bytes.data(), bytes.size());
        try {
            Zarnik::CModelData data(exact.get(), bytes.size());
            // Reached only when loading succeeded, which is right just for the cases without a
            // table name.
            EXPECT_EQ(c.table, nullptr) << "no exception";
        } catch (const Zarnik::CGraphicsException& e) {
            // Stops the test before find is given a null pointer, which std::string does not
            // allow.
            ASSERT_NE(c.table, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.table), std::string::npos) << e.what();
        }
    }
}
