/*
 * Ties kinds of data file to the callbacks that turn their loaded bytes into resources. The
 * compile-time checks pin each callback's kind to a fixed number, so a changed kind string stops
 * the build instead of leaving files unmatched at run time. registerGameReadCallbacks hands one
 * callback of each kind to the file system, and build() for the text tables does the conversion
 * for a single file.
 */
#include "file/GameReadCallbacks.h"

#include <algorithm>

#include "combat/cResourceAttack.h"
#include "combat/cResourceShot.h"
#include "file/cFileContents.h"
#include "file/cResourceBolbPoint.h"
#include "file/cResourceCsvCredits.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "file/cResourceCsvFootSound.h"
#include "file/cResourceCsvNaturalResource.h"
#include "file/cResourceCsvRandomReward.h"
#include "file/cResourceCsvTextEx.h"
#include "file/cResourceCsvTrade.h"
#include "file/sFile.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceCsvTravel.h"
#include "stage/cResourceCsvBgScene.h"
#include "village/cResourceCsvNpcSchedule.h"

// The kinds as the data's callbacks know them.
static_assert(cFileReadCbCsvTextEx::kKind == 0x25994C46u);
static_assert(cFileReadCbCsvQuest::kKind == 0x1AB8FAEAu);
static_assert(cFileReadCbCsvBgScene::kKind == 0x65FF4D13u);
static_assert(cFileReadCbAttack::kKind == 0xAD7C7B49u);
static_assert(cFileReadCbShot::kKind == 0x846EF4A4u);
static_assert(cFileReadCbCsvWMLandmark::kKind == 0x7CF17485u);
static_assert(cFileReadCbCsvNpcSchedule::kKind == 0x0ABCA9A0u);
static_assert(cFileReadCbCsvTravel::kKind == 0x92D04607u);
static_assert(cFileReadCbCsvEnemyDrop::kKind == 0xEA690688u);
static_assert(cFileReadCbCsvNaturalResource::kKind == 0x8426D225u);
static_assert(cFileReadCbCsvTrade::kKind == 0x00B80EE3u);
static_assert(cFileReadCbCsvFootSound::kKind == 0xED6F8CBBu);
static_assert(cFileReadCbCsvRandomReward::kKind == 0x1D01A8DBu);
static_assert(cFileReadCbCsvCredits::kKind == 0x1D282BFFu);
static_assert(cFileReadCbBolbPoint::kKind == 0xFF69A1A8u);

void cFileReadCbCsvTextEx::build(Vx::cFileContents& entry) const {
    // The table takes a 32-bit size, so a larger buffer is cut to UINT32_MAX. A bare cast would
    // wrap instead: 0x100000010 bytes would become 16.
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    auto* table = new cResourceCsvTextEx(reinterpret_cast<const char*>(entry.getBuffer()),
                                         static_cast<uint32_t>(size), entry.getPath());
    // The table was given the entry's own buffer, so the analysis has to run before
    // releaseBuffer() below.
    table->analyze();
    entry.setResource(table);
    entry.releaseBuffer();
}

void registerGameReadCallbacks(Vx::sFile& file) {
    // The order of these calls is part of the contract stated in the header, so keep it when
    // adding a kind.
    file.addReadCallback(new cFileReadCbCsvTextEx);
    file.addReadCallback(new cFileReadCbCsvQuest);
    file.addReadCallback(new cFileReadCbCsvBgScene);
    file.addReadCallback(new cFileReadCbAttack);
    file.addReadCallback(new cFileReadCbShot);
    file.addReadCallback(new cFileReadCbCsvWMLandmark);
    file.addReadCallback(new cFileReadCbCsvNpcSchedule);
    file.addReadCallback(new cFileReadCbCsvTravel);
    file.addReadCallback(new cFileReadCbCsvEnemyDrop);
    file.addReadCallback(new cFileReadCbCsvNaturalResource);
    file.addReadCallback(new cFileReadCbCsvTrade);
    file.addReadCallback(new cFileReadCbCsvFootSound);
    file.addReadCallback(new cFileReadCbCsvRandomReward);
    file.addReadCallback(new cFileReadCbCsvCredits);
    file.addReadCallback(new cFileReadCbBolbPoint);
}
