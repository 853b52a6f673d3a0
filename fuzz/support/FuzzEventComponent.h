#pragma once
#include <memory>
#include <string>
#include <utility>

#include <picojson.h>

#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "event/iEventParam.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace yoha::fuzz {

// A component of any type code with a text key of its own ("Text") and a float, a Vec3 and
// a text parameter, standing in for the component kinds whose makers are not installed, so
// that the "EvCom_" members and their "Params" are read and written.
class FuzzEventComponent : public iEventComponent {
public:
    FuzzEventComponent(cEventObject* object, uint8_t type) : iEventComponent(object), mType(type) {
        mParams.push_back(std::make_unique<cEventParam<float>>(1.5f, 0.1f));
        mParams.push_back(std::make_unique<cEventParam<Vx::Vec3>>(Vx::Vec3(1.0f, 2.0f, 3.0f)));
        mParams.push_back(std::make_unique<cEventParam<std::string>>("text"));
    }
    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new FuzzEventComponent(*this));
    }
    uint8_t getType() const override { return mType; }
    void writeInternal(std::string& out, uint8_t indent) const override {
        if (!mText.empty()) Vx::jsonWriteString(out, "Text", mText, indent, ",");
    }
    void readInternalChild(const picojson::object& object) override {
        Vx::jsonGetString(mText, object, "Text");
    }

    uint8_t mType;
    std::string mText;

protected:
    FuzzEventComponent(const FuzzEventComponent&) = default;
};

template <uint8_t Type>
std::unique_ptr<iEventComponent> makeFuzzEventComponent(cEventObject& object) {
    return std::make_unique<FuzzEventComponent>(&object, Type);
}

// Stand-in makers for every code but Model's, which stored data never build; a code whose
// own component is built keeps its real maker, so its reader meets the input.
template <uint8_t Type>
void installFuzzEventMaker() {
    if (Type == iEventComponent::TYPE_MODEL) return;
    if (const iEventComponent::Maker real = iEventComponent::setMaker(Type, &makeFuzzEventComponent<Type>))
        iEventComponent::setMaker(Type, real);
}
inline void installFuzzEventMakers() {
    [&]<uint8_t... Types>(std::integer_sequence<uint8_t, Types...>) {
        (installFuzzEventMaker<Types>(), ...);
    }
    (std::make_integer_sequence<uint8_t, iEventComponent::TYPE_COUNT>());
}

}  // namespace yoha::fuzz
