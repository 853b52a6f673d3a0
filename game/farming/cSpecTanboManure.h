#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "farming/cManureParameter.h"
#include "state/GAMEDATE_T.h"
#include "system/Object.h"

class cDbItem;
class iDatabase;
namespace Vx {
class cHudGroup;
class tHudFont;
class tHudMenu;
}  // namespace Vx

// The paddy's manure. The heroine makes it at home from paid kohaku and supplements of her
// inventory and granary (chosen first as a trial, then applied), lets it age for six game
// hours and spreads it once. Spreading puts its parameters into effect for a few game hours:
// the soil gets its nutrients over that time, its immunity and salt rise at once, the heroine's
// pollution debuffs are cured, and while it acts the crop, the damage states and the living
// things read its values.
class cSpecTanboManure {
public:
    static constexpr uint8_t kMaxSupplyCapacity = 8;
    static constexpr uint8_t kSlotCount = 8;
    // The release lasts mSustain + kSustainBase hours, within kMinSustainHours..kMaxSustainHours.
    static constexpr int32_t kSustainBase = 10;
    static constexpr int32_t kMinSustainHours = 1;
    static constexpr int32_t kMaxSustainHours = 16;
    static constexpr int32_t kMinSustain = kMinSustainHours - kSustainBase;
    static constexpr int32_t kMaxSustain = kMaxSustainHours - kSustainBase;
    // The game hours a manure ages before it can be spread.
    static constexpr float kAgingHours = 6.0f;
    // Colour of the manure's message-log lines.
    static constexpr uint32_t kNoticeColour = 0xFF40FF40u;
    static constexpr uint16_t kCompleteSound = 839;
    // Supplement units that make the achievement "SuperManure".
    static constexpr uint32_t kSuperManureUnits = 100;

    // One supplement: the item's category and code, the stack it came from, a count (code 0:
    // empty) and, for stored food, the day index each unit was stored.
    struct SUPPLE_SLOT_T {
        uint8_t mCategory = 0;
        uint32_t mCode = 0;
        uint32_t mHandle = 0;
        uint16_t mCount = 0;
        std::vector<int32_t> StoreDays;
    };
    using SUPPLE_ITEMS_T = std::array<SUPPLE_SLOT_T, kSlotCount>;
    // A slot as a save keeps it.
    struct SAVED_SLOT_T {
        const iDatabase* mpDatabase = nullptr;
        uint16_t mCount = 0;
        std::vector<int32_t> StoreDays;
    };

    cSpecTanboManure() = default;
    virtual ~cSpecTanboManure() = default;
    cSpecTanboManure(const cSpecTanboManure&) = delete;
    cSpecTanboManure& operator=(const cSpecTanboManure&) = delete;

    // --- supplement sets and their parameters ---

    // One slot's contribution on top of the same item's units in a previous set: null for an
    // empty slot, an item no longer known, or one that is neither material nor food.
    static std::optional<cManureParameter> calcSuppleSlot(const SUPPLE_SLOT_T& slot,
                                                          const SUPPLE_ITEMS_T* previous);
    // The effective parameter of a set: the kohaku's nutrient amount, then each slot's
    // contribution summed within the record's limits.
    static cManureParameter combineSupple(int32_t kohaku, const SUPPLE_ITEMS_T& items,
                                          const SUPPLE_ITEMS_T* previous);
    // Fills a slot from an inventory or granary stack with a count; stored food copies the
    // store days of its first count units.
    static void setSuppleSlot(SUPPLE_SLOT_T& slot, const cDbItem& item, uint16_t count);
    static void clearSlot(SUPPLE_SLOT_T& slot);
    static void clearSupple(int32_t& kohaku, SUPPLE_ITEMS_T& items);
    static bool isSuppleEmpty(int32_t kohaku, const SUPPLE_ITEMS_T& items);
    // Up to eight saved slots in order; food saved without store days is stored today. The
    // other slots are cleared.
    static void restoreSupple(SUPPLE_ITEMS_T& items, const std::vector<SAVED_SLOT_T>& saved);
    // The nutrients a release gives besides the manure's own amount: the nutrient capacity
    // times "Manure_NutorientBase" (or "Manure_NutorientBase_Easy" on easy difficulty).
    static float getNutorientBase();
    // Whether the heroine may make manure now (not while the action process holds it; with
    // free play, a manure made once or the manuring tutorial).
    static bool isAvailable();
    // The kohaku whose nutrients make 3 % of the soil's capacity, at least 1.
    static int32_t getKohakuStep();
    // S = the manure's own set, stored as SuppleParameter; returns T, the trial's parameters on
    // top of it. The creation screen calls this when it rebuilds; scripts and tests may too.
    cManureParameter buildParameters();

    // --- making the manure ---

    // A new manure begins to age now; its supplements and paid kohaku are dropped.
    void startAging();
    // Game hours since aging began; -1 without a manure.
    float getAgingHours() const;
    // Aged six hours, or its supplements accelerate aging.
    bool isAged() const;
    // Changes the trial count of a stack by delta, wrapping at 0 and the owned count. False
    // when a new stack's count wraps to 0, or the kinds would exceed the capacity.
    bool setTrialSupple(const cDbItem& stack, int32_t delta);
    // Pays the trial's kohaku (at most what the player owns) and moves the trial's units from
    // the player into the manure; the trial is emptied.
    void applyTrialSupple();
    // Gives the paid kohaku and the supplements back to the player, then resets the manure.
    void returnSupplements();
    // No manure: no aging, no kohaku, no supplements, a zero parameter. The notice flag stays.
    void reset();
    // Spreads an aged manure: it acts from now, the soil's immunity and salt rise, the event
    // flags of manuring are set and the heroine's pollution debuffs are cured; then the
    // manure is reset. False (nothing happens) unless it is aged.
    bool applyManuring();

    // --- the spread manure ---

    // Whether the manure spread last still acts: no more than its sustain hours have passed
    // since ManuringBegin (false when no manure was ever spread).
    bool isManuring() const;
    // The screens' name for the same question: the manure spread last still acts.
    bool isEffective() const { return isManuring(); }
    // The hours a spread manure acts.
    int32_t getSustainHours() const;
    // Once per frame, last in the paddy's update: the aging notice and the spread manure's
    // nutrient release for the game hours of the frame, clipped at the end of its window.
    void update();

    GAMEDATE_T AgingBegin;
    bool mbNoticeComplete = false;
    int32_t mSuppleKohaku = 0;
    SUPPLE_ITEMS_T SuppleItems;
    cManureParameter SuppleParameter;
    // The trial of the creation screen: neither saved nor paid yet.
    int32_t mTrialSuppleKohaku = 0;
    SUPPLE_ITEMS_T TrialSuppleItems;
    // Set by every change of the manure or the trial; cleared by the frame's update.
    bool mbChanged = false;
    uint8_t mSupplyCapacity = kMaxSupplyCapacity;
    // When a manure was last spread (year 0: never) and its parameters.
    GAMEDATE_T ManuringBegin;
    cManureParameter ManuringParameter;

    // --- the creation screen (cSpecTanboManureHud.cpp) ---

    static constexpr const char* kCreateLayout = "Param/Hud/Soilwork/Manure_Create.json";
    // The pulses of the screen's texts: colour easings going back and forth between two
    // colours over 40 frames.
    enum PULSE : uint8_t {
        PULSE_RISE = 0,
        PULSE_FALL,
        PULSE_CHANGED,
        PULSE_AGING,
        PULSE_COMPLETE,
        PULSE_COUNT
    };
    static constexpr uint32_t kPulseColours[PULSE_COUNT][2] = {{0xFF008B00u, 0xFF003000u},
                                                               {0xFF8B0000u, 0xFF300000u},
                                                               {0xFF8B8B00u, 0xFF202000u},
                                                               {0xFF00008Bu, 0xFF4040FFu},
                                                               {0xFF8B8B00u, 0xFFFFFF00u}};
    static constexpr float kPulseFrames = 40.0f;
    static constexpr uint32_t kPlainColour = 0xFF000000u;
    // The graph holds the soil's nutrients, blends to the forecasts and holds them, in a
    // cycle of kGraphCycle frames.
    static constexpr float kGraphHold = 30.0f;
    static constexpr float kGraphBlend = 45.0f;
    static constexpr float kGraphCycle = 120.0f;
    // In the languages that do not fit "quality/status", the names alternate every
    // kNameCycle frames with kNameFade-frame fades.
    static constexpr float kNameCycle = 120.0f;
    static constexpr float kNameFade = 8.0f;
    static constexpr uint8_t kQualityCount = 6;
    static const char* const kValueNames[10];
    static const char* const kStatusNames[kQualityCount];

    // What the screen keeps per group: the soil's nutrients now (0-2), forecast without the
    // manure (3-5) and with it and the trial (6-8), the graph's blend weight (9) and clock
    // (10). Owned by the group and deleted with it.
    struct CREATE_HUD_STATE_T : public Vx::Object {
        std::array<float, 11> mValues{};
    };

    // The screen's per-frame handler: makes the state on the first call, writes the names
    // once, rebuilds on a change or the first frame, and animates.
    void updateCreateHud(Vx::cHudGroup& group);
    // Rebuilds every element of the screen; firstFrame also sets the graph's scale.
    void buildCreateHud(Vx::cHudGroup& group, bool firstFrame);
    // Writes value + suffix and the limited change, coloured by the sign of the change (or of
    // the value without one), the sign turned over when inverted.
    static void setParamValueText(Vx::tHudFont& font, int32_t value, int32_t change, int32_t min, int32_t max,
                                  bool inverted, const std::string& suffix);
    // Kind 0: the rice quality's name; kind 1: the heroine status it raises.
    static std::string makeParamNameText(uint8_t kind, uint8_t index);
    // The graph's blend and, in the other languages, the names' alternation.
    static void animateManureHud(CREATE_HUD_STATE_T& state, Vx::cHudGroup& group, float delta);
    // Marks the graph's nutrient labels the entry's manure record feeds (none: all plain).
    static void highlightNutrientNames(Vx::cHudGroup& group, const iDatabase* entry);
    // Writes "trial/owned" into the third column of each item row (and the kohaku row).
    void showTrialCounts(Vx::tHudMenu& menu) const;
    // Font colours of the screen.
    static void pulseFont(Vx::tHudFont& font, uint8_t pulse);
    static void plainFont(Vx::tHudFont& font, uint32_t colour);

private:
    void curePollution() const;
};
