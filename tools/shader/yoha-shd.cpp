// yoha-shd pack OUT.zkshd VERTEX.glsl [--geometry G.glsl] PIXEL.glsl...
// yoha-shd pack OUT.zkshd VERTEX.glsl [--geometry G.glsl] --variants N PIXEL.glsl
// yoha-shd model OUT.zkshd SOURCE.glsl LIBRARY.glsl [--geometry]
//   One text for every stage: the vertex program is SOURCE then LIBRARY with YOHA_VERTEX
//   defined; the six pixel variants are SOURCE, blendOutput and LIBRARY with YOHA_PIXEL and
//   VARIANT defined; with --geometry a geometry program is made the same way with
//   YOHA_GEOMETRY defined. #include "NAME" lines of either file take in the file of that name
//   beside it, so libraries share helper text.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/GlslBlendOutput.h"
#include "shader/GlslInclude.h"
#include "shader/ShaderPack.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: yoha-shd pack OUT.zkshd VERTEX.glsl [--geometry G.glsl] PIXEL.glsl...\n"
                 "       yoha-shd pack OUT.zkshd VERTEX.glsl [--geometry G.glsl] --variants N PIXEL.glsl\n"
                 "       yoha-shd model OUT.zkshd SOURCE.glsl LIBRARY.glsl [--geometry]\n");
    return 2;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "yoha-shd: cannot read %s\n", path.c_str());
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// The file with its includes taken in.
bool readResolved(const std::string& path, std::string& text) {
    const tools::GLSL_TEXT_T resolved = tools::resolveGlslIncludes(path, {});
    if (!resolved.mbOk) {
        std::fprintf(stderr, "yoha-shd: %s\n", resolved.mError.c_str());
        return false;
    }
    text = resolved.mText;
    return true;
}

// Written beside the target and renamed over it, so a failed write leaves no half file.
int writeImage(const std::string& outPath, const std::vector<uint8_t>& image) {
    const std::string temporary = outPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.flush();
        if (!out) {
            std::fprintf(stderr, "yoha-shd: cannot write %s\n", outPath.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), outPath.c_str()) != 0) {
        std::fprintf(stderr, "yoha-shd: cannot write %s\n", outPath.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

int packModel(int argc, char** argv) {
    const bool withGeometry = argc == 6 && std::string(argv[5]) == "--geometry";
    if (argc != 5 && !withGeometry) return usage();
    std::string source;
    std::string library;
    if (!readResolved(argv[3], source) || !readResolved(argv[4], library)) return 1;
    const std::string version = "#version 450 core\n";
    const std::string vertex = version + "#define YOHA_VERTEX 1\n" + source + "\n" + library;
    const std::vector<std::string> pixels = Zarnik::glslBlendVariants(
        version + "#define YOHA_PIXEL 1\n" + source + "\n" + Zarnik::glsl::kBlendOutput + library);
    const std::string geometry =
        withGeometry ? version + "#define YOHA_GEOMETRY 1\n" + source + "\n" + library : std::string();
    return writeImage(argv[2], tools::packShaderImage(vertex, geometry, pixels));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "model") return packModel(argc, argv);
    if (argc < 5 || std::string(argv[1]) != "pack") return usage();
    const std::string outPath = argv[2];
    std::string vertex;
    if (!readText(argv[3], vertex)) return 1;
    std::string geometry;
    std::vector<std::string> pixels;
    uint32_t variants = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--geometry" && i + 1 < argc) {
            if (!readText(argv[++i], geometry)) return 1;
        } else if (arg == "--variants" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (!end || *end != '\0' || n == 0 || n > 64) return usage();
            variants = static_cast<uint32_t>(n);
        } else {
            std::string text;
            if (!readText(arg, text)) return 1;
            pixels.push_back(std::move(text));
        }
    }
    if (pixels.empty() || (variants != 0 && pixels.size() != 1)) return usage();
    if (variants != 0) pixels = tools::makeVariants(pixels.front(), variants);
    return writeImage(outPath, tools::packShaderImage(vertex, geometry, pixels));
}
