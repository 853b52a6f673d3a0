#pragma once
#include <memory>
#include <string>

#include "game/quest/QuestTestSupport.h"
#include "hud/HudLayoutWriter.h"
#include "hud/sHud.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {

// The text a column shows: a text column's current value, else its widget's text.
inline std::string columnText(const Vx::iHudMenuColumn& column) {
    if (auto* text = dynamic_cast<const Vx::cHudMenuColumnStr*>(&column)) {
        return text->mCurrent < text->mValues.size() ? text->mValues[text->mCurrent]->getText()
                                                     : std::string();
    }
    const Vx::tHudFont* font = column.getFont();
    return font ? font->getText() : std::string();
}

// The quest fixture with the framework's and the game's HUD managers, a task scheduler and
// the game screens' layouts resident under their data paths.
class QuestHudFixture : public QuestFixture {
protected:
    void SetUp() override {
        QuestFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        layout("Param/Hud/GameMain/", "QuestInfoTitle.json");
        layout("Param/Hud/GameMain/", "QuestInfoTicket.json");
        layout("Param/Hud/GameMain/", "KohakuGet.json");
        layout("Param/Hud/Soilwork/", "SoilworkTitle.json");
        layout("Param/Hud/Soilwork/", "Manure_Create.json");
        layout("Param/Hud/Soilwork/", "IneStatus.json");
    }
    void TearDown() override {
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        QuestFixture::TearDown();
    }

    void layout(const std::string& folder, const std::string& name) {
        const std::string text = yoha::tools::writeHudLayout(name);
        ASSERT_FALSE(text.empty()) << name;
        resident(folder + name, text);
    }
    // One frame of the scheduler's phases, so new widgets start and compute their matrices.
    void frame() { mTasks->updateFrame(); }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

}  // namespace yoha::test
