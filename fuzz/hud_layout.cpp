// HUD layout files: the bytes as a layout the group loads (widgets through the factory and a
// creator hook for unknown classes, common keys, texture layers, inner widgets, parents
// resolved), every widget's inner objects looked up, numbers given digits, a language change
// and one frame of the widgets' own work (windows set up from a window preset, menus given
// rows of every column kind, choices answers, scroll texts an icon row and a rate), the geometry of windows,
// bars, circles and scroll bars built, the group written back by its own writer and that text loaded again;
// then the manager's housekeeping takes the widgets down.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "file/cFileContents.h"
#include "file/cResourceJson.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "hud/tHudClock.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "texture/TexturePack.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/iHudTexNum.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudChoice.h"
#include "widget/tHudCircle.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudMsgBox.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudVScroll.h"
#include "widget/tHudWindow.h"

namespace {

constexpr const char* kPath = "Param/Hud/Fuzz.json";

// The game's creator hook stands for its own classes; here every unknown class is a base.
Vx::tHudBase* makeGameClass(Vx::iHudCreator& creator) {
    // The clock reads its own keys ("SkyColorTop", "SkyColorBottom").
    if (creator.mClassHash == Vx::hashString("Clock")) return new tHudClock;
    if (creator.mClassHash == Vx::hashString("ClockSky")) return new tHudClockSky;
    return creator.mClassHash % 3 == 0 ? new Vx::tHudBase : nullptr;
}

void lookUpInner(const picojson::value& root) {
    if (!root.is<picojson::object>()) return;
    for (const auto& [key, member] : root.get<picojson::object>()) {
        if (!member.is<picojson::array>()) continue;
        for (const picojson::value& element : member.get<picojson::array>()) {
            if (!element.is<picojson::object>()) continue;
            for (uint32_t index = 0; index < 3; ++index) {
                Vx::findInnerHudJson(element.get<picojson::object>(), "Window", index);
                Vx::findInnerHudJson(element.get<picojson::object>(), key.c_str(), index);
            }
        }
    }
}

// A registered texture, as the seeds' layouts name them ("Hud/Icon/A.zktex", "Hud/Icon/B.zktex").
struct TEXTURE_T {
    explicit TEXTURE_T(const char* path) {
        const std::vector<uint8_t> image =
            tools::packRgba8(std::vector<uint8_t>(16, 0x80), 2, 2, false, false);
        mEntry = std::make_unique<Vx::cFileContents>(Vx::cPath(path), 1, 1, image.size());
        mEntry->createBuffer();
        std::memcpy(mEntry->getBuffer(), image.data(), image.size());
        mTexture = std::make_unique<Vx::cTexture>(*mEntry);
    }
    ~TEXTURE_T() { mTexture.reset(); }
    std::unique_ptr<Vx::cFileContents> mEntry;
    std::unique_ptr<Vx::cTexture> mTexture;
};

// What drawing computes of a widget, without drawing.
void buildGeometry(Vx::tHudBase* widget) {
    if (auto* window = dynamic_cast<Vx::tHudWindow*>(widget)) {
        Vx::tHudWindow::VERTEX_T vertices[Vx::tHudWindow::kFrameVertexCount];
        const float e = window->calcCornerSize();
        window->calcCornerQuad(vertices, window->calcRenderMatrix(), e);
        window->calcTileCounts(vertices, Vx::tHudWindow::getScreenScale(), e);
        Vx::Vec2 range[4];
        window->calcLayerUv(Vx::tHudTexture::LAYER_BASE, range);
        Vx::Vec2 uv[Vx::tHudWindow::kFrameVertexCount];
        const float rx = window->mWidth > 0.0f ? e / window->mWidth : 0.0f;
        const float ry = window->mHeight > 0.0f ? e / window->mHeight : 0.0f;
        Vx::tHudWindow::spreadFrameUv(uv, range[0], range[3], rx, ry);
    } else if (auto* bar = dynamic_cast<Vx::tHudCapBar*>(widget)) {
        Vx::tHudCapBar::VERTEX_T strip[Vx::tHudCapBar::kStripVertexCount];
        bar->buildStrip(strip);
    } else if (auto* circle = dynamic_cast<Vx::tHudCircle*>(widget)) {
        const std::vector<Vx::Vec3> fan = circle->calcFanPoints();
        const std::vector<Vx::Vec3> rim(fan.begin() + 1, fan.end());
        Vx::tHudCircle::buildStandardOutline(rim);
        Vx::tHudCircle::buildDashOutline(rim);
    } else if (auto* scroll = dynamic_cast<Vx::tHudScrollBar*>(widget)) {
        scroll->mTotal = scroll->mWidth;
        scroll->mVisible = scroll->mHeight;
        float offset = 0.0f;
        float length = 0.0f;
        Vx::tHudScrollBar::calcThumb(scroll->mTotal, scroll->mVisible, scroll->mPos[0].mCurrent,
                                     scroll->mHeight, &offset, &length);
        Vx::tHudScrollBar::VERTEX_T slice[Vx::tHudScrollBar::kSliceVertexCount];
        scroll->buildSlice(slice, offset, length, scroll->mThumbPart);
    }
}

// Rows of every column kind, shaped by the input's hash: hidden rows, empty lists, ranges in
// every mode, stretching and selectable entries, a slot count of 0..4.
void fillMenu(Vx::tHudMenu& menu, uint32_t bits) {
    Vx::cHudMenuRowData* title = menu.createTitleRow();
    title->addColumn<Vx::cHudMenuColumnStr>()->addText("Title");
    for (uint32_t i = 0; i < 7; ++i) {
        Vx::cHudMenuRowData* row = menu.addRow();
        row->mbShown = (bits >> i) & 1 ? 1 : 0;
        auto* number = row->addColumn<Vx::cHudMenuColumnI>();
        number->mValue.mMode = static_cast<uint8_t>((bits >> (i + 7)) % 3);
        number->mValue.mMax = static_cast<int32_t>(i);
        number->mValue.mNow = static_cast<int32_t>(bits % 5);
        if (i % 2) {
            auto* text = row->addColumn<Vx::cHudMenuColumnStr>();
            for (uint32_t k = 0; k < i % 4; ++k) text->addText("Choice");
            text->mCurrent = static_cast<uint16_t>(bits % 4);
        }
        if (i % 3 == 0) {
            auto* picture = row->addColumn<Vx::cHudMenuColumnTexture>();
            picture->mImages.push_back({32.0f, 32.0f, bits % 8, 0.0f, 0.0f, 1.0f, 1.0f});
            row->addColumn<Vx::cHudMenuColumnF>()->mSuffix = "%";
        }
        if (i == 5) row->addColumn<Vx::cHudMenuColumnHud>();
    }
    for (size_t k = 0; k < menu.mColumnLayout.size(); ++k) {
        Vx::HUD_MENU_COLUMN_LAYOUT_T& entry = menu.mColumnLayout[k];
        if ((bits >> (k + 14)) & 1) entry.mFlags |= Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH;
        if ((bits >> (k + 18)) & 1) entry.mFlags |= Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_SELECTABLE;
        entry.mMaxWidth = static_cast<uint16_t>((bits >> 22) & 0x3F);
    }
    menu.resetColumns();
    menu.buildSelectList(static_cast<uint8_t>(bits % 5));
    menu.mCursor = static_cast<int8_t>(bits >> 24);
    menu.applyCursorMove();
}

// Answers a script would add (with sounds, one past the list refused), a cursor anywhere,
// the decide icon; scroll texts get an icon row and a scroll rate anywhere around 0..1.
void fillBoxes(Vx::tHudBase* widget, uint32_t bits, uint32_t iconTexture) {
    if (auto* choice = dynamic_cast<Vx::tHudChoice*>(widget)) {
        const uint32_t answers = bits % 4;
        for (uint32_t i = 0; i < answers; ++i) {
            if (Vx::tHudFont* answer = choice->addAnswer()) answer->setText(i % 2 ? "Yes" : "No\nmaybe");
        }
        choice->setAnswerSound(static_cast<int32_t>((bits >> 2) % 5), static_cast<int16_t>(bits >> 16));
        choice->mCursor = static_cast<uint8_t>(bits >> 8);
        choice->mCancelDisabled = static_cast<uint8_t>((bits >> 5) & 1);
    }
    if (auto* box = dynamic_cast<Vx::tHudMsgBox*>(widget)) {
        if (bits & 0x40) box->showDecideIcon();
    } else if (auto* scroll = dynamic_cast<Vx::tHudVScroll*>(widget)) {
        auto row =
            std::make_unique<Vx::tHudVScroll::cRow>(0.5f + static_cast<float>(bits % 3), 8.0f, 4.0f, "Icon");
        row->mpIcon = std::make_unique<Vx::tHudVScroll::cIcon>(iconTexture, 24.0f, 24.0f);
        scroll->addRow(std::move(row));
        scroll->setScrollRate(static_cast<float>(bits & 0xFF) / 128.0f - 0.5f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    Vx::sTexture textures;
    const TEXTURE_T a("Hud/Icon/A.zktex");
    const TEXTURE_T b("Hud/Icon/B.zktex");
    Vx::sTask tasks(1);
    Vx::sHud hud;
    hud.setSettings(7, 0x1020);
    hud.setCreatorHook(&makeGameClass);
    // Preset 0 gives windows and scroll bars their textures and sizes.
    auto preset = std::make_unique<Vx::cHudPresetWindow>();
    preset->mBgTexture = a.mTexture->getId();
    preset->mFrameCornerTexture = b.mTexture->getId();
    preset->mFrameSideUTexture = b.mTexture->getId();
    preset->mFrameSideVTexture = b.mTexture->getId();
    preset->mTitleBgTexture = a.mTexture->getId();
    preset->mScrollBarTexture = b.mTexture->getId();
    preset->mTitleBgHeight = 20.0f;
    hud.mPresets.push_back(std::move(preset));

    const Vx::cResourceJson json(nullptr, reinterpret_cast<const char*>(data), size);
    lookUpInner(json.getRoot());
    Vx::cHudGroup* group = hud.createGroup(1).get();
    group->loadJsonRoot(json.getRoot(), kPath);
    // Numbers get a digit grid and a value of the input's own.
    Vx::iHudTexNum::DIGIT_LAYOUT_T grid;
    grid.mCell = Vx::Vec2(0.25f, 0.5f);
    grid.mColumns = static_cast<uint8_t>(size % 5);
    for (Vx::tHudBase* widget : group->copyWidgets()) {
        if (auto* number = dynamic_cast<Vx::tHudTexNumI*>(widget)) {
            number->setDigitTexture(a.mTexture.get(), grid);
            number->mValue =
                static_cast<int32_t>(Vx::detail::hashBytes(reinterpret_cast<const char*>(data), size));
        }
    }
    const uint32_t bits = Vx::detail::hashBytes(reinterpret_cast<const char*>(data), size);
    for (Vx::tHudBase* widget : group->copyWidgets()) {
        if (auto* menu = dynamic_cast<Vx::tHudMenu*>(widget)) fillMenu(*menu, bits);
        fillBoxes(widget, bits, a.mTexture->getId());
    }
    hud.refreshAll(0);
    tasks.updateFrame();
    tasks.updateFrame();
    for (Vx::tHudBase* widget : group->copyWidgets()) buildGeometry(widget);

    const std::string text = group->buildLayoutText();
    const Vx::cResourceJson again(nullptr, text.data(), text.size());
    hud.createGroup(2)->loadJsonRoot(again.getRoot(), kPath);

    group->killAll();
    hud.clearList(2);
    hud.update();
    hud.update();
    return 0;
}
