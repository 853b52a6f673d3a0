// yoha-shd-images OUT.cpp [RENDERER_OUT.cpp]
//   Packs the program's own 2D shader kinds and the camera-composite shader (and, given a
//   second file, the renderer's full-screen shaders) into shader images with the shader image writer and
//   writes them as byte arrays for the build, so the program creates them through the same image path as the
//   shaders of its data. The GLSL texts come from the framework's .glsl files, embedded by yoha-shd-embed.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/Graphics2dShaders.h"
#include "graphics/RendererShaders.h"
#include "shader/ShaderPack.h"

namespace {

void writeArray(std::ofstream& out, const std::string& name, const std::vector<uint8_t>& bytes) {
    out << "const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n    ";
        out << static_cast<unsigned>(bytes[i]) << ",";
    }
    out << "\n};\n";
}

int writeRendererImages(const char* path) {
    namespace rs = Vx::renderershaders;
    std::ofstream out(path, std::ios::trunc);
    out << "// Made by yoha-shd-images from graphics/RendererShaderSources.cpp; do not edit.\n"
           "#include \"graphics/RendererShaders.h\"\n\n"
           "namespace Vx::renderershaders {\n\nnamespace {\n\n";
    for (int32_t slot = 0; slot < 22; ++slot) {
        writeArray(out, "kSlot" + std::to_string(slot),
                   tools::packShaderImage(rs::vertexSource(slot), std::string(), rs::pixelSources(slot)));
    }
    out << "\n}  // namespace\n\nIMAGE_T image(int32_t slot) {\n    switch (slot) {\n";
    for (int32_t slot = 0; slot < 22; ++slot) {
        out << "        case " << slot << ":\n            return IMAGE_T{kSlot" << slot << ", sizeof(kSlot"
            << slot << ")};\n";
    }
    out << "        default:\n            return IMAGE_T{nullptr, 0};\n    }\n}\n\n"
           "}  // namespace Vx::renderershaders\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "yoha-shd-images: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Vx::graphics2d;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: yoha-shd-images OUT.cpp [RENDERER_OUT.cpp]\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << "// Made by yoha-shd-images from graphics/Graphics2dShaders.cpp; do not edit.\n"
           "#include \"graphics/Graphics2dShaders.h\"\n\n"
           "namespace Vx::graphics2d {\n\nnamespace {\n\n";
    for (int32_t kind = 2; kind < 15; ++kind) {
        writeArray(out, "kKind" + std::to_string(kind),
                   tools::packShaderImage(vertexSource(kind), std::string(), pixelSources(kind)));
    }
    writeArray(out, "kComposite",
               tools::packShaderImage(compositeVertexSource(), std::string(), compositePixelSources()));
    out << "\n}  // namespace\n\nIMAGE_T image(int32_t kind) {\n    switch (kind) {\n";
    for (int32_t kind = 2; kind < 15; ++kind) {
        out << "        case " << kind << ":\n            return IMAGE_T{kKind" << kind << ", sizeof(kKind"
            << kind << ")};\n";
    }
    out << "        default:\n            return IMAGE_T{nullptr, 0};\n    }\n}\n\n"
           "IMAGE_T compositeImage() {\n    return IMAGE_T{kComposite, sizeof(kComposite)};\n}\n\n"
           "}  // namespace Vx::graphics2d\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "yoha-shd-images: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3) return writeRendererImages(argv[2]);
    return 0;
}
