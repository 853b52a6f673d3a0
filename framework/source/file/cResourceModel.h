#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/iResource.h"

namespace Zarnik {
class CModelData;
}

namespace Vx {

class cFileContents;
class cTexture;

// A model file (.zkmdl): the device model data, the texture files the model requested
// (beside the model or in the parent folder's "Common/"), the tagged texture sets, the
// companion JSON file and the problems met while binding the textures.
class cResourceModel : public iResource {
public:
    struct TEXTURE_T {
        std::string mPath;
        int32_t mHandle = -1;
        uint32_t mId = 0;        // sTexture::nameToId of the path
        uint32_t mBaseHash = 0;  // FNV-1 of the file name without folder and extension
    };
    struct TAGGED_T {
        std::string mName;
        uint32_t mId = 0;
        uint32_t mBaseId = 0;  // the id of the name without its tag marker
    };

    explicit cResourceModel(std::shared_ptr<Zarnik::CModelData> data);
    // Releases every texture file and the companion file.
    ~cResourceModel() override;

    // The model callback's work on the loaded entry: parses the tagged textures, requests
    // the textures and the companion. The entry's bytes are the model file.
    void request(cFileContents& entry);
    // Queues setupModelDataCb as an after-load job (model set-up priority).
    void queueSetup();

    void addTexture(const std::string& path, int32_t handle);
    // A texture of the model by name (no folder, no extension); "Sys_Outline_Diffuse" is the
    // registry's outline texture. Null when not registered.
    cTexture* findTexture(const std::string& name) const;
    const std::vector<TAGGED_T>* findTaggedTextures(const std::string& tag) const;
    // The after-load job: binds the found textures into the model data's slots and gives
    // every material the first registered model shader (keeping the default when none is).
    void setupModelDataCb();

    const std::shared_ptr<Zarnik::CModelData>& getModelData() const { return mpData; }
    const std::vector<TEXTURE_T>& getTextures() const { return mState->mTextures; }
    int32_t getCompanionHandle() const { return mCompanionHandle; }
    const std::vector<std::string>& getMessages() const { return mState->mMessages; }

    // The tagged-texture text as sets by tag: entries split at spaces, each a tag, an
    // apostrophe and comma-separated names; warns and skips a bad entry.
    static std::unordered_map<std::string, std::vector<TAGGED_T>> parseTagged(const std::string& text);

private:
    // What the set-up job uses, shared with it so a model released before the job runs
    // leaves the job nothing to touch.
    struct STATE_T {
        std::vector<TEXTURE_T> mTextures;
        std::vector<std::string> mMessages;
    };
    static void setup(Zarnik::CModelData& data, STATE_T& state);
    static cTexture* findTexture(const STATE_T& state, const std::string& name);

    std::shared_ptr<Zarnik::CModelData> mpData;
    std::shared_ptr<STATE_T> mState;
    std::unordered_map<std::string, std::vector<TAGGED_T>> mTagged;
    int32_t mCompanionHandle = -1;
};

}  // namespace Vx
