#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "combat/tItemObject.h"
#include "event/cEvComItemDropData.h"
#include "event/iEventComponent.h"
#include "math/Vector.h"

// An event component that hands out loot when its stage object is switched off (a crate
// broken, a bush cut, a chest opened): it rolls its drop list and puts the items into the
// inventory with a discovery popup, or drops pickups around a point. It can mark its event
// as done once for the whole game.
class cEvComItemGenerator : public iEventComponent {
public:
    // mFlags bits.
    enum : uint8_t {
        FLAG_GENERATE_OBJECT_OFF = 1u << 0,
        FLAG_ITEM_OBJECT = 1u << 1,
        FLAG_GLOBAL_ONCE = 1u << 2,
        // Kept and written; other parts of the game read it.
        FLAG_NO_FORCE = 1u << 3,
    };
    static constexpr const char* kFlagNames[4] = {"GenerateObjectOff", "ItemObject", "GlobalOnce", "NoForce"};
    // The heroine's treasure marker points at generators that happen once per game.
    static constexpr uint8_t FLAG_TREASURE = FLAG_GLOBAL_ONCE;
    // Frames a dropped pickup lies before it flies to the heroine.
    static constexpr float kPickupLife = 150.0f;
    static constexpr uint8_t kDiscoveryGroup = 2;

    // The random draws ([a, b] integers); tests replace them.
    struct RANDOM_T {
        std::function<int32_t(int32_t, int32_t)> mInt;
    };

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComItemGenerator(cEventObject* object);

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_ITEM_GENERATOR; }
    void onVisible(bool visible) override;
    bool usesGlobalOnce() const override { return (mFlags & FLAG_GLOBAL_ONCE) != 0; }
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // The drop: into the inventory or as pickups, then the once record.
    void generate();
    // Where the drop lands: mOffset through the event's attachment, moved by mRadius along a
    // random direction of the x-y plane, z 0.
    Vx::Vec3 getDropPoint();

    int32_t randomInt(int32_t a, int32_t b) const;

    uint8_t mFlags = 0;
    uint8_t mMultiple = 1;
    Vx::Vec3 mOffset;
    float mRadius = 0.0f;
    cEvComItemDropData mItems;
    // Items produced so far.
    uint16_t mCount = 0;
    RANDOM_T mRandom;

protected:
    cEvComItemGenerator(const cEvComItemGenerator& other);
};

// The pickup creation record of one item of a category and code under an item-object kind;
// the script commands that drop items use it too.
PICKUP_REQUEST_T& makeItemObjectParam(PICKUP_REQUEST_T& out, uint32_t itemObjectKey, uint8_t category,
                                      uint32_t code);
