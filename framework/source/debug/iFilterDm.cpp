/*
 * Gives the filter pages their common behaviour: finding the target, closing when it is gone,
 * exporting it, stepping values, and choosing the page class for a type name. Pages hold an id
 * rather than a pointer, so opening, stepping and drawing each go through findTarget and must cope
 * with null. A derived page starts its own onOpen with beginLines and then adds its lines.
 */
#include "debug/iFilterDm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "debug/cBloomDm.h"
#include "debug/cColorCinescoDm.h"
#include "debug/cColorUniformDm.h"
#include "debug/cDepthOfFieldDm.h"
#include "debug/cFxaaDm.h"
#include "debug/cProjectionMapDm.h"
#include "debug/cRadialBlurDm.h"
#include "debug/cRasterScrollDm.h"
#include "debug/cToneMapDm.h"
#include "graphics/iFilter.h"
#include "graphics/sRenderer.h"
#include "input/sKeyboard.h"

namespace Vx {

// The position in the table is the blend mode itself, so mode 7 reads "Screen"; reordering the
// names would mislabel the modes.
const char* const iFilterDm::kBlendNames[kBlendCount] = {
    "None",         "AlphaTest",   "Normal",          "Add",       "Subtract", "Multiply", "Multiply x2",
    "Screen",       "PreMul_Normal", "PreMul_Add",    "PreMul_Subtract", "Exclusion", "Minimize", "Maximize"};

iFilterDm::iFilterDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver, uint32_t typeId)
    : cDebugMenu(root, typeId), mFilter(filter), mResolver(std::move(resolver)) {}

iFilterDm::~iFilterDm() {
    mResolver = nullptr;
}

// The resolver is called only with a filter that was found, and may itself return null, which
// callers treat the same as a missing filter.
iFilter* iFilterDm::findTarget() const {
    sRenderer* renderer = sRenderer::get();
    iFilter* filter = renderer ? renderer->findFilter(static_cast<int32_t>(mFilter)) : nullptr;
    if (!filter) return nullptr;
    return mResolver ? mResolver(filter) : filter;
}

// Without a target the title stays as the base opening left it. A long type name is cut to fit the
// buffer.
void iFilterDm::onOpen() {
    cDebugMenu::onOpen();
    if (const iFilter* target = findTarget()) {
        char title[64];
        std::snprintf(title, sizeof(title), "Filter - %s", target->getTypeName());
        mTitle = title;
    }
}

// The qualified call matters: derived onOpen methods call this one, so a virtual call would come
// straight back here and recurse without end.
void iFilterDm::beginLines() {
    iFilterDm::onOpen();
    clearItems();
}

// The closed flag is set before the base step runs, so that step already sees it. The export
// branch is reached only with a live target.
bool iFilterDm::update() {
    iFilter* target = findTarget();
    if (!target) {
        mbClosed = 1;
    } else if (sKeyboard::pressedNow(sKeyboard::KEY_INSERT)) {
        target->exportToClipboard();
    }
    return cDebugMenu::update();
}

void iFilterDm::draw() {
    const iFilter* target = findTarget();
    if (target && target->hasExport()) debug_print::text(kHintColor, "Insert : Script code to Clipboard\n");
}

// Three steps down from 0.5 with k 0.01 give 0.47. The early return also means that a value
// already outside the limits is left alone until somebody steps it.
void iFilterDm::stepFloat(float& value, int32_t step, float k, float low, float high) {
    if (step == 0) return;
    value = std::clamp(value + static_cast<float>(step) * k, low, high);
}

// Going up, 300 becomes 600 and 600 becomes 1024; going down, 300 becomes 150 and 200 becomes 128.
// Doubling stops at 512, so the result cannot overflow 16 bits.
uint16_t iFilterDm::stepWorkSize(uint16_t size, int32_t step) {
    if (step > 0) return size <= 512 ? static_cast<uint16_t>(size * 2) : uint16_t{1024};
    if (step < 0) return size < 256 ? uint16_t{128} : static_cast<uint16_t>(size / 2);
    return size;
}

// Walks the table for an exact, case-sensitive match and lets that entry build the page, which the
// caller then owns. The lambdas capture nothing, which is what lets them convert to plain function
// pointers. The resolver is moved only on a match, and at most once because the loop returns
// there. A new page class needs an entry here to be reachable by name.
std::unique_ptr<iFilterDm> iFilterDm::create(const char* typeName, cDebugMenuRoot* root, uint32_t filter,
                                             Resolver resolver) {
    if (!typeName) return nullptr;
    using Maker = std::unique_ptr<iFilterDm> (*)(cDebugMenuRoot*, uint32_t, Resolver&&);
    struct ENTRY_T {
        const char* mName;
        Maker mMake;
    };
    static const ENTRY_T kPages[] = {
        {"Bloom", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cBloomDm>(r, f, std::move(v));
         }},
        {"ColorCinesco", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cColorCinescoDm>(r, f, std::move(v));
         }},
        {"ColorUniform", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cColorUniformDm>(r, f, std::move(v));
         }},
        {"DepthOfField", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cDepthOfFieldDm>(r, f, std::move(v));
         }},
        {"Fxaa", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cFxaaDm>(r, f, std::move(v));
         }},
        {"GodRay", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cGodRayDm>(r, f, std::move(v));
         }},
        {"ProjectionMap", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cProjectionMapDm>(r, f, std::move(v));
         }},
        {"RadialBlur", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cRadialBlurDm>(r, f, std::move(v));
         }},
        {"RasterScroll", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cRasterScrollDm>(r, f, std::move(v));
         }},
        {"ToneMap", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cToneMapDm>(r, f, std::move(v));
         }},
        {"VfxBloom", [](cDebugMenuRoot* r, uint32_t f, Resolver&& v) -> std::unique_ptr<iFilterDm> {
             return std::make_unique<cVfxBloomDm>(r, f, std::move(v));
         }},
    };
    for (const ENTRY_T& entry : kPages) {
        if (std::strcmp(entry.mName, typeName) == 0) return entry.mMake(root, filter, std::move(resolver));
    }
    return nullptr;
}

}  // namespace Vx
