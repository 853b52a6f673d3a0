#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/iCameraComponent.h"

class tGameCamera;

// Decides each frame which of the game camera's components leads, by name hash. A name
// forced by a script wins over every selector's own rule until it is cleared; a camera reset
// keeps it.
//
// Selectors that bring their own components take the camera and its component list and
// append to the list.
class iCameraComponentSelector {
public:
    using ComponentList = std::vector<std::unique_ptr<iCameraComponent>>;

    iCameraComponentSelector() = default;
    iCameraComponentSelector(const iCameraComponentSelector&) = delete;
    iCameraComponentSelector& operator=(const iCameraComponentSelector&) = delete;
    virtual ~iCameraComponentSelector() = default;

    // The forced name, else the selector's own rule; the base has none and answers 0.
    virtual uint32_t select() { return mForcedName; }

    void forceComponent(const std::string& name);
    void clearForced() { mForcedName = 0; }
    uint32_t getForcedName() const { return mForcedName; }

protected:
    // Every component of the list takes the blend frames.
    static void setBlendFrames(ComponentList& components, uint16_t frames);

    uint32_t mForcedName = 0;
};

// Stage selector 0: the one fixed camera "Fix".
class cCameraComponentSelectorFix : public iCameraComponentSelector {
public:
    uint32_t select() override;
};

// Stage selector 1: "Move" follows the heroine, "Boss" frames her with a boss in view, and
// "Event" is shown while forced or while an event requests it (the camera gets its event
// request record). Every component then fades in over 120 frames.
class cCameraComponentSelectorSide : public iCameraComponentSelector {
public:
    cCameraComponentSelectorSide(tGameCamera* owner, ComponentList& components);
    // The forced name, then an event's request, then "Boss" while the player has a boss focus
    // and an opponent that the boss view may show, else "Move".
    uint32_t select() override;

private:
    tGameCamera* mpOwner;
};

// Stage selector 2: the one side view "Main".
class cCameraComponentSelectorSideEx : public iCameraComponentSelector {
public:
    uint32_t select() override;
};

// Stage selector 3: the world-map view "WorldMap", with the stage's first block.
class cCameraComponentSelectorWorldMap : public iCameraComponentSelector {
public:
    cCameraComponentSelectorWorldMap(tGameCamera* owner, ComponentList& components,
                                     const iCameraComponentData* block);
    uint32_t select() override;
};

// Stage selector 4, the village: the behind camera "Home" and the farm-work views picked by
// the heroine's work. Every component then fades in over 150 frames.
class cCameraComponentSelectorHome : public iCameraComponentSelector {
public:
    cCameraComponentSelectorHome(tGameCamera* owner, ComponentList& components);
    uint32_t select() override;
};

// Stage selector 5: "FixRoom" while the heroine stands on the room's side of a fixed plane,
// else "FixDefault".
class cCameraComponentSelectorHomeIma : public iCameraComponentSelector {
public:
    uint32_t select() override;
};

// Stage selector 6: the flower-wave view "Main", with the stage's first block.
class cCameraComponentSelectorHanasaka : public iCameraComponentSelector {
public:
    cCameraComponentSelectorHanasaka(tGameCamera* owner, ComponentList& components,
                                     const iCameraComponentData* block);
    uint32_t select() override;
};
