#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <picojson.h>

class iBgObject;
class iWater;

// The water surface a plane or sphere object may carry: it follows the object's placement and
// size, takes hits only while the object is shown, and a moving sphere of water makes waves in
// its own surface.
class cBoWater {
public:
    // The water keys, looked for in this order; the first present one picks the kind.
    static constexpr const char* kKeys[3] = {"WaterFlat", "WaterBump", "WaterSphere"};
    static constexpr float kPushScale = 0.125f;
    static constexpr float kPushBehindCap = 0.35f;
    static constexpr float kPushReach = 50.0f;
    static constexpr uint32_t kPushShape = 3;

    explicit cBoWater(iBgObject* owner);
    cBoWater(const cBoWater&) = delete;
    cBoWater& operator=(const cBoWater&) = delete;
    // Kills the water task.
    virtual ~cBoWater();

    // Kills the water made before; the first present water key makes the new one, which reads
    // its settings from the key's object and is queued as a task.
    void readJson(const picojson::object& object);
    // The block of the water's kind at depth (nothing without a water).
    void writeJson(std::string& out, uint8_t depth) const;
    // Kills the water made before; binds and queues a clone of the other's water.
    void copyFrom(const cBoWater& other);
    // Placement, size and, for a sphere, the push of its move.
    void update();
    bool isVisible() const;
    // The pushes a sphere of water gets for a move d over t frames: strength in front and
    // behind; false when the move is too small to push.
    static bool pushStrengths(float distance, float delta, float& front, float& behind);

    iWater* getWater() const { return mpWater; }

    iBgObject* mpOwner;

private:
    void bind(std::unique_ptr<iWater> water);
    void kill();

    iWater* mpWater = nullptr;
    // Held here while no task list took it.
    std::unique_ptr<iWater> mpHeld;
};
