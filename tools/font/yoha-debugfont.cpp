// yoha-debugfont: writes the debug print's two font atlases into a folder, as the data files
// "Texture/System/DebugFont12.zktex" (8 x 16 cells) and "Texture/System/DebugFont18.zktex"
// (12 x 24 cells); `yoha-arc pack` makes "System.arc" of that folder.
//   yoha-debugfont FOLDER
// Exit status: 0 done, 1 failed (one line on standard error), 2 usage error.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "archive/AtomicFile.h"
#include "font/DebugFontAtlas.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: yoha-debugfont FOLDER\n", stderr);
        return 2;
    }
    try {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Texture" / "System";
        std::filesystem::create_directories(folder);
        const struct {
            const char* mName;
            uint32_t mCellWidth;
            uint32_t mCellHeight;
        } fonts[] = {{"DebugFont12.zktex", 8, 16}, {"DebugFont18.zktex", 12, 24}};
        for (const auto& font : fonts) {
            const std::vector<uint8_t> bytes =
                yoha::tools::makeDebugFontTexture(font.mCellWidth, font.mCellHeight);
            yoha::tools::writeFileAtomically(folder / font.mName, bytes);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yoha-debugfont: %s\n", e.what());
        return 1;
    }
    return 0;
}
