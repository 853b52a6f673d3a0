#pragma once
#include <cstdint>
#include <string>

#include "device/ModelShader.h"

namespace Vx {

// What every framework model shader adds to the device layer's interface: the shader file it
// runs from, its flags and kind, and the material parameters it reads. The registry owns the
// shaders; materials only point at them.
class iModelShader : public Zarnik::IModelShader {
public:
    iModelShader() = default;
    ~iModelShader() override = default;

    // (Re)creates the program from the loaded shader file named by the path.
    virtual void load() {}
    // How many float material parameters the shader reads.
    virtual uint32_t getParamCount() const { return 0; }
    // Writes the shader's default parameters into a material record.
    virtual void setDefaultParams(void* material) const { (void)material; }
    virtual uint8_t getKind() const { return mKind; }

    uint32_t mFlags = 0;  // bit 0: alpha to coverage
    std::string mPath;
    uint8_t mKind = 1;
};

}  // namespace Vx
