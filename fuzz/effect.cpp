// Effect files: the bytes served through the effect manager's file services to
// Vx::cEftResChain::read (record form or JSON by the first bytes), the chain spawned and played
// for a few frames, and an accepted chain written back in the record form by the tools' writer,
// which must read again to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"
#include "effect/sEffect.h"
#include "effect/tEftElect.h"
#include "effect/tEftSpark.h"
#include "effect/tEftSpiral.h"
#include "effect/tEftZanplu.h"
#include "math/cAttachment.h"
#include "support/FuzzSupport.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

constexpr const char* kPath = "Effect/Fuzz.eft";

const uint8_t* gData = nullptr;
size_t gSize = 0;

const uint8_t* fileData(const char* path) {
    return std::strcmp(path, kPath) == 0 ? gData : nullptr;
}

uint64_t fileSize(const char* path) {
    return std::strcmp(path, kPath) == 0 ? gSize : 0;
}

// Bolts, spirals and sparks write every kind of their vertices and indices into buffers of their
// own budgets; a count past a budget is a fault. A record may ask for up to 32,767 primitives of
// 255 trail points (tens of millions of vertices); elements past kMaxBudget are left out so that
// each input stays quick.
constexpr uint32_t kMaxBudget = 1u << 18;

void writeTrailKinds(Vx::sEffect& effect) {
    const Vx::nEftTrail::VIEW_T view;
    for (Vx::cEftGroup* group : effect.getGroups()) {
        for (Vx::tEftBase* element : group->getElements()) {
            if (element->getKind() == Vx::EFT_KIND_ELECT) {
                std::vector<const Vx::cEftElectPrim*> bolts;
                static_cast<Vx::tEftElect*>(element)->collectBolts(bolts);
                Vx::nEftTrail::VTX_PCT_T ribbon[Vx::cEftElectPrim::kVertices];
                for (const Vx::cEftElectPrim* bolt : bolts) bolt->writeRibbon(ribbon, view, 3);
            } else if (element->getKind() == Vx::EFT_KIND_SPIRAL) {
                const auto* spiral = static_cast<Vx::tEftSpiral*>(element);
                if (spiral->getRibbonVertexBudget() > kMaxBudget ||
                    spiral->getRibbonIndexBudget() > kMaxBudget)
                    continue;
                std::vector<Vx::nEftTrail::VTX_DIST_T> vertices(spiral->getRibbonVertexBudget());
                std::vector<uint32_t> indices(spiral->getRibbonIndexBudget());
                if (spiral->writeLineVertices(reinterpret_cast<Vx::nEftTrail::VTX_PC_T*>(vertices.data())) >
                        spiral->getLineVertexBudget() ||
                    spiral->writeIndices(indices.data(), true, true) > spiral->getLineIndexBudget()) {
                    std::abort();
                }
                for (uint8_t kind = 0; kind <= Vx::tEftSpiral::VERTEX_DIST; ++kind) {
                    const auto k = static_cast<Vx::tEftSpiral::EVertexKind>(kind);
                    if (spiral->writeRibbonVertices(vertices.data(), k, view) > vertices.size()) std::abort();
                }
                if (spiral->writeIndices(indices.data(), false, true) > indices.size()) std::abort();
            } else if (element->getKind() == Vx::EFT_KIND_SPARK) {
                const auto* spark = static_cast<Vx::tEftSpark*>(element);
                if (spark->getVertexBudget() > kMaxBudget || spark->getIndexBudget() > kMaxBudget) continue;
                std::vector<Vx::nEftTrail::VTX_PCT_T> vertices(spark->getVertexBudget());
                std::vector<uint32_t> indices(spark->getIndexBudget());
                const Vx::tEftSpark::EVertexKind kind = spark->vertexKind();
                if (spark->writeVertices(vertices.data(), kind, view) > vertices.size() ||
                    spark->writeIndices(indices.data(), kind == Vx::tEftSpark::VERTEX_LINE, true) >
                        indices.size()) {
                    std::abort();
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static Vx::sTask* tasks = new Vx::sTask(1);
    static Vx::sEffect* effect = [] {
        Vx::gAppSetup.mbToolMode = true;
        auto* made = new Vx::sEffect();
        made->getFileData = &fileData;
        made->getFileSize = &fileSize;
        return made;
    }();
    // A null pointer for no bytes would read as a missing file.
    static const uint8_t kEmpty = 0;
    gData = size ? data : &kEmpty;
    gSize = size;

    Vx::cEftResChain chain;
    const bool accepted = chain.read(kPath);
    gData = nullptr;
    gSize = 0;

    if (chain.getHeader()) {
        Vx::cEftGroup* group = effect->spawn(
            &chain, Vx::cAttachmentRot(Vx::Vec3(1.0f, 2.0f, 3.0f), Vx::Vec3(0.0f, 90.0f, 0.0f)));
        if (group) {
            // Slash trails play only once an owner hands them their points: two, as a blade gives.
            static const Vx::Matrix kBlade = Vx::Matrix::identity;
            const std::vector<Vx::cEftZanpluPrim> points = {
                Vx::cEftZanpluPrim(Vx::cAttachment(&kBlade, Vx::Vec3(0.0f, 0.0f, 0.0f)), Vx::Vec3(), 0, 0),
                Vx::cEftZanpluPrim(Vx::cAttachment(&kBlade, Vx::Vec3(0.0f, 50.0f, 0.0f)), Vx::Vec3(), 0, 0)};
            for (Vx::tEftBase* element : group->getElements()) {
                if (element->getKind() == Vx::EFT_KIND_ZANPLU)
                    static_cast<Vx::tEftZanplu*>(element)->createPrims(points);
            }
        }
        for (int i = 0; i < 3; ++i) {
            effect->updateGroups();
            tasks->updateFrame();
            writeTrailKinds(*effect);
        }
        // The records must outlive the elements playing them: end every group before the chain goes.
        effect->killAll();
        for (int i = 0; i < 3; ++i) {
            effect->updateGroups();
            tasks->updateFrame();
        }
        if (effect->getGroupCount() != 0 || !tasks->getList(0).empty()) std::abort();
    }

    std::vector<uint8_t> image;
    if (accepted && yoha::tools::writeEftRecords(chain, image)) {
        Vx::cEftResChain again;
        if (!again.readBytes(image.data(), image.size())) std::abort();
        if (again.getRecords().size() != chain.getRecords().size()) std::abort();
        for (size_t i = 0; i < chain.getRecords().size(); ++i) {
            const Vx::EFT_ELEMENT_T& a = *chain.getRecords()[i];
            if (std::memcmp(&a, again.getRecords()[i].get(), a.mSize) != 0) std::abort();
        }
        if (again.getTextureNames() != chain.getTextureNames()) std::abort();
    }
    (void)tasks;
    return 0;
}
