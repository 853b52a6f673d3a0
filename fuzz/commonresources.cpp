// The common resources' own data files: the event list, the pet list, the game parameters and
// the game's effect list.
// The input holds them one after another, split at the separator line "--next--"; a file the
// input does not reach is missing from the data folder. The common resources are then made
// (their set-up reads the four files; the game effect manager reads the effect list and the
// effect files it names), every listed event is requested twice with different
// values, released, requested again and left for the destructor to release.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "file/sFile.h"
#include "file/sResource.h"
#include "flow/GameParameters.h"
#include "particle/sEffect.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"

namespace {

const char* const kFiles[] = {sResource::kEventListPath, sResource::kPetPath, kGameDataPath,
                              ::sEffect::kEffectListPath};

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mFile = std::make_unique<Vx::sFile>(1);
    }
    std::unique_ptr<Vx::sFile> mFile;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    yoha::fuzz::writeDataFiles(data, size, kFiles);
    {
        ::sEffect effects;
        sResource resource;
        std::vector<uint32_t> hashes;
        for (const auto& [hash, entry] : resource.getEventResources()) hashes.push_back(hash);
        hashes.push_back(Vx::hashString("Unknown"));
        int32_t value = 1;
        for (const uint32_t hash : hashes) {
            resource.requestEventResource(hash, value);
            resource.requestEventResource(hash, value + 1);
            resource.requestEventResource(hash, 0);
            resource.releaseEventResource(hash);
            resource.releaseEventResource(hash);
            resource.requestEventResource(hash, value++);
        }
        harness->mFile->waitIdle();
    }
    getGameParam() = GAME_PARAM_T{};
    return 0;
}
