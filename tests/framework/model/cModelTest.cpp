/*
 * Checks a model instance from construction to its per-frame update, on small models built in
 * memory or written to the test's file system. Construction picks shaders, sorts meshes into draw
 * lists and makes wind or dynamic bones where the data asks for them. Updates then apply transform
 * offsets, root motion, scrolling, fades and options. Several tests run two or more updates
 * because the first one sets a starting point or does the setup. Problems in the data are expected
 * as log lines and null results, not exceptions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/ModelShader.h"
#include "framework/model/ModelInstanceSupport.h"
#include "graphics/cTexture.h"
#include "graphics/iModelShader.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "model/cModel.h"
#include "model/cWind.h"
#include "texture/TexturePack.h"

namespace {

using namespace yoha::tools;
using Vx::cModel;
using Vx::Matrix;
using Vx::Vec4;
using yoha::test::contains;
using Offset = Vx::cModel::TRANSFORM_OFFSET_T;

// Matrices are stored for row vectors, so r3 holds the translation.
void expectRow(const Vec4& row, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(row.x, x);
    EXPECT_FLOAT_EQ(row.y, y);
    EXPECT_FLOAT_EQ(row.z, z);
    EXPECT_FLOAT_EQ(row.w, w);
}

void expectIdentity(const Matrix& m) {
    expectRow(m.r0, 1, 0, 0, 0);
    expectRow(m.r1, 0, 1, 0, 0);
    expectRow(m.r2, 0, 0, 1, 0);
    expectRow(m.r3, 0, 0, 0, 1);
}

// One mode serves translation, rotation and scale alike. The defaults change nothing: no
// translation, scale 1 and the identity quaternion, with w last.
Offset offset(int32_t id, uint8_t mode, Vx::Vec3 trans = {}, Vx::Vec3 scale = {1, 1, 1},
              std::array<float, 4> rot = {0, 0, 0, 1}) {
    Offset o;
    o.mId = id;
    o.mTransMode = o.mRotMode = o.mScaleMode = mode;
    o.mTrans = trans;
    o.mScale = scale;
    for (int i = 0; i < 4; ++i) o.mRot[i] = rot[i];
    return o;
}

class ModelInstance : public yoha::test::ModelInstanceFixture {
protected:
    // Materials "Opaque" (blend 0) and "Clear" (blend 2); meshes in the given materials with
    // the given draw-order keys.
    static MDL_DESC_T meshes(const std::vector<std::pair<uint32_t, int32_t>>& materialAndKey) {
        const uint8_t white[4] = {255, 255, 255, 255};
        MDL_DESC_T d = yoha::test::meshModel({});
        // The builder already supplies the first material, so it is renamed here and "Clear"
        // becomes index 1.
        d.materials[0].name = "Opaque";
        MDL_MATERIAL_T clear;
        clear.name = "Clear";
        // Blend 2 sends a mesh to the translucent list, while blend 0 keeps it in the opaque one.
        clear.blend = 2;
        d.materials.push_back(clear);
        int n = 0;
        for (const auto& [material, key] : materialAndKey) {
            MDL_MESH_T m =
                yoha::test::rectangle("M" + std::to_string(n++), -1, 1, 1, -1, white, true, material);
            m.drawOrder = key;
            d.meshes.push_back(m);
        }
        return d;
    }
};

TEST_F(ModelInstance, Construction) {
    {
        // Registered shaders replace the device one from index 1 on.
        Vx::sShader shaders;
        // This shader is added first and so takes index 0. The material that names it still gets
        // the device shader, unlike the one that names "Toon" at index 1.
        shaders.add("Constant", new Vx::iModelShader);
        auto* toon = new Vx::iModelShader;
        shaders.add("Toon", toon);
        MDL_DESC_T d = meshes({{0, 0}});
        d.materials[0].shader = "Toon";
        d.materials[1].shader = "Constant";
        MDL_MATERIAL_T unknown;
        unknown.name = "Other";
        unknown.shader = "Unknown";
        d.materials.push_back(unknown);
        auto model = makeModel(d);
        EXPECT_EQ(model->getMaterial(0).shader, toon);
        EXPECT_EQ(model->getMaterial(1).shader, Zarnik::getDefaultModelShader());
        // A name that is not registered falls back to the device shader instead of leaving null.
        EXPECT_EQ(model->getMaterial(2).shader, Zarnik::getDefaultModelShader());
        EXPECT_EQ(model->mMaterials[0].mName.view(), "Opaque");
        EXPECT_EQ(model->mMaterials[1].mBlendMode, 2u);
    }
    struct ListCase {
        const char* name;
        std::vector<std::pair<uint32_t, int32_t>> meshes;
        std::vector<uint16_t> opaque, translucent;
    };
    // In the first case the opaque meshes 0, 2 and 4 have keys 5, 1 and 4, which gives the order
    // 2, 4, 0. In the second, the key of -1 on mesh 0 switches sorting off for both lists; sorted,
    // the opaque one would read 0, 4, 2.
    const std::vector<ListCase> lists = {
        {"sorted by key", {{0, 5}, {1, 3}, {0, 1}, {1, 2}, {0, 4}}, {2, 4, 0}, {3, 1}},
        {"file order when the first key is negative",
         {{0, -1}, {1, 3}, {0, 1}, {1, 2}, {0, 0}},
         {0, 2, 4},
         {1, 3}},
    };
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(meshes(c.meshes));
        EXPECT_EQ(model->mOpaqueMeshes, c.opaque);
        EXPECT_EQ(model->mTranslucentMeshes, c.translucent);
        // The draw records stay in file order, whatever the order of the two lists.
        EXPECT_EQ(model->mMeshDraws[1].mDrawOrder, c.meshes[1].second);
    }
    struct WindCase {
        float strength;
        bool wind;
    };
    // The size of the strength decides, not its sign: 0.00001 is just enough, 0.000009 is too
    // little and -0.5 makes wind.
    for (const WindCase& c : {WindCase{0.00001f, true}, WindCase{0.000009f, false}, WindCase{-0.5f, true}}) {
        MDL_DESC_T d = skeleton();
        // Entry 0 is the strength, and entries 3 to 5 are the period, the sway and the gust.
        d.modelParams = {c.strength, 0, 0, 40.0f, 0.25f, 0.5f};
        auto model = makeModel(d);
        EXPECT_EQ(model->mpWind != nullptr, c.wind) << c.strength;
        if (model->mpWind) {
            EXPECT_EQ(model->mpWind->mbEnable, 1);
            EXPECT_FLOAT_EQ(model->mpWind->mPeriod, 40.0f);
            EXPECT_FLOAT_EQ(model->mpWind->mSwayAmplitude, 0.25f);
            EXPECT_FLOAT_EQ(model->mpWind->mGustAmplitude, 0.5f);
        }
    }
    {
        // A joint with a simulated dynamic-bone kind brings the manager; the look-at's offset.
        MDL_LAYOUT_T layout;
        std::vector<uint8_t> bytes = writeModel(skeleton(), &layout);
        const uint64_t record = layout.joints + 80 + 0x28;  // joint 1's parameter pointer
        int64_t offset = 0;
        // The stored pointer counts from its own position, so the parameters start at record +
        // offset. The bytes are copied with memcpy because the buffer promises no alignment for
        // these types.
        std::memcpy(&offset, bytes.data() + record, sizeof(offset));
        const int32_t kind = 1;
        std::memcpy(bytes.data() + record + offset, &kind, sizeof(kind));
        auto model = std::make_shared<cModel>(
            std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()), nullptr);
        ASSERT_NE(model->getDynamicBoneManager(), nullptr);
        EXPECT_EQ(model->getDynamicBoneParams()[1].mKind, 1);
        // The table has one entry per joint: joint 1 owns bone 0 and -1 marks a joint without a
        // bone.
        EXPECT_EQ(model->getDynamicBoneManager()->mBoneOfJoint, (std::vector<int32_t>{-1, 0, -1, -1}));
        EXPECT_EQ(makeModel(skeleton())->getDynamicBoneManager(), nullptr);
        const Offset* look = model->createLookat("Arm");
        ASSERT_NE(model->getLookat(), nullptr);
        // "Arm" is joint 2, and the new offset starts with mode 0, scale 1 and no rotation.
        EXPECT_EQ(look->mId, 2);
        EXPECT_EQ(look->mTransMode, 0);
        EXPECT_FLOAT_EQ(look->mScale.x, 1.0f);
        EXPECT_FLOAT_EQ(look->mRot[3], 1.0f);
    }
    mark();
    // The skeleton has no materials or meshes. That is logged, but the model is still made, as
    // other tests rely on.
    makeModel(skeleton());
    EXPECT_TRUE(contains(logSinceMark(), "cModel: Material count is zero."));
    EXPECT_TRUE(contains(logSinceMark(), "cModel: Mesh count is zero."));
}

TEST_F(ModelInstance, Placement) {
    MDL_DESC_T d = skeleton();
    d.boundingSphere = {1.0f, 2.0f, 3.0f, 4.0f};
    auto model = makeModel(d);
    Matrix m = Matrix::identity;
    // The matrix turns by 90 degrees about z: x goes to y, and y goes to -x.
    m.r0 = Vec4(0, 1, 0, 0);
    m.r1 = Vec4(-1, 0, 0, 0);
    m.r3 = Vec4(10, 20, 30, 1);
    model->setMatrix(m);
    expectRow(model->getMatrix().r0, 0, 1, 0, 0);
    expectRow(model->getMatrix().r3, 10, 20, 30, 1);
    // The centre (1, 2, 3) turns into (-2, 1, 3) and is then moved by (10, 20, 30), giving (8, 21,
    // 33).
    const Vx::Vec3 c = model->getBoundingCenter();
    EXPECT_FLOAT_EQ(c.x, 10 - 2);
    EXPECT_FLOAT_EQ(c.y, 20 + 1);
    EXPECT_FLOAT_EQ(c.z, 30 + 3);

    model->mScale = {2, 1, 1};
    model->setMatrix(m);
    // The scale is applied before the matrix, so it doubles row 0 alone. Applied afterwards, it
    // would stretch r1 and the translation along x.
    expectRow(model->getMatrix().r0, 0, 2, 0, 0);
    expectRow(model->getMatrix().r1, -1, 0, 0, 0);
    expectRow(model->getMatrix().r3, 10, 20, 30, 1);

    // An unknown name gives the identity, so callers get a usable matrix, while findJoint returns
    // null for one.
    expectIdentity(model->getJointMatrix("Nobody"));
    model->update(Matrix::identity, 1.0f);
    model->mScale = {1, 1, 1};
    model->setMatrix(m);
    // No update has run since setMatrix, so the joint matrix has to take in the new placement by
    // itself.
    const Matrix root = model->getJointMatrix("Root");
    expectRow(root.r3, 10, 20, 30, 1);
    EXPECT_EQ(model->findJoint("Arm"), &model->getJoint(2));
    EXPECT_EQ(model->findJoint("Leg"), nullptr);
}

TEST_F(ModelInstance, TransformOffsetsStayOrderedByJoint) {
    auto model = makeModel(skeleton());
    // The ids 5 and 9 lie past the skeleton's four joints. They are accepted here, as the range is
    // checked in update.
    model->setTransformOffset(offset(5, 1));
    model->setTransformOffset(offset(2, 1));
    model->setTransformOffset(offset(9, 1));
    // Setting an id that is already present overwrites its entry, so the list holds one entry per
    // joint and the returned pointer is that entry.
    Offset* again = model->setTransformOffset(offset(5, 2, {1, 2, 3}));
    const auto ids = [&] {
        std::vector<int32_t> out;
        for (const Offset& o : model->getTransformOffsets()) out.push_back(o.mId);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 5, 9}));
    EXPECT_EQ(again, &model->getTransformOffsets()[1]);
    EXPECT_EQ(again->mTransMode, 2);
    model->removeTransformOffset(5);
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 9}));
    // Removing an id that is not in the list changes nothing.
    model->removeTransformOffset(7);
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 9}));
}

TEST_F(ModelInstance, TransformOffsetModes) {
    // The player flag matters because mode 0 combines with the current values when the model has a
    // player and replaces them when it has none.
    struct Case {
        const char* name;
        bool player;
        uint8_t mode;
        float trans, scale;
        float rot[4];
    };
    // The joint's own values: translation (1, 1, 1), scale 2, rotation 90 degrees about z.
    const float s = std::sqrt(0.5f);
    // Offset: translation 3, scale 4, rotation 90 degrees about x.
    const Case cases[] = {
        {"mode 0 without a player replaces", false, 0, 3.0f, 4.0f, {s, 0, 0, s}},
        {"mode 0 with a player adds, multiplies offset x current",
         true,
         0,
         4.0f,
         8.0f,
         {0.5f, -0.5f, 0.5f, 0.5f}},
        {"mode 1 replaces", true, 1, 3.0f, 4.0f, {s, 0, 0, s}},
        {"other modes leave the values", false, 7, 1.0f, 2.0f, {0, 0, s, s}},
    };
    // For the case that combines, 1 + 3 = 4 and 2 x 4 = 8. The product of offset (s, 0, 0, s) and
    // current (0, 0, s, s) is (0.5, -0.5, 0.5, 0.5); in the other order y would be +0.5, so the
    // sign fixes the order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDL_DESC_T d = skeleton();
        d.joints[2].translation = {1, 1, 1};
        d.joints[2].scale = {2, 2, 2};
        d.joints[2].rotation = {0, 0, s, s};
        auto model = makeModel(d);
        // No animation is played; the mere presence of a player changes what mode 0 does.
        if (c.player) model->createAnimation();
        model->setTransformOffset(offset(2, c.mode, {3, 3, 3}, {4, 4, 4}, {s, 0, 0, s}));
        // This offset must have no effect: the fixed joint is expected at x = 0 below, not 3.
        model->setTransformOffset(offset(3, 1, {3, 3, 3}));  // the fixed joint
        model->update(Matrix::identity, 1.0f);
        // In the joint's local values, index 1 is a scale, 4 to 7 are the rotation and 8 is the x
        // translation.
        const float* v = local(*model, "Arm");
        EXPECT_NEAR(v[8], c.trans, 1e-5f);
        EXPECT_NEAR(v[1], c.scale, 1e-5f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[4 + i], c.rot[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(model->getJoint(2).world.m[3][0], c.trans);
        EXPECT_FLOAT_EQ(model->getJoint(3).world.m[3][0], 0.0f);
    }
}

TEST_F(ModelInstance, InvalidTransformOffsetIdsWarnEveryUpdate) {
    auto model = makeModel(skeleton());
    model->setTransformOffset(offset(-1, 1));
    // Valid ids run from 0 to 3, so 4 is the first one past the end.
    model->setTransformOffset(offset(4, 1, {5, 5, 5}));  // the joint count
    mark();
    model->update(Matrix::identity, 1.0f);
    model->update(Matrix::identity, 1.0f);
    const std::string log = logSinceMark();
    size_t count = 0;
    // The search resumes one character after the last match, so a match is not counted twice.
    for (size_t at = log.find("cModel::update: TransformOffset Invalid Id"); at != std::string::npos;
         at = log.find("cModel::update: TransformOffset Invalid Id", at + 1)) {
        ++count;
    }
    // Two invalid offsets over two updates give four warnings. The offsets are not dropped after
    // the first.
    EXPECT_EQ(count, 4u);
}

TEST_F(ModelInstance, RootMotion) {
    // The track rises evenly from 0 to 30, which moves the joint by 1 on each axis per update.
    ANM_DESC_T a = ramp("Y:t", 30, 60.0f, 0.0f, 30.0f);
    Vx::cFileContents* entry = loadAnimation("Anm/Move.zkanm", a);
    auto model = makeModel(skeleton());
    ASSERT_TRUE(model->addAnimationData(1, entry));
    std::vector<Vx::Vec3> calls;
    model->setRootMotionCallback([&calls](cModel&, const Vx::Vec3& d) { calls.push_back(d); });
    EXPECT_EQ(model->getRootJoint(), 1);
    model->mScale = {2, 1, 0.5f};
    Vx::cAnimation::PLAY_PARAM_T p;
    p.mId = 1;
    model->createAnimation()->play(p);
    model->update(Matrix::identity, 1.0f);
    // The first update has no earlier position to compare with, so it reports no movement.
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(local(*model, "Y")[8], 0.0f);
    model->update(Matrix::identity, 1.0f);
    model->update(Matrix::identity, 1.0f);
    // Three updates give two differences. The step of (1, 1, 1) is multiplied by the model's
    // scale, hence (2, 1, 0.5).
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[0].x, 2.0f);
    EXPECT_FLOAT_EQ(calls[0].y, 1.0f);
    EXPECT_FLOAT_EQ(calls[0].z, 0.5f);
    // The movement goes to the callback and is taken out of the pose, or the model would move
    // twice.
    EXPECT_FLOAT_EQ(local(*model, "Y")[8], 0.0f);

    // No joint "Y": the hook is dropped.
    MDL_DESC_T d;
    d.joints.push_back(yoha::test::joint("Root"));
    auto plain = makeModel(d);
    plain->setRootMotionCallback([](cModel&, const Vx::Vec3&) {});
    EXPECT_EQ(plain->getRootJoint(), -1);
    EXPECT_FALSE(plain->mRootMotionHook);

    mark();
    // Null data is refused with a log line and a false result.
    EXPECT_FALSE(model->addAnimationData(2, nullptr));
    EXPECT_TRUE(contains(logSinceMark(), "cModel::addAnimationData:"));
}

TEST_F(ModelInstance, DisplaySwitchesDecideWhetherTheUpdateOwnsColourAndOpacity) {
    struct CASE {
        uint8_t mColorSwitch;
        uint8_t mFadeMarker;
    };
    // The four combinations show that the two switches act independently.
    for (const CASE c : {CASE{1, 1}, CASE{0, 1}, CASE{1, 0}, CASE{0, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "colour " << int(c.mColorSwitch) << " fade " << int(c.mFadeMarker));
        auto model = makeModel(meshes({{0, 0}}));
        EXPECT_EQ(model->mbColorSwitch, 1);
        EXPECT_EQ(model->mbFadeMarker, 1);
        model->mbColorSwitch = c.mColorSwitch;
        model->mbFadeMarker = c.mFadeMarker;
        // This is neither the default nor what update writes, so it shows whether the update
        // touched the colour.
        model->mColorScale = Vx::Vec3(0.5f, 0.25f, 2.0f);
        model->mAlpha.play(Vx::iEasing::Normal, 4.0f, Vx::iEasing::Linear, 0.0f, 1.0f, 0.0f, false);
        model->update(Matrix::identity, 1.0f);
        model->update(Matrix::identity, 1.0f);
        // With the switch on, the update puts the colour scale back to 1; with it off, the owner's
        // value stays.
        EXPECT_EQ(model->mColorScale, c.mColorSwitch ? Vx::Vec3(1, 1, 1) : Vx::Vec3(0.5f, 0.25f, 2.0f));
        if (c.mFadeMarker) {
            EXPECT_LT(model->mAlpha.mCurrent, 1.0f);
        } else {
            EXPECT_EQ(model->mAlpha.mCurrent, 1.0f) << "the opacity stays where its owner put it";
        }
    }
}

TEST_F(ModelInstance, MaterialsScrollFadeAndOverrides) {
    MDL_DESC_T d = meshes({{0, 0}, {1, 1}});
    auto model = makeModel(d);
    model->mMaterials[0].mParam.mScrollPeriods[0] = 4.0f;
    model->mMaterials[0].mParam.mScrollPeriods[2] = -2.0f;
    model->mAlpha.play(Vx::iEasing::Normal, 4.0f, Vx::iEasing::Linear, 0.0f, 1.0f, 0.0f, false);
    model->update(Matrix::identity, 1.0f);
    model->update(Matrix::identity, 1.0f);
    // The scroll grows by the time divided by the period: 2 / 4 = 0.5 and 2 / -2 = -1. A period of
    // 0 means no scrolling, not a division by zero.
    EXPECT_FLOAT_EQ(model->mMaterials[0].mScroll[0], 0.5f);
    EXPECT_FLOAT_EQ(model->mMaterials[0].mScroll[1], 0.0f);
    EXPECT_FLOAT_EQ(model->mMaterials[0].mScroll[2], -1.0f);
    EXPECT_LT(model->mAlpha.mCurrent, 1.0f);
    EXPECT_GT(model->mAlpha.mCurrent, 0.0f);

    // Overrides: the snapshot is taken at the first application and restores the look.
    auto records = model->createMaterialOw();
    // New records start as copies of the materials' present values, so a caller changes just what
    // it wants to override.
    EXPECT_FLOAT_EQ(records[0].mParam.mScrollPeriods[0], 4.0f);
    records[0].mColor[0] = 0.25f;
    records[0].mParam.mTextureSlots[0] = 3;
    assignRelString(records[0].mParam.mExtendNames[1], "Glow.zktex");
    // The count limits how many records are read, and materials past it keep their look.
    model->applyMaterialOw(records.get(), 1);  // the second material has no record
    ASSERT_NE(model->getMaterialOwSnapshot(), nullptr);
    EXPECT_FLOAT_EQ(model->mMaterials[0].mColor[0], 0.25f);
    EXPECT_EQ(model->mMaterials[0].mParam.mTextureSlots[0], 3);
    EXPECT_EQ(model->mMaterials[0].mParam.mExtendNames[1].view(), "Glow.zktex");
    // The snapshot holds the colour from before the override, so applying it like any other set of
    // records brings the old look back.
    EXPECT_FLOAT_EQ(model->getMaterialOwSnapshot()[0].mColor[0], 1.0f);
    model->applyMaterialOw(model->getMaterialOwSnapshot(), model->mMaterials.size());
    EXPECT_FLOAT_EQ(model->mMaterials[0].mColor[0], 1.0f);
    EXPECT_EQ(model->mMaterials[0].mParam.mTextureSlots[0], -1);
    EXPECT_TRUE(model->mMaterials[0].mParam.mExtendNames[1].view().empty());

    // Slot indices past the texture list read as no texture.
    EXPECT_EQ(model->mMaterials[0].getTexture(0), nullptr);
    model->mMaterials[0].mParam.mTextureSlots[1] = 7;
    EXPECT_EQ(model->mMaterials[0].getSlotTexture(1), nullptr);
    EXPECT_EQ(model->mMaterials[0].getExtendTexture(0), nullptr);

    // A tag the model does not hold.
    EXPECT_FALSE(model->MaterialOw_registTaggedTexture(records.get(), 2, "Red"));
    // A failed lookup leaves the record as it was, including the override made above.
    EXPECT_FLOAT_EQ(records[0].mColor[0], 0.25f);
}

TEST_F(ModelInstance, OptionFilesOfTheWrongShapeAreLoggedNotThrown) {
    const std::vector<uint8_t> bytes = writeModel(skeleton());
    struct Case {
        const char* json;
        bool warned;
    };
    // Wrong shapes are a top level that is no object, "Options" that is no array and an entry that
    // is no object. An object entry without a usable type, or a file without "Options", passes
    // without a warning but also makes no option.
    const Case cases[] = {
        {R"([1, 2])", true},
        {R"({"Options": {"Kind": 1}})", true},
        {R"({"Options": [{"Kind": 1}, 3]})", true},
        {R"({"Options": [{"Kind": 1}]})", false},
        {R"({})", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case gets its own file name, so it cannot pick up a model loaded for an earlier
        // case.
        const std::string base = "Model/O" + std::to_string(n++);
        writeData(base + ".zkmdl", std::string(bytes.begin(), bytes.end()));
        writeData(base + ".json", c.json);
        mFile->read(base + ".zkmdl", sync());
        mFile->waitIdle();
        auto model = cModel::createFromFile(base + ".zkmdl");
        ASSERT_NE(model, nullptr);
        // The mark comes after creation because the option file is examined during update.
        mark();
        model->update(Matrix::identity, 1.0f);
        model->update(Matrix::identity, 1.0f);
        EXPECT_EQ(contains(logSinceMark(), "cModel::setupOptions:"), c.warned) << logSinceMark();
        if (c.warned) {
            EXPECT_TRUE(contains(logSinceMark(), base + ".zkmdl"));
        }
        // The options count as set up even when the file was rejected.
        EXPECT_EQ(model->mbOptionsReady, 1);
        EXPECT_TRUE(model->mOptions.empty());
    }
    EXPECT_EQ(cModel::createFromFile("Model/Missing.zkmdl"), nullptr);
}

TEST_F(ModelInstance, MaterialsBindTheRegisteredTextures) {
    Vx::sTexture registry;
    tools::TEXTURE_DESC_T desc;
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {std::vector<uint8_t>(4, 0x7F)});
    const std::string bytes(image.begin(), image.end());
    // These three are written but not read here, so they have to be loaded along with the model.
    // "Missing" and "None" get no file.
    for (const char* name : {"Body", "Hair", "Glow"})
        writeData(std::string("Model/") + name + ".zktex", bytes);
    writeData("Sys/Outline.zktex", bytes);
    mFile->read("Sys/Outline.zktex", sync());
    mFile->waitIdle();
    Vx::cTexture* outline = registry.findTexture(Vx::sTexture::nameToId("Sys/Outline.zktex"));
    ASSERT_NE(outline, nullptr);
    // The model's texture name "Sys_Outline_Diffuse" has to resolve to this texture.
    registry.setSystemTexture(7, outline);

    MDL_DESC_T d = meshes({{0, 0}});
    d.textures = {"Body", "Sys_Outline_Diffuse", "Missing", "Hair"};
    // "Missing" is skipped, so "Hair" moves up from slot 3 to list index 2, and "Glow", which is
    // named just as an extend texture, is added at index 3.
    d.materials[0].textures = {0, 1, 2, 3};
    d.materials[0].extend = {"Hair.zktex", "Glow.zktex", "None.zktex", ""};
    const std::vector<uint8_t> model = writeModel(d);
    writeData("Model/Tex.zkmdl", std::string(model.begin(), model.end()));
    mFile->read("Model/Tex.zkmdl", sync());
    mFile->waitIdle();
    auto instance = cModel::createFromFile("Model/Tex.zkmdl");
    ASSERT_NE(instance, nullptr);
    const auto id = [](const char* path) { return Vx::sTexture::nameToId(path); };
    const cModel::MATERIAL_SB_T& m = instance->mMaterials[0];
    // Slot order, the unmatched slot leaving nothing, then the appended extend texture.
    std::vector<uint32_t> ids;
    // A null entry turns into id 0, so a failed binding shows up in the comparison instead of
    // crashing.
    for (const Vx::cTexture* t : m.mTextures) ids.push_back(t ? t->getId() : 0);
    ASSERT_EQ(ids, (std::vector<uint32_t>{id("Model/Body.zktex"), id("Sys/Outline.zktex"),
                                          id("Model/Hair.zktex"), id("Model/Glow.zktex")}));
    EXPECT_EQ(m.mExtendSlots[0], 2);  // already listed
    EXPECT_EQ(m.mExtendSlots[1], 3);  // appended, extension cut
    // 255 marks an extend slot without a texture, whether its name was not found or is empty.
    EXPECT_EQ(m.mExtendSlots[2], 255);
    EXPECT_EQ(m.mExtendSlots[3], 255);
    EXPECT_EQ(m.getExtendTexture(1), m.mTextures[3]);
    // The list holds four textures, so index 4 is the first one past the end and reads as null.
    EXPECT_EQ(m.getTexture(4), nullptr);

    // A tagged set that the model does not hold changes nothing.
    auto records = instance->createMaterialOw();
    EXPECT_FALSE(instance->MaterialOw_registTaggedTexture(records.get(), 1, "Red"));
    EXPECT_EQ(records[0].mTextures, m.mTextures);
}

TEST_F(ModelInstance, DefaultOverrideRecord) {
    const cModel::MATERIAL_OW_T record;
    // The parameters are read as plain floats by byte offset, so a member added or moved in the
    // block shifts the offsets and fails the test.
    const auto* bytes = reinterpret_cast<const float*>(&record.mParam);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(record.mParam.mTextureSlots[i], -1);
    EXPECT_EQ(record.mParam.mFlags, 3u);
    // The slots and flags are not floats and are checked by name above, so the walk starts after
    // them. Bytes 48 to 67 are five floats of 1, byte 72 starts a 0.5 and the rest are 0; offset
    // 72, for example, reads bytes[18].
    for (int offset = 24; offset < 336; offset += 4) {
        const float expected = (offset >= 48 && offset < 68) ? 1.0f : offset == 72 ? 0.5f : 0.0f;
        EXPECT_FLOAT_EQ(bytes[offset / 4], expected) << offset;
    }
}

}  // namespace
