/*
 * Fills HUD groups from the game's state: a hold-to-skip gauge, the player's life bar, a grid of
 * enchantment cells with a cursor, and texts whose button codes follow the active input device.
 * Each setup function takes a group, looks up its widgets and writes values into them, and is
 * written to be called again and again. What must last between calls is kept with the group, as
 * parameters, cached lookups or an owned grid object, so separate groups do not share it. Missing
 * managers and widgets are mostly skipped over, leaving the rest of the screen to be updated.
 */
#include "hud/HudSetupScreens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "debug/sDebugMenu.h"
#include "graphics/sTexture.h"
#include "hud/HudWidgetCache.h"
#include "input/sPad.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sTimer.h"
#include "village/cSpecFood.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/iHudGauge.h"
#include "widget/iParam.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

using HudWidgetCache::FOUND_WIDGETS_T;
using HudWidgetCache::hookCache;

// Bits of the skip group's first parameter. Confirmed is set here once the hold is long enough;
// blocked is only read here and keeps the hold from counting.
constexpr uint32_t kSkipConfirmed = 1u << 0;
constexpr uint32_t kSkipBlocked = 1u << 1;
// The gauge runs from 0.16 when empty to 0.16 + 0.66 = 0.82 when full; half a hold gives 0.49.
constexpr float kSkipFillMin = 0.16f;
constexpr float kSkipFillRange = 0.66f;

// Limits the life bar's width; the frame is wider than the bar by the fixed amount below, whatever
// the bar's length.
constexpr float kLifeBarMax = 1000.0f;
constexpr float kLifeFrameExtra = 73.333336f;

// Repeat-word bits of the enchantment cursor: main stick and direction pad.
constexpr uint32_t kCursorMask = 0x7878000u;
constexpr uint32_t kCursorUp = 1u << 15;
constexpr uint32_t kCursorDown = 1u << 16;
constexpr uint32_t kCursorLeft = 1u << 17;
constexpr uint32_t kCursorRight = 1u << 18;
constexpr uint8_t kEnchantCategory = 5;
constexpr const char* kEnchantCellTexture = "Hud/Action/PauseMenu/Equip_Plane_Square.zktex";
constexpr float kEnchantIconSize = 32.0f;

float frameDelta() {
    Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer each call counts as one whole frame, so held times still advance.
    return timer ? timer->getDeltaTime() : 1.0f;
}

Vx::cPadButton* mergedPad() {
    Vx::sPad* pads = Vx::sPad::get();
    return pads ? &pads->getMerged() : nullptr;
}

template <class T>
T* findWidget(const Vx::cHudGroup& group, const char* name) {
    // Null when the name is missing or belongs to a widget of another class, so callers need a
    // single check.
    return dynamic_cast<T*>(group.findHudByName(name));
}

// The group's first widget as a gauge, kept until the widget list changes.
struct FIRST_GAUGE_T : Vx::Object {
    // Needed beside the generation: a null gauge is a valid cached answer, and the initial
    // generation of 0 could equal the group's own.
    bool mbFound = false;
    uint32_t mGeneration = 0;
    Vx::iHudGauge* mpGauge = nullptr;

    Vx::iHudGauge* find(const Vx::cHudGroup& group) {
        if (mbFound && mGeneration == group.getWidgetGeneration()) return mpGauge;
        std::lock_guard lock(group.getWidgetMutex());
        // Read again under the lock, so the stored generation belongs to the very list the gauge
        // is taken from.
        mGeneration = group.getWidgetGeneration();
        mpGauge = dynamic_cast<Vx::iHudGauge*>(group.getHud(0));
        mbFound = true;
        return mpGauge;
    }
};

// Parameters are four bytes whatever class a script made them with: their bytes, or null for
// one of another size, read and written as copies of a constant size (plain loads and stores).
void* paramBytes(Vx::iParam& param) {
    return param.getValueSize() == 4 ? param.getValuePtr() : nullptr;
}
template <class T>
T readBytes(const void* bytes) {
    // Null bytes read as zero, and writeBytes ignores them, so a parameter of the wrong size acts
    // as a constant 0.
    T value{};
    if (bytes) std::memcpy(&value, bytes, sizeof(value));
    return value;
}
template <class T>
void writeBytes(void* bytes, T value) {
    if (bytes) std::memcpy(bytes, &value, sizeof(value));
}

void setTriple(Vx::cEasing<float>& easing, float value) {
    // With start, end and current equal, interpolating between the ends gives the same value, so
    // an earlier easing cannot pull the widget away from it.
    easing.mCurrent = value;
    easing.mStart = value;
    easing.mEnd = value;
}

void setHidden(Vx::tHudBase& widget, bool hidden) {
    if (hidden) {
        widget.mHudF |= Vx::tHudBase::HUDF_HIDE;
    } else {
        widget.mHudF &= ~Vx::tHudBase::HUDF_HIDE;
    }
}

// A "Texture" widget after its parent in the parent's group, set up as the factory sets up
// every widget.
Vx::tHudTexture* createTexture(Vx::tHudBase* parent) {
    Vx::cHudCreatorParent creator(Vx::hashStringConst("Texture"), parent);
    Vx::tHudBase* widget = creator.create();
    auto* texture = dynamic_cast<Vx::tHudTexture*>(widget);
    // A widget of another class is killed rather than left behind in the group with nobody using
    // it.
    if (!texture && widget) widget->kill();
    return texture;
}

void buildEnchantGrid(Vx::cHudGroup& group, Vx::tHudBase* root, cEquipEnchantGrid& grid) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    // The caller has stored the grid already, so a missing database leaves it empty for good; it
    // is not built on a later call.
    if (!db) return;
    const Vx::sTexture* textures = Vx::sTexture::get();
    Vx::cTexture* square = Vx::loadHudTexture(kEnchantCellTexture);
    // Held until the function returns, so it covers the whole walk over the items and the reads of
    // their entries.
    cSpecLock lock;
    for (const cDbItem* item : db->getItems()) {
        const iDatabase* entry = item ? item->getDatabase() : nullptr;
        if (!entry || entry->getCategory() != kEnchantCategory) continue;
        // Counts cells made, not items seen, so items of other categories leave no holes in the
        // grid.
        const auto i = static_cast<uint16_t>(grid.mCells.size());
        Vx::tHudTexture* cell = createTexture(root);
        // Cells made so far are kept, and the cursor works on that shorter list.
        if (!cell) break;
        // The remainder gives the column and the quotient the row. Rows go towards negative y:
        // index kColumns lands at x 0, y -kPitch.
        cell->mPos[0].setValue(static_cast<float>(i % cEquipEnchantGrid::kColumns) *
                               cEquipEnchantGrid::kPitch);
        cell->mPos[1].setValue(-static_cast<float>(i / cEquipEnchantGrid::kColumns) *
                               cEquipEnchantGrid::kPitch);
        cell->mPos[2].setValue(0.0f);
        cell->mWidth = cEquipEnchantGrid::kPitch;
        cell->mHeight = cEquipEnchantGrid::kPitch;
        cell->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(square);

        // A child of the cell, so it follows the cell's place and scale. A failed icon leaves its
        // id 0 and the cell stays usable.
        Vx::tHudTexture* icon = createTexture(cell);
        uint32_t iconId = 0;
        if (icon) {
            // Lowered by one from its created priority, with 0 as the floor.
            if (icon->DrawPriority > 0) --icon->DrawPriority;
            icon->mWidth = kEnchantIconSize;
            icon->mHeight = kEnchantIconSize;
            const uint32_t texture = entry->getIconTexture();
            if (textures)
                icon->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(textures->getTextureView(texture),
                                                                      texture);
            iconId = icon->getId();
        }
        // Widgets are stored by id, not pointer, and looked up again at each use, so one that has
        // gone yields null. The entry's position in the list must equal the index used for its
        // place above.
        grid.mCells.push_back({item->getHandle(), cell->getId(), iconId});
    }
    (void)group;
}

// The cursor after this frame's input; false when it did not move.
bool moveEnchantCursor(cEquipEnchantGrid& grid) {
    const Vx::cPadButton* pad = mergedPad();
    const uint32_t repeat = pad ? pad->mRepeat : 0u;
    // Input the debug menu has taken must not move the cursor as well.
    if ((repeat & kCursorMask) == 0 || Vx::sDebugMenu::isInputTakenNow()) return false;
    const int32_t n = static_cast<int32_t>(grid.mCells.size());
    const int32_t columns = cEquipEnchantGrid::kColumns;
    // Rounds the row count up: 10 cells in 4 columns make 3 rows, so the last row is 2. There must
    // be at least one cell, which the caller checks; with none the last row would be -1.
    const int32_t lastRow = (n + columns - 1) / columns - 1;
    int32_t row = grid.mCursor / columns;
    int32_t column = grid.mCursor % columns;
    // Rows stop at the top and bottom while columns wrap around.
    if (repeat & kCursorUp) row = std::max(row - 1, 0);
    if (repeat & kCursorDown) row = std::min(row + 1, lastRow);
    // Left wins when both directions are set.
    const int32_t step = (repeat & kCursorLeft) ? -1 : (repeat & kCursorRight) ? 1 : 0;
    if (row < lastRow || n % columns == 0) {
        // Adding the column count keeps the sum from going negative, as % would keep the sign: in
        // 4 columns, left from 0 gives (0 - 1 + 4) % 4 = 3.
        column = (column + step + columns) % columns;
    } else {
        // The partial last row wraps over its own cells.
        const int32_t cells = n % columns;
        // Also catches a move down into a column the last row lacks. With 10 cells in 4 columns,
        // down from cell 7 asks for column 3 of a row of 2 cells and lands on column 0, cell 8.
        column += step;
        if (column < 0) {
            column = cells - 1;
        } else if (column > cells - 1) {
            column = 0;
        }
    }
    const auto cursor = static_cast<uint16_t>(row * columns + column);
    // A move stopped at an edge, or wrapped onto the same cell, counts as no move, so the
    // animations are not restarted.
    if (cursor == grid.mCursor) return false;
    grid.mCursor = cursor;
    return true;
}

void easeScaleBack(Vx::tHudBase& cell) {
    for (size_t axis = 0; axis < 2; ++axis) {
        Vx::cEasing<float>& scale = cell.mScale[axis];
        // Starts from the present scale, so a cell left in the middle of its pulse shrinks back
        // without a jump.
        const float from = scale.mCurrent;
        if (from == 1.0f) {
            scale.setValue(1.0f);
        } else {
            scale.play(Vx::iEasing::Normal, 15.0f, 2, 3.0f, from, 1.0f, true);
        }
    }
}

}  // namespace

void setupSkipGauge(Vx::cHudGroup& group) {
    auto& params = group.mParams;
    if (params.empty()) {
        // The order is the layout read below: flags at index 0, held time at index 1.
        params.push_back(std::make_unique<Vx::cParam<unsigned int>>());
        params.push_back(std::make_unique<Vx::cParam<float>>());
    }
    // A script that made fewer parameters gets no gauge.
    if (params.size() < 2) return;
    void* const flagBytes = paramBytes(*params[0]);
    void* const heldBytes = paramBytes(*params[1]);
    uint32_t flags = readBytes<uint32_t>(flagBytes);
    float held = readBytes<float>(heldBytes);
    // Once confirmed, the pad is no longer read and the held time stays, so the gauge remains full
    // after the button is let go.
    if ((flags & kSkipConfirmed) == 0) {
        const Vx::cPadButton* pad = mergedPad();
        const bool cancel = pad && (pad->mData & Vx::cPadButton::kCancel);
        if (cancel && (flags & kSkipBlocked) == 0 && !Vx::sDebugMenu::isInputTakenNow()) {
            held += frameDelta();
            if (held >= kSkipHoldFrames) flags |= kSkipConfirmed;
        } else {
            // The hold must be unbroken: releasing the button, the blocked bit or the debug menu
            // taking input starts it again from 0.
            held = 0.0f;
        }
        writeBytes(flagBytes, flags);
        writeBytes(heldBytes, held);
    }
    // The group shows only while some time has been held.
    group.mHidden = held < 1e-5f ? 1 : 0;
    if (Vx::iHudGauge* gauge = hookCache<FIRST_GAUGE_T>(group).find(group)) {
        // The last step can carry the held time past the limit, so the share is clamped to 1
        // before it is mapped to the fill range.
        gauge->mValue.setNow(std::clamp(held / kSkipHoldFrames, 0.0f, 1.0f) * kSkipFillRange + kSkipFillMin);
    }
}

void setupGaugePlayerHp(Vx::cHudGroup& group) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    // Without a player the group keeps whatever state it had, hidden or not.
    if (!player) return;
    group.mHidden = 0;
    const iChrLife* life = player->getMainLife();
    if (!life) return;

    const uint32_t max = life->getHpMax();
    // Two units of width per point of maximum life: 150 gives 300, and from 500 upwards the bar
    // stays at 1000.
    const float bar = std::clamp(2.0f * static_cast<float>(max), 0.0f, kLifeBarMax);
    const float rate = life->getHpRate();
    const float gaugeHp = life->getHpOwner().mGaugeHp;
    // A maximum of 0 has no share to show.
    const float trailing = max != 0 ? gaugeHp / static_cast<float>(max) : 0.0f;

    // The order must match the names bound from find() below, since results are paired by
    // position.
    static constexpr std::array<std::string_view, 4> kNames = {"Life", "Frame", "Ghost", "Manpuku"};
    auto& found = hookCache<FOUND_WIDGETS_T<4>>(group);
    const auto [lifeBar, frame, ghost, fullness] = found.find(group, kNames);
    if (Vx::iHudGauge* gauge = found.mpFirst) {
        // Shows the smaller of the real and the trailing share, so a recovery waits for the
        // trailing value to rise. A trailing share of about 0 is ignored and the real one shown.
        gauge->mValue.setNow(trailing >= 1e-5f && rate > trailing ? trailing : rate);
        gauge->mWidth = bar;
    }
    if (frame) frame->mWidth = bar + kLifeFrameExtra;
    if (ghost) {
        if (gaugeHp >= 1e-5f) {
            ghost->mWidth = bar;
            setHidden(*ghost, false);
            // The ghost covers the gap between the two shares. With a bar of 600, a rate of 0.5
            // and a trailing share of 0.8, it starts at 300 and is scaled to 0.3 of its width.
            setTriple(ghost->mPos[0], std::min(rate, trailing) * bar);
            setTriple(ghost->mScale[0], std::clamp(std::fabs(rate - trailing), 0.0f, 1.0f));
        } else {
            setHidden(*ghost, true);
        }
    }
    if (fullness) {
        const sSpec* spec = sSpec::get();
        // Maps the value onto a scale from 0.2 at 0 to 0.8 at 1; without food data the widget
        // keeps its last scale.
        if (const cSpecFood* food = spec ? spec->getFood() : nullptr)
            setTriple(fullness->mScale[1], food->mHungry * 0.6f + 0.2f);
    }
}

cEquipEnchantGrid* cEquipEnchantGrid::find(const Vx::cHudGroup& group) {
    // The grid is recognised by its type among the group's owned objects; null tells the setup
    // that it has not been built yet.
    for (const auto& object : group.mOwnedObjects) {
        if (auto* grid = dynamic_cast<cEquipEnchantGrid*>(object.get())) return grid;
    }
    return nullptr;
}

void setupEquipPlaneEnchant(Vx::cHudGroup& group) {
    Vx::tHudBase* root = group.getHud(0);
    if (!root) return;
    cEquipEnchantGrid* grid = cEquipEnchantGrid::find(group);
    const bool first = grid == nullptr;
    if (first) {
        auto made = std::make_unique<cEquipEnchantGrid>();
        // Taken before the move; moving the unique_ptr hands over ownership but leaves the grid at
        // the same address.
        grid = made.get();
        group.mOwnedObjects.push_back(std::move(made));
        buildEnchantGrid(group, root, *grid);
    }
    Vx::tHudBase* select = group.findHudByName("Select");
    // Without cells there is nothing to point at: no cell is touched and the ring goes.
    if (grid->mCells.empty()) {
        if (select) setHidden(*select, true);
        return;
    }
    // Saved before the move, because moveEnchantCursor overwrites the cursor in place.
    const uint16_t before = grid->mCursor;
    // The move is on the left so that it runs on the first call too; that call then goes on even
    // without a move, to start the animations on the initial cell.
    if (!moveEnchantCursor(*grid) && !first) return;

    // Must come before the new cell's pulse: on a first call without movement both are the same
    // cell, and the later play has to win.
    if (Vx::tHudBase* old = group.findHudById(grid->mCells[before].mCellId)) easeScaleBack(*old);
    Vx::tHudBase* now = group.findHudById(grid->mCells[grid->mCursor].mCellId);
    if (now) {
        for (size_t axis = 0; axis < 2; ++axis)
            now->mScale[axis].play(Vx::iEasing::Loop, 30.0f, 3, -1.0f, 1.0f, 1.1f, true);
    }
    if (select) {
        // As a child of the chosen cell the ring takes over its position, so no coordinates are
        // set here.
        if (now) select->setParent(now);
        for (size_t axis = 0; axis < 2; ++axis)
            select->mScale[axis].play(Vx::iEasing::Repeat, 60.0f, 0, 0.0f, 1.2f, 1.5f, true);
        // Runs for the same 60 as the scale above, so the ring fades from 1 to 0 while it grows
        // from 1.2 to 1.5.
        select->mAlpha.play(Vx::iEasing::Repeat, 60.0f, 0, 0.0f, 1.0f, 0.0f, true);
    }
}

void swapButtonGuideText(const BUTTON_GUIDE_T& entry, Vx::cHudGroup& group) {
    auto* font = findWidget<Vx::tHudFont>(group, entry.mWidget);
    if (!font) return;
    Vx::sPad* pads = Vx::sPad::get();
    // Pad type 0 is treated as the keyboard; without a pad manager the pad codes are used.
    const bool keyboard = pads && pads->getActivePadType() == 0;
    // The code of the device not in use is searched for and replaced by the other, so the swap
    // works both ways as the player changes devices.
    const char* from = keyboard ? entry.mPadCode : entry.mKeyboardCode;
    const char* to = keyboard ? entry.mKeyboardCode : entry.mPadCode;
    // Most frames the text holds the right code already: it is neither copied nor laid out.
    if (font->getText().find(from) == std::string::npos) return;
    std::string text = font->getText();
    Vx::replaceFirst(text, from, to);
    font->setText(text);
}

void setupCookingTop(Vx::cHudGroup& group) {
    static constexpr BUTTON_GUIDE_T kGuides[] = {
        {"ResetGuide", "~System4Button~", "~ClothButton~"},
        {"ResetGuide", "~NextButton~+~System4Button~", "~AburadamaButton~"},
    };
    // Run on every call, since the active device can change while the screen is open.
    for (const BUTTON_GUIDE_T& guide : kGuides) swapButtonGuideText(guide, group);
}

void setupTravelComplete(Vx::cHudGroup& group) {
    if (auto* value = findWidget<Vx::tHudFont>(group, "Value")) {
        const sSpec* spec = sSpec::get();
        const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
        // Shows 0 when there is no event data.
        const std::string text = std::to_string(event ? event->mTravelPoints : 0);
        // Compared first, so an unchanged number does not set the text again.
        if (value->getText() != text) value->setText(text);
    }
    static constexpr BUTTON_GUIDE_T kGuides[] = {
        {"GuideHighSpeed", "~System3Button~", "~ClothButton~"},
        {"GuideCollecting", "~System4Button~", "~System3Button~"},
    };
    // The System3 code appears in both entries on opposite sides. They do not disturb each other
    // because each entry changes only the widget it names.
    for (const BUTTON_GUIDE_T& guide : kGuides) swapButtonGuideText(guide, group);
}
