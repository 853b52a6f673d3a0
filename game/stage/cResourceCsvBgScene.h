#pragma once
#include <cstdint>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"

// A stage's scene-environment table (".csvbs"): lighting, fog and sky rows by time, season
// and weather. So far the table keeps its parsed rows and a copy of the file's bytes for
// the scene rows built from them.
class cResourceCsvBgScene : public Vx::cResourceCsv {
public:
    cResourceCsvBgScene(const char* text, uint32_t size, const Vx::cPath& path);

    const std::vector<char>& getBytes() const { return mBytes; }

private:
    std::vector<char> mBytes;
};

// Builds scene tables; the table analyses itself while it is constructed.
class cFileReadCbCsvBgScene : public Vx::cFileReadCbCsv {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvbs");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
