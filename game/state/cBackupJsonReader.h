#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "system/JsonWriter.h"

// The list and member readers and writers of the save blocks that keep lists. A list or a
// value of the wrong JSON type is logged with the block's name and skipped, so one damaged
// member never costs the rest of the block.
class cBackupJsonReader {
public:
    explicit cBackupJsonReader(const char* who) : mWho(who) {}

    // The array of a list member, or null: missing (keep false: the caller empties the list)
    // or of the wrong type (logged; keep true: the list keeps what it held).
    const picojson::array* listMember(const picojson::object& object, const char* name, bool& keep) const;

    void readTexts(const picojson::object& object, const char* name, std::vector<std::string>& out) const;
    // Numbers as 32-bit values: the low bits of the integer part; 0 for numbers no 64-bit
    // integer holds.
    void readNumbers(const picojson::object& object, const char* name, std::vector<uint32_t>& out) const;
    // Runs each(element) for every object of the array; other elements are logged.
    template <class Each>
    void eachObject(const picojson::array& array, const char* name, Each each) const {
        for (size_t i = 0; i < array.size(); ++i) {
            if (!array[i].is<picojson::object>()) {
                logNotObject(name, i);
                continue;
            }
            each(array[i].get<picojson::object>());
        }
    }
    // Fills the list with one element per object of the array, each read by read(object, element).
    template <class List, class Read>
    void readObjects(const picojson::object& object, const char* name, List& out, Read read) const {
        bool keep = false;
        const picojson::array* array = listMember(object, name, keep);
        if (keep) return;
        out.clear();
        if (!array) return;
        eachObject(*array, name, [&out, &read](const picojson::object& element) {
            out.emplace_back();
            read(element, out.back());
        });
    }

    // Whether a member may be read as a value: missing members are left alone by the
    // getters, members that are lists or objects are logged and skipped.
    bool isValue(const picojson::object& object, const char* key) const;
    // The getters leave the field as it was when the key is missing or of the wrong type.
    // Texts of integers are read with base detection (decimal, "0x", a leading 0 octal).
    void getU32(uint32_t& out, const picojson::object& object, const char* key) const;
    void getS32(int32_t& out, const picojson::object& object, const char* key) const;
    template <class T>
    void getNarrow(T& out, const picojson::object& object, const char* key) const {
        uint32_t value = 0;
        if (getU32Value(value, object, key)) out = static_cast<T>(value);
    }
    void getFloat(float& out, const picojson::object& object, const char* key) const;
    void getString(std::string& out, const picojson::object& object, const char* key) const;

    // The list writers: texts quoted and numbers bare, one per line, and objects whose
    // members write(element, depth) appends.
    static void writeTexts(std::string& text, const char* name, const std::vector<std::string>& texts,
                           uint8_t depth);
    static void writeNumbers(std::string& text, const char* name, const std::vector<uint32_t>& numbers,
                             uint8_t depth);
    template <class List, class Write>
    static void writeObjects(std::string& text, const char* name, const List& list, uint8_t depth,
                             Write write) {
        Vx::cJsonWriteScopeSqBrace scope(text, name, depth);
        for (size_t i = 0; i < list.size(); ++i) {
            Vx::cJsonWriteScopeBrace element(text, depth + 1, i + 1 == list.size());
            write(list[i], static_cast<uint8_t>(depth + 2));
        }
    }

    const char* getWho() const { return mWho; }

private:
    // A list of plain values: elements of another JSON type are logged and skipped.
    template <class Json, class T, class Convert>
    void readValues(const picojson::object& object, const char* name, std::vector<T>& out, const char* kind,
                    Convert convert) const;
    void logNotObject(const char* name, size_t index) const;
    bool getU32Value(uint32_t& out, const picojson::object& object, const char* key) const;

    const char* mWho;
};
