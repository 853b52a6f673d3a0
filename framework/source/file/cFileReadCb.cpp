/*
 * Turns the raw bytes of a loaded entry into the resource for its kind.
 * registerEngineReadCallbacks hands the callbacks to the file manager; a build then constructs its
 * resource from the entry's buffer, stores it in the entry, which owns it from then on, and
 * releases the bytes. The model, animation and texture builds catch graphics exceptions and log
 * them, leaving the entry without a new resource. Anything a resource needs from the buffer must
 * be taken before the release that ends the build.
 */
#include "file/cFileReadCb.h"

#include <algorithm>

#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "collision/cResourceCollisionGrid.h"
#include "device/Animation.h"
#include "device/CGraphicsException.h"
#include "device/Model.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "file/cResourceArchive.h"
#include "file/cResourceAudio.h"
#include "file/cResourceBmFont.h"
#include "file/cResourceCsv.h"
#include "file/cResourceJson.h"
#include "file/cResourceModel.h"
#include "file/cResourceTexture.h"
#include "file/sFile.h"
#include "graphics/cResourceGrass.h"
#include "graphics/cTexture.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace Vx {

// The kinds as the data's callbacks know them.
static_assert(cFileReadCbArchive::kKind == 0xAA2926FDu);
static_assert(cFileReadCbBmFont::kKind == 0xF5B2B531u);
static_assert(cFileReadCbAudio::kKinds[0] == 0x1F2629A9u && cFileReadCbAudio::kKinds[1] == 0x5371F0EAu &&
              cFileReadCbAudio::kKinds[2] == 0xF9A35CCFu && cFileReadCbAudio::kKinds[3] == 0xDA900EBEu);
static_assert(cFileReadCbJson::kKind == 0xB4F7D72Eu);
static_assert(cFileReadCbCsv::kKind == 0xF55F4B88u);
static_assert(cFileReadCbCollisionGrid::kKind == 0x1327A12Du);
static_assert(cFileReadCbGrass::kKind == 0x517165B7u);

// Drops the bytes and stores no resource, so the entry can complete without holding memory for its
// contents.
void cFileReadCbPlaceholder::build(cFileContents& entry) const {
    entry.releaseBuffer();
}

// regist runs while the archive's bytes are still in the entry, and they are released only after
// it has returned. An archive that fails to register is deleted here, since the entry never became
// its owner.
void cFileReadCbArchive::build(cFileContents& entry) const {
    auto* archive = new cResourceArchive(&entry);
    if (archive->regist()) {
        entry.setResource(archive);
    } else {
        delete archive;
    }
    entry.releaseBuffer();
}

namespace {

// The exception's first line: its text without the system's explanation.
std::string firstLine(const char* message) {
    const std::string text(message);
    // Without a line break find returns npos, and substr then keeps the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace

void cFileReadCbModel::build(cFileContents& entry) const {
    // Stays null when the data is rejected, and the steps below use that to skip everything but
    // the release.
    cResourceModel* resource = nullptr;
    try {
        auto data =
            std::make_shared<Zarnik::CModelData>(entry.getBuffer(), static_cast<size_t>(entry.getSize()));
        resource = new cResourceModel(std::move(data));
    } catch (const Zarnik::CGraphicsException& e) {
        VX_WARNING("cFileReadCbModel: %s (%s)", firstLine(e.what()).c_str(),
                   entry.getPath().getFullPath().c_str());
    }
    if (resource) {
        // request gets the entry while its raw bytes are still there, so it has to come before the
        // release.
        resource->request(entry);
        entry.setResource(resource);
    }
    entry.releaseBuffer();
    // Set-up is queued last, when the entry already owns the resource and the raw bytes are gone.
    if (resource) resource->queueSetup();
}

// The animation is built before the resource that wraps it, so data that throws leaves nothing
// stored and only the warning and the release follow.
void cFileReadCbAnimation::build(cFileContents& entry) const {
    try {
        auto animation =
            std::make_shared<Zarnik::CAnimation>(entry.getBuffer(), static_cast<size_t>(entry.getSize()));
        entry.setResource(new cResourceAnimation(std::move(animation)));
    } catch (const Zarnik::CGraphicsException& e) {
        VX_WARNING("cFileReadCbAnimation: %s (%s)", firstLine(e.what()).c_str(),
                   entry.getPath().getFullPath().c_str());
    }
    entry.releaseBuffer();
}

void cFileReadCbTexture::build(cFileContents& entry) const {
    try {
        // The texture is built from the entry itself, not from a pointer and a size. The warning
        // prints the full exception text, where the model and animation builds keep only its first
        // line.
        entry.setResource(new cResourceTexture(new cTexture(entry)));
    } catch (const Zarnik::CGraphicsException& e) {
        VX_WARNING("cFileReadCbTexture: %s: %s", entry.getPath().getFullPath().c_str(), e.what());
    }
    entry.releaseBuffer();
}

void cFileReadCbBmFont::build(cFileContents& entry) const {
    // Nothing is caught here. If the constructor throws, the release below is skipped and the
    // bytes stay with the entry, whose destructor frees them at the latest.
    entry.setResource(new cResourceBmFont(entry.getBuffer(), static_cast<size_t>(entry.getSize())));
    entry.releaseBuffer();
}

// One callback serves several kinds, so the test searches the list instead of comparing with a
// single value.
bool cFileReadCbAudio::accepts(uint32_t kind) const {
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

void cFileReadCbAudio::build(cFileContents& entry) const {
    // The resource is stored first, so the decoder goes back to the pool with the entry
    // even when the decode throws.
    auto* resource = new cResourceAudio(-1);
    // An entry without a match in the database still keeps this resource, with the index -1 it was
    // created with.
    entry.setResource(resource);
    const std::string& path = entry.getPath().getFullPath();
    sAudio* audio = sAudio::get();
    cAudioPool* pool = audio ? audio->getDefaultPool() : nullptr;
    // Stays -1 when there is no audio system, no default pool or no match for the path's hash; all
    // three end in the same warning.
    int32_t index = -1;
    if (pool) pool->findFromHash(hashNameFnv(path.c_str()), &index);
    if (index < 0) {
        VX_WARNING("cResourceAudio: Database not found (%s)", path.c_str());
    } else {
        // The index is stored before the load, and the result of the load decides whether the
        // resource counts as holding a decoder.
        resource->setIndex(index);
        // The pool reads the bytes from this entry while it is being built.
        resource->setHoldsDecoder(pool->load(static_cast<uint16_t>(index)));
    }
    entry.releaseBuffer();
}

void cFileReadCbJson::build(cFileContents& entry) const {
    // The length is passed along because readAll fills a buffer with the file's bytes and adds no
    // terminating zero.
    entry.setResource(new cResourceJson(&entry, reinterpret_cast<const char*>(entry.getBuffer()),
                                        static_cast<size_t>(entry.getSize())));
    entry.releaseBuffer();
}

void cFileReadCbCsv::build(cFileContents& entry) const {
    // Tables are far below 4 GiB; a larger file is read as far as 32 bits reach.
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    entry.setResource(new cResourceCsv(reinterpret_cast<const char*>(entry.getBuffer()),
                                       static_cast<uint32_t>(size), entry.getPath()));
    entry.releaseBuffer();
}

void cFileReadCbCollisionGrid::build(cFileContents& entry) const {
    // The path goes along with the bytes, and as with the font an exception passes through to the
    // caller.
    entry.setResource(new cResourceCollisionGrid(entry.getBuffer(), static_cast<size_t>(entry.getSize()),
                                                 entry.getPath().getFullPath().c_str()));
    entry.releaseBuffer();
}

void cFileReadCbGrass::build(cFileContents& entry) const {
    // Size and bytes must be read before the release below, which sets the entry's buffer pointer
    // to null.
    entry.setResource(new cResourceGrass(entry.getBuffer(), static_cast<size_t>(entry.getSize()),
                                         entry.getPath().getFullPath()));
    entry.releaseBuffer();
}

// Has to run before files of these kinds are loaded, since an entry whose kind no callback takes
// keeps its raw bytes and gets no resource. The objects are passed on as bare pointers and nothing
// here keeps them. A new callback class takes effect only once it is added to such a list.
void registerEngineReadCallbacks(sFile& file) {
    file.addReadCallback(new cFileReadCbArchive);
    file.addReadCallback(new cFileReadCbTexture);
    file.addReadCallback(new cFileReadCbModel);
    file.addReadCallback(new cFileReadCbAnimation);
    file.addReadCallback(new cFileReadCbBmFont);
    file.addReadCallback(new cFileReadCbAudio);
    file.addReadCallback(new cFileReadCbJson);
    file.addReadCallback(new cFileReadCbCsv);
    file.addReadCallback(new cFileReadCbCollisionGrid);
    file.addReadCallback(new cFileReadCbGrass);
}

}  // namespace Vx
