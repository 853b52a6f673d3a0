#pragma once
#include <cstdint>
#include <string>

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
    // Debug-menu hooks; the base has nothing to show or edit.
    virtual void addDebugMenu() {}
    virtual bool applyDebugEdit() { return true; }
    virtual void printDebugValue() const {}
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
    uint8_t mFlag = 0;
};
