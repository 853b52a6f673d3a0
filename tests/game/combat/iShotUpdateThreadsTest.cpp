#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "file/cPath.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

using Vx::Vec3;

// Written by hand: this program is built without the tools' writers.
const char* const kShotFile = R"({
	"Homer":[{
		"Basic":[{ "Type": "Missile", "mLife": "-1", "_e": "0" }],
		"Move":[{ "mSpeed": "3", "mHomingTurn": "0.2", "mAllroundHomingBegin": "0", "mAllroundHomingEnd": "-1",
			"Collisions":[{ "mRadius": "5", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}],
	"Short":[{
		"Basic":[{ "Type": "Vulcan", "mLife": "8", "_e": "0" }],
		"Move":[{ "mSpeed": "2", "mAccel": "0.5", "Collisions":[{ "mRadius": "5", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}]
})";

// 200 shots in the shots' task list, updated by the scheduler's job threads: missiles aim at
// the next shot of the list (a missile or a bullet that ends early), so phase A jobs read the
// positions and finish state of shots that other jobs are moving and finishing.
TEST(ShotUpdateThreadsTest, MissilesAimAtEachOtherOnJobThreads) {
    constexpr int kShots = 200;
    constexpr int kFrames = 30;
    const bool toolMode = Vx::gAppSetup.mbToolMode;
    Vx::gAppSetup.mbToolMode = true;
    auto tasks = std::make_unique<Vx::sTask>(4);
    auto shots = std::make_unique<sShot>();
    const std::string text = kShotFile;
    cResourceShot resource(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Vx::cPath("T.shot"));
    const cResourceShotElem* homer = resource.findShot("Homer");
    const cResourceShotElem* shortLived = resource.findShot("Short");
    ASSERT_NE(homer, nullptr);
    ASSERT_NE(shortLived, nullptr);

    std::vector<iShot*> list;
    for (int i = 0; i < kShots; ++i) {
        iShot* shot = shots->createShot(i % 4 == 3 ? shortLived : homer);
        ASSERT_NE(shot, nullptr);
        const float a = static_cast<float>(i) * 0.0314159f;
        shot->setTransform(Vec3(std::cos(a) * 400.0f, 500.0f + std::sin(a) * 400.0f, 0.0f), Vec3(1, 0, 0),
                           0.0f);
        shot->initialize();
        list.push_back(shot);
    }
    for (int i = 0; i < kShots; ++i) {
        list[i]->mTarget.mKind = cAttackTarget::KIND_SHOT;
        list[i]->mTarget.mpTarget = list[(i + 1) % kShots];
    }
    for (int frame = 0; frame < kFrames; ++frame) tasks->updateFrame();

    int aiming = 0;
    int aimingAtEnded = 0;
    for (int i = 0; i < kShots; ++i) {
        const iShot* target = list[(i + 1) % kShots];
        if (i % 4 == 3) {
            EXPECT_EQ(list[i]->mFinish, iShot::FINISH_FINISHED) << "a bullet of life 8";
            continue;
        }
        EXPECT_EQ(list[i]->mFinish, iShot::FINISH_LIVE);
        if (target->mFinish != iShot::FINISH_LIVE) {
            ++aimingAtEnded;
            EXPECT_EQ(list[i]->mTarget.mKind, cAttackTarget::KIND_NONE) << "an ended target is dropped";
        } else {
            const Vec3 to = Vec3::normalize(target->getPosition() - list[i]->getPosition());
            if (Vec3::dot(to, list[i]->getForward()) > 0.94f) ++aiming;  // within 20 degrees
        }
    }
    EXPECT_EQ(aimingAtEnded, kShots / 4);
    EXPECT_GE(aiming, kShots / 2 - 10) << "missiles turn toward the missiles they chase";
    shots->finishAll();
    tasks.reset();
    shots.reset();
    Vx::gAppSetup.mbToolMode = toolMode;
}

}  // namespace
