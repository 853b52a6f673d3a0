/*
 * Checks that the default world, given a group id and a widget name, colours that widget and sets
 * its text when it has one. A null text changes the colour alone, and an id or name that matches
 * nothing leaves the widgets as they were.
 */
#include "state/iSpecWorld.h"

#include <gtest/gtest.h>

#include <memory>

#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

namespace {

// The default answers write a lantern's HUD through the HUD manager and its text widgets.
TEST(iSpecWorld, HudTextsGoToTheNamedWidgetOfTheGroup) {
    Vx::sLogger logger("T");
    Vx::sHud hud;
    const Vx::cHudGroupRef group = hud.createGroup(1);
    ASSERT_TRUE(group);
    Vx::tHudFont text;
    text.mName = "Illuminate_Fuel";
    Vx::tHudBase icon;
    icon.mName = "Abura_Icon";
    // The cast gives both list entries one type, which the braced list needs. Each widget is
    // linked both ways: mpGroup points to the group, and addWidget makes it known to the group.
    for (Vx::tHudBase* widget : {static_cast<Vx::tHudBase*>(&text), &icon}) {
        widget->mpGroup = group.get();
        group->addWidget(widget);
    }
    iSpecWorld world;

    world.setHudText(group.getId(), "Illuminate_Fuel", "12/30", 0xFF804020u);
    EXPECT_EQ(text.getText(), "12/30");
    EXPECT_EQ(text.mColor[0].mCurrent.value, 0xFF804020u);

    world.setHudText(group.getId(), "Illuminate_Fuel", nullptr, 0xFF000000u);
    EXPECT_EQ(text.getText(), "12/30") << "no text: the colour alone";
    EXPECT_EQ(text.mColor[0].mCurrent.value, 0xFF000000u);

    world.setHudText(group.getId(), "Abura_Icon", "ignored", 0x80FFFFFFu);
    EXPECT_EQ(icon.mColor[0].mCurrent.value, 0x80FFFFFFu) << "a widget without text is coloured";

    // A missing group or name changes nothing.
    world.setHudText(group.getId() + 1000, "Abura_Icon", nullptr, 0xFF00FF00u);
    world.setHudText(group.getId(), "Abura_Count", "3", 0xFF00FF00u);
    world.setHudText(group.getId(), nullptr, "3", 0xFF00FF00u);
    EXPECT_EQ(icon.mColor[0].mCurrent.value, 0x80FFFFFFu);
    EXPECT_EQ(text.mColor[0].mCurrent.value, 0xFF000000u);
}

}  // namespace
