/*
 * Turns the loaded bytes of a texture entry into an image and a view with a sampler, both the kind
 * and the addressing being read from the path. The constructor registers the object as its last
 * step, and the destructor takes it out of the registry before the view and image go.
 */
#include "graphics/cTexture.h"

#include "device/FileTexture.h"
#include "file/cFileContents.h"
#include "file/cResourceTexture.h"
#include "graphics/sTexture.h"

namespace Vx {

namespace {
// The order must follow KIND, since a suffix's index plus 1 is its kind.
const char* const kSuffixes[] = {"_Diffuse", "_Specular", "_Normal", "_FrsRgh",
                                 "_EnvSphere", "_EnvCube", "_Toon", "_Mask"};
}  // namespace

uint8_t cTexture::kindFromName(const std::string& fileName) {
    for (uint8_t i = 0; i < 8; ++i) {
        // The suffix may stand anywhere in the name, and the lowest kind wins: "a_Mask_Diffuse" is
        // kind 1.
        if (fileName.find(kSuffixes[i]) != std::string::npos) return static_cast<uint8_t>(i + 1);
    }
    return KIND_UNKNOWN;
}

bool cTexture::clampsFromName(const std::string& fileName, const std::string& folder) {
    return fileName.find("-AC") != std::string::npos || folder.find("Icon/") != std::string::npos;
}

void cTexture::samplerFor(uint8_t kind, bool clamp, int32_t& filter, int32_t& address) {
    switch (kind) {
        case KIND_FRSRGH:
            filter = kFilterPoint;
            address = clamp ? kAddressClamp : kAddressWrap;
            break;
        case KIND_TOON:
            filter = kFilterPoint;
            // Toon textures clamp whatever the name or folder asks for.
            address = kAddressClamp;
            break;
        default:
            filter = kFilterAnisotropic;
            address = clamp ? kAddressClamp : kAddressWrap;
            break;
    }
}

cTexture::cTexture(cFileContents& entry) : mpEntry(&entry) {
    const std::string& path = entry.getPath().getFullPath();
    mId = sTexture::nameToId(path);
    const size_t slash = path.rfind('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder keeps its last slash, so "UI/Icon/a" gives "UI/Icon/", in which "Icon/" is found.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    mKind = kindFromName(fileName);
    const bool clamp = clampsFromName(fileName, folder);
    mFileSize = entry.getSize();
    mpImage = Zarnik::createTexture(entry.getBuffer(), static_cast<size_t>(entry.getSize()));
    int32_t filter = 0;
    int32_t address = 0;
    samplerFor(mKind, clamp, filter, address);
    mpView = std::make_shared<Zarnik::CFileTexture>(mpImage, filter, address, address, address);
    if (sTexture* registry = sTexture::get()) registry->registerTexture(this);
}

cTexture::~cTexture() {
    if (sTexture* registry = sTexture::get()) registry->unregisterTexture(this);
    // The owning resource would otherwise keep a pointer to a deleted texture.
    if (mpOwner) mpOwner->mpTexture = nullptr;
    mpView.reset();
    mpImage.reset();
}

}  // namespace Vx
