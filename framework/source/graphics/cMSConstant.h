#pragma once
#include <memory>
#include <string>
#include <vector>

#include "graphics/iModelShader.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

namespace Vx {

// The constants of cMSConstant at slot 1.
struct cbConstant {
    float mWorld[16];
    float mColor[4];
    float mScroll[3];
    float mAlpha;
};
static_assert(sizeof(cbConstant) == 96);

// The built-in unlit model shader ("Constant", registry entry 0): vertex colour times the
// material colour and colour multiplier, optionally times the material's textures, with the
// model's alpha on the translucent program. Its constants (96 bytes at slot 1): the world
// matrix, the colour, the three scroll phases and the alpha; the camera's view-projection is
// the first 64 bytes of the scene constants at slot 0.
class cMSConstant : public iModelShader {
public:
    static constexpr uint32_t kBufferBytes = 96;
    static constexpr uint32_t kSlot = 1;
    enum PROGRAM : int {
        PROGRAM_UNTEXTURED = 0,
        PROGRAM_TEXTURED_OPAQUE = 1,
        PROGRAM_TEXTURED_TRANSLUCENT = 2
    };

    cMSConstant();
    ~cMSConstant() override;

    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;

    // The program for a material with or without textures at a model alpha.
    static int chooseProgram(bool textured, float alpha);
    // Colour channels written for a blend mode: all for 0, 1, 2 and 8, else red, green, blue.
    static uint32_t writeMask(uint32_t blendMode);
    // The constants for a draw.
    static void fillConstants(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material,
                              cbConstant& out);
    // The GLSL texts of the programs (benchmarks build the same program without the shader).
    static const char* vertexSource();
    static std::vector<std::string> pixelSources(int program);

private:
    std::shared_ptr<Zarnik::CShader> mPrograms[3];
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

}  // namespace Vx
