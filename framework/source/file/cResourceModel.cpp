/*
 * Fetches the files a model needs and later binds them into its data, in two steps. request parses
 * the tagged names, starts reads of the textures and the companion JSON and keeps their handles
 * for the destructor to release. Binding waits for a queued job, which matches the data's texture
 * slots to those files by a hash of the base name. It sees just the textures added by then, so
 * request has to come before the job runs.
 */
#include "file/cResourceModel.h"

#include <algorithm>

#include "device/Files.h"
#include "device/Model.h"
#include "device/ModelShader.h"
#include "file/cFileContents.h"
#include "file/cFileFinalizeThread.h"
#include "file/sFile.h"
#include "graphics/cTexture.h"
#include "graphics/iModelShader.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Not a file: request leaves this name out of the reads and findTexture answers it with a system
// texture.
constexpr const char* kOutline = "Sys_Outline_Diffuse";
constexpr uint32_t kOutlineSystemTexture = 7;

uint32_t fnv1(const std::string& text) {
    return detail::fnv1Bytes(text.data(), text.size());
}

// The file name without folder (up to the last '/') and extension (from the last '.').
std::string baseName(const std::string& path) {
    // Just the last extension goes: "a/b/skin.d.zktex" gives "skin.d". A path without '/' is taken
    // whole.
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

cResourceModel::cResourceModel(std::shared_ptr<Zarnik::CModelData> data)
    : mpData(std::move(data)), mState(std::make_shared<STATE_T>()) {}

// Each stored handle is released once. Without a file manager there is nothing to release to, and
// -1 means no companion was read.
cResourceModel::~cResourceModel() {
    if (sFile* files = sFile::get()) {
        for (const TEXTURE_T& t : mState->mTextures) files->release(t.mHandle);
        if (mCompanionHandle != -1) files->release(mCompanionHandle);
    }
}

std::unordered_map<std::string, std::vector<cResourceModel::TAGGED_T>> cResourceModel::parseTagged(
    const std::string& text) {
    std::unordered_map<std::string, std::vector<TAGGED_T>> sets;
    size_t at = 0;
    while (at < text.size()) {
        // npos is the largest size_t, so the last entry runs to the end of the text; at then
        // passes the size and ends the loop.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        if (entry.empty()) continue;
        const size_t apostrophe = entry.find('\'');
        if (apostrophe == std::string::npos) {
            VX_WARNING("cResourceModel: TaggedTexture Tag error %s", entry.c_str());
            continue;
        }
        if (apostrophe + 1 >= entry.size()) {
            VX_WARNING("cResourceModel: TaggedTexture Texture none %s", entry.c_str());
            continue;
        }
        const std::string tag = entry.substr(0, apostrophe);
        // A tag that occurs again adds to its earlier set. An entry such as "red'," still creates
        // the set, but leaves it empty.
        std::vector<TAGGED_T>& records = sets[tag];
        size_t name = apostrophe + 1;
        // After a trailing comma name equals the size: substr then gives an empty name, which is
        // skipped, and the next step ends the loop.
        while (name <= entry.size()) {
            const size_t comma = std::min(entry.find(',', name), entry.size());
            const std::string texture = entry.substr(name, comma - name);
            name = comma + 1;
            if (texture.empty()) continue;
            // The marker starts at the first '#' and spans the tag and two more characters;
            // a name without one is its own base.
            std::string base = texture;
            const size_t hash = base.find('#');
            // With tag "red", "body#red1_d" loses the five characters "#red1" and becomes
            // "body_d". erase stops at the end of a shorter name.
            if (hash != std::string::npos) base.erase(hash, tag.size() + 2);
            records.push_back({texture, sTexture::nameToId(texture), sTexture::nameToId(base)});
        }
    }
    return sets;
}

void cResourceModel::request(cFileContents& entry) {
    mTagged = parseTagged(std::string(mpData->getTaggedTextureText()));

    // Texture names: the texture table (with the extension), then the materials' extend
    // names as stored, each once.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < mpData->getTextureCount(); ++i) {
        const std::string name(mpData->getTextureName(i));
        if (name == kOutline) continue;
        names.push_back(name + ".zktex");
    }
    for (uint32_t m = 0; m < mpData->getMaterialCount(); ++m) {
        for (uint32_t k = 0; k < 4; ++k) {
            const std::string name(mpData->getExtendTextureName(m, k));
            // Table names already carry ".zktex" here, so an extend name matches one just when it
            // is stored with that extension.
            if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
        }
    }

    sFile* files = sFile::get();
    if (!files) return;
    const cPath& path = entry.getPath();
    const bool fromArchive = entry.isFromArchive();
    // Loose files are matched as the file manager opens them: exactly, else ignoring case.
    auto exists = [&](const std::string& candidate) {
        // A model from an archive looks for its textures among the registered files alone, not
        // among loose ones.
        if (fromArchive) return files->isRegistered(candidate);
        const std::string full = makeFullPath(candidate);
        std::string found;
        return Zarnik::fileExists(full) || findDataFileNoCase(full, found);
    };
    sFile::READ_PARAM_T param;
    param.mSync = entry.getSync();

    const std::string& folder = path.getFolder();
    std::string common;
    if (!folder.empty()) {
        // The search starts before the folder's closing '/': "model/em01/" gives "model/Common/",
        // and "em01/", with no parent, gives "Common/".
        const size_t cut = folder.find_last_of('/', folder.size() - 2);
        common = (cut == std::string::npos ? std::string() : folder.substr(0, cut + 1)) + "Common/";
    }
    for (const std::string& name : names) {
        std::string candidate = folder + name;
        bool found = exists(candidate);
        if (!found && !common.empty()) {
            candidate = common + name;
            found = exists(candidate);
        }
        // The model's own folder wins over "Common/". A missing file and a refused read both end
        // as -1, and the model goes on without that texture.
        const int32_t handle = found ? files->read(cPath(candidate), param) : -1;
        if (handle == -1) {
            VX_WARNING("cFileReadCbModel: Texture not found (Texture:%s, Model:%s)", name.c_str(),
                       path.getFullPath().c_str());
            continue;
        }
        addTexture(cPath(candidate).getFullPath(), handle);
    }

    // A missing companion is normal: no warning, and the handle stays -1.
    const std::string companion = path.getJsonPath();
    if (exists(companion)) {
        const int32_t handle = files->read(cPath(companion), param);
        if (handle != -1) mCompanionHandle = handle;
    }
}

void cResourceModel::queueSetup() {
    sFile* files = sFile::get();
    if (!files) return;
    // The job runs once every read is built; a model released before that leaves it a
    // dead reference and nothing to do.
    std::weak_ptr<Zarnik::CModelData> data = mpData;
    std::weak_ptr<STATE_T> state = mState;
    // The job captures no pointer to this object, which is why setup is static. The two locks keep
    // data and state alive until setup returns.
    files->addJob(cFileFinalizeThread::PRIORITY_MODEL_SETUP, [data, state] {
        const auto d = data.lock();
        const auto s = state.lock();
        if (d && s) setup(*d, *s);
    });
}

// The handle passes to this object, whose destructor releases it.
void cResourceModel::addTexture(const std::string& path, int32_t handle) {
    mState->mTextures.push_back({path, handle, sTexture::nameToId(path), fnv1(baseName(path))});
}

cTexture* cResourceModel::findTexture(const STATE_T& state, const std::string& name) {
    sTexture* textures = sTexture::get();
    if (!textures) return nullptr;
    if (name == kOutline) return textures->getSystemTexture(kOutlineSystemTexture);
    const uint32_t hash = fnv1(name);
    // Only hashes are compared and the first match in request order decides, even when the
    // registry then has no texture for its id.
    for (const TEXTURE_T& t : state.mTextures) {
        if (t.mBaseHash == hash) return textures->findTexture(t.mId);
    }
    return nullptr;
}

cTexture* cResourceModel::findTexture(const std::string& name) const {
    return findTexture(*mState, name);
}

const std::vector<cResourceModel::TAGGED_T>* cResourceModel::findTaggedTextures(
    const std::string& tag) const {
    // The pointer is into mTagged, so it lasts until request replaces the sets or the model is
    // destroyed.
    const auto it = mTagged.find(tag);
    return it == mTagged.end() ? nullptr : &it->second;
}

void cResourceModel::setupModelDataCb() {
    setup(*mpData, *mState);
}

void cResourceModel::setup(Zarnik::CModelData& data, STATE_T& state) {
    for (uint32_t i = 0; i < data.getTextureCount(); ++i) {
        const std::string name(data.getTextureName(i));
        // Table names have no extension, so they hash like the stored base names. A slot without a
        // texture is left as it was, and the message is kept for getMessages.
        if (cTexture* texture = findTexture(state, name)) {
            data.setTexture(i, texture->getImage());
        } else {
            VX_WARNING("cResourceModel::setupModelDataCb: Texture not found. %s.zktex", name.c_str());
            state.mMessages.push_back("Texture not found. " + name + ".zktex");
        }
    }
    // Without a registered model shader every material keeps the default one: a material
    // without a shader could not wrap its textures when an instance is made.
    sShader* shaders = sShader::get();
    const Zarnik::IModelShader* first = shaders ? shaders->getShader(0) : nullptr;
    if (!first) return;
    for (uint32_t m = 0; m < data.getMaterialCount(); ++m) data.setShader(m, first);
}

}  // namespace Vx
