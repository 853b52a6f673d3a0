#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

// What a parameter block can belong to: a resource element that names it. Blocks ask their
// owner's run-time type for its name.
class iInternalDataOwner {
public:
    virtual ~iInternalDataOwner() = default;
};

// The common base of the parameter blocks that are read from and written to the program's
// JSON text: each block sits in its parent object as the member named by its type name, an
// array whose first element is the block's object.
class iInternalData {
public:
    explicit iInternalData(iInternalDataOwner* owner = nullptr) : mpOwner(owner) {}
    iInternalData(const iInternalData&) = default;
    iInternalData& operator=(const iInternalData&) = default;
    virtual ~iInternalData() = default;

    virtual const char* getTypeName() const = 0;
    // Debug-menu hooks; the base has nothing to show or edit. addDebugMenu appends the ids of
    // the block's items; applyDebugEdit steps one item by step (false for an id the block does
    // not have); printDebugValue prints the item's line with the debug print.
    virtual void addDebugMenu(std::vector<uint32_t>& items) { (void)items; }
    virtual bool applyDebugEdit(uint32_t item, int32_t step) {
        (void)item;
        (void)step;
        return false;
    }
    virtual void printDebugValue(uint32_t item) const;
    // The line printDebugValue prints; empty for an id the block does not have.
    virtual std::string getDebugValueText(uint32_t item) const {
        (void)item;
        return {};
    }
    // One member line per stored value, indented by depth tabs.
    virtual void writeJson(std::string& out, uint8_t depth) const = 0;
    virtual void readJson(const picojson::object& object) = 0;

    // Reads the member named by getTypeName: false when it is absent. A member that is not an
    // array whose first element is an object raises std::runtime_error, as the JSON library
    // does for a value of the wrong type.
    bool readChild(const picojson::object& parent);

    iInternalDataOwner* getOwner() const { return mpOwner; }
    void setOwner(iInternalDataOwner* owner) { mpOwner = owner; }

protected:
    iInternalDataOwner* mpOwner;

public:
    // 0 but in spread blocks, where it holds the block's number.
    uint8_t mFlag = 0;
};
