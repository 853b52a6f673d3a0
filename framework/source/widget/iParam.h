#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace Vx {

// One typed value of a HUD group's parameter list, shared by the group's per-frame handler
// and the HUD script that reads and sets it. Every value is four bytes; a script sets one by
// copying four bytes into it, whatever its class.
class iParam {
public:
    virtual ~iParam() = default;
    virtual std::unique_ptr<iParam> clone() const = 0;
    virtual void* getValuePtr() = 0;
    virtual const void* getValuePtr() const = 0;
    // The hash code of the value type's run-time type information.
    virtual size_t getTypeHash() const = 0;
    virtual uint32_t getValueSize() const = 0;

    // Copies the value's bytes in or out (getValueSize of them).
    void setBytes(const void* bytes) { std::memcpy(getValuePtr(), bytes, getValueSize()); }
    void getBytes(void* bytes) const { std::memcpy(bytes, getValuePtr(), getValueSize()); }
};

template <class T>
class cParam : public iParam {
    static_assert(sizeof(T) == 4, "group parameters hold four bytes");

public:
    cParam() = default;
    explicit cParam(T value) : mValue(value) {}

    std::unique_ptr<iParam> clone() const override { return std::make_unique<cParam<T>>(mValue); }
    void* getValuePtr() override { return &mValue; }
    const void* getValuePtr() const override { return &mValue; }
    size_t getTypeHash() const override { return typeid(T).hash_code(); }
    uint32_t getValueSize() const override { return sizeof(T); }

    T mValue{};
};

}  // namespace Vx
