#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/cLandmark.h"
#include "hud/tScriptCmdHud.h"
#include "math/Quaternion.h"
#include "math/Vector.h"
#include "math/cEasing.h"

class iDatabase;

namespace Vx {
class cHudGroup;
class cHudPrioritySort;
class cModel;
class tHudBase;
}  // namespace Vx

// The world-map screen: the HUD script task the in-game process's stage runs while the world
// map is open. Besides its script it keeps one cLandmark per row of the landmark table with
// its plate, a cursor the player steers over the map (the world-map camera follows it), the
// landmark under the cursor with its info panel, the icons of the heroine and five villagers,
// and the villagers' collecting trips.
//
// Landmarks and their floors reach the script as handles. Each one handed out is registered
// with its size while the task lives (mLandmarks never changes size after setup, so the
// addresses hold), and the group's commands follow a handle only while it is registered: a
// handle kept past the task finds nothing.
class tScriptCmdWorldMap : public tScriptCmdHud {
public:
    static constexpr float kCursorLimit = 1600.0f;
    static constexpr float kCursorHeightMax = 2000.0f;
    static constexpr float kCursorSpeed = 4.0f;
    static constexpr float kCursorDashSpeed = 12.0f;
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kSelectRadius = 50.0f;
    static constexpr float kIconRadius = 50.0f;
    static constexpr uint8_t kIconCount = 6;
    // Villager 255: an errand without a circle slot of its own.
    static constexpr uint8_t kNoVillager = 255;
    // The villagers that can be sent collecting, and those with an icon name for a widget.
    static constexpr uint8_t kVillagerCount = 9;
    enum SCREEN_MODE : uint8_t { SCREEN_STEER = 1, SCREEN_CLOSED = 3, SCREEN_HIDDEN = 4 };
    enum MAP_MODE : uint8_t { MAP_TRAVEL = 0, MAP_COLLECT = 1 };

    // What steers the cursor this frame: the stick (x right, y down) and the dash button.
    struct STEER_T {
        Vx::Vec2 mStick{0.0f, 0.0f};
        bool mbDash = false;
    };

    // HUD group list 1; ownerSlot is cleared when the script ends (may be null).
    tScriptCmdWorldMap(const std::string& path, void* ownerSlot);
    // The same over bytes the task keeps (tests and tools).
    tScriptCmdWorldMap(std::vector<uint8_t> image, const std::string& name, void* ownerSlot);
    ~tScriptCmdWorldMap() override;

    // Task start: setup.
    void start() override { setup(); }
    // Stops the calendar, builds the landmarks, places the cursor at the start landmark and
    // opens the panel and the character icons.
    void setup();
    // Cursor and selection, landmarks, icons, plate order, group visibility, the panel's item
    // menu, then the script.
    void updateA() override;
    // The cursor model's draw unless the screen is hidden.
    void draw() override;
    // Ends the script, closes the groups, drops the landmarks and lets the calendar run.
    void kill() override;
    // The script's widgets, then the panel and icon groups.
    void closeGroups() override;

    // The cursor's step (its easing, else the stick), its clamp, and the selection of the
    // nearest active landmark within kSelectRadius.
    void setInfoFloor();
    // Sends villager v collecting at the selected landmark with the first free dog; false
    // when there is no selection, the villager is away, busy or has no free dog.
    bool startCollect(uint8_t villager);
    // Ends villager v's work when it no longer runs and brings its icon home.
    bool endCollect(uint8_t villager);

    // Changes the selection (closing the old panel, opening the new one); null clears it.
    void select(cLandmark* landmark);
    // The landmark of a name hash, or null.
    cLandmark* findLandmark(uint32_t codeHash);
    // Whether the map mode lets a landmark of the type be chosen.
    bool isTypeActive(uint8_t type) const {
        if (mMapMode == MAP_TRAVEL) return type != cResourceCsvWMLandmark::TYPE_COLLECT;
        if (mMapMode == MAP_COLLECT) return type == cResourceCsvWMLandmark::TYPE_COLLECT;
        return true;
    }

    // --- handles handed to scripts
    uint64_t handOut(cLandmark* landmark);
    uint64_t handOut(const cResourceCsvWMLandmark::FLOOR_T* floor);
    // A landmark or floor text made readable by scripts (read-only) until the task ends.
    uint64_t handOutText(const std::string& text);
    static cLandmark* findLandmarkHandle(uint64_t handle);
    static const cResourceCsvWMLandmark::FLOOR_T* findFloorHandle(uint64_t handle);

    // The villager's offset on the icon circle; none for kNoVillager.
    static Vx::Vec3 circleOffset(uint8_t villager);
    // The icon of k (0 the heroine, 1-5 villagers 0-4) is shown.
    bool hasIcon(uint8_t k) const;

    // --- the screen
    std::vector<cLandmark> mLandmarks;
    uint8_t mScreenMode = 0;
    uint8_t mScriptByteA = 0;
    uint8_t mMapMode = 0;
    Vx::Vec3 mCursor{0.0f, 0.0f, 0.0f};
    Vx::cEasing<Vx::Vec2> mCursorEasing;
    cLandmark* mSelected = nullptr;
    uint8_t mSelectedFloor = 0;
    uint8_t mSelectionByte = 0;
    std::shared_ptr<Vx::cModel> mCursorModel;
    Vx::Quaternion mArrowRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<Vx::cHudPrioritySort> mSort;
    int32_t mPanelGroupId = -1;
    std::array<int32_t, kIconCount> mIconGroupIds;
    std::vector<int32_t> mIconGroupList;
    std::array<Vx::cEasing<Vx::Vec3>, kIconCount> mIconPos;
    std::vector<const iDatabase*> mWanted;
    // Where the panel's title bar rests while no landmark's panel is open.
    float mTitleBgRest = 0.0f;
    // Icon opacity targets as the last frame chose them (1 or kDimmed).
    std::array<float, kIconCount> mIconAlpha;
    static constexpr float kDimmed = 0.3333f;

    // Reads the steering; the active pad and the configured dash button when unset (tests).
    std::function<STEER_T()> mSteerHook;

private:
    void buildWanted();
    void placeCursorAtStart();
    void openIcons();
    void updateIcons(float delta);
    // The pad's repeat word scrolls the panel's item list a row up or down.
    void scrollItems();
    void releaseHandles();
    STEER_T readSteer() const;

    // The groups of the "WorldMap" list as last looked up, for the ids and the count of made
    // and deleted groups they were found under.
    std::vector<Vx::cHudGroup*> mListedGroups;
    std::vector<int32_t> mListedIds;
    uint32_t mListedLife = 0;
    const void* mpListedHud = nullptr;

    // The icons' groups as last looked up, likewise.
    std::array<int32_t, kIconCount> mIconGroupsFound{};
    std::array<Vx::cHudGroup*, kIconCount> mIconGroups{};
    uint32_t mIconGroupsLife = 0;
    // Each icon group's first widget, for the group and its widget-list generation.
    std::array<Vx::cHudGroup*, kIconCount> mIconFirstGroup{};
    std::array<uint32_t, kIconCount> mIconFirstGeneration{};
    std::array<Vx::tHudBase*, kIconCount> mIconFirst{};
    const void* mpIconGroupsHud = nullptr;

    std::vector<const void*> mHandedOut;
    std::vector<const void*> mTexts;
    bool mbSetUp = false;
    bool mbKilled = false;
};
