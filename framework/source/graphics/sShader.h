#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

class iModelShader;

// The shader manager: the model shaders by name and by index (the index of a shader is its
// position), empty until shaders are registered. The registry owns every shader it holds.
class sShader : public Singleton, public GlobalInstance<sShader> {
public:
    sShader() = default;
    ~sShader() override;

    // Appends the name and the shader (no duplicate check: the first of two equal names
    // wins in find).
    void add(const std::string& name, iModelShader* shader);
    // The first entry of that name, or 0xFFFFFFFF.
    uint32_t find(const std::string& name) const;
    // Null past the count.
    iModelShader* getShader(uint32_t index) const;
    size_t getShaderCount() const { return mShaders.size(); }

private:
    std::vector<iModelShader*> mShaders;
    std::vector<std::string> mNames;
};

}  // namespace Vx
