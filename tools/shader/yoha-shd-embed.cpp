// yoha-shd-embed OUT.h NAMESPACE SYMBOL SOURCE.glsl [-I FOLDER]... [--depfile FILE]
//   Writes the GLSL text of SOURCE, its #include "NAME" lines replaced by the named files
//   (looked up beside the including file, then in each -I folder), as the constant
//   `inline constexpr char SYMBOL[]` in NAMESPACE, for the build to compile into the program.
//   With --depfile, FILE lists every file the text was made from, so the build remakes the
//   header when any of them changes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "shader/GlslInclude.h"

namespace {

int usage() {
    std::fprintf(
        stderr, "usage: yoha-shd-embed OUT.h NAMESPACE SYMBOL SOURCE.glsl [-I FOLDER]... [--depfile FILE]\n");
    return 2;
}

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string depfilePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Written beside the target and renamed over it, so a failed write leaves no half file.
bool writeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string outPath = argv[1];
    const std::string nameSpace = argv[2];
    const std::string symbol = argv[3];
    const std::string source = argv[4];
    std::vector<std::string> searchPath;
    std::string depfile;
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-I" && i + 1 < argc) {
            searchPath.push_back(argv[++i]);
        } else if (arg == "--depfile" && i + 1 < argc) {
            depfile = argv[++i];
        } else {
            return usage();
        }
    }
    const tools::GLSL_TEXT_T text = tools::resolveGlslIncludes(source, searchPath);
    if (!text.mbOk) {
        std::fprintf(stderr, "yoha-shd-embed: %s\n", text.mError.c_str());
        return 1;
    }
    const std::string header = "// Made by yoha-shd-embed from " + fileName(source) +
                               "; do not edit.\n#pragma once\n\nnamespace " + nameSpace +
                               " {\n\ninline constexpr char " + symbol + "[] =\n    " +
                               tools::toCxxLiteral(text.mText) + ";\n\n}  // namespace " + nameSpace + "\n";
    if (!writeFile(outPath, header)) {
        std::fprintf(stderr, "yoha-shd-embed: cannot write %s\n", outPath.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = depfilePath(outPath) + ":";
        for (const std::string& file : text.mFiles) deps += " " + depfilePath(file);
        if (!writeFile(depfile, deps + "\n")) {
            std::fprintf(stderr, "yoha-shd-embed: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
