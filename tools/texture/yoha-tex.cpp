// yoha-tex png IN.png OUT.zktex [--mips] [--srgb]
//   An RGBA8 texture image of the picture (top row first), with its mip chain when asked
//   for; --srgb makes the sRGB back buffer read it through the sRGB format.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "archive/AtomicFile.h"
#include "texture/TexturePack.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: yoha-tex png IN.png OUT.zktex [--mips] [--srgb]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "png") return usage();
    bool mips = false;
    bool srgb = false;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mips") {
            mips = true;
        } else if (arg == "--srgb") {
            srgb = true;
        } else {
            return usage();
        }
    }
    std::vector<uint8_t> rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string error;
    if (!tools::readPngRgba8(argv[2], rgba, width, height, error)) {
        std::fprintf(stderr, "yoha-tex: cannot read %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    try {
        yoha::tools::writeFileAtomically(argv[3], tools::packRgba8(rgba, width, height, mips, srgb));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yoha-tex: %s\n", e.what());
        return 1;
    }
    return 0;
}
