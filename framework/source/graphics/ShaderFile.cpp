/*
 * Loads a shader by path, first from the folder beside the executable, then from the file
 * manager's completed entries. Both routes end in create(), which turns a graphics exception into
 * a logged warning and null. The first image found decides: one refused from the own folder does
 * not lead to a try of the data folder.
 */
#include "graphics/ShaderFile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "device/CGraphicsException.h"
#include "device/ShaderImage.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "platform/Paths.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Paths reach the own folder relative to it only: a leading '/' is the data root's, and a
// ".." part would leave the folder.
bool ownRelativePath(const std::string& path, std::string& out) {
    size_t start = 0;
    while (start < path.size() && (path[start] == '/' || path[start] == '\\')) ++start;
    out = path.substr(start);
    if (out.empty()) return false;
    size_t begin = 0;
    while (begin <= out.size()) {
        size_t end = out.find_first_of("/\\", begin);
        if (end == std::string::npos) end = out.size();
        // Only a whole part counts: "fx/../a" is refused, "fx/a..b" passes.
        if (out.compare(begin, end - begin, "..") == 0 && end - begin == 2) return false;
        begin = end + 1;
    }
    return true;
}

// False means a refused path or a file that did not open. An empty file still gives true, so
// load() does not go on to the data folder.
bool readOwnImage(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string relative;
    if (!ownRelativePath(path, relative)) return false;
    std::ifstream in(ShaderFile::getOwnFolder() + "/" + relative, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The format needs two %s, as both arguments are passed each time; the default reason fills the
// second with nothing.
void warn(const char* format, const std::string& path, const char* reason = "") {
    if (sLogger* logger = sLogger::get()) logger->warning(format, path.c_str(), reason);
}

std::shared_ptr<Zarnik::CShader> create(const std::string& path, const void* image, size_t size,
                                        const Zarnik::CInputLayoutData* formats) {
    try {
        return Zarnik::createShader(image, size, formats);
    } catch (const Zarnik::CGraphicsException& e) {
        std::string reason = e.what();
        // Only the first line of the exception's text goes to the log.
        const size_t line = reason.find('\n');
        if (line != std::string::npos) reason.resize(line);
        warn("Shader image refused: %s (%s)", path, reason.c_str());
        return nullptr;
    }
}

}  // namespace

std::string ShaderFile::getOwnFolder() {
    return platform::getExecutableFolder() + "/shaders";
}

std::shared_ptr<Zarnik::CShader> ShaderFile::load(const std::string& path,
                                                  const Zarnik::CInputLayoutData* formats, SOURCE* from) {
    // Set before anything can fail. A null result with SOURCE_NONE means not found; with another
    // source it means the image was refused.
    if (from) *from = SOURCE_NONE;
    std::vector<uint8_t> own;
    if (readOwnImage(path, own)) {
        if (from) *from = SOURCE_OWN_FOLDER;
        return create(path, own.data(), own.size(), formats);
    }
    const sFile* files = sFile::get();
    // An entry that is still loading is not waited for; it counts as not found.
    const cFileContents* entry = files ? files->find(path, cFileContents::STATE_COMPLETE) : nullptr;
    if (entry && entry->getBuffer() && entry->getSize() > 0) {
        if (from) *from = SOURCE_DATA_FOLDER;
        return create(path, entry->getBuffer(), static_cast<size_t>(entry->getSize()), formats);
    }
    warn("Shader image not found: %s%s", path);
    return nullptr;
}

}  // namespace Vx
