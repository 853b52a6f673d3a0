// yoha-arc: makes the archives the program reads, from a folder of data files.
//   yoha-arc pack FOLDER OUT.arc [--lz4] [--scramble]
//   yoha-arc list ARCHIVE.arc
// Exit status: 0 done, 1 failed (one line on standard error), 2 usage error.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveList.h"
#include "archive/ArchivePack.h"
#include "archive/AtomicFile.h"
#include "archive/cArchiveWriter.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* to) {
    std::fputs(
        "usage: yoha-arc pack FOLDER OUT.arc [--lz4] [--scramble]\n"
        "       yoha-arc list ARCHIVE.arc\n",
        to);
}

// Returns the exit status, so a caller can report and leave in one statement.
int usageError(const std::string& why) {
    std::fprintf(stderr, "yoha-arc: %s\n", why.c_str());
    printUsage(stderr);
    return kExitUsage;
}

// Options and paths may come in any order; the first path is the folder, the second the output.
int pack(const std::vector<std::string_view>& args) {
    yoha::tools::ArchiveOptions options;
    std::vector<std::string_view> paths;
    for (const std::string_view arg : args) {
        if (arg == "--lz4") {
            options.lz4 = true;
        } else if (arg == "--scramble") {
            options.scramble = true;
        } else if (arg.starts_with("--")) {
            // Only a double dash marks an option; an argument such as `-x` counts as a path.
            return usageError("unknown option " + std::string(arg));
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) return usageError("pack takes a folder and an output file");
    const std::filesystem::path folder(paths[0]);
    const std::filesystem::path out(paths[1]);

    // The output is passed as the file to exclude, so packing again into the same folder does not
    // take in the previous archive.
    const yoha::tools::cArchiveWriter writer = yoha::tools::packFolder(folder, options, out);
    const std::vector<uint8_t> archive = writer.build();
    // The whole archive exists in memory before the output is touched, so a failure while packing
    // or building leaves an existing file as it was.
    yoha::tools::writeFileAtomically(out, archive);

    // The program skips empty members with a warning; say so now rather than at load.
    for (const yoha::tools::ArchiveMember& member : writer.members()) {
        // The warning does not change the exit status; the archive is already written.
        if (member.bytes.empty()) {
            std::fprintf(stderr, "yoha-arc: warning: %s is empty; the program will skip it\n",
                         member.name.c_str());
        }
    }
    std::printf("%s: %zu files, %zu bytes\n", out.c_str(), writer.members().size(), archive.size());
    return 0;
}

int list(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return usageError("list takes one archive");
    // A view need not end in a NUL, so the argument is copied into a string that lives until the
    // call returns.
    return listArchive(std::string(args[0]).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before `args` is built: with no command, `argv + 2` would lie beyond `argv +
    // argc`.
    if (argc < 2) return usageError("no command given");
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h") {
        printUsage(stdout);
        return 0;
    }
    // ToolError and standard library exceptions alike end as one line and status 1.
    try {
        if (command == "pack") return pack(args);
        if (command == "list") return list(args);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "yoha-arc: %s\n", failure.what());
        return kExitFailed;
    }
    return usageError("unknown command " + std::string(command));
}
