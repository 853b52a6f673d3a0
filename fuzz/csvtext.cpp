// CSV text tables: the table reader and analyze on the bytes, then every lookup the game
// makes: texts by name in every language (and past the table), groups and positions in
// them, and the lookup by file path through the file manager, under every text variant.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/cResourceCsvText.h"
#include "file/iFileReadCb.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"
#include "system/sConfig.h"

namespace {

constexpr const char* kPath = "Text/Fuzz.csvtxt";

// Builds text tables for the kind of kPath, as the game's text callback does.
class TextTableCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvtxt");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
        auto* table = new Vx::cResourceCsvText(reinterpret_cast<const char*>(entry.getBuffer()),
                                               static_cast<uint32_t>(size), entry.getPath());
        table->analyze();
        entry.setResource(table);
        entry.releaseBuffer();
    }
};

void lookUpEverything(const Vx::cResourceCsvText& table) {
    std::string group;
    for (const auto& [name, text] : table.getTexts()) {
        for (uint8_t language = 0; language <= Vx::cResourceCsvText::kLanguageCount; ++language) {
            table.findText(name, language);
        }
        Vx::cResourceCsvText::getIndexInGroup(&text);
        if (Vx::cResourceCsvText::getGroupName(name, group)) {
            if (const Vx::cResourceCsvText::GROUP_T* found = table.getGroup(group)) {
                for (const Vx::cResourceCsvText::ROW_TEXT_T* row : found->mRows) {
                    Vx::cResourceCsvText::getIndexInGroup(row);
                }
            }
        }
    }
    table.findText("", 0);
    table.getGroup("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static Vx::sFile* file = [] {
        auto* created = new Vx::sFile(1);
        created->addReadCallback(new TextTableCb);
        return created;
    }();
    static Vx::sConfig* config = new Vx::sConfig;

    Vx::cResourceCsvText table(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size),
                               Vx::cPath(kPath));
    table.analyze();
    lookUpEverything(table);

    yoha::fuzz::writeDataFile(kPath, data, size);
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    const int32_t handle = file->read(Vx::cPath(kPath), sync);
    if (handle >= 0) {
        std::vector<std::string> names;
        for (const auto& [name, text] : table.getTexts()) names.push_back(name);
        names.push_back("Missing");
        for (uint8_t variant = 0; variant < 7; ++variant) {
            config->mTextVariant = variant;
            for (const std::string& name : names) {
                Vx::cResourceCsv::getResourceText(kPath, name);
                Vx::cResourceCsv::getResourceText(kPath, name, variant);
            }
        }
        file->release(handle);
    }
    return 0;
}
