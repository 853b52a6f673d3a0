#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "combat/iDynamicObject.h"
#include "event/cEventObject.h"
#include "math/Vector.h"

class cNaturalResource;

// A natural resource of the game state shown in the field (a material, a snail, a frog): a
// pulsing icon that fades in as the heroine comes near, set on the ground, with an event
// sphere whose script offers the pick-up action. The stage that spawns the resources keeps
// these objects; a catch removes the resource from the game state.
class tCatchableObject : public iDynamicObject {
public:
    static constexpr uint8_t kTaskList = 6;
    static constexpr const char* kScriptPath = "Script/stage/Common/CatchableObject.vxs";
    static constexpr const char* kDiscoveryScript = "Script/hud/ItemDiscovery.vxs";
    static constexpr const char* kEventText = "Text/Event/Common.csvtxt";
    static constexpr const char* kTanboText = "Text/Tanbo/Tanbo.csvtxt";
    static constexpr uint16_t kDrawPriority = 4128;
    static constexpr uint8_t kDrawLayer = 3;
    static constexpr float kSphereRadius = 100.0f;
    static constexpr float kStartedRadius = 150.0f;
    static constexpr float kGroundRayRaise = 100.0f;
    static constexpr uint16_t kGroundRayMask = 0x1FF;
    static constexpr float kIconRaise = 20.0f;
    // Fully shown up to this distance from the player, gone at twice it.
    static constexpr float kFadeStart = 350.0f;
    static constexpr uint16_t kItemSound = 839;
    static constexpr uint16_t kInsectSound = 840;
    static constexpr uint32_t kCatchLogColor = 0xFF40FF40u;
    static constexpr uint8_t kInsectCount = 3;
    static const std::array<const char*, kInsectCount> kInsectNames;

    explicit tCatchableObject(const cNaturalResource& resource);
    ~tCatchableObject() override = default;

    // Binds the event sphere, widens it and gives it the pick-up script with its prompt.
    void start() override;
    // Matrix and view test, the fade by the player's distance, the event sphere.
    void updateA() override;
    // The icon's draw entry while drawable and the HUD shows.
    void draw() override;
    // The base's test, and neither the demo flag, a hidden icon nor a working heroine.
    bool isDrawable() const override;
    // The base's matrix, then the ground under the object and the sphere placed on it.
    void buildMatrix() override;

    // Grants the resource (an item into the inventory, an insect into the paddy) and removes
    // it from the game state; false when nothing was caught.
    bool catchObject();
    // The draw-list callback, with the object.
    static void drawIcon(void* object);

    // The insect index of a name hash, or -1.
    static int8_t findInsect(uint32_t nameHash);
    // 255 up to kFadeStart, falling to 0 at twice that.
    static uint8_t alphaAt(float distance);
    // The icon's half size at the timer's frame count: 10 + 2 sin(0.1 n).
    static float iconHalfSize(float frame);
    // The icon's four corners around the centre, top left first, clockwise.
    static std::array<Vx::Vec3, 4> iconCorners(const Vx::Vec3& centre, const Vx::Vec3& right,
                                               const Vx::Vec3& up, float halfSize);

    // The kind's name hash (the table row's).
    uint32_t mKind = 0;
    // The stage the resource belongs to (its zone's stage hash).
    uint32_t mPlace = 0;
    uint32_t mHandle = 0;
    bool mbShown = true;
    float mGroundHeight = 0.0f;
    uint8_t mAlpha = 255;
    cEventSphere mSphere;
    // The prompt the script component was given at start.
    std::string mPrompt;
};
