// Play in the sample village, in the running program on a fresh sample data folder: the arrow
// keys walk the heroine on the screen and the paddy's hedges stop her; the work key tills the
// paddy she stands in and nothing outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "SampleWorldFixture.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/iSoilwork.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "state/sSpec.h"
#include "support/TempDir.h"
#include "YohaTestPaths.h"

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA)

namespace {

constexpr uint32_t kUp = 38;
constexpr uint32_t kRight = 39;

class SampleVillagePlayGpu : public yoha::test::SampleWorldFixture {
protected:
    // Holds the key down for that many frames, then lets it go for two.
    void hold(uint32_t key, int frames) {
        mKeys = std::make_unique<cKeyScript>();
        ASSERT_TRUE(mKeys->parse(std::to_string(mFrame) + ":+" + std::to_string(key) + " " +
                                 std::to_string(mFrame + frames) + ":-" + std::to_string(key)));
        mKeys->install();
        for (int i = 0; i < frames + 2; ++i) frame();
        mKeys.reset();
    }
    // New Game from the title, then a second for the village's script to set the paddy up and
    // save.
    void arrive() {
        ASSERT_TRUE(start());
        ASSERT_TRUE(runUntil(inVillage, 3000, kEnter)) << "Enter on the title did not reach the village";
        ASSERT_TRUE(runUntil([&] { return count("Village.vxs] : Saved") > 0; }, 600));
        for (int i = 0; i < 30; ++i) frame();
        ASSERT_NE(heroine(), nullptr);
    }
    static tCharacter* heroine() {
        const sCharacter* characters = sCharacter::get();
        return characters ? characters->getPlayer() : nullptr;
    }
    static Vx::Vec3 position() { return heroine()->getPosition(); }
    static const Vx::tCamera& camera() { return *Vx::sCamera::get()->findCamera(0); }
    static cSpecTanbo& paddy() { return *sSpec::get()->getTanbo(); }
    static float plowRate() { return paddy().getSoil()->getPlowRate(); }
    // Lines of the log holding the text.
    size_t count(const std::string& text) const {
        const std::string log = yoha::test::TempDir::read(mDir.path() / "Yoha.log");
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    static Vx::Vec3 flat(Vx::Vec3 v) {
        v.y = 0.0f;
        return Vx::Vec3::normalize(v);
    }
};

// The camera stands behind her as she faces the paddy. Up walks her along the view into the
// paddy and on until the far hedge stops her; right then walks her along the camera's right
// until the side hedge stops her. Her body's radius keeps her off the hedges' faces (the
// paddy's field ends at 500 from its centre, where the hedges begin).
TEST_F(SampleVillagePlayGpu, TheArrowsWalkHerOnTheScreenAndTheHedgesStopHer) {
    arrive();
    const Vx::Vec3 start = position();
    const Vx::Vec3 view = flat(camera().getDirection());
    const Vx::Vec3 right = flat(camera().getRight());
    EXPECT_GT(Vx::Vec3::dot(start - camera().mPosition, view), 0.0f) << "the camera looks at her";

    hold(kUp, 20);
    const Vx::Vec3 walked = position() - start;
    EXPECT_GT(Vx::Vec3::length(walked), 100.0f);
    EXPECT_GT(Vx::Vec3::dot(flat(walked), view), 0.99f) << "up walks away from the camera";

    hold(kUp, 240);
    const Vx::Vec3 far = position();
    EXPECT_GT(far.z, -500.0f) << "she walked through the far hedge";
    EXPECT_LT(far.z, -440.0f) << "she stopped before the far hedge";
    EXPECT_NEAR(far.x, start.x, 10.0f);

    hold(kRight, 240);
    const Vx::Vec3 side = position();
    EXPECT_GT(Vx::Vec3::dot(flat(side - far), right), 0.99f) << "right walks along the camera's right";
    EXPECT_LT(std::fabs(side.x), 500.0f) << "she walked through the side hedge";
    EXPECT_GT(std::fabs(side.x), 440.0f) << "she stopped before the side hedge";
    EXPECT_GT(side.z, -500.0f);
    std::printf("start (%.1f, %.1f), far hedge (%.1f, %.1f), side hedge (%.1f, %.1f)\n", start.x, start.z, far.x,
                far.z, side.x, side.z);
}

// A new game's paddy waits in its tilling step. The work key in front of the paddy misses;
// in it every press strikes a stroke that raises the plough rate, and the game is saved after
// each.
TEST_F(SampleVillagePlayGpu, TheWorkKeyTillsThePaddySheStandsIn) {
    arrive();
    EXPECT_EQ(count("Village.vxs] : Tilling"), 1u);
    ASSERT_NE(paddy().getSoilwork(iSoilwork::TYPE_TAOKOSHI), nullptr) << "the tilling step";
    EXPECT_EQ(plowRate(), 0.0f);

    press(kEnter);
    EXPECT_TRUE(runUntil([&] { return count("Village.vxs] : Missed") == 1; }, 120)) << "in front of the paddy";
    EXPECT_EQ(plowRate(), 0.0f);

    hold(kUp, 20);
    ASSERT_NE(static_cast<tYoruneFarm*>(heroine())->mPaddy, nullptr) << "she stands in the paddy";
    float rate = 0.0f;
    for (size_t stroke = 1; stroke <= 3; ++stroke) {
        const size_t saved = count("Village.vxs] : Saved");
        press(kEnter);
        EXPECT_TRUE(runUntil([&] { return count("Village.vxs] : Saved") > saved; }, 300)) << stroke;
        EXPECT_GT(plowRate(), rate) << stroke;
        rate = plowRate();
        EXPECT_EQ(count("Village.vxs] : Tilled"), stroke);
    }
    EXPECT_EQ(count("Village.vxs] : Missed"), 1u);
    EXPECT_NE(paddy().getSoilwork(iSoilwork::TYPE_TAOKOSHI), nullptr) << "the step lives on";
    EXPECT_EQ(count("[ERROR"), 0u);
}

}  // namespace

#endif
