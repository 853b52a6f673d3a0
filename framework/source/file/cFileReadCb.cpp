#include "file/cFileReadCb.h"

#include <algorithm>

#include "file/cFileContents.h"
#include "file/cResourceArchive.h"
#include "file/cResourceAudio.h"
#include "file/cResourceBmFont.h"
#include "file/cResourceCsv.h"
#include "file/cResourceJson.h"
#include "file/cResourceTexture.h"
#include "device/CGraphicsException.h"
#include "graphics/cTexture.h"
#include "file/sFile.h"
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

void cFileReadCbPlaceholder::build(cFileContents& entry) const {
    entry.releaseBuffer();
}

void cFileReadCbArchive::build(cFileContents& entry) const {
    auto* archive = new cResourceArchive(&entry);
    if (archive->regist()) {
        entry.setResource(archive);
    } else {
        delete archive;
    }
    entry.releaseBuffer();
}

void cFileReadCbTexture::build(cFileContents& entry) const {
    try {
        entry.setResource(new cResourceTexture(new cTexture(entry)));
    } catch (const Zarnik::CGraphicsException& e) {
        VX_WARNING("cFileReadCbTexture: %s: %s", entry.getPath().getFullPath().c_str(), e.what());
    }
    entry.releaseBuffer();
}

void cFileReadCbBmFont::build(cFileContents& entry) const {
    entry.setResource(new cResourceBmFont(entry.getBuffer(), static_cast<size_t>(entry.getSize())));
    entry.releaseBuffer();
}

bool cFileReadCbAudio::accepts(uint32_t kind) const {
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

void cFileReadCbAudio::build(cFileContents& entry) const {
    // The sound pool belongs to the audio front end; until it publishes one, no path
    // matches a sound.
    VX_WARNING("cResourceAudio: Database not found (%s)", entry.getPath().getFullPath().c_str());
    entry.setResource(new cResourceAudio(-1));
    entry.releaseBuffer();
}

void cFileReadCbJson::build(cFileContents& entry) const {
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
