#pragma once
#include <string>
#include <vector>

#include "file/sSave.h"

namespace Vx {

// The save layer's storage: every save file is an ordinary file, named as its record says
// and without an extension, in the folder "Savedata" under the data root. Files are
// replaced whole through a temporary file (sFile::write), so a crash mid-save leaves the
// previous file as it was. Nothing is kept between calls.
class sSaveWindows : public sSave {
public:
    sSaveWindows() = default;
    ~sSaveWindows() override;

    void readAll(const std::vector<READINFO_T*>& records) override;
    uint8_t read(READINFO_T& record) override;
    bool readRaw(std::string& fullPath, std::vector<uint8_t>& bytes, READINFO_T& record,
                 const std::string& folder) override;
    bool writeRaw(WRITEINFO_T& record, const HEADER_T* header, std::span<const uint8_t> bytes) override;
    bool remove(DELETEINFO_T& record) override;
    bool findInternal(FINDINFO_T& record) override;

    // The save folder relative to the data root, with its separator.
    static const char* getFolder() { return "Savedata/"; }

    // A slot exported as plain JSON: "Savedata/<key>.json" under the data root.
    static std::string getJsonPath(const std::string& key);
    // Writes the text as the key's JSON file, replacing it whole. False when it could not
    // be written (the file manager has logged why).
    static bool exportJson(const std::string& key, const std::string& text);
    // Reads the key's JSON file and makes sure it is a JSON object before anyone queues
    // it. False, with a warning, when the file is missing, unreadable or not valid JSON
    // (an empty file gives false without one); the text is then left empty.
    static bool readImportJson(const std::string& key, std::string& text);
};

}  // namespace Vx
