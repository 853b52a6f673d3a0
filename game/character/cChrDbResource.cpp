/*
 * Parses one "Resource" element into paths, animation lists and archive names, then loads and
 * drops the archives by reference count. The parsing comes first, and the other methods work from
 * the lists it stored. Archives are requested on the count's step from 0 to 1 and released on the
 * step from 1 to 0; the steps between only move the count. Animations can be registered with a
 * model only once their files have finished loading.
 */
#include "character/cChrDbResource.h"

#include <cstdlib>

#include "character/cChrDatabase.h"
#include "character/tCharacter.h"
#include "device/Files.h"
#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/cResourceAnimation.h"
#include "file/sFile.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// Character files write colour numbers in decimal; the low 8 bits are kept.
uint8_t parseColor(const std::string& text) {
    // Text without leading digits gives 0, and 300 is cut to 44.
    return static_cast<uint8_t>(std::strtoll(text.c_str(), nullptr, 10));
}

std::string normalised(const std::string& path) {
    return Vx::cPath(path).getFullPath();
}

void requestArchive(const std::string& path) {
    if (Vx::sFile* file = Vx::sFile::get()) file->read(Vx::cPath(path));
}

void releaseArchive(const std::string& path) {
    if (Vx::sFile* file = Vx::sFile::get()) file->releaseByPath(normalised(path));
}

}  // namespace

void cChrDbResource::read(const cChrDatabase& database, std::unordered_set<uint32_t>& sitAnimations,
                          const picojson::object& element) {
    std::string text;
    if (Vx::jsonGetString(text, element, "Flag")) {
        for (const std::string& item : Vx::splitString(text, ',')) {
            if (item == "UnreleaseArchive") mFlag |= FLAG_UNRELEASE_ARCHIVE;
            if (item == "UnreleaseArchiveNS") mFlag |= FLAG_UNRELEASE_ARCHIVE_NS;
        }
    }
    text.clear();
    if (Vx::jsonGetString(text, element, "ArchivePath")) mArchivePaths = Vx::splitString(text, ',');

    if (const picojson::value* list = Vx::jsonFind(element, "Path")) {
        static const uint32_t kAnimationExtension = Vx::hashString("zkanm");
        for (const picojson::value& value : Vx::jsonGetArray(*list)) {
            std::string path = value.get<std::string>();
            for (size_t macro = 0; macro < kMacroCount; ++macro) {
                if (path != kMacroNames[macro]) continue;
                // Taken before the push, so the size is the index the expanded path is about to
                // get: "~AI_SCRIPT" as the sixth entry finds five paths and stores 5 in slot 2.
                mMacroPositions[macro] = static_cast<int16_t>(mPaths.size());
                path = database.makeScriptPath(static_cast<uint32_t>(macro));
                break;
            }
            // Every entry is stored, whatever its type, which keeps positions in step with the
            // element's order; the checks below only decide whether it is listed as an animation
            // too.
            mPaths.push_back(path);
            const uint16_t position = static_cast<uint16_t>(mPaths.size() - 1);

            const size_t slash = path.rfind('/');
            if (slash == std::string::npos) continue;
            const std::string file = path.substr(slash + 1);
            const size_t dot = file.rfind('.');
            const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
            const std::string extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
            if (Vx::hashString(extension) != kAnimationExtension) continue;

            const uint32_t hash = Vx::hashString(base);
            if (base.rfind("Anm_Camera_", 0) == 0) {
                // Camera animations belong to the scenes that play them.
            } else if (base.rfind("Anm_Facial_", 0) == 0) {
                FACIAL_ANIMATION_T facial;
                facial.mPathIndex = position;
                facial.mNameHash = hash;
                facial.mTalk = base.find("_Talk") != std::string::npos ? 1 : 0;
                // The first match in table order wins: a name holding both "Damage" and "Down"
                // gets 9, not 10. Without a match kNoExpression stays.
                for (size_t i = 0; i < kExpressionCount; ++i) {
                    if (base.find(kExpressionNames[i]) == std::string::npos) continue;
                    facial.mExpression = static_cast<uint8_t>(i);
                    break;
                }
                mFacialAnimations.push_back(facial);
            } else {
                mAnimations.push_back({position, hash});
            }
            // Stands outside the branches, so camera and facial animations count too.
            if (base.find("Sit") != std::string::npos) sitAnimations.insert(hash);
        }
    }

    // Hash 0 means "no bank" to the methods below, so an empty name is not hashed.
    if (Vx::jsonGetString(mLoadSound, element, "mLoadSound") && !mLoadSound.empty()) {
        mLoadSoundHash = Vx::hashString(mLoadSound);
    }
    text.clear();
    if (Vx::jsonGetString(text, element, "RelativeColor")) {
        for (const std::string& item : Vx::splitString(text, ','))
            mRelativeColors.push_back(parseColor(item));
    }
}

void cChrDbResource::registAnimationData(tCharacter& character) const {
    if (!character.mModel) return;
    const Vx::sFile* files = Vx::sFile::get();
    for (const ANIMATION_T& animation : mAnimations) {
        const std::string& path =
            animation.mPathIndex < mPaths.size() ? mPaths[animation.mPathIndex] : std::string();
        // A file still loading is not found here and is skipped like a missing one; without a file
        // manager every animation is skipped.
        Vx::cFileContents* entry = files ? files->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
        if (!entry) {
            VX_WARNING("cChrDbResource::registAnimationData: File not found (%s)", path.c_str());
            continue;
        }
        // The model logs an entry whose resource was not built.
        character.mModel->addAnimationData(static_cast<int32_t>(animation.mNameHash), entry);
    }
}

std::string cChrDbResource::getLanguageArchivePath(uint8_t language) const {
    if (mArchivePaths.empty()) return {};
    return ::sAudio::getLanguageArchivePath(mArchivePaths.front(), language);
}

std::string cChrDbResource::findVoiceArchive() const {
    if (mLoadSoundHash == 0) return {};
    std::string path = getLanguageArchivePath(0xFF);
    if (path.empty()) return {};
    const std::string full = Vx::makeFullPath(path);
    std::string found;
    // The case-blind search runs only when the exact path fails. Its result merely proves that the
    // file exists; the path is returned as sAudio spelled it.
    if (!Zarnik::fileExists(full) && !Vx::findDataFileNoCase(full, found)) return {};
    return path;
}

void cChrDbResource::addRef() {
    // fetch_add returns the old count, so only the caller that moved it from 0 to 1 goes on to
    // request.
    if (mRefCount.fetch_add(1) + 1 >= 2) return;
    for (const std::string& path : mArchivePaths) requestArchive(path);
    const std::string voices = findVoiceArchive();
    if (!voices.empty()) {
        // Marks the language so that a later claim for it returns false until the last release.
        claimVoiceArchive(::sAudio::getVoiceLanguage());
        requestArchive(voices);
    }
}

void cChrDbResource::release() {
    // The count of a flagged resource is not lowered, so it never returns to 0 and addRef does not
    // request the archives again.
    if (mFlag & (FLAG_UNRELEASE_ARCHIVE | FLAG_UNRELEASE_ARCHIVE_NS)) return;
    uint32_t count = mRefCount.load();
    // A plain subtraction could wrap below 0. A failed exchange reloads count, and a successful
    // one leaves it at the value before the decrement, so 1 afterwards means this call dropped the
    // last reference.
    do {
        if (count == 0) return;
    } while (!mRefCount.compare_exchange_weak(count, count - 1));
    if (count != 1) return;

    // The bank's channels are stopped before its archives are released below.
    if (mLoadSoundHash != 0) {
        if (::sAudio* audio = ::sAudio::get()) {
            for (const ::sAudio::LOADER_T& loader : audio->getLoaders()) {
                if (loader.mHash != mLoadSoundHash) continue;
                loader.mCommon.stopChannels();
                loader.mJp.stopChannels();
                loader.mEn.stopChannels();
                break;
            }
        }
    }
    for (const std::string& path : mArchivePaths) releaseArchive(path);
    Vx::sFile* file = Vx::sFile::get();
    // Both languages are tried, since the current one may differ from the one in use when the
    // archive was requested.
    for (uint8_t language = 0; language < 2 && file; ++language) {
        const std::string path = getLanguageArchivePath(language);
        if (!path.empty() && file->isRegistered(path)) releaseArchive(path);
    }
    mVoiceRequests.store(0);
}

void cChrDbResource::releaseAll() {
    if (mRefCount.load() == 0) return;
    // Set to 1 because release acts only on the step from 1 to 0: five references become 1, then
    // 0, and later release calls find 0 and return. A flagged resource stays at 1 and keeps its
    // archives.
    mRefCount.store(1);
    release();
}
