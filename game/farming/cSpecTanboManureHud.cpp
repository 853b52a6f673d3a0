/*
 * Fills and animates the manure creation screen and writes trial counts into an item menu. Each
 * frame updateCreateHud finds or makes the group's state object, rebuilds the texts, rows and
 * forecasts on the first frame or while mbChanged is set, then animates. The rebuild writes
 * nutrient figures into the state and the animation reads them into the radar chart, so the state
 * has to exist before the rebuild and the rebuild has to run before the animation. mbChanged is
 * read here and left for the frame's update to clear. Widgets are looked up by name, and one that
 * is absent is skipped.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "file/cResourceCsv.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "math/cEasing.h"
#include "state/sSpec.h"
#include "system/Object.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudTexture.h"

// The order is that of cManureParameter::mValue. The words are also the endings of the widget
// names (ParamName_, ParamValue_) and of the "Ine_" text keys, so respelling one makes its widget
// lookup fail silently.
const char* const cSpecTanboManure::kValueNames[10] = {"Yield",      "Taste",     "Hardness", "Viscose",
                                                       "Appearance", "Fragrance", "Immunity", "Pesticide",
                                                       "Herbicide",  "Toxic"};
// Shares its index with the first six entries of kValueNames: quality 1, Taste, is paired with
// status 1, Strength. Reordering one list alone would pair the wrong names.
const char* const cSpecTanboManure::kStatusNames[kQualityCount] = {"Hp",  "Strength", "Vital",
                                                                   "Eat", "Luck",     "Magic"};

namespace {

constexpr const char* kSoilworkText = "Text/Tanbo/Soilwork.csvtxt";
constexpr const char* kTanboText = "Text/Tanbo/Tanbo.csvtxt";
constexpr const char* kGameText = "Text/Game.csvtxt";
constexpr uint32_t kCompleteOutline = 0xFF282800u;
constexpr uint32_t kAgingOutline = 0xFFC8E0FFu;
constexpr uint32_t kCountOutline = 0xFFFFFFFFu;
constexpr uint16_t kSupplementNameWidth = 200;
constexpr uint16_t kTrialNameWidth = 240;
constexpr uint8_t kCountFontKind = 3;
// Marks the kohaku row through mUserValue, so showTrialCounts can tell it from the rows that carry
// a stack pointer.
constexpr uint32_t kKohakuRowValue = 1;
// Translucent blue (without the manure) and green (with it).
constexpr uint32_t kSeriesColours[2][2] = {{0x801010F0u, 0x800C0CA0u}, {0x8010F010u, 0x800CA00Cu}};

// Gives null both when no widget has the name and when it has another type, so callers test the
// result before using it.
template <class T>
T* findWidget(const Vx::cHudGroup& group, const std::string& name) {
    return dynamic_cast<T*>(group.findHudByName(name));
}

// The languages whose names fit as "quality/status" on one line.
bool namesFitTogether(uint8_t language) {
    return language == 0 || language == 2 || language == 4;
}

// A screen text: ruby dropped, laid out again and revealed from the start.
void writeText(Vx::tHudFont& font, const std::string& text) {
    font.setText(text);
    font.calcWH(false);
    font.mRevealPos = 0.0f;
}

void forEachRowFont(const Vx::cHudMenuRowData& row, const std::function<void(Vx::tHudFont&)>& apply) {
    for (const auto& column : row.mColumns) {
        if (Vx::tHudFont* font = column->getFont()) apply(*font);
    }
}

// The state is recognised by its type among the objects the group owns, so a group should hold
// just one. Null until updateCreateHud has made it.
cSpecTanboManure::CREATE_HUD_STATE_T* findState(Vx::cHudGroup& group) {
    for (const auto& owned : group.mOwnedObjects) {
        if (auto* state = dynamic_cast<cSpecTanboManure::CREATE_HUD_STATE_T*>(owned.get())) return state;
    }
    return nullptr;
}

// The inventory or granary stack a slot's handle names.
const cDbItem* findStack(const cSpecTanboManure::SUPPLE_SLOT_T& slot) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return nullptr;
    // Category 1 is looked up in the granary first and falls back to the inventory when the handle
    // is not found there.
    if (slot.mCategory == 1) {
        if (const cDbItem* stack = db->findGranaryByHandle(slot.mHandle)) return stack;
    }
    return db->findItemByHandle(slot.mHandle);
}

// The handle is left out of the comparison, so units of one item taken from different stacks count
// as the same supplement. The code test keeps an empty slot from matching.
bool slotHolds(const cSpecTanboManure::SUPPLE_SLOT_T& slot, const iDatabase& entry) {
    return slot.mCode != 0 && slot.mCategory == entry.getCategory() && slot.mCode == entry.mCode;
}

}  // namespace

void cSpecTanboManure::pulseFont(Vx::tHudFont& font, uint8_t pulse) {
    // An index past the table falls back to PULSE_CHANGED instead of reading beyond kPulseColours.
    const uint32_t* colours = kPulseColours[pulse < PULSE_COUNT ? pulse : uint8_t{PULSE_CHANGED}];
    font.mColor[0].play(3, kPulseFrames, Vx::iEasing::Linear, 0.0f, Vx::Color(colours[0]),
                        Vx::Color(colours[1]), true);
}

// Sets all three colour entries to one value, which is how a text that no longer rises, falls or
// differs returns to plain.
void cSpecTanboManure::plainFont(Vx::tHudFont& font, uint32_t colour) {
    for (size_t i = 0; i < 3; ++i) font.mColor[i].setValue(Vx::Color(colour));
}

std::string cSpecTanboManure::makeParamNameText(uint8_t kind, uint8_t index) {
    // The limit is six although kValueNames has ten entries, because kStatusNames ends there.
    // Index 1 gives the key "Ine_Taste" for kind 0 and "Status_Strength" for any other kind.
    if (index >= kQualityCount) return std::string();
    if (kind == 0)
        return Vx::cResourceCsv::getResourceText(kTanboText, std::string("Ine_") + kValueNames[index]);
    return Vx::cResourceCsv::getResourceText(kGameText, std::string("Status_") + kStatusNames[index]);
}

void cSpecTanboManure::setParamValueText(Vx::tHudFont& font, int32_t value, int32_t change, int32_t min,
                                         int32_t max, bool inverted, const std::string& suffix) {
    // A value outside its range (a damaged record) is shown at the nearer end, so the figure
    // never runs negative or past the range.
    value = std::clamp(value, min, max);
    std::string text = std::to_string(value) + suffix;
    if (change > 0) {
        // The change is cut to what still fits the range: value 90, change 20 and max 100 give
        // "90+10". The plus is added by hand because std::to_string writes only a minus, so -95
        // with change -10 and min -100 gives "-95-5".
        change = std::min(change, max - value);
        text += "+";
    } else if (change < 0) {
        change = std::max(change, min - value);
    }
    if (change != 0) text += std::to_string(change) + suffix;
    writeText(font, text);
    // The change decides the colour when there is one, otherwise the value does. Inverted, for a
    // figure where less is better, 20 with change -5 reads "20-5" but gets the rising colours.
    int32_t sign = change != 0 ? change : value;
    if (inverted) sign = -sign;
    if (sign > 0) {
        pulseFont(font, PULSE_RISE);
    } else if (sign < 0) {
        pulseFont(font, PULSE_FALL);
    } else {
        plainFont(font, kPlainColour);
    }
}

void cSpecTanboManure::updateCreateHud(Vx::cHudGroup& group) {
    CREATE_HUD_STATE_T* state = findState(group);
    if (!state) {
        // The raw pointer stays valid after the move, since the group's list takes over the same
        // heap object. Later calls find it there, so the graph's clock runs on between frames.
        auto made = std::make_unique<CREATE_HUD_STATE_T>();
        state = made.get();
        group.mOwnedObjects.push_back(std::move(made));
    }
    // mUpdated is still 0 on the group's first update. This forces a build even when nothing has
    // changed, as the widgets have no contents yet.
    const bool firstFrame = group.mUpdated == 0;
    if (firstFrame && namesFitTogether(Vx::hudTextLanguage())) {
        for (uint8_t i = 0; i < kQualityCount; ++i) {
            if (auto* font = findWidget<Vx::tHudFont>(group, std::string("ParamName_") + kValueNames[i]))
                writeText(*font, makeParamNameText(0, i) + "/" + makeParamNameText(1, i));
        }
    }
    if (mbChanged || firstFrame) buildCreateHud(group, firstFrame);
    Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer the animation advances by one frame per call.
    animateManureHud(*state, group, timer ? timer->getDeltaTime() : 1.0f);
}

void cSpecTanboManure::buildCreateHud(Vx::cHudGroup& group, bool firstFrame) {
    // Must come before any use of own: the call stores the manure's own parameters in
    // SuppleParameter, which own refers to, and returns only what the trial adds.
    const cManureParameter trial = buildParameters();
    const cManureParameter& own = SuppleParameter;

    if (auto* font = findWidget<Vx::tHudFont>(group, "State")) {
        const bool aged = isAged();
        std::string text = Vx::cResourceCsv::getResourceText(kSoilworkText, "ManureCreate_State");
        static constexpr std::string_view kMark = "~State~";
        const size_t at = text.find(kMark);
        if (at != std::string::npos) {
            text.replace(at, kMark.size(),
                         Vx::cResourceCsv::getResourceText(kSoilworkText, aged ? "ManureCreate_State_Complete"
                                                                               : "ManureCreate_State_Aging"));
        }
        writeText(*font, text);
        // Only a change of state restarts the pulse, so it runs on across rebuilds.
        const Vx::Color outline(aged ? kCompleteOutline : kAgingOutline);
        // The outline colour doubles as the memory of the state last shown. If the pulse were
        // started on each rebuild, it would jump back to its first colour with every change of the
        // trial.
        if (!(font->mOutlineColor.mCurrent == outline)) {
            pulseFont(*font, aged ? PULSE_COMPLETE : PULSE_AGING);
            font->mOutlineColor.setValue(outline);
        }
    }

    if (auto* menu = findWidget<Vx::tHudMenu>(group, "Menu_Supplement")) {
        // The rows are worked out on a copy, so showing the trial leaves the manure's own
        // supplements untouched. Trial units of an item already in the manure join its slot, the
        // others take free slots. With A x3 in the manure and A x2, B x1 on trial, the rows read A
        // 5 and B 1, both highlighted.
        SUPPLE_ITEMS_T work = SuppleItems;
        // changed is indexed by the shown slot, merged by the trial slot; the two positions need
        // not agree.
        std::array<bool, kSlotCount> changed{};
        std::array<bool, kSlotCount> merged{};
        for (size_t t = 0; t < kSlotCount; ++t) {
            const SUPPLE_SLOT_T& slot = TrialSuppleItems[t];
            if (slot.mCode == 0) continue;
            const cDbItem* stack = findStack(slot);
            // A trial slot whose stack cannot be found is not merged, but the second pass still
            // gives it a free slot.
            if (!stack || !stack->getDatabase()) continue;
            for (size_t w = 0; w < kSlotCount; ++w) {
                if (!slotHolds(work[w], *stack->getDatabase())) continue;
                // Summed in 32 bits and capped at 65535, because mCount has 16 bits and would wrap
                // to a small number.
                const uint32_t sum = uint32_t{work[w].mCount} + slot.mCount;
                setSuppleSlot(work[w], *stack, static_cast<uint16_t>(std::min<uint32_t>(sum, 0xFFFF)));
                changed[w] = true;
                merged[t] = true;
                break;
            }
        }
        size_t next = 0;
        for (size_t w = 0; w < kSlotCount; ++w) {
            // Runs after all merging, so a trial item cannot take a second row while its own slot
            // exists. next only moves forward, which keeps the trial's order and places each slot
            // once; when no free slot is left, the rest is not shown.
            if (work[w].mCode != 0) continue;
            while (next < kSlotCount && (TrialSuppleItems[next].mCode == 0 || merged[next])) ++next;
            if (next >= kSlotCount) break;
            work[w] = TrialSuppleItems[next++];
            changed[w] = true;
        }

        // The rows are made anew on each rebuild, so row pointers and row pulses from an earlier
        // build must not be relied on.
        menu->clearRows();
        Vx::cHudMenuRowData* kohaku = sHud::addKohakuRow(*menu, mSuppleKohaku + mTrialSuppleKohaku);
        kohaku->mUserValue = kKohakuRowValue;
        forEachRowFont(*kohaku, [this](Vx::tHudFont& font) {
            if (mTrialSuppleKohaku != 0) {
                pulseFont(font, PULSE_CHANGED);
            } else {
                plainFont(font, kPlainColour);
            }
        });
        const sSpec* spec = sSpec::get();
        const cSpecDb* db = spec ? spec->getDb() : nullptr;
        const uint8_t capacity = std::min(mSupplyCapacity, kSlotCount);
        for (uint8_t r = 0; r < capacity; ++r) {
            const SUPPLE_SLOT_T& slot = work[r];
            // An empty slot or an item the database does not know gives a null entry; its row then
            // reads "-" and gets no count column.
            const iDatabase* entry =
                slot.mCode != 0 && db ? db->getDatabase(slot.mCategory, slot.mCode, true) : nullptr;
            sHud::MENU_ROW_T line;
            line.mText = entry ? entry->getName() : std::string("-");
            line.mIcon = entry ? static_cast<int32_t>(entry->mIconTexture) : 0;
            Vx::cHudMenuRowData* row = sHud::addMenuRow(*menu, line);
            if (entry) {
                auto* count = row->addColumn<Vx::cHudMenuColumnI>();
                count->mValue.setNow(slot.mCount);
                if (Vx::tHudFont* font = count->getFont()) font->mFontKind = kCountFontKind;
            }
            const bool highlight = changed[r];
            forEachRowFont(*row, [highlight](Vx::tHudFont& font) {
                if (highlight) {
                    pulseFont(font, PULSE_CHANGED);
                } else {
                    plainFont(font, kPlainColour);
                }
            });
        }
        // Equal minimum and maximum fix the name column's width. The size tests guard against a
        // layout with fewer columns.
        if (menu->mColumnLayout.size() >= 2) {
            menu->mColumnLayout[1].mMinWidth = kSupplementNameWidth;
            menu->mColumnLayout[1].mMaxWidth = kSupplementNameWidth;
        }
        if (menu->mColumnLayout.size() >= 3) {
            menu->mColumnLayout[2].mAlign = 2;
            menu->mColumnLayout[2].mFlags &=
                static_cast<uint8_t>(~Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET);
        }
        // One more than the capacity, for the kohaku row above the supplement rows.
        menu->buildSelectList(static_cast<uint8_t>(capacity + 1));
    }

    if (CREATE_HUD_STATE_T* state = findState(group)) {
        const sSpec* spec = sSpec::get();
        const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
        const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
        if (soil) {
            for (int i = 0; i < 3; ++i) state->mValues[i] = static_cast<float>(soil->Nutorient[i]);
            // Own and trial sustain are added before the limit is applied: 4 + 10 + 6 makes 20,
            // held at 16. The forecast therefore covers the hours the manure would act if the
            // trial were applied.
            const int32_t hours = std::clamp(int32_t{own.mSustain} + kSustainBase + int32_t{trial.mSustain},
                                             kMinSustainHours, kMaxSustainHours);
            const std::array<float, 3> forecast = soil->forecastNutorient(static_cast<float>(hours));
            const float base = getNutorientBase();
            for (int i = 0; i < 3; ++i) {
                state->mValues[3 + i] = forecast[i];
                const uint32_t share = uint32_t{own.mNutorientBalance[i]} + trial.mNutorientBalance[i];
                const uint32_t amount = own.mNutorient + trial.mNutorient;
                // The balance is a percentage of the nutrient amount, hence the factor 0.01. Own
                // and trial parts are summed before multiplying: balances 30 and 10 with amounts
                // 60 and 40 give 40 * 100 * 0.01 = 40, on top of the forecast and the base.
                state->mValues[6 + i] = forecast[i] + base + 0.01f * static_cast<float>(share * amount);
            }
        }
    }

    auto* graph = findWidget<Vx::tHudRadarChart>(group, "SoilGraph");
    // Done once, so rebuilds neither change the graph's scale nor restart its colour pulses. The
    // full length is the soil's nutrient capacity, or 0 without a paddy.
    if (graph && firstFrame) {
        const sSpec* spec = sSpec::get();
        const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
        graph->mGraphLength = tanbo ? tanbo->getNutorientCapacity() : 0.0f;
        for (uint32_t g = 0; g < 2; ++g) {
            graph->getGraph(g).mColor[Vx::tHudRadarChart::COLOR_BODY].play(
                3, kPulseFrames, Vx::iEasing::Linear, 0.0f, Vx::Color(kSeriesColours[g][0]),
                Vx::Color(kSeriesColours[g][1]), true);
        }
        graph->getGraph(1).mScale.setValue(1.0f);
    }
    if (graph) {
        const char* balances[3] = {"Balance_Ha", "Balance_Ho", "Balance_Ne"};
        for (int i = 0; i < 3; ++i) {
            if (auto* font = findWidget<Vx::tHudFont>(group, balances[i]))
                setParamValueText(*font, own.mNutorientBalance[i], trial.mNutorientBalance[i], 0, 100, false,
                                  "%");
        }
    }
    for (int i = 0; i < 10; ++i) {
        if (auto* font = findWidget<Vx::tHudFont>(group, std::string("ParamValue_") + kValueNames[i]))
            setParamValueText(*font, own.mValue[i], trial.mValue[i], -100, 100, i == 9, "");
    }
    if (auto* font = findWidget<Vx::tHudFont>(group, "ParamValue_Sustain")) {
        setParamValueText(
            *font, own.mSustain + kSustainBase, trial.mSustain, kMinSustainHours, kMaxSustainHours, false,
            Vx::cResourceCsv::getResourceText(kSoilworkText, "ManureCreate_ParamName_Sustain_Suffix"));
    }
}

void cSpecTanboManure::animateManureHud(CREATE_HUD_STATE_T& state, Vx::cHudGroup& group, float delta) {
    if (auto* graph = findWidget<Vx::tHudRadarChart>(group, "SoilGraph")) {
        state.mValues[10] += delta;
        // Over 120 frames the weight is 0 up to frame 30, eases to 1 by frame 75 and stays there,
        // then drops straight back to 0 as the cycle restarts.
        const float t = std::fmod(state.mValues[10], kGraphCycle);
        float weight = 0.0f;
        if (t >= kGraphHold + kGraphBlend) {
            weight = 1.0f;
        } else if (t > kGraphHold) {
            weight = Vx::cEasing<float>::calcValue(kGraphBlend, t - kGraphHold, Vx::iEasing::Parabolic, -1.0f,
                                                   0.0f, 1.0f);
        }
        state.mValues[9] = weight;
        for (uint32_t g = 0; g < 2; ++g) {
            std::vector<Vx::tHudRadarChart::VALUE_T>& values = graph->getGraph(g).mValues;
            for (size_t i = 0; i < 3 && i < values.size(); ++i) {
                const float now = state.mValues[i];
                // Series 0 moves towards the forecast without the manure (3-5), series 1 towards
                // the one with it (6-8). Both start from the same current values, so they coincide
                // while the weight is 0.
                const float target = state.mValues[(g == 0 ? 3 : 6) + i];
                values[i].mValue = now + (target - now) * weight;
            }
        }
    }
    // Where both names fit on one line, updateCreateHud has already written them and there is
    // nothing to alternate.
    if (namesFitTogether(Vx::hudTextLanguage())) return;
    const float g = group.mAge;
    // Qualities show during frames 0-119 of the group's age, statuses during 120-239. The fades
    // reach zero at the switch, which hides the change of text: at age 124, t is 4 and the status
    // name stands at alpha 0.5.
    const uint8_t kind = static_cast<uint8_t>(static_cast<int64_t>(g / kNameCycle) % 2);
    const float t = std::fmod(g, kNameCycle);
    float alpha = 1.0f;
    if (t < kNameFade) {
        alpha = std::clamp(t / kNameFade, 0.0f, 1.0f);
    } else if (t > kNameCycle - kNameFade) {
        alpha = std::clamp(1.0f - (t - (kNameCycle - kNameFade)) / kNameFade, 0.0f, 1.0f);
    }
    for (uint8_t i = 0; i < kQualityCount; ++i) {
        auto* font = findWidget<Vx::tHudFont>(group, std::string("ParamName_") + kValueNames[i]);
        if (!font) continue;
        // Uses setText directly, as writeText would set the reveal position back to the start on
        // every frame.
        font->setText(makeParamNameText(kind, i));
        font->mAlpha.setValue(alpha);
    }
}

void cSpecTanboManure::highlightNutrientNames(Vx::cHudGroup& group, const iDatabase* entry) {
    const cManureParameter* record = nullptr;
    // A null entry, or one of another kind, fails both casts and leaves record null, so all labels
    // turn plain.
    if (const auto* material = dynamic_cast<const cMaterialDatabase*>(entry)) record = &material->mManure;
    if (const auto* food = dynamic_cast<const cFoodDatabase*>(entry)) record = &food->mManure;
    auto* graph = findWidget<Vx::tHudRadarChart>(group, "SoilGraph");
    Vx::tHudFont* labels[3] = {graph ? graph->getNameLabel(0) : nullptr,
                               findWidget<Vx::tHudFont>(group, "Name_P"),
                               findWidget<Vx::tHudFont>(group, "Name_K")};
    // All three labels or none: a menu without the complete graph is left as it is.
    if (!labels[0] || !labels[1] || !labels[2]) return;
    for (int i = 0; i < 3; ++i) {
        if (record && record->mNutorientBalance[i] != 0) {
            pulseFont(*labels[i], PULSE_CHANGED);
        } else {
            plainFont(*labels[i], kPlainColour);
        }
    }
}

void cSpecTanboManure::showTrialCounts(Vx::tHudMenu& menu) const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    for (const Vx::tHudMenu::SLOT_T& slot : menu.getSlots()) {
        Vx::cHudMenuRowData* row = slot.mpRow;
        // The count goes into the third column, so shorter rows are passed over.
        if (!row || row->mColumns.size() < 3) continue;
        int32_t trial = 0;
        int32_t owned = 0;
        bool highlight = false;
        if (row->mUserValue == static_cast<int32_t>(kKohakuRowValue)) {
            trial = mTrialSuppleKohaku;
            owned = db ? db->getKohaku() : 0;
            highlight = mTrialSuppleKohaku != 0;
        } else {
            const auto* stack =
                reinterpret_cast<const cDbItem*>(static_cast<uintptr_t>(row->mUserValue64[0]));
            if (!stack) continue;
            for (const SUPPLE_SLOT_T& held : TrialSuppleItems) {
                // Matched by handle, not by item, so two stacks of the same item each show their
                // own trial count.
                if (held.mCode == 0 || held.mHandle != stack->getHandle()) continue;
                trial = held.mCount;
                highlight = true;
                break;
            }
            owned = stack->getCount();
        }
        // Counts below zero (a damaged save) are shown as none.
        char text[32];
        // Two non-negative 32-bit numbers take at most 10 digits each, so with the slash and the
        // terminator 22 characters are enough.
        std::snprintf(text, sizeof(text), "%d/%d", std::max(0, trial), std::max(0, owned));
        Vx::iHudMenuColumn& column = *row->mColumns[2];
        if (Vx::tHudFont* font = column.getFont()) {
            if (auto* number = dynamic_cast<Vx::cHudMenuColumnI*>(&column)) number->mbFixedText = 1;
            font->setText(text);
            font->mFontKind = kCountFontKind;
        }
        column.refresh();
        forEachRowFont(*row, [highlight](Vx::tHudFont& font) {
            if (highlight) {
                pulseFont(font, PULSE_CHANGED);
            } else {
                plainFont(font, kPlainColour);
            }
            font.mOutlineColor.setValue(Vx::Color(kCountOutline));
        });
    }
    if (menu.mColumnLayout.size() >= 2) {
        menu.mColumnLayout[1].mMinWidth = kTrialNameWidth;
        menu.mColumnLayout[1].mMaxWidth = kTrialNameWidth;
        menu.resetColumns();
    }
}
