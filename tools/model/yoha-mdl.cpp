// yoha-mdl build DESC.json OUT.zkmdl    a model image from a description
// yoha-mdl anim DESC.json OUT.zkanm     an animation image from a description
// Exit status 0 done, 1 failed (one line on standard error), 2 usage error.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/AtomicFile.h"
#include "model/cModelWriter.h"

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "build" && std::string(argv[1]) != "anim")) {
        std::fprintf(stderr,
                     "usage: yoha-mdl build DESC.json OUT.zkmdl | yoha-mdl anim DESC.json OUT.zkanm\n");
        return 2;
    }
    try {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[2]);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<uint8_t> bytes =
            std::string(argv[1]) == "build"
                ? yoha::tools::writeModel(yoha::tools::modelFromJson(text))
                : yoha::tools::writeAnimation(yoha::tools::animationFromJson(text));
        yoha::tools::writeFileAtomically(argv[3], bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yoha-mdl: %s\n", e.what());
        return 1;
    }
    return 0;
}
