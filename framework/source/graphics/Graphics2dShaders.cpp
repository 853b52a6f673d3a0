/*
 * Assembles the GLSL texts of the 2D programs by putting a small header of defines in front of
 * fixed bodies. Pixel texts then pass through glslBlendVariants, which returns the list of
 * variants. The composite texts get no header, so KIND and ROWS are not defined for them here.
 */
#include "graphics/Graphics2dShaders.h"

#include "device/GlslBlendOutput.h"
#include "graphics/glsl/CompositePixel.glsl.h"
#include "graphics/glsl/CompositeVertex.glsl.h"
#include "graphics/glsl/Graphics2dPixel.glsl.h"
#include "graphics/glsl/Graphics2dVertex.glsl.h"

namespace Vx::graphics2d {

namespace {

// glsl/Graphics2dVertex.glsl, Graphics2dPixel.glsl, CompositeVertex.glsl and CompositePixel.glsl.
constexpr const char* kVertex = glsl::kGraphics2dVertex;
constexpr const char* kPixel = glsl::kGraphics2dPixel;
constexpr const char* kCompositeVertex = glsl::kCompositeVertex;
constexpr const char* kCompositePixel = glsl::kCompositePixel;

// Both stages of a kind take this same header, so their ROWS agree. Kind 8 gives KIND 8 and ROWS
// 6.
std::string header(int32_t kind) {
    return "#version 450 core\n#define KIND " + std::to_string(kind) + "\n#define ROWS " +
           std::to_string(parameterRows(kind)) + "\n";
}

}  // namespace

uint32_t parameterRows(int32_t kind) {
    switch (kind) {
        case 2:
        case 3:
        case 6:
        case 7:
            return 5;
        case 8:
        case 9:
        case 10:
        case 13:
            return 6;
        case 11:
        case 12:
        case 14:
            return 7;
        // Kinds without a case, such as 4 and 5, get ROWS 0.
        default:
            return 0;
    }
}

std::string vertexSource(int32_t kind) {
    return header(kind) + kVertex;
}

std::vector<std::string> pixelSources(int32_t kind) {
    return Zarnik::glslBlendVariants(header(kind) + kPixel);
}

std::string compositeVertexSource() {
    return kCompositeVertex;
}

std::vector<std::string> compositePixelSources() {
    return Zarnik::glslBlendVariants(kCompositePixel);
}

}  // namespace Vx::graphics2d
