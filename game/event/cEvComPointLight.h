#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"
#include "math/Color.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"

namespace Vx {
class cLightGroup;
class cPointLight;
}  // namespace Vx

// A point light at the event's place, in the first light group of the scene. Its inner range,
// outer range and colour are blended between two values by a blink that runs back and forth.
// The component finds its light by id every frame and holds no pointer to it.
class cEvComPointLight : public iEventComponent {
public:
    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComPointLight(cEventObject* object);
    // Removes the light from the first group.
    ~cEvComPointLight() override;

    // Every value and the blink's state; the copy makes a light of its own.
    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComPointLight(*this));
    }
    uint8_t getType() const override { return TYPE_POINT_LIGHT; }
    void update(float dt) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    // The keys, then the blink set up anew from mBlinkTime.
    void readInternalChild(const picojson::object& object) override;

    // The first light group of the scene, or null.
    static Vx::cLightGroup* getLightGroup();
    // The component's light in the first group, or null.
    Vx::cPointLight* findLight() const;
    // A blink of mBlinkTime frames from 0 to 1 and back; none for 0.
    void setupBlink();

    uint32_t mLightId = 0;
    Vx::cRangeValue<float> mRangeBegin{250.0f, 250.0f};
    Vx::cRangeValue<float> mRangeEnd{500.0f, 500.0f};
    Vx::cRangeValue<Vx::ColorF> mColor{Vx::ColorF(1.0f, 1.0f, 1.0f, 1.0f), Vx::ColorF(1.0f, 1.0f, 1.0f, 1.0f)};
    Vx::cEasing<float> mBlink;
    uint16_t mBlinkTime = 0;

protected:
    cEvComPointLight(const cEvComPointLight& other);
};
