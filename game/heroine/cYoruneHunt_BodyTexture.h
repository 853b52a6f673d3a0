#pragma once
#include <cstdint>
#include <memory>

namespace Vx {
class cModel;
class cModelTextureChange;
}  // namespace Vx
class iDatabase;

// The heroine's outfit over her model: the body item's textures replace those of the outfit
// materials, in two changes (the garments, then the sash). A change whose materials the model
// lacks stays empty, and then outfit changes leave those materials alone.
class cYoruneHunt_BodyTexture {
public:
    // The item that wears the model's own textures.
    static constexpr uint32_t kOwnTexturesCode = 0x6396FE66u;
    static constexpr uint32_t kChangeCount = 2;

    cYoruneHunt_BodyTexture();
    virtual ~cYoruneHunt_BodyTexture();
    cYoruneHunt_BodyTexture(const cYoruneHunt_BodyTexture&) = delete;
    cYoruneHunt_BodyTexture& operator=(const cYoruneHunt_BodyTexture&) = delete;

    // Both changes made anew on the model.
    void create(Vx::cModel& model);
    // The model's own textures first; then, for a body item with texture names, its three
    // textures of each change under variant 0, put in place. Null, the own-textures item and
    // an item without names leave the model's own textures.
    void apply(const iDatabase* entry);

    Vx::cModelTextureChange* getChange(uint32_t index) const {
        return index < kChangeCount ? mChanges[index].get() : nullptr;
    }

private:
    std::unique_ptr<Vx::cModelTextureChange> mChanges[kChangeCount];
};
