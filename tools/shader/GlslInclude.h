#pragma once
#include <string>
#include <vector>

namespace tools {

// A GLSL text with its #include "NAME" lines replaced by the named files, so a program's
// shared declarations can live in one file and still reach the program as one text. A name
// is looked up beside the including file, then in each folder of `searchPath` in order; the
// included text is resolved the same way. Other lines, and everything the GLSL preprocessor
// itself decides (#if, #define), are kept as they are: an include inside an #if is put in
// whatever the condition, and the condition still holds when the program is compiled.
struct GLSL_TEXT_T {
    bool mbOk = false;
    std::string mText;
    std::vector<std::string> mFiles;  // the source and every file it took in, for the build's dependencies
    std::string mError;               // "FILE:LINE: what" when mbOk is false
};

// Reads `path` and resolves its includes. A file that cannot be read, an include line that
// names no file in quotes, or a file that includes itself through any chain fails.
GLSL_TEXT_T resolveGlslIncludes(const std::string& path, const std::vector<std::string>& searchPath);

// `text` as a C++ string literal, one quoted piece a line, escaped so any bytes survive.
std::string toCxxLiteral(const std::string& text);

}  // namespace tools
