// yoha-col: makes the collision grid files the program reads, and casts rays through them.
//   yoha-col make IN.txt OUT.col --cell SIZE --plane N
//   yoha-col ray FILE.col OX OY OZ DX DY DZ LENGTH
// Exit status: 0 done, 1 failed (one line on standard error), 2 usage error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/AtomicFile.h"
#include "archive/cArchiveWriter.h"
#include "collision/cCollisionGridWriter.h"
#include "device/CFileException.h"
#include "device/Files.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* to) {
    std::fputs(
        "usage: yoha-col make IN.txt OUT.col --cell SIZE --plane N\n"
        "       yoha-col ray FILE.col OX OY OZ DX DY DZ LENGTH\n",
        to);
}

// Prints the reason and then the usage text to standard error and gives back the exit status, so a
// caller can refuse its arguments with a single return.
int usageError(const std::string& why) {
    std::fprintf(stderr, "yoha-col: %s\n", why.c_str());
    printUsage(stderr);
    return kExitUsage;
}

int failed(const std::string& why) {
    std::fprintf(stderr, "yoha-col: %s\n", why.c_str());
    return kExitFailed;
}

// A whole argument as a finite number.
bool parseFloat(std::string_view text, float* out) {
    // A string_view need not end in a NUL, which strtof relies on, so the text is copied first.
    const std::string copy(text);
    char* end = nullptr;
    *out = std::strtof(copy.c_str(), &end);
    // Requiring the end at the NUL refuses trailing text such as "1.5x". Empty text needs its own
    // check because strtof stops at the NUL there too, and isfinite refuses "inf", "nan" and an
    // overflow such as "1e999".
    return !copy.empty() && end && *end == '\0' && std::isfinite(*out);
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        Zarnik::readFile(path.c_str(), bytes);
    } catch (const Zarnik::CFileException&) {
        throw yoha::tools::ToolError(path + ": cannot read the file");
    }
    return bytes;
}

// Paths and options may come in any order, and the last of a repeated option wins. The output is
// written last, after the grid has been built and turned into bytes, so a failure in parsing or
// building leaves the output path untouched.
int make(const std::vector<std::string_view>& args) {
    std::vector<std::string> paths;
    float cellSize = 0.0f;
    bool hasCell = false;
    int plane = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--cell" || args[i] == "--plane") {
            if (i + 1 >= args.size()) return usageError(std::string(args[i]) + " needs a value");
            // The next argument is taken as the value whatever it looks like, so "--cell --plane"
            // is refused as not a number.
            const std::string_view value = args[++i];
            float number;
            if (!parseFloat(value, &number)) return usageError("not a number: " + std::string(value));
            // i already stands on the value, so the option's name is one place back.
            if (args[i - 1] == "--cell") {
                if (!(number > 0.0f)) return usageError("the cell size must be above 0");
                cellSize = number;
                hasCell = true;
            } else {
                // "2.0" and "3e1" pass as 2 and 30, while "2.5" fails the floor test. The range
                // lets the later cast to uint8_t keep the value and leaves -1 free to mean that no
                // plane was given.
                if (number != std::floor(number) || number < 0.0f || number > 255.0f) {
                    return usageError("the plane is a number from 0 to 255");
                }
                plane = static_cast<int>(number);
            }
        } else if (args[i].starts_with("--")) {
            return usageError("unknown option " + std::string(args[i]));
        } else {
            paths.emplace_back(args[i]);
        }
    }
    if (paths.size() != 2) return usageError("make takes a text file and an output file");
    if (!hasCell || plane < 0) return usageError("make needs --cell SIZE and --plane N");

    const std::vector<uint8_t> text = readAll(paths[0]);
    const std::vector<yoha::tools::CollisionOwnerDesc> owners =
        yoha::tools::parseCollisionText(std::string(text.begin(), text.end()));
    const Grid::HEADER_T header = yoha::tools::headerAround(owners, cellSize, static_cast<uint8_t>(plane));
    const std::unique_ptr<Grid> grid = yoha::tools::buildCollisionGrid(header, owners);
    const std::vector<uint8_t> bytes = yoha::tools::writeCollisionGrid(*grid);
    yoha::tools::writeFileAtomically(paths[1], bytes);
    std::printf("%s: %zu vertices, %u triangles, %zu owners, %u x %u cells of %g, %zu bytes\n", paths[1].c_str(),
                grid->getVertices().size(), grid->getTriangleCount(), grid->getOwners().size(), header.mColumns,
                header.mRows, static_cast<double>(cellSize), bytes.size());
    return 0;
}

int ray(const std::vector<std::string_view>& args) {
    if (args.size() != 8) return usageError("ray takes a file, an origin, a direction and a length");
    // The numbers after the path, in order: 0 to 2 the origin, 3 to 5 the direction, 6 the length.
    float values[7];
    for (int i = 0; i < 7; ++i) {
        if (!parseFloat(args[i + 1], &values[i])) return usageError("not a number: " + std::string(args[i + 1]));
    }
    const std::string path(args[0]);
    const std::vector<uint8_t> bytes = readAll(path);
    const Grid grid(bytes.data(), bytes.size(), path.c_str());
    // A refused file shows as a non-empty read error, so this check has to come before the ray is
    // cast.
    if (!grid.getReadError().empty()) {
        return failed(path + ": refused: " +
                      (grid.getReadError() == "version" ? std::string("wrong version") : grid.getReadError()));
    }
    Grid::RAY_QUERY_T query;
    query.mRay.mOrigin = Vx::Vec3(values[0], values[1], values[2]);
    query.mRay.mDirection = Vx::Vec3(values[3], values[4], values[5]);
    query.mLength = values[6];
    const Grid::RAY_RESULT_T hit = grid.raycast(query);
    // A miss is a valid answer and ends with status 0 like a hit, so a script has to read the
    // output to tell them apart.
    if (hit.mDistance == Grid::kNoHit) {
        std::printf("no hit\n");
        return 0;
    }
    std::printf("distance %.6g point %.6g %.6g %.6g normal %.6g %.6g %.6g\n", static_cast<double>(hit.mDistance),
                static_cast<double>(hit.mPosition.x), static_cast<double>(hit.mPosition.y),
                static_cast<double>(hit.mPosition.z), static_cast<double>(hit.mNormal.x),
                static_cast<double>(hit.mNormal.y), static_cast<double>(hit.mNormal.z));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before argv[1] is read: without arguments that entry is a null pointer, from
    // which no string_view can be built.
    if (argc < 2) return usageError("no command given");
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h") {
        printUsage(stdout);
        return 0;
    }
    try {
        if (command == "make") return make(args);
        if (command == "ray") return ray(args);
    } catch (const std::exception& failure) {
        return failed(failure.what());
    }
    return usageError("unknown command " + std::string(command));
}
