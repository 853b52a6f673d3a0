/*
 * Turns path text into one normalised spelling, split into folder and file name, and derives
 * extensions and companion names from it. Everything is computed once in set; the other path
 * methods only read its three strings. The file also holds the ASCII case-blind comparison used
 * for extensions, and a clipboard function whose output a process-wide hook can take over.
 */
#include "file/cPath.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only 'A' to 'Z' are folded, so the bytes of multi-byte UTF-8 characters have to match
        // exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void cPath::set(const std::string& text) {
    std::string copy = text;
    std::replace(copy.begin(), copy.end(), '\\', '/');
    const bool namesFolder = !copy.empty() && copy.back() == '/';
    // The loop below closes a component only at a '/', so "a/b" is scanned as "a/b/" or its last
    // name would be lost.
    if (!namesFolder) copy.push_back('/');

    mFullPath.clear();
    mFolder.clear();
    mFileName.clear();

    // Every '/' ends one component; a doubled separator gives an empty one.
    size_t componentCount = 0;
    // Counts the components now standing in mFullPath; at zero, ".." has nothing left to remove
    // and the text is refused.
    size_t written = 0;
    size_t start = 0;
    for (size_t slash = copy.find('/'); slash != std::string::npos; slash = copy.find('/', start)) {
        const std::string_view component(copy.data() + start, slash - start);
        start = slash + 1;
        ++componentCount;
        if (component.size() > kMaxComponent) {
            VX_WARNING("cPath::set: path component too long [%s]", text.c_str());
            mFullPath.clear();
            return;
        }
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (written == 0) {
                VX_WARNING("ルートフォルダより上のパスは定義できません。[%s]", text.c_str());
                mFullPath.clear();
                return;
            }
            // Drops the last component with its separator: "a/b" becomes "a", and "a", having no
            // slash, becomes empty.
            const size_t cut = mFullPath.rfind('/');
            mFullPath.erase(cut == std::string::npos ? 0 : cut);
            --written;
            continue;
        }
        if (written != 0) mFullPath.push_back('/');
        mFullPath.append(component);
        ++written;
    }
    // Also when nothing was written: "/" and "./" name the root folder itself, "/".
    if (namesFolder) mFullPath.push_back('/');

    // A text such as "./a.txt" has two components but only one written: it has no
    // folder, like "a.txt".
    const size_t lastSlash = mFullPath.rfind('/');
    // "ui/font/a.fnt" gives the folder "ui/font/" and the name "a.fnt", while "x/../a.fnt" has
    // three components but no slash left, so its folder stays empty.
    if (componentCount > 1 && lastSlash != std::string::npos) mFolder = mFullPath.substr(0, lastSlash + 1);
    if (!mFullPath.empty()) {
        mFileName = lastSlash == std::string::npos ? mFullPath : mFullPath.substr(lastSlash + 1);
    }
}

std::string cPath::getExtension() const {
    return extensionOf(mFileName);
}

std::string cPath::getNameWithoutExt() const {
    return removeExtension(mFileName);
}

std::string cPath::getJsonPath() const {
    return mFolder + getNameWithoutExt() + ".json";
}

bool cPath::setExtension(const char* list) const {
    if (!list) return false;
    const std::string extension = getExtension();
    for (const std::string& entry : splitString(list, ';')) {
        if (equalsNoCase(entry, extension)) return true;
    }
    return false;
}

namespace {
// The hook is created on first use, so it can be set even while other static objects are being
// initialised.
std::function<void(const std::string&)>& clipboardHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void setClipboardHook(std::function<void(const std::string&)> hook) {
    clipboardHook() = std::move(hook);
}

void copyToClipboard(const std::string& text) {
    if (clipboardHook()) {
        clipboardHook()(text);
        return;
    }
    // Only a running video subsystem has a clipboard; without one there is nothing to do.
    if (text.empty() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_SetClipboardText(text.c_str());
}

}  // namespace Vx
