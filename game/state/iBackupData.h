#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include <picojson.h>

#include "state/sSpec.h"
#include "system/sLogger.h"

// One save block: a snapshot of one part of the live game state that is copied in
// (capture), copied back (apply) and stored as one named member of a save body, an array
// holding one object whose values are all text.
class iBackupData {
public:
    virtual ~iBackupData() = default;

    virtual void capture() = 0;
    // 0, or 1 for a block applied only once the common resources are loaded.
    virtual uint8_t getKind() { return 0; }
    virtual void apply() = 0;
    // Appends the block as one member at the indent level.
    virtual void writeJson(std::string& text, uint8_t indent) = 0;
    // Fills the block from its member of the parsed body's root object; a block whose
    // member is missing or malformed keeps its values.
    virtual void readJson(const picojson::object& root) = 0;

    // The object inside the named block member, or null (with a log line) when the member
    // is missing, is not an array whose first element is an object, or holds a value that
    // is neither text nor a number (the writer never stores anything else, so such a
    // block is damaged and is skipped whole). The members named in arrayMembers are the
    // block's lists: they are left for the block to check, whatever their type.
    static const picojson::object* findObject(const picojson::object& root, const char* name,
                                              std::initializer_list<const char*> arrayMembers = {});

protected:
    // Runs use(part) on the part of the live game state that select picks, under the game
    // state's lock; without a game state (or that part) it warns "<who>: Spec not found"
    // and changes nothing.
    template <class Select, class Use>
    static void withSpecPart(const char* who, Select select, Use use) {
        sSpec* spec = sSpec::get();
        auto* part = spec ? select(*spec) : nullptr;
        if (!part) {
            VX_WARNING("%s: Spec not found", who);
            return;
        }
        Vx::cScopedLock lock(*spec);
        use(*part);
    }

public:
    // The save body of a set of blocks: "{", each block at indent level 1, the closing
    // member "_f" and "}" without a line feed.
    template <class Blocks>
    static std::string toBody(const Blocks& blocks) {
        std::string text = "{\n";
        for (const auto& block : blocks) block->writeJson(text, 1);
        text += "\t\"_f\":0\n}";
        return text;
    }
    // Parses a save body and hands its root object to each block in order. A syntax error,
    // a root that is no object or a block that fails to read is logged at error level as
    // "<setName>: Json parse error : ..." and leaves the blocks (or that block) as they were.
    template <class Blocks>
    static void fromBody(const Blocks& blocks, const char* setName, const char* text, size_t size) {
        picojson::value root;
        if (!parseRoot(setName, text, size, root)) return;
        for (const auto& block : blocks) readBlock(*block, setName, root.get<picojson::object>());
    }

protected:
    // Typed getters for the narrow fields; like the JSON getters they leave the field as
    // it was when the key is missing.
    static void getU8(uint8_t& out, const picojson::object& object, const char* key);
    static void getU16(uint16_t& out, const picojson::object& object, const char* key);

private:
    static bool parseRoot(const char* setName, const char* text, size_t size, picojson::value& root);
    static void readBlock(iBackupData& block, const char* setName, const picojson::object& root);
};
