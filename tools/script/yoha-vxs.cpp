// yoha-vxs asm IN.txt OUT.vxs: assembles a text script into a compiled image.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "script/VxsAssembler.h"

namespace {

int usage() {
    std::cerr << "usage: yoha-vxs asm IN.txt OUT.vxs\n";
    return 2;
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "asm") return usage();
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "yoha-vxs: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const yoha::tools::VxsAsmResult result = yoha::tools::assembleVxs(text.str());
    if (!result.ok()) {
        for (const auto& e : result.mErrors)
            std::cerr << argv[2] << ":" << e.mLine << ": " << e.mMessage << "\n";
        return 1;
    }
    if (!writeFile(argv[3], result.mImage)) {
        std::cerr << "yoha-vxs: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
