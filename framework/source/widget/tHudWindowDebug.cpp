// The window's editor rows: its frame textures, frame sizes and title.
#include <string>

#include "debug/cDebugMenuItem.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "input/sKeyboard.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudWindow.h"

namespace Vx {

namespace {

// Row kinds are this hash plus a DBG_ value. addDebugItems registers rows under such sums, while
// editDebug and printDebug subtract the hash again to choose a case.
constexpr uint32_t kWindowId = hashStringConst("Window");

}  // namespace

// The second loop adds a row for each kind from DBG_CORNER_SIZE up to DBG_WINDOW_COUNT, so a kind
// inserted there gets its row by itself but still needs a case in editDebug and printDebug.
void tHudWindow::addDebugItems(cHudDmParam& page) {
    tHudTexture::addDebugItems(page);
    for (int32_t i = 0; i < static_cast<int32_t>(FRAME_TEXTURE_COUNT); ++i) {
        page.addRow(kWindowId + DBG_FRAME_TEXTURE, i, i == 0 ? "Hud Window" : nullptr);
        const cTexture* texture = mFrameTextures[static_cast<size_t>(i)];
        // Fills the editable copy of the path. A null texture or one without an entry gives an
        // empty string, and calling this again overwrites text not yet applied with Enter.
        mDebugPaths[static_cast<size_t>(i)] =
            texture && texture->getEntry() ? texture->getEntry()->getPath().getFullPath() : std::string();
    }
    for (uint32_t k = DBG_CORNER_SIZE; k < DBG_WINDOW_COUNT; ++k) page.addRow(kWindowId + k);
}

void tHudWindow::editDebug(cHudDmParam& page) {
    tHudTexture::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const int32_t s = page.getStep();
    const float step = static_cast<float>(s);
    const bool decide = page.isDecide();
    // The component flips before the step is added: with mComponent 0, a decide and a step of 1 in
    // the same call select y and raise y by 1, leaving x alone.
    const auto editPair = [&](Vec2& v) {
        if (decide) item->mComponent = item->mComponent == 0 ? 1 : 0;
        (item->mComponent == 0 ? v.x : v.y) += step;
    };
    switch (static_cast<uint32_t>(item->mKind) - kWindowId) {
        case DBG_FRAME_TEXTURE: {
            // The modulo keeps the index inside both arrays whatever value the row carries.
            const size_t index = static_cast<size_t>(item->mValue) % FRAME_TEXTURE_COUNT;
            if (sKeyboard* keyboard = sKeyboard::get())
                mDebugPaths[index] = keyboard->editText(mDebugPaths[index]);
            // Typing changes only the text; the window keeps its current texture until Enter.
            // Without a texture manager the slot becomes null.
            if (sKeyboard::pressedNow(sKeyboard::KEY_ENTER)) {
                // Only textures already registered: the entry loads nothing.
                const sTexture* textures = sTexture::get();
                mFrameTextures[index] =
                    textures ? textures->findTexture(sTexture::nameToId(mDebugPaths[index])) : nullptr;
            }
            break;
        }
        case DBG_CORNER_SIZE:
            mFrameCornerSize += step;
            break;
        case DBG_SIDE_SIZE:
            editPair(mFrameSideSize);
            break;
        case DBG_OUT_SIZE:
            mFrameOutSize += step;
            break;
        case DBG_MARGIN:
            editPair(mFrameMargin);
            break;
        case DBG_TITLE:
            // The size rows can add a zero step harmlessly, but here it would toggle the title on
            // every call. Any other step toggles once, whatever its sign.
            if (s == 0) break;
            if (mbTitle)
                removeTitle();
            else
                createTitle();
            break;
        case DBG_FOOTER:
            mFooterSize += step;
            break;
        default:
            break;
    }
}

void tHudWindow::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudTexture::printDebug(page, item, color, editing);
    const auto pair = [&](const char* label, const Vec2& v) {
        const float values[2] = {v.x, v.y};
        item.printVector(0, label, values, editing, color);
    };
    switch (static_cast<uint32_t>(item.mKind) - kWindowId) {
        case DBG_FRAME_TEXTURE: {
            // Same index rule as editDebug, so a row shows the slot it edits. The text printed is
            // the edited path, which can differ from the texture in use until Enter is pressed.
            const size_t index = static_cast<size_t>(item.mValue) % FRAME_TEXTURE_COUNT;
            debug_print::format(color, "%s : \"%s\"\n", kFrameTextureNames[index],
                                mDebugPaths[index].c_str());
            break;
        }
        case DBG_CORNER_SIZE:
            debug_print::format(color, "Frame Corner Size : %0.0f\n", static_cast<double>(mFrameCornerSize));
            break;
        case DBG_SIDE_SIZE:
            pair("Frame Side Size : ", mFrameSideSize);
            break;
        case DBG_OUT_SIZE:
            debug_print::format(color, "Frame Out Size : %0.0f\n", static_cast<double>(mFrameOutSize));
            break;
        case DBG_MARGIN:
            pair("Frame Margin : ", mFrameMargin);
            break;
        case DBG_TITLE:
            debug_print::format(color, "Title : %s\n", mbTitle ? "Enable" : "Disable");
            break;
        case DBG_FOOTER:
            debug_print::format(color, "Footer Size : %0.0f\n", static_cast<double>(mFooterSize));
            break;
        default:
            break;
    }
}

}  // namespace Vx
