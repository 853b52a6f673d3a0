/*
 * Turns a cut-scene's definition into a flat list of resource paths and sorts that list by what
 * the paths contain. Models, cuts and animations refer to the list by index, so its order must
 * stay fixed once sortResources() has run. Loading and freeing share one reference count, which
 * decides when the archives are requested and released.
 */
#include "event/cCinemaDatabase.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/JsonShape.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kWho = "cCinemaDatabase";
// Cuts are numbered in a byte wherever they are used.
constexpr long kMaxCut = 255;
// Models and animations store resource indices in uint16_t.
constexpr size_t kMaxResources = std::numeric_limits<uint16_t>::max();

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The decimal number the text begins with (0 when it begins with none); false when it is
// negative or too large for a cut.
bool readCutNumber(const std::string& text, long& cut) {
    // Skips leading white space, then reads an optional sign and digits, much as strtol does.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '-') {
        // A minus with no digit after it counts as no number and leaves the caller's cut
        // untouched; with a digit it is rejected, even for "-0".
        return i + 1 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i + 1]));
    }
    if (i < text.size() && text[i] == '+') ++i;
    cut = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        cut = cut * 10 + (text[i] - '0');
        // Checked after each digit, so a long run of digits cannot overflow: "256" fails on its
        // last digit, while "12_a" stops at the underscore with 12.
        if (cut > kMaxCut) return false;
    }
    return true;
}

}  // namespace

cCinemaDatabase::cCinemaDatabase(const std::string& name) : mName(name), mNameHash(Vx::hashString(name)) {
    // The list must be complete before it is sorted, since sorting stores positions in it.
    read(getDirectory() + "Define.json");
    sortResources();
}

std::string cCinemaDatabase::getDirectory() const {
    return "Param/Cinema/" + mName + "/";
}

std::string cCinemaDatabase::getArchivePath() const {
    return "Cinema_" + mName + ".arc";
}

std::string cCinemaDatabase::getScriptPath() const {
    return Vx::formatString("Script/cinema/%s/%s.vxs", mName.c_str(), mName.c_str());
}

void cCinemaDatabase::read(const std::string& path) {
    const Vx::cJsonUtil file(path.c_str());
    const Vx::cResourceJson* json = file.getJson();
    const picojson::object* root = nullptr;
    if (json) {
        if (json->getRoot().is<picojson::object>()) {
            root = &json->getRoot().get<picojson::object>();
        } else {
            VX_ERROR("%s: the root is not an object (%s)", kWho, path.c_str());
        }
    }
    if (root) {
        if (const picojson::array* settings = Vx::jsonShape::getArray(*root, "-", kWho, path)) {
            for (const picojson::value& element : *settings) {
                const picojson::object* object = Vx::jsonShape::elementObject(element, "-", kWho, path);
                if (!object) continue;
                Vx::jsonShape::getText(mBgDir, *object, "mBgDir", kWho, path);
                std::string list;
                // An element without a usable list keeps the archives gathered so far; a later
                // element with one replaces them.
                if (!Vx::jsonShape::getText(list, *object, "ExArchives", kWho, path) || list.empty())
                    continue;
                mExArchives.clear();
                for (const std::string& piece : Vx::splitString(list, ',')) {
                    if (!piece.empty()) mExArchives.push_back(piece);
                }
            }
        }
        if (const picojson::array* resources = Vx::jsonShape::getArray(*root, "Resource", kWho, path)) {
            for (const picojson::value& element : *resources) {
                std::string resource;
                if (Vx::jsonShape::elementText(resource, element, "Resource", kWho, path)) {
                    mResources.push_back(resource);
                }
            }
        }
    }
    // These two are appended even when the definition could not be read, which is why they stand
    // outside the block above.
    mResources.push_back(getScriptPath());
    mResources.push_back(getDirectory() + "Scene.csvbs");
    if (mResources.size() > kMaxResources) {
        VX_WARNING("%s: more resources than can be addressed (%s)", kWho, path.c_str());
        mResources.resize(kMaxResources);
    }
}

void cCinemaDatabase::sortResources() {
    // The models are collected in a pass of their own, so an animation finds its owner even when
    // it is listed before the model.
    for (size_t i = 0; i < mResources.size(); ++i) {
        if (contains(mResources[i], ".zkmdl")) mModels.push_back(MODEL_T{static_cast<uint16_t>(i), {}});
    }
    for (size_t w = 0; w < mResources.size(); ++w) {
        const std::string& path = mResources[w];
        if (!contains(path, ".zkanm")) continue;
        if (contains(path, "Anm_Camera")) {
            const size_t at = path.find("Cut");
            if (at == std::string::npos) continue;
            // For "Anm_Camera_Cut03.zkanm" the text starts after "Cut" and stops before the six
            // characters of ".zkanm", which leaves "03" and so cut 3.
            const size_t begin = at + 3;
            const size_t end = path.size() >= 6 ? path.size() - 6 : 0;
            long cut = 0;
            // With nothing between "Cut" and the extension an empty text is passed, which reads as
            // cut 0.
            if (!readCutNumber(end > begin ? path.substr(begin, end - begin) : std::string(), cut)) {
                VX_WARNING("%s: Cut number out of range. %s", kWho, path.c_str());
                continue;
            }
            // Grows the table just far enough: cut 3 needs four entries, and numbers skipped on
            // the way hold kNoCut. When two files name the same cut, the later one wins.
            if (mCuts.size() < static_cast<size_t>(cut) + 1)
                mCuts.resize(static_cast<size_t>(cut) + 1, kNoCut);
            mCuts[static_cast<size_t>(cut)] = static_cast<int16_t>(w);
            continue;
        }
        const Vx::cPath animation(path);
        MODEL_T* owner = nullptr;
        for (MODEL_T& model : mModels) {
            // Ownership goes by folder: the first listed model in the animation's folder takes it,
            // and further models there get none.
            if (Vx::cPath(mResources[model.mResource]).getFolder() == animation.getFolder()) {
                owner = &model;
                break;
            }
        }
        if (!owner) {
            VX_WARNING("cCinemaDatabase: Animation owner model not found. %s", path.c_str());
            continue;
        }
        // Appended in resource order, so reordering the definition's list renumbers the model's
        // animations.
        owner->mAnimations.push_back(static_cast<uint16_t>(w));
    }
}

void cCinemaDatabase::loadResource() {
    // The count goes up even when the file system is absent, so each call still needs its
    // freeResource().
    if (++mRefCount != 1) return;
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    files->read(Vx::cPath(getArchivePath()));
    for (const std::string& archive : mExArchives) files->read(Vx::cPath(archive));
}

void cCinemaDatabase::freeResource() {
    if (mRefCount == 0) return;
    // Runs on each release, before the count is looked at, so the sounds stop even while other
    // references keep the archives.
    if (::sAudio* audio = ::sAudio::get()) {
        for (const ::sAudio::LOADER_T& set : audio->getLoaders()) {
            if (set.mHash != mNameHash) continue;
            for (const ::sAudio::ID_RANGE_T* range : {&set.mCommon, &set.mJp, &set.mEn}) {
                ::sAudio::stopPoolRange(0, *range);
            }
            // The first loader set with this name's hash is the one used.
            break;
        }
    }
    // The archives were read once, for the first reference: they go with the last one.
    if (--mRefCount != 0) return;
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    files->releaseByPath(Vx::cPath(getArchivePath()).getFullPath());
    for (const std::string& archive : mExArchives) files->releaseByPath(Vx::cPath(archive).getFullPath());
}
