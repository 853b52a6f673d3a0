// yoha-data make SRC OUT: makes the data folder OUT from the source tree SRC (see MakeData.h).
// OUT must be missing or a folder this command made (it carries the stamp file); any other
// folder is left alone. Exit status: 0 done, 1 failed (one line on standard error), 2 usage error.
#include <cstdio>
#include <exception>
#include <string>

#include "make-data/MakeData.h"

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "make") {
        std::fprintf(stderr, "usage: yoha-data make SRC OUT\n");
        return 2;
    }
    if (!yoha::tools::isMadeDataFolder(argv[3])) {
        std::fprintf(stderr, "yoha-data: %s was not made by yoha-data; left alone\n", argv[3]);
        return 1;
    }
    try {
        yoha::tools::makeDataFolder(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yoha-data: %s\n", e.what());
        return 1;
    }
    return 0;
}
