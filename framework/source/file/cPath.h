#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Vx {

// A file's name as the file manager knows it: relative to the data root, with '/'
// separators, no "." or empty components and ".." resolved, so that one file is always
// spelled one way and has one path hash. A text that would climb above the data root
// leaves all three strings empty.
class cPath {
public:
    cPath() = default;
    cPath(const char* text) { set(text); }         // NOLINT: paths are passed as plain text
    cPath(const std::string& text) { set(text); }  // NOLINT
    cPath(const cPath& other) = default;
    cPath& operator=(const cPath& other) = default;
    virtual ~cPath() = default;

    void set(const std::string& text);
    void set(const char* text) { set(std::string(text ? text : "")); }

    // The normalised path; ends with '/' when the text named a folder.
    const std::string& getFullPath() const { return mFullPath; }
    // Up to and including the last '/'; empty for a one-component path.
    const std::string& getFolder() const { return mFolder; }
    // After the last '/'; empty for a folder path.
    const std::string& getFileName() const { return mFileName; }
    bool empty() const { return mFullPath.empty(); }

    // The file name after its last '.' (the whole name when it has none).
    std::string getExtension() const;
    // The file name before its last '.' (the whole name when it has none).
    std::string getNameWithoutExt() const;
    // The folder, the name without its extension and ".json": a model's companion file.
    std::string getJsonPath() const;
    // Whether the extension is one of the ';'-separated entries, ignoring ASCII case.
    bool setExtension(const char* list) const;

    // Components longer than this are refused.
    static constexpr size_t kMaxComponent = 259;

private:
    std::string mFullPath;
    std::string mFolder;
    std::string mFileName;
};

// Same length and the same bytes once ASCII letters are folded to lower case.
bool equalsNoCase(std::string_view a, std::string_view b);

// Puts the text on the system clipboard (the debug tools copy generated text with it). An empty
// text, or no clipboard to reach, does nothing.
void copyToClipboard(const std::string& text);
// Tests catch what copyToClipboard is given; an empty hook hands it to the system again.
void setClipboardHook(std::function<void(const std::string&)> hook);

}  // namespace Vx
