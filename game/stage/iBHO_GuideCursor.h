#pragma once
#include <cstdint>
#include <string>

#include "math/Vector.h"

class tBg;

// A guide cursor over the village's field: it points the player at the place of a farming
// task with a text, through the game HUD's guide-cursor script. Each kind picks its target
// from the game state; the cursor starts the script on the first visible target, moves and
// retitles it when the target changes and kills it when the target goes away. The script is
// left running when the cursor is deleted.
//
// Apart from that, the farming heroine may ask for the cursor at a world point for one frame
// (showAt): the next update takes the request, and the cursor is shown there until an update
// finds none.
class iBHO_GuideCursor {
public:
    static constexpr uint8_t kNoTarget = 255;
    static constexpr const char* kHudGroup = "Param/Hud/GameMain/GuideCursor.json";
    // The script message that moves a running cursor: {script id, x, y, z}.
    static constexpr int32_t kMoveMessage = 3;

    explicit iBHO_GuideCursor(uint32_t hudScript = 0, uint8_t target = kNoTarget, uint8_t positionIndex = 0)
        : mHudScript(hudScript), mTarget(target), mPositionIndex(positionIndex) {}
    virtual ~iBHO_GuideCursor() = default;
    iBHO_GuideCursor(const iBHO_GuideCursor&) = delete;
    iBHO_GuideCursor& operator=(const iBHO_GuideCursor&) = delete;

    // Picks the target (and place) from the game state; true when either changed.
    virtual bool refreshTarget(tBg* stage) = 0;
    virtual bool isHidden() const = 0;
    virtual Vx::Vec3 getPosition() const = 0;
    virtual std::string getText() const = 0;

    // Once per frame from the village stage: the heroine's request, then (while the in-game
    // process exists) the target and the HUD script that shows it.
    void update(tBg* stage = nullptr);

    // Asks for the cursor at the world point this frame.
    void showAt(const Vx::Vec3& point) {
        mRequestPoint = point;
        mbRequested = 1;
    }
    bool isShown() const { return mbShown != 0; }
    bool isRequested() const { return mbRequested != 0; }
    const Vx::Vec3& getPoint() const { return mPoint; }
    const Vx::Vec3& getRequestPoint() const { return mRequestPoint; }

    uint32_t mHudScript;
    uint8_t mTarget;
    uint8_t mPositionIndex;

private:
    void takeRequest();
    void updateScript();

    Vx::Vec3 mPoint;
    Vx::Vec3 mRequestPoint;
    uint8_t mbShown = 0;
    uint8_t mbRequested = 0;
};

// Points at the place of the paddy's next open farming step, with the place and the step.
class cBHO_GuideCursor_Soilwork : public iBHO_GuideCursor {
public:
    static constexpr const char* kPlaceText = "Text/Event/Mura/Mura.csvtxt";
    static constexpr const char* kStepText = "Text/Tanbo/Soilwork.csvtxt";
    static constexpr uint8_t kPlaceCount = 4;
    static constexpr const char* kPlaceCodes[kPlaceCount] = {"Place_Tanbo", "Place_Hasa", "Place_Naya",
                                                             "Place_Suisha"};
    static constexpr Vx::Vec3 kPlaces[kPlaceCount] = {{0.0f, 2030.0f, 0.0f},
                                                      {0.0f, 2150.0f, -400.0f},
                                                      {-900.0f, 2245.0f, 0.0f},
                                                      {1240.0f, 2300.0f, 1292.0f}};
    // Seedlings raised this far are ready to go out to the field.
    static constexpr float kPlantingGrowth = 0.125f;
    // The hulling tool that works at the water wheel.
    static constexpr uint8_t kWheelTool = 11;

    using iBHO_GuideCursor::iBHO_GuideCursor;
    bool refreshTarget(tBg* stage) override;
    bool isHidden() const override { return mTarget > 10; }
    Vx::Vec3 getPosition() const override;
    std::string getText() const override;
};

// Points at the manuring work while the tutorial or free play allows it and the soil needs it:
// where to dip and throw the manure, and where to spread an aged one.
class cBHO_GuideCursor_Manuring : public iBHO_GuideCursor {
public:
    static constexpr const char* kText = "Text/Tanbo/Soilwork.csvtxt";
    static constexpr const char* kTargetCodes[3] = {"ManuringHint_Dip", "ManuringHint_Throw",
                                                    "ManuringHint_Exec"};
    static constexpr Vx::Vec3 kPlaces[2] = {{944.0f, 2225.0f, 1450.0f}, {850.0f, 2187.0f, 150.0f}};
    static constexpr float kEnoughNutrients = 0.25f;
    static constexpr float kAgedHours = 6.0f;

    using iBHO_GuideCursor::iBHO_GuideCursor;
    bool refreshTarget(tBg* stage) override;
    bool isHidden() const override { return mTarget > 2; }
    Vx::Vec3 getPosition() const override;
    std::string getText() const override;
};
