#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

class cFileContents;

// The file manager's page: how many entries it holds, and a list of them 32 at a time with
// path, size, reference count and handle, optionally only those under one data folder, with
// the total size of the listed entries. It changes nothing in the file manager.
class cFileDm : public cDebugMenu {
public:
    enum Line : int32_t { LINE_FILTER = 0, LINE_FILE = 1 };
    static constexpr int32_t kRows = 32;
    static constexpr uint8_t kFilterCount = 10;
    // The path prefixes the filter chooses from; 0 lists every entry.
    static const char* const kFilters[kFilterCount];
    // Path cells shown per entry; a longer path shows its end.
    static constexpr uint32_t kPathCells = 40;

    explicit cFileDm(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    // The base step, then the title's entry count and the filtered count.
    bool update() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    // The entry list under the lines.
    void draw() override;

    // Whether the entry's path begins with the filter's prefix.
    bool matches(const cFileContents& entry) const;
    // The path as listed: its last kPathCells cells, right-aligned in kPathCells cells.
    static void formatPath(const char* path, char* out, size_t size);

    int32_t mFirstShown = 0;
    int32_t mLastStart = 0;
    int32_t mFilteredCount = 0;
    uint8_t mFilter = 0;
};

}  // namespace Vx
