/*
 * Covers camera animation from the file to the blended pose. SetUp writes and loads two one-frame
 * animations, groups then hold records that refer to them by path, and a cCameraAnimation plays
 * one record and mixes its values into a pose supplied by the caller. Blending needs a camera
 * model as well as a playing record, and the tests check what happens when either is absent. The
 * last test looks at the animation resource itself, including a truncated file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "device/Model.h"
#include "file/cResourceAnimation.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/cCameraAnimation.h"
#include "support/ModelFixtures.h"

namespace {

using namespace yoha::tools;
using Pose = Vx::cCameraAnimation::POSE_T;
using yoha::test::contains;

class CameraAnimation : public yoha::test::FileFixture {
protected:
    // Both files hold the same bytes, so tests tell them apart by path or by record pointer and
    // not by their values. They are read here with sync() because addData() refuses an animation
    // that is not loaded.
    void SetUp() override {
        FileFixture::SetUp();
        ANM_DESC_T a;
        a.frameCount = 1;
        a.tracks.push_back(yoha::test::track("camera:position", 3, {1, 2, 3}, 0));
        a.tracks.push_back(yoha::test::track("camera:target", 3, {4, 5, 6}, 0));
        a.tracks.push_back(yoha::test::track("camera:up", 3, {1, 0, 0}, 0));
        a.tracks.push_back(yoha::test::track("camera:fov", 1, {0.5f}, 0));
        const std::vector<uint8_t> bytes = writeAnimation(a);
        writeData("Cam/Shot.zkanm", std::string(bytes.begin(), bytes.end()));
        writeData("Cam/Other.zkanm", std::string(bytes.begin(), bytes.end()));
        ASSERT_NE(mFile->read("Cam/Shot.zkanm", sync()), -1);
        ASSERT_NE(mFile->read("Cam/Other.zkanm", sync()), -1);
    }

    // The camera model: no joints, the ten camera node values first.
    static std::shared_ptr<Zarnik::CModel> cameraModel() {
        MDL_DESC_T d;
        d.camera = true;
        const std::vector<uint8_t> bytes = writeModel(d);
        return std::make_shared<Zarnik::CModel>(
            std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()));
    }
};

TEST_F(CameraAnimation, GroupsHaveSuccessiveIdsFromOne) {
    Vx::cCameraAnimation anim;
    Vx::cCamAnmDataGroup* a = anim.createDataGroup();
    Vx::cCamAnmDataGroup* b = anim.createDataGroup();
    EXPECT_EQ(a->getId(), 1u);  // the first group of the program
    EXPECT_EQ(b->getId(), a->getId() + 1);
    EXPECT_EQ(anim.findDataGroup(b->getId()), b);
    EXPECT_EQ(anim.findDataGroup(b->getId() + 1), nullptr);
    // The id is copied because the group behind the pointer is gone after the deletion, and the
    // lookup below still needs it.
    const uint32_t idA = a->getId();
    anim.deleteDataGroup(idA);
    EXPECT_EQ(anim.findDataGroup(idA), nullptr);
    anim.deleteDataGroup(12345);  // unknown: nothing
}

TEST_F(CameraAnimation, AddDataKeepsTheFirstRecordAndNeedsALoadedAnimation) {
    Vx::cCameraAnimation anim;
    Vx::cCamAnmDataGroup* group = anim.createDataGroup();
    EXPECT_TRUE(group->addData(1, "Cam/Shot.zkanm"));
    const auto* first = group->findData(1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->mpAnimation, nullptr);
    // A number already in use is refused and not overwritten. The pointer and path checks below
    // show that the first record neither moved nor changed, so pointers handed out earlier stay
    // usable.
    EXPECT_FALSE(group->addData(1, "Cam/Other.zkanm"));
    EXPECT_EQ(group->findData(1), first);
    EXPECT_EQ(first->mpEntry->getPath().getFullPath(), "Cam/Shot.zkanm");
    EXPECT_FALSE(group->addData(2, "Cam/Missing.zkanm"));
    // A failed add leaves no empty record behind, so findData() returns null for that number.
    EXPECT_EQ(group->findData(2), nullptr);
}

TEST_F(CameraAnimation, DeletingTheGroupOfThePlayingRecordStopsPlayback) {
    Vx::cCameraAnimation anim;
    Vx::cCamAnmDataGroup* playing = anim.createDataGroup();
    Vx::cCamAnmDataGroup* other = anim.createDataGroup();
    ASSERT_TRUE(playing->addData(7, "Cam/Shot.zkanm"));
    // Both groups use number 7 on purpose. Deleting the other group must not stop playback, which
    // a match by record number alone would do.
    ASSERT_TRUE(other->addData(7, "Cam/Other.zkanm"));
    anim.play(playing->findData(7), 12.0f);
    EXPECT_EQ(anim.mPlayFlags, 0);

    const auto* record = playing->findData(7);
    anim.deleteDataGroup(other->getId());
    // The record still belongs to a living group here, and playback keeps both its pointer and its
    // time of 12.
    EXPECT_EQ(anim.getData(), record);
    EXPECT_EQ(anim.mTime, 12.0f);

    anim.deleteDataGroup(playing->getId());
    // The record dies with its group, so playback must let go of the pointer; flags and time
    // return to the stopped state with it.
    EXPECT_EQ(anim.getData(), nullptr);
    EXPECT_EQ(anim.mPlayFlags, Vx::cCameraAnimation::PLAY_STOPPED);
    EXPECT_EQ(anim.mTime, 0.0f);
}

TEST_F(CameraAnimation, ApplyBlendsTheNodeIntoThePose) {
    // The track stores the angle in radians and the pose uses degrees: 0.5 x 57.295776 = 28.648.
    const float fovDegrees = 0.5f * 57.295776f;
    // Halfway between the up vectors (0, 1, 0) and (1, 0, 0) lies (0.5, 0.5, 0). Brought back to
    // length one, both parts become sqrt(0.5) = 0.7071.
    const float h = std::sqrt(0.5f);
    struct Case {
        float weight;
        Vx::Vec3 position;
        Vx::Vec3 up;
        float fov;
        float eps;
    };
    // The matrix first moves the animated position (1, 2, 3) to (11, 2, 3), and the weight then
    // mixes it with the pose at the origin. At 0.5 this gives (5.5, 1, 1.5) and a field of view of
    // (60 + 28.648) / 2 = 44.32. At weight 0 the pose must stay exactly as it was, hence a
    // tolerance of 0.
    const Case cases[] = {
        {1.0f, {11, 2, 3}, {1, 0, 0}, fovDegrees, 1e-5f},
        {0.99999f, {11, 2, 3}, {1, 0, 0}, fovDegrees, 1e-3f},
        {0.5f, {5.5f, 1, 1.5f}, {h, h, 0}, (60.0f + fovDegrees) / 2, 1e-4f},
        {0.0f, {0, 0, 0}, {0, 1, 0}, 60.0f, 0.0f},
    };
    Vx::cCameraAnimation anim;
    anim.setCameraModel(cameraModel(), nullptr);
    Vx::cCamAnmDataGroup* group = anim.createDataGroup();
    ASSERT_TRUE(group->addData(1, "Cam/Shot.zkanm"));
    anim.play(group->findData(1), 0.0f);
    // One evaluation serves all four cases, since apply() changes the pose passed in and can be
    // repeated.
    anim.evaluate(60.0f);
    // A translating matrix moves position and target, not the up vector.
    Vx::Matrix move = Vx::Matrix::identity;
    // The translation sits in the matrix's last row.
    move.r3 = {10, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        // The pose is both input and output of apply(), so each case starts from a new one;
        // otherwise the results would build on each other.
        Pose pose;
        pose.mPosition = {0, 0, 0};
        pose.mTarget = {0, 0, 1};
        pose.mUp = {0, 1, 0};
        pose.mFov = 60.0f;
        anim.apply(pose, move, c.weight);
        EXPECT_NEAR(pose.mPosition.x, c.position.x, c.eps);
        EXPECT_NEAR(pose.mPosition.y, c.position.y, c.eps);
        EXPECT_NEAR(pose.mPosition.z, c.position.z, c.eps);
        EXPECT_NEAR(pose.mUp.x, c.up.x, c.eps);
        EXPECT_NEAR(pose.mUp.y, c.up.y, c.eps);
        // Degrees are much larger numbers than the coordinates, so the tolerance grows with them.
        EXPECT_NEAR(pose.mFov, c.fov, c.eps * 100);
        if (c.weight == 1.0f) {
            // The target moves with the matrix too: 4 + 10 = 14 in x, while z stays 6.
            EXPECT_NEAR(pose.mTarget.x, 14.0f, 1e-5f);
            EXPECT_NEAR(pose.mTarget.z, 6.0f, 1e-5f);
        }
    }
}

TEST_F(CameraAnimation, ApplyWithoutPlaybackOrModel) {
    Vx::cCameraAnimation anim;
    Pose pose;
    mark();
    anim.apply(pose, Vx::Matrix::identity, 1.0f);
    // Called twice to show that the message is logged on each call and not just once; the second
    // search starts behind the first hit.
    anim.apply(pose, Vx::Matrix::identity, 1.0f);
    const std::string log = logSinceMark();
    const size_t first = log.find("cCameraAnimation::apply: No camera model");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("cCameraAnimation::apply: No camera model", first + 1), std::string::npos) << log;

    // A model but nothing playing: the pose stays.
    anim.setCameraModel(cameraModel(), nullptr);
    // 33 differs from the 28.648 in the animation files, so an unwanted write would show.
    pose.mFov = 33.0f;
    anim.apply(pose, Vx::Matrix::identity, 1.0f);
    EXPECT_EQ(pose.mFov, 33.0f);
}

TEST_F(CameraAnimation, AnimationResourceCopiesThePlaybackBlock) {
    ANM_DESC_T a;
    a.playbackByte = 3;
    a.loopStart = 10;
    a.rangeMin = 4;
    a.rangeMax = 20;
    const std::vector<uint8_t> bytes = writeAnimation(a);
    writeData("Anim/Loop.zkanm", std::string(bytes.begin(), bytes.end()));
    const int32_t handle = mFile->read("Anim/Loop.zkanm", sync());
    const auto* resource = mFile->findByHandle(handle)->getResource<Vx::cResourceAnimation>();
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->getPlaybackByte(), 3);
    EXPECT_EQ(resource->getLoopStart(), 10);
    EXPECT_EQ(resource->getRange().mMin, 4);
    EXPECT_EQ(resource->getRange().mMax, 20);

    // A damaged one: a warning with the path, ready without a resource.
    writeData("Anim/Bad.zkanm", std::string(bytes.begin(), bytes.begin() + 12));
    mark();
    const int32_t bad = mFile->read("Anim/Bad.zkanm", sync());
    ASSERT_NE(bad, -1);
    EXPECT_EQ(mFile->findByHandle(bad)->getResource(), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "Anim/Bad.zkanm")) << logSinceMark();
}

}  // namespace
