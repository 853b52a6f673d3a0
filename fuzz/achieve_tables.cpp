// The achievement tables: the input holds the statistics table, the separator line kSeparator
// and the achievements table (a table the input does not reach is missing from the data
// folder). Both are made resident through the file manager as the common resources leave them,
// the achievement manager builds its entries from them (twice, the second load replacing the
// first), then every statistic is set below, inside and above its range, so that the
// achievements measured on it unlock, and every achievement's progress and texts are read.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "file/cPath.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"
#include "system/sAchieve.h"

namespace {

constexpr std::string_view kSeparator = "\n--next--\n";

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
    Vx::sFile& file = *harness->mFile;

    const std::string_view input = yoha::fuzz::asText(data, size);
    const size_t cut = input.find(kSeparator);
    const std::string_view parts[2] = {input.substr(0, cut), cut == std::string_view::npos
                                                                 ? std::string_view()
                                                                 : input.substr(cut + kSeparator.size())};
    const char* paths[2] = {Vx::sAchieve::kStatPath, Vx::sAchieve::kDataPath};
    int32_t handles[2] = {-1, -1};
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && cut == std::string_view::npos) {
            yoha::fuzz::removeDataFile(paths[i]);
            continue;
        }
        yoha::fuzz::writeDataFile(paths[i], parts[i]);
        handles[i] = file.read(Vx::cPath(paths[i]), sync);
    }

    {
        Vx::sAchieve achieve;
        achieve.loadTables();
        const size_t stats = achieve.getStats().size();
        const size_t datas = achieve.getDatas().size();
        achieve.loadTables();
        if (achieve.getStats().size() != stats || achieve.getDatas().size() != datas) __builtin_trap();

        for (const auto& stat : achieve.getStats()) {
            for (const int32_t value : {std::numeric_limits<int32_t>::min(), -1, 0, 1, 10, 1000000,
                                        std::numeric_limits<int32_t>::max()}) {
                achieve.setStat(*stat, value);
                achieve.setStat(*stat, static_cast<float>(value) * 0.5f);
                if (achieve.findStatInt(stat->mNameHash) == nullptr) __builtin_trap();
            }
            achieve.setStatInt(stat->mNameHash, 3);
            stat->toText();
            stat->reset();
        }
        size_t text = 0;
        for (const auto& entry : achieve.getDatas()) {
            text += entry->getProgressText().size();
            const float progress = entry->getProgress();
            if (!(progress >= 0.0f && progress <= 1.0f)) __builtin_trap();
            entry->unlock();
            if (achieve.findData(entry->mNameHash) == nullptr) __builtin_trap();
        }
        (void)text;
    }

    for (const int32_t handle : handles) {
        if (handle >= 0) file.release(handle);
    }
    return 0;
}
