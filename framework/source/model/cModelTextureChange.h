#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Vx {

class cModel;
class cTexture;

// Swaps textures of chosen materials of one model between variants registered under ids
// (the colour versions of a costume, say), and back to the textures the materials had when
// the change was made. Slots are found by texture kind: the first texture of that kind in a
// material's texture list. Made after the model, deleted before it.
class cModelTextureChange {
public:
    struct SLOT_T {
        uint8_t mSlot = 255;  // position in the material's texture list
        cTexture* mpTexture = nullptr;
    };
    struct ENTRY_T {
        uint8_t mMaterial = 0;
        std::vector<SLOT_T> mSlots;
    };

    // Remembers, per material index, the first texture of each kind.
    cModelTextureChange(cModel* model, const std::vector<uint8_t>& materials, const uint8_t* kinds,
                        uint64_t kindCount);
    virtual ~cModelTextureChange() = default;

    // Registers the texture of that id (it may be missing) for the variant: in every changed
    // material it replaces the first texture of the same kind.
    void addTexture(int32_t variant, uint32_t textureId);
    // Puts the variant's textures in place; false for a variant never registered.
    bool change(int32_t variant);
    // Puts the remembered textures back.
    void restore();

    int32_t getCurrentVariant() const { return mCurrentVariant; }
    const std::vector<ENTRY_T>& getMaterials() const { return mMaterials; }

private:
    // The first position of a texture of that kind in the material's list, or 255.
    uint8_t findKind(uint8_t material, uint8_t kind) const;
    void write(uint8_t material, const SLOT_T& slot);

    cModel* mpModel;
    std::vector<ENTRY_T> mMaterials;
    std::unordered_map<int32_t, std::vector<ENTRY_T>> mVariants;
    int32_t mCurrentVariant = -1;
};

}  // namespace Vx
