#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Zarnik {
class CFileTexture;
class CFileTextureData;
}  // namespace Zarnik

namespace Vx {

class cFileContents;
class cResourceTexture;

// One texture loaded from a texture image, registered under the id of its path while it
// lives. Its kind comes from the file name's suffix and decides the sampler.
class cTexture {
public:
    enum KIND : uint8_t {
        KIND_UNKNOWN = 0,
        KIND_DIFFUSE = 1,
        KIND_SPECULAR = 2,
        KIND_NORMAL = 3,
        KIND_FRSRGH = 4,
        KIND_ENVSPHERE = 5,
        KIND_ENVCUBE = 6,
        KIND_TOON = 7,
        KIND_MASK = 8,
    };
    // Device sampler indices.
    static constexpr int32_t kFilterPoint = 0;
    static constexpr int32_t kFilterAnisotropic = 8;
    static constexpr int32_t kAddressWrap = 0;
    static constexpr int32_t kAddressClamp = 1;

    // Builds the texture from the entry's loaded bytes and registers it. Throws the device
    // layer's CGraphicsException for a bad image (nothing is registered then).
    explicit cTexture(cFileContents& entry);
    // Unregisters (when the registry exists), then releases the view and the image.
    virtual ~cTexture();
    cTexture(const cTexture&) = delete;
    cTexture& operator=(const cTexture&) = delete;

    // The first kind 1-8 whose suffix occurs in the file name, else 0.
    static uint8_t kindFromName(const std::string& fileName);
    // Clamp addressing: "-AC" in the file name, or "Icon/" in the folder.
    static bool clampsFromName(const std::string& fileName, const std::string& folder);
    // The sampler of a kind: filter index and address index for U, V and W.
    static void samplerFor(uint8_t kind, bool clamp, int32_t& filter, int32_t& address);

    const std::shared_ptr<Zarnik::CFileTextureData>& getImage() const { return mpImage; }
    const std::shared_ptr<Zarnik::CFileTexture>& getView() const { return mpView; }
    cFileContents* getEntry() const { return mpEntry; }
    uint32_t getId() const { return mId; }
    uint8_t getKind() const { return mKind; }
    uint64_t getFileSize() const { return mFileSize; }

private:
    friend class cResourceTexture;

    std::shared_ptr<Zarnik::CFileTextureData> mpImage;
    std::shared_ptr<Zarnik::CFileTexture> mpView;
    cFileContents* mpEntry;
    uint32_t mId = 0;
    uint8_t mKind = KIND_UNKNOWN;
    uint64_t mFileSize = 0;
    // The resource that owns the texture, told when the registry deletes it at shutdown.
    cResourceTexture* mpOwner = nullptr;
};

}  // namespace Vx
