#pragma once

namespace Vx {

// Root of nearly every framework and game class: one virtual destructor, no data.
class Object {
public:
    virtual ~Object() = default;
};

}  // namespace Vx
