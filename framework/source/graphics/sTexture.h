#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class cTexture;

// The texture registry: texture id to the texture loaded from that path, the nine system
// textures the common resources set, and the bytes of the registered files. Loader threads
// register while the main thread looks up, so the map is guarded by the singleton's lock.
class sTexture : public Singleton, public GlobalInstance<sTexture> {
public:
    static constexpr uint32_t kKindCount = 9;
    static constexpr uint32_t kSystemTextureCount = 9;

    sTexture();
    // Deletes every texture still registered (each deletion unregisters it).
    ~sTexture() override;

    // "FB" 1, "RS" 2, "Depth" 3 (exact spelling), "" 0, any other name the FNV-1 hash of
    // its bytes upper-cased.
    static uint32_t nameToId(const std::string& name);
    // Ids below 4 give null without locking; else the registered texture or null.
    cTexture* findTexture(uint32_t id) const;
    // The view of a texture: 0 none; the renderer's 1 capture (requesting it for this
    // frame), 2 screen copy (made anew by each lookup) and 3 captured depth; else a
    // registered texture's view, or null.
    const Zarnik::CViewBase* getTextureView(uint32_t id) const;
    // A second texture with the same id takes the entry over; both sizes count.
    void registerTexture(cTexture* texture);
    // Removes the entry of the texture's id (whichever texture it names) and its bytes.
    void unregisterTexture(const cTexture* texture);
    uint64_t getTotalBytes() const { return mTotalBytes; }
    size_t getRegisteredCount() const;

    // The kind suffixes: "" for kind 0, "_Diffuse" ... "_Mask".
    const std::string& getKindSuffix(uint32_t kind) const { return mSuffixes[kind < kKindCount ? kind : 0]; }

    // System textures parallel to sGraphics' built-in ones (5 the environment cube, 6 the
    // toon ramp, 7 the outline texture are set by the common resources).
    // Set by the common resources' set-up on the finalize thread while the main thread
    // draws: each entry is published whole.
    cTexture* getSystemTexture(uint32_t index) const {
        return index < kSystemTextureCount ? mSystemTextures[index].load(std::memory_order_acquire) : nullptr;
    }
    void setSystemTexture(uint32_t index, cTexture* texture) {
        if (index < kSystemTextureCount) mSystemTextures[index].store(texture, std::memory_order_release);
    }

private:
    std::unordered_map<uint32_t, cTexture*> mRegistry;
    std::atomic<cTexture*> mSystemTextures[kSystemTextureCount] = {};
    uint64_t mTotalBytes = 0;
    std::string mSuffixes[kKindCount];
};

}  // namespace Vx
