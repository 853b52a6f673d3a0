#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftParticle.h"
#include "framework/effect/EffectGpuSupport.h"
#include "math/cAttachment.h"
#include "support/TempDir.h"

namespace {

using yoha::test::TempDir;
using YohaEftRunGpu = yoha::test::EffectGpuFixture;

// Endless still particles, 20 units each way, that fade over 10 frames when the element does.
const char* const kGlowJson = R"({
    "Group": [{"mScale":"1"}],
    "Effects": [
        {"mEftKind":"PARTICLE","mBlend":"2","mFadeIn":"0","mLife":"-1","mFadeOut":"0","mGenLife":"-1",
         "mPrimNum":"8","mParticle.mSpd":"0,0,0,2,63","mParticle.mWidth":"20,20,20,2,63",
         "mParticle.mHeight":"20,20,20,2,63","mParticle.mFadeIn":"0,0","mParticle.mLife":"-1,-1",
         "mParticle.mFadeOut":"10,10"}],
    "Textures": []})";

// An effect packed by yoha-eft, spawned in front of the camera and drawn frame by frame into a
// target whose pixels are read back: its particles show, fade once the group is faded out,
// and then the element's task ends and the group leaves.
TEST_F(YohaEftRunGpu, APackedParticleEffectShowsFadesAndEnds) {
    TempDir dir;
    dir.write("Glow.json", kGlowJson);
    const std::string command = std::string("'") + YOHA_EFT_PATH + "' pack '" + (dir / "Glow.json").string() + "' '" +
                                (dir / "Glow.eft").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::read(dir / "err");
    const std::string bytes = TempDir::read(dir / "Glow.eft");
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << chain.getLastError();

    Vx::cEftGroup* group = mEffect->spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    const uint32_t id = group->mId;
    auto* element = dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0));
    ASSERT_NE(element, nullptr);
    // One frame as the main loop runs it, then the element drawn into the cleared target;
    // the red channel at the centre, or -1 once the group has gone.
    // The group stays until the next housekeeping; its elements leave it as they are deleted.
    auto frame = [&]() {
        mEffect->updateGroups();
        Vx::cEftGroup* live = mEffect->findGroup(id);
        if (!live) return -1;
        mTasks->updateFrame();
        clearTarget();
        for (Vx::tEftBase* each : live->getElements()) {
            if (each->getState() == Vx::Task::STATE_LIVE) Vx::tEftBase::drawCallback(each);
        }
        return pixel(*mTarget, 32, 32)[0];
    };
    for (int i = 0; i < 5; ++i) EXPECT_GE(frame(), 250) << "frame " << i;
    EXPECT_GT(element->getLiveCount(), 1u);

    mEffect->fadeOutGroup(id, false);
    std::vector<int> reds;
    for (int i = 0; i < 30; ++i) {
        const int red = frame();
        if (red < 0) break;
        reds.push_back(red);
    }
    EXPECT_EQ(mEffect->findGroup(id), nullptr) << "the group outlived its fade";
    EXPECT_TRUE(mTasks->getList(mEffect->mTaskList).empty());
    ASSERT_GE(reds.size(), 5u);
    // Fading: never brighter than the frame before, part-way between, dark at the end.
    EXPECT_TRUE(std::is_sorted(reds.rbegin(), reds.rend()));
    EXPECT_TRUE(std::any_of(reds.begin(), reds.end(), [](int r) { return r > 30 && r < 220; }));
    EXPECT_LE(reds.back(), 30);
}

}  // namespace
