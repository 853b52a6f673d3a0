#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "effect/EFT_PARAM_T.h"

namespace Vx {

// One loaded effect file: the group header, the element records in file order and the names
// of the textures it needs. A file comes in two forms with the same content: the record form
// (the records' memory image, beginning with "eft") and a JSON form with one key per field.
// Both readers check what they read and refuse a damaged file with a log line naming it;
// a refused file leaves the chain empty, so it spawns nothing.
class cEftResChain {
public:
    cEftResChain() = default;
    ~cEftResChain() { clear(); }
    cEftResChain(const cEftResChain&) = delete;
    cEftResChain& operator=(const cEftResChain&) = delete;

    // Reads the file through the effect manager's file-data and file-size services; false for
    // a file that is missing or was refused (and for a JSON form without texture list, whose
    // header and records stay).
    bool read(const char* path);
    // The bytes of either form, as read takes them from the file.
    bool readBytes(const uint8_t* bytes, size_t length);
    // The JSON form.
    bool readInternal(const uint8_t* bytes, size_t length);
    // The record form: the header (at least 5 bytes, the first 36 of them kept), the records
    // (each at least 4 bytes; a stored size past the kind's keeps the kind's size, a shorter
    // one the kind's defaults for what it lacks), one count byte and that many NUL-terminated
    // texture names, all inside the input.
    bool readRecords(const uint8_t* bytes, size_t length);
    // Frees the header (unless borrowed), the records and the names.
    void clear();

    // One element object of the JSON form over a new record: the common keys and the texture
    // blocks, then the kind's own keys (readKindKeys). Throws the JSON layer's type error for a
    // value of the wrong shape, which the readers turn into a refused file.
    static void readElement(EFT_ELEMENT_T& record, const picojson::object& object);
    // The keys of the record's kind; each kind adds its case as it joins the program.
    static void readKindKeys(EFT_ELEMENT_T& record, const picojson::object& object);
    // One texture block object.
    static void readTexture(EFT_TEXTURE_T& texture, const picojson::object& object);

    const EFT_GROUP_T* getHeader() const { return mpHeader; }
    const std::vector<EftParamPtr>& getRecords() const { return mRecords; }
    std::vector<EftParamPtr>& getRecords() { return mRecords; }
    const std::vector<std::string>& getTextureNames() const { return mTextureNames; }
    const std::string& getPath() const { return mPath; }
    uint32_t getPathHash() const { return mPathHash; }
    // Why the last read failed, as it was logged; empty after a read that succeeded.
    const std::string& getLastError() const { return mLastError; }

    // A header the caller keeps alive; clear leaves it alone.
    void borrowHeader(EFT_GROUP_T* header);
    // A header owned by the chain, with its defaults when none is given.
    void setHeader(const EFT_GROUP_T* header = nullptr);
    void addRecord(EftParamPtr record) { mRecords.push_back(std::move(record)); }
    void addTextureName(std::string name) { mTextureNames.push_back(std::move(name)); }

private:
    bool readJson(const picojson::value& root);
    // Logs the reason with the path and empties the chain.
    bool refuse(const char* reason);
    // Keeps the text of a logged failure for getLastError.
    bool fail(std::string text);

    EFT_GROUP_T* mpHeader = nullptr;
    bool mbBorrowed = false;
    std::vector<EftParamPtr> mRecords;
    std::vector<std::string> mTextureNames;
    std::string mPath;
    uint32_t mPathHash = 0;
    std::string mLastError;
};

}  // namespace Vx
