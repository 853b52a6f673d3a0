#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"
#include "math/Vector.h"

class tGameCamera;

// Points the game camera at a fixed view while the player stands in the event's volume, or,
// relative, bends the camera's own view by an offset and a field of view that ease in and out.
class cEvComCameraTarget : public iEventComponent {
public:
    enum : uint8_t {
        FLAG_RELATIVE = 1u << 0,
        // Only while the player is in battle, or only while not.
        FLAG_BATTLE = 1u << 1,
        FLAG_NON_BATTLE = 1u << 2,
    };
    static constexpr const char* kFlagNames[3] = {"Relative", "Battle", "NonBattle"};
    // The relative bend eases in and out over this many frames.
    static constexpr uint16_t kEaseFrames = 120;

    // Position, look-at point, field of view and twist from the current camera.
    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComCameraTarget(cEventObject* object) : iEventComponent(object) {}

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComCameraTarget(*this));
    }
    uint8_t getType() const override { return TYPE_CAMERA_TARGET; }
    void update(float dt) override;
    bool needsPlayerContact() const override { return true; }
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // The player touches the volume and the battle flags let it act.
    bool isInEffect() const;

    uint8_t mFlags = 0;
    Vx::Vec3 mCameraPosition;
    Vx::Vec3 mCameraLookat;
    float mCameraFov = 0.0f;
    float mCameraTwist = 0.0f;
    float mCameraPan = 0.0f;

protected:
    cEvComCameraTarget(const cEvComCameraTarget& other) = default;

private:
    void updateRelative(tGameCamera& camera, bool inEffect) const;
    void updateAbsolute(tGameCamera& camera, bool inEffect) const;
};
