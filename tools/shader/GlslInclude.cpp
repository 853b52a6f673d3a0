/*
 * Flattens a GLSL source and its includes into one text and can turn a text into a C++ string
 * literal. resolveGlslIncludes starts a Resolver whose append copies a file line by line into the
 * shared output and calls itself for each include, so the included text lands exactly where its
 * line stood. The first failure sets the error and ends every level of the recursion. toCxxLiteral
 * is independent of this and works on any text.
 */
#include "shader/GlslInclude.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes, line ends included, as they are on disk. An empty file counts as
// read and gives an empty text.
bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

size_t skipBlanks(const std::string& line, size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at;
}

// kNone lines are copied through, kName lines are replaced by a file, and kBad stops the whole
// run.
enum class IncludeLine { kNone, kName, kBad };

// "#include" (spaces allowed around the '#') then a quoted name and nothing but a comment.
IncludeLine parseInclude(const std::string& line, std::string& name) {
    size_t at = skipBlanks(line, 0);
    if (at >= line.size() || line[at] != '#') return IncludeLine::kNone;
    at = skipBlanks(line, at + 1);
    if (line.compare(at, 7, "include") != 0) return IncludeLine::kNone;
    at = skipBlanks(line, at + 7);
    if (at >= line.size() || line[at] != '"') return IncludeLine::kBad;
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos || end == at + 1) return IncludeLine::kBad;
    name = line.substr(at + 1, end - at - 1);
    const size_t rest = skipBlanks(line, end + 1);
    const bool ends = rest >= line.size() || line[rest] == '\n' || line[rest] == '\r';
    if (!ends && line.compare(rest, 2, "//") != 0) return IncludeLine::kBad;
    return IncludeLine::kName;
}

class Resolver {
public:
    Resolver(const std::vector<std::string>& searchPath, GLSL_TEXT_T& out)
        : mSearchPath(searchPath), mOut(out) {}

    bool append(const fs::path& path, const std::string& from) {
        // Compared in canonical form so that a/../b.glsl and b.glsl count as one file. The stack
        // holds only the files now being read, so a file may be included twice side by side and
        // its text then appears twice.
        const fs::path canonical = fs::weakly_canonical(path);
        if (std::find(mStack.begin(), mStack.end(), canonical) != mStack.end()) {
            mOut.mError = from + ": " + path.string() + " includes itself";
            return false;
        }
        std::string text;
        if (!readFile(path, text)) {
            mOut.mError = from + ": cannot read " + path.string();
            return false;
        }
        // Added before its includes are read, so the source comes first; a file taken in twice is
        // listed twice.
        mOut.mFiles.push_back(path.string());
        mStack.push_back(canonical);
        size_t lineNumber = 0;
        for (size_t begin = 0; begin < text.size();) {
            const size_t newline = text.find('\n', begin);
            // The line keeps its newline, so copied lines stay unchanged and a last line without
            // one gains none.
            const size_t end = newline == std::string::npos ? text.size() : newline + 1;
            const std::string line = text.substr(begin, end - begin);
            begin = end;
            ++lineNumber;
            std::string name;
            const std::string here = path.string() + ":" + std::to_string(lineNumber);
            switch (parseInclude(line, name)) {
                case IncludeLine::kNone:
                    mOut.mText += line;
                    break;
                case IncludeLine::kBad:
                    mOut.mError = here + ": an include names one file in double quotes";
                    return false;
                case IncludeLine::kName: {
                    const fs::path found = find(path.parent_path(), name);
                    if (found.empty()) {
                        mOut.mError = here + ": cannot find \"" + name + "\"";
                        return false;
                    }
                    if (!append(found, here)) return false;
                    // The include line's own newline was dropped with it. Without this, a file
                    // that does not end in a newline would run into the next line.
                    if (!mOut.mText.empty() && mOut.mText.back() != '\n') mOut.mText += '\n';
                    break;
                }
            }
        }
        mStack.pop_back();
        return true;
    }

private:
    // Returns the first match, or an empty path when there is none. The error_code form makes a
    // missing folder count as no match instead of throwing.
    fs::path find(const fs::path& besides, const std::string& name) const {
        std::error_code error;
        if (fs::is_regular_file(besides / name, error)) return besides / name;
        for (const std::string& folder : mSearchPath) {
            if (fs::is_regular_file(fs::path(folder) / name, error)) return fs::path(folder) / name;
        }
        return fs::path();
    }

    const std::vector<std::string>& mSearchPath;
    GLSL_TEXT_T& mOut;
    std::vector<fs::path> mStack;
};

}  // namespace

GLSL_TEXT_T resolveGlslIncludes(const std::string& path, const std::vector<std::string>& searchPath) {
    GLSL_TEXT_T out;
    Resolver resolver(searchPath, out);
    // The tool name stands in for FILE:LINE when the source itself cannot be read, as no include
    // line led to it.
    out.mbOk = resolver.append(path, "yoha-shd-embed");
    if (!out.mbOk) out.mText.clear();
    return out;
}

std::string toCxxLiteral(const std::string& text) {
    std::string out;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A piece is opened only when a byte follows, so a text that ends in a newline leaves no
        // empty piece behind. The compiler joins the pieces again.
        if (!open) {
            out += out.empty() ? "\"" : "\n    \"";
            open = true;
        }
        // Unsigned, so bytes from 0x80 up give at most three octal digits and not a sign-extended
        // number.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n':
                out += "\\n\"";
                open = false;
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // Octal, three digits, so a following digit is never taken into the escape.
                    char escape[8];
                    std::snprintf(escape, sizeof(escape), "\\%03o", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (open) out += "\"";
    if (out.empty()) out = "\"\"";
    return out;
}

}  // namespace tools
