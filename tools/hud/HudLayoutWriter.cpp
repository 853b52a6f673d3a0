/*
 * Produces named HUD layouts as text by building real widgets and letting their group describe
 * itself. writeHudLayout finds the layout's function in the builders() table, opens a scratch
 * group in the running sHud, and hands the function a cLayoutBuilder that creates and places the
 * widgets. The text is then taken from the group and the widgets are killed. It therefore needs a
 * live sHud; without one, or for an unknown name, the result is an empty string.
 */
#include "hud/HudLayoutWriter.h"

#include <functional>
#include <map>

#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudGauss.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"

namespace yoha::tools {

namespace {

// Makes the widgets of one layout in a scratch group.
class cLayoutBuilder {
public:
    // Keeps only a reference, so the group must outlive the builder.
    explicit cLayoutBuilder(Vx::cHudGroup& group) : mGroup(group) {}

    // The class is chosen by the hash of its name, so a caller that casts the result must pass the
    // name belonging to that type. With a parent the widget is created under it, otherwise
    // directly in the group.
    Vx::tHudBase* make(const char* className, const char* name, float x, float y, float w, float h,
                       Vx::tHudBase* parent = nullptr) {
        Vx::tHudBase* widget = nullptr;
        if (parent) {
            widget = Vx::cHudCreatorParent(Vx::hashString(className), parent).create();
        } else {
            widget = Vx::cHudCreatorGroup(Vx::hashString(className), &mGroup, 7).create();
        }
        if (!widget) return nullptr;
        widget->setName(name);
        // Numbers follow creation order: the first widget gets 0x7001, the next 0x7002. Each
        // layout has its own builder, so the count restarts, and a widget inserted in the middle
        // of a layout function shifts the hashes of all that follow.
        widget->mHash = ++mHash;
        widget->mAlign = Vx::tHudBase::LT;
        widget->mPos[0].setValue(x);
        widget->mPos[1].setValue(y);
        widget->mWidth = w;
        widget->mHeight = h;
        return widget;
    }
    // Every text is 24 high. The region width repeats the widget's width, cut to a whole number.
    Vx::tHudFont* font(const char* name, float x, float y, float w, const char* text,
                       Vx::tHudBase* parent = nullptr) {
        auto* made = static_cast<Vx::tHudFont*>(make("Font", name, x, y, w, 24.0f, parent));
        made->mRegionWidth = static_cast<uint16_t>(w);
        made->setText(text);
        return made;
    }

private:
    Vx::cHudGroup& mGroup;
    uint32_t mHash = 0x7000;
};

void questInfoTitle(cLayoutBuilder& b) {
    b.font("Title", 980.0f, 200.0f, 260.0f, "");
}

// The line has to be made before its three parts, which take it as their parent.
void questInfoTicket(cLayoutBuilder& b) {
    // The first widget carries the line; the display moves it down per line.
    Vx::tHudBase* line = b.make("Base", "Line", 980.0f, 232.0f, 280.0f, 28.0f);
    line->mColor[0].setValue(Vx::Color(0x00000000u));
    b.make("Texture", "Checkbox", 0.0f, 0.0f, 24.0f, 24.0f, line);
    b.font("Text", 28.0f, 0.0f, 180.0f, "", line);
    b.font("Count", 212.0f, 0.0f, 60.0f, "", line);
}

void kohakuGet(cLayoutBuilder& b) {
    b.font("KohakuGet", 1000.0f, 40.0f, 200.0f, "+0");
}

void soilworkTitle(cLayoutBuilder& b) {
    b.font("Title", 40.0f, 40.0f, 300.0f, "");
    b.font("Hint", 40.0f, 600.0f, 400.0f, "Hint");
}

void manureCreate(cLayoutBuilder& b) {
    b.font("State", 40.0f, 40.0f, 300.0f, "");
    auto* menu = static_cast<Vx::tHudMenu*>(b.make("Menu", "Menu_Supplement", 40.0f, 100.0f, 420.0f, 300.0f));
    menu->buildSelectList(0);
    auto* graph =
        static_cast<Vx::tHudRadarChart*>(b.make("RadarChart", "SoilGraph", 700.0f, 120.0f, 200.0f, 200.0f));
    graph->setSegments(3);
    b.font("Name_P", 820.0f, 330.0f, 60.0f, "P");
    b.font("Name_K", 640.0f, 330.0f, 60.0f, "K");
    const char* balances[] = {"Balance_Ha", "Balance_Ho", "Balance_Ne"};
    for (int i = 0; i < 3; ++i) b.font(balances[i], 960.0f, 120.0f + 30.0f * i, 200.0f, "");
    // Order matters: the value texts use all eleven entries, the name texts just the first six. A
    // new entry also needs the loop bounds below changed.
    const char* values[] = {"Yield",    "Taste",     "Hardness",  "Viscose", "Appearance", "Fragrance",
                            "Immunity", "Pesticide", "Herbicide", "Toxic",   "Sustain"};
    for (int i = 0; i < 11; ++i) {
        // The joined string lives until the end of this statement, so its c_str() is good only
        // during the call. The rows run from y 420 to 660.
        b.font(("ParamValue_" + std::string(values[i])).c_str(), 560.0f, 420.0f + 24.0f * i, 120.0f, "");
    }
    for (int i = 0; i < 6; ++i) {
        // Same y as the value text of the same index, so each name shares a row with its value.
        b.font(("ParamName_" + std::string(values[i])).c_str(), 300.0f, 420.0f + 24.0f * i, 240.0f, "");
    }
}

void ineStatus(cLayoutBuilder& b) {
    b.font("Level_Value", 40.0f, 40.0f, 80.0f, "");
    b.font("Phase_Value", 40.0f, 80.0f, 200.0f, "");
    auto* graph =
        static_cast<Vx::tHudRadarChart*>(b.make("RadarChart", "IneGraph", 400.0f, 120.0f, 240.0f, 240.0f));
    graph->setSegments(6);
}

// One chart is given a segment count alone, the other also a text path and a code for each
// segment, to cover both forms of setSegments.
void radarCharts(cLayoutBuilder& b) {
    auto* plain =
        static_cast<Vx::tHudRadarChart*>(b.make("RadarChart", "Plain", 100.0f, 100.0f, 200.0f, 200.0f));
    plain->setSegments(5);
    auto* named =
        static_cast<Vx::tHudRadarChart*>(b.make("RadarChart", "Named", 500.0f, 100.0f, 160.0f, 160.0f));
    const std::vector<std::string> paths = {"Text/Tanbo/Tanbo.csvtxt", "Text/Tanbo/Tanbo.csvtxt",
                                            "Text/Tanbo/Tanbo.csvtxt"};
    // paths and codes are read as pairs by index, so both need as many entries as the chart has
    // segments. They are locals passed by pointer and are gone before the layout text is built.
    const std::vector<std::string> codes = {"Ine_Yield", "Ine_Taste", "Ine_Hardness"};
    named->setSegments(3, &paths, &codes);
    named->mGraphBlend = 2;
    named->mNameRadiusOffset = 12.0f;
    named->getGraph(0).mColor[Vx::tHudRadarChart::COLOR_BODY].setValue(Vx::Color(0x8000C0FFu));
    named->getGraph(1).mColor[Vx::tHudRadarChart::COLOR_POINT_OUT].setValue(Vx::Color(0xFF102030u));
}

// A radar chart beside blurred panels: one sized automatically over the scene, one with its
// own target size, strength and source texture.
void chartPanel(cLayoutBuilder& b) {
    auto* chart =
        static_cast<Vx::tHudRadarChart*>(b.make("RadarChart", "Chart", 200.0f, 200.0f, 240.0f, 240.0f));
    chart->setSegments(6);
    chart->mGraphBlend = 8;
    chart->getGraph(1).mColor[Vx::tHudRadarChart::COLOR_OUTLINE].setValue(Vx::Color(0xFFFF8000u));
    b.make("Gauss", "Backdrop", 640.0f, 360.0f, 300.0f, 10.0f);
    auto* panel = static_cast<Vx::tHudGauss*>(b.make("Gauss", "Frosted", 900.0f, 500.0f, 200.0f, 120.0f));
    panel->mRenderTargetSize[0] = 128;
    panel->mRenderTargetSize[1] = 64;
    panel->mDispersion.setValue(2.5f);
    panel->mGaussScale = 0.5f;
    panel->mSrcTextureHash = 0x12345678u;
}

// Built on the first call and shared afterwards. A new layout needs its function and an entry
// here; hudLayoutNames and writeHudLayout both work from this table.
const std::map<std::string, std::function<void(cLayoutBuilder&)>>& builders() {
    static const std::map<std::string, std::function<void(cLayoutBuilder&)>> table = {
        {"QuestInfoTitle.json", questInfoTitle}, {"QuestInfoTicket.json", questInfoTicket},
        {"KohakuGet.json", kohakuGet},           {"SoilworkTitle.json", soilworkTitle},
        {"Manure_Create.json", manureCreate},    {"IneStatus.json", ineStatus},
        {"RadarCharts.json", radarCharts},       {"ChartPanel.json", chartPanel},
    };
    return table;
}

}  // namespace

// The map keeps its keys sorted, so the names come in that order whatever the order of the table:
// ChartPanel.json first, SoilworkTitle.json last.
const std::vector<std::string>& hudLayoutNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, build] : builders()) list.push_back(name);
        return list;
    }();
    return names;
}

std::string writeHudLayout(const std::string& name) {
    const auto it = builders().find(name);
    Vx::sHud* hud = Vx::sHud::get();
    // Checked before the group is created, so an unknown name leaves nothing behind in the HUD.
    if (it == builders().end() || !hud) return std::string();
    // The same 7 that make() passes to the group creator; change the two together.
    Vx::cHudGroup* group = hud->createGroup(7).get();
    if (!group) return std::string();
    cLayoutBuilder builder(*group);
    it->second(builder);
    // Must come before killAll, as the text is built from the widgets still in the group.
    std::string text = group->buildLayoutText();
    group->killAll();
    return text;
}

}  // namespace yoha::tools
