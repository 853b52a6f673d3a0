#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "math/Vector.h"

// A positional, typed value of an event component. Parameters carry no names: the owning
// component creates them in a fixed order and stored data fill them by position.
class iEventParam {
public:
    enum KIND : uint8_t { KIND_FLOAT = 1, KIND_VEC3 = 3, KIND_TEXT = 5 };

    iEventParam(uint8_t kind, float step) : mKind(kind), mStep(step) {}
    // Drops the value cells handed to scripts, if any.
    virtual ~iEventParam();

    virtual std::unique_ptr<iEventParam> clone() const = 0;
    // The one line "mValue" at the indent, with no separator.
    virtual void writeJson(std::string& out, uint8_t indent) const = 0;
    // "mValue" through the typed getter; a missing key keeps the value.
    virtual void readJson(const picojson::object& object) = 0;

    uint8_t getKind() const { return mKind; }
    float getStep() const { return mStep; }

protected:
    iEventParam(const iEventParam&) = default;
    iEventParam& operator=(const iEventParam&) = default;

    uint8_t mKind;
    uint8_t mReserved = 0;
    // The edit step of the value (kept for editors; nothing in the event code reads it).
    float mStep;
};

// The value classes exist for float, Vx::Vec3 and std::string.
template <class T>
class cEventParam : public iEventParam {
public:
    static constexpr uint8_t kKind = std::is_same_v<T, float>      ? KIND_FLOAT
                                     : std::is_same_v<T, Vx::Vec3> ? KIND_VEC3
                                                                   : KIND_TEXT;
    // Floats take their step from the owner; Vec3 values step by 0.01, texts by 1.
    static constexpr float kDefaultStep = std::is_same_v<T, Vx::Vec3> ? 0.01f : 1.0f;

    explicit cEventParam(T value = T(), float step = kDefaultStep)
        : iEventParam(kKind, step), mValue(std::move(value)) {}

    std::unique_ptr<iEventParam> clone() const override { return std::make_unique<cEventParam>(*this); }
    void writeJson(std::string& out, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    T mValue;
};

extern template class cEventParam<float>;
extern template class cEventParam<Vx::Vec3>;
extern template class cEventParam<std::string>;
