/*
 * Checks the component name, as a hash, that three camera selectors answer for a given world
 * state. select() looks at the characters anew on each call, so the tests change the player or an
 * enemy in place and ask the same selector again. A forced name outranks the side selector's own
 * rule until it is cleared, and the two home selectors have a fallback answer for a world without
 * a player.
 */
#include "camera/iCameraComponentSelector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/CameraTestSupport.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class Selectors : public CameraWorld {
protected:
    iCameraComponentSelector::ComponentList mComponents;
};

TEST_F(Selectors, SideLooksForABossTheViewMayShow) {
    cCameraComponentSelectorSide selector(nullptr, mComponents);
    const uint32_t move = Vx::hashString("Move");
    const uint32_t boss = Vx::hashString("Boss");
    tCharacter* enemy = addCharacter(1, 2);
    auto bossView = [&](uint32_t state, uint8_t kind, uint32_t platoonFlags, bool platoon) {
        // Cleared first, so that no state bit of the previous case lingers.
        enemy->clearFlag(2, 0xFFFFFFFFu);
        enemy->setFlag(2, state);
        enemy->mKind = kind;
        cChrPlatoon* group = mCharacterManager.createPlatoon();
        group->mFlags = platoonFlags;
        enemy->mPlatoonId = platoon ? group->mId : 0;
        const uint32_t answer = selector.select();
        // Unlinked before the platoon is destroyed, so the enemy never refers to a group that is
        // gone.
        enemy->mPlatoonId = 0;
        mCharacterManager.destroyPlatoon(group->mId);
        return answer;
    };
    EXPECT_EQ(bossView(0x20, 0, 0, false), move) << "no boss focus";
    mpPlayer->mbBossFocus = 1;
    struct Case {
        uint32_t state;
        uint8_t kind;
        uint32_t platoonFlags;
        bool platoon;
        bool isBoss;
    };
    // A boss needs state bit 0x20 without 0x04 (0x24 fails), a kind other than 2 or 0x12 (3
    // passes), and no platoon with flag 0x10. The four platoon bits below that, 0x0F, do not
    // matter.
    const Case cases[] = {
        {0x20, 0, 0, false, true},    {0x00, 0, 0, false, false},    {0x24, 0, 0, false, false},
        {0x20, 2, 0, false, false},   {0x20, 0x12, 0, false, false}, {0x20, 3, 0, false, true},
        {0x20, 0, 0x10, true, false}, {0x20, 0, 0x0F, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.state << " " << int(c.kind) << " " << c.platoonFlags);
        EXPECT_EQ(bossView(c.state, c.kind, c.platoonFlags, c.platoon), c.isBoss ? boss : move);
    }
    // Only the opponents' team counts.
    enemy->clearFlag(2, 0xFFFFFFFFu);
    addCharacter(2, 3)->setFlag(2, 0x20);
    EXPECT_EQ(selector.select(), move);
    // A forced name wins over the rule.
    selector.forceComponent("Event");
    EXPECT_EQ(selector.select(), Vx::hashString("Event"));
    selector.clearForced();
    EXPECT_EQ(selector.select(), move);
}

TEST_F(Selectors, HomeFollowsTheHeroinesWork) {
    cCameraComponentSelectorHome selector(nullptr, mComponents);
    struct Case {
        uint32_t workFlag;
        uint8_t act;
        const char* name;  // the player's database name
        const char* expected;
    };
    // Work flag 0x400 comes before the act: act 1 with Ushi gives Ine with it and
    // SoilworkUshiTaokoshi without it. The name decides act 1, as Yorune gets SoilworkFix there.
    // 0x3FF sets the ten bits below 0x400 and still gives Home.
    const Case cases[] = {
        {0, 0, "Yorune", "Home"},
        {0x400, 1, "Ushi", "Ine"},
        {0, 1, "Ushi", "SoilworkUshiTaokoshi"},
        {0, 1, "Yorune", "SoilworkFix"},
        {0, 3, "Yorune", "SoilworkFix"},
        {0, 5, "Yorune", "SoilworkFix"},
        {0, 6, "Yorune", "SoilworkHasagake"},
        {0, 4, "Yorune", "Home"},
        {0x3FF, 2, "Yorune", "Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workFlag << " " << int(c.act) << " " << c.name);
        mpPlayer->mWorkFlag = c.workFlag;
        mpPlayer->mAct = c.act;
        mpPlayer->mNameHash = Vx::hashString(c.name);
        EXPECT_EQ(selector.select(), Vx::hashString(c.expected));
    }
    mCharacterManager.getTeam(0).clear();
    EXPECT_EQ(selector.select(), Vx::hashString("Home")) << "no player";
}

TEST_F(Selectors, HomeImaByTheRoomPlane) {
    cCameraComponentSelectorHomeIma selector;
    struct Case {
        Vec3 ground;
        const char* expected;
    };
    // -0.9701 x + 0.2425 z - 24.2536 is 0 near x = -25, z = 0: the float there that makes it
    // exactly 0.
    auto plane = [](float x) {
        return -0.9700999856f * x + 0.0f * 0.0f + 0.2425000072f * 0.0f + -24.2535991669f;
    };
    float onPlane = -24.2535991669f / 0.9700999856f;
    // Steps one float at a time towards the root. The factor of x is negative, so a value below 0
    // means x must fall. After 64 steps at most, the assertion below proves the root was hit.
    for (int i = 0; i < 64 && plane(onPlane) != 0.0f; ++i)
        onPlane = std::nextafter(onPlane, plane(onPlane) < 0.0f ? -100.0f : 0.0f);
    ASSERT_EQ(plane(onPlane), 0.0f);
    // The room is the strictly negative side. The origin gives -24.25, so FixRoom; x = -100 gives
    // 97.01 - 24.25 = 72.76 and z = 200 gives 48.5 - 24.25 = 24.25, so FixDefault. A value of
    // exactly 0 counts as outside.
    const Case cases[] = {
        {Vec3(0, 0, 0), "FixRoom"},
        {Vec3(-100, 50, 0), "FixDefault"},
        {Vec3(0, 0, 200), "FixDefault"},
        {Vec3(onPlane, 0, 0), "FixDefault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground.x);
        mpPlayer->mGroundPos = c.ground;
        EXPECT_EQ(selector.select(), Vx::hashString(c.expected));
    }
    mCharacterManager.getTeam(0).clear();
    EXPECT_EQ(selector.select(), Vx::hashString("FixDefault"));
}

}  // namespace
}  // namespace yoha::test
