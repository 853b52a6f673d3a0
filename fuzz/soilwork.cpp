// The paddy's five tuning tables: the first byte picks the table (its kind), the rest is the
// table's CSV, made resident through the file manager as the common resources leave it. The
// table is loaded (twice), then every code named in the file is read through every lookup,
// the growth codes and buffs applied, with indices and elements past the lists' ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmGrowBuff.h"
#include "farming/cSwPrmLive.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"

namespace {

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mFile = std::make_unique<Vx::sFile>(1);
    }
    std::unique_ptr<Vx::sFile> mFile;
};

std::unique_ptr<iSoilworkParameter> makeTable(uint8_t kind) {
    switch (kind) {
        case iSoilworkParameter::KIND_VARIOUS:
            return std::make_unique<cSwPrmVarious>();
        case iSoilworkParameter::KIND_GROW:
            return std::make_unique<cSwPrmGrow>();
        case iSoilworkParameter::KIND_GROW_BUFF:
            return std::make_unique<cSwPrmGrowBuff>();
        case iSoilworkParameter::KIND_LIVE:
            return std::make_unique<cSwPrmLive>();
        default:
            return std::make_unique<cSwPrmState>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    Vx::sFile& file = *harness->mFile;
    if (size == 0) return 0;

    std::unique_ptr<iSoilworkParameter> table = makeTable(data[0] % iSoilworkParameter::KIND_COUNT);
    const std::string path = table->getPath();
    yoha::fuzz::writeDataFile(path, data + 1, size - 1);
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    const int32_t handle = file.read(Vx::cPath(path.c_str()), sync);

    table->load();
    const size_t count = table->getCount();
    table->load();
    if (table->getCount() != count) __builtin_trap();

    // The codes the file names, and one it does not.
    std::vector<uint32_t> codes = {Vx::hashString("~none~")};
    const Vx::cFileContents* entry = file.find(path);
    if (const Vx::cResourceCsv* csv = entry ? entry->getResource<Vx::cResourceCsv>() : nullptr) {
        for (const Vx::cResourceCsv::ROW_T& row : csv->getRows())
            codes.push_back(Vx::hashString(row.getCell(0)));
    }

    float sum = 0.0f;
    float values[iSoilworkParameter::kQualityCount] = {};
    for (const uint32_t code : codes) {
        sum += table->getFirst(code) + table->getInterpolated(code, 0.5f);
        if (const iSoilworkParameter::ROW_T* row = table->find(code)) sum += row->getFloat(7);
    }
    if (auto* various = dynamic_cast<cSwPrmVarious*>(table.get())) {
        for (const uint32_t code : codes) {
            const cSwPrmVarious::VARIOUS_T* row = various->findVarious(code);
            const size_t n = row ? row->size() : 0;
            for (size_t i = 0; i <= n + 1; ++i) {
                sum +=
                    various->getFloatElement(code, i) + static_cast<float>(various->getIntElement(code, i));
            }
        }
    } else if (auto* grow = dynamic_cast<cSwPrmGrow*>(table.get())) {
        for (const uint32_t code : codes) grow->apply(values, code, 0.5f);
    } else if (auto* buff = dynamic_cast<cSwPrmGrowBuff*>(table.get())) {
        buff->setCodes(codes, std::vector<uint32_t>(codes.rbegin(), codes.rend()));
        for (uint8_t kind = 0; kind < 3; ++kind) {
            for (uint32_t i = 0; i <= codes.size(); ++i) buff->apply(values, kind, i, 1.0f);
        }
    }
    for (const float v : values) sum += v;
    volatile float sink = sum;  // keep the reads
    (void)sink;

    if (handle >= 0) file.release(handle);
    return 0;
}
