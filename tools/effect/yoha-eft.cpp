// yoha-eft: turns effect files of the JSON form into the record form, and lists them.
//   yoha-eft pack IN.json OUT.eft
//   yoha-eft list FILE.eft
// Both read through the program's own reader, so a file either command refuses is one the
// program refuses too. Exit status: 0 done, 1 failed (one line on standard error), 2 usage error.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "archive/AtomicFile.h"
#include "device/CFileException.h"
#include "device/Files.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* to) {
    std::fputs(
        "usage: yoha-eft pack IN.json OUT.eft\n"
        "       yoha-eft list FILE.eft\n",
        to);
}

int usageError(const char* why) {
    std::fprintf(stderr, "yoha-eft: %s\n", why);
    printUsage(stderr);
    return kExitUsage;
}

// Reads a file of either form; false (with the line written) when it cannot be read or the
// reader refuses it.
bool load(const std::string& path, Vx::cEftResChain& chain) {
    std::vector<uint8_t> bytes;
    try {
        Zarnik::readFile(path, bytes);
    } catch (const Zarnik::CFileException&) {
        std::fprintf(stderr, "yoha-eft: %s: cannot read the file\n", path.c_str());
        return false;
    }
    if (!chain.readBytes(bytes.data(), bytes.size())) {
        std::fprintf(stderr, "yoha-eft: %s: refused: %s\n", path.c_str(), chain.getLastError().c_str());
        return false;
    }
    return true;
}

int pack(const std::string& in, const std::string& out) {
    Vx::cEftResChain chain;
    if (!load(in, chain)) return kExitFailed;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!yoha::tools::writeEftRecords(chain, bytes, &error)) {
        std::fprintf(stderr, "yoha-eft: %s: %s\n", in.c_str(), error.c_str());
        return kExitFailed;
    }
    yoha::tools::writeFileAtomically(out, bytes);
    std::printf("%s: %zu elements, %zu textures, %zu bytes\n", out.c_str(), chain.getRecords().size(),
                chain.getTextureNames().size(), bytes.size());
    return 0;
}

int list(const std::string& path) {
    Vx::cEftResChain chain;
    if (!load(path, chain)) return kExitFailed;
    size_t index = 0;
    for (const Vx::EftParamPtr& record : chain.getRecords()) {
        const uint8_t kind = record->mEftKind < Vx::EFT_KIND_COUNT ? record->mEftKind : 0;
        std::printf("%zu\t%s\t%u\n", index++, Vx::EFT_KIND_NAMES[kind], static_cast<unsigned>(record->mSize));
    }
    for (const std::string& name : chain.getTextureNames()) std::printf("%s\n", name.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("no command given");
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        printUsage(stdout);
        return 0;
    }
    try {
        if (command == "pack") {
            if (argc != 4) return usageError("pack takes an input and an output file");
            return pack(argv[2], argv[3]);
        }
        if (command == "list") {
            if (argc != 3) return usageError("list takes one effect file");
            return list(argv[2]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "yoha-eft: %s\n", e.what());
        return kExitFailed;
    }
    return usageError("unknown command");
}
