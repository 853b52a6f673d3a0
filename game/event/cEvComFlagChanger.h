#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"

// Changes game flags the first time the player touches its event: event flags of the game
// state (booleans set, cleared or toggled; 32-bit integers set or added to) and stage flags of
// the current stage. Fires once per life; a copy fires again.
class cEvComFlagChanger : public iEventComponent {
public:
    // One flag change. Its member name in the data is its type's name.
    class iFlag {
    public:
        enum TYPE : uint8_t { TYPE_BOOL = 0, TYPE_S32 = 1, TYPE_BG = 2 };
        // mMode of the on/off kinds.
        enum : uint8_t { MODE_SET = 0, MODE_CLEAR = 1, MODE_TOGGLE = 2 };

        virtual ~iFlag() = default;
        virtual uint8_t getFlagType() const = 0;
        virtual void exec() = 0;
        virtual std::unique_ptr<iFlag> clone() const = 0;
        // The member: its name, an array holding one object with the fields and "mFlagHash".
        void write(std::string& out, uint8_t indent) const;
        // "mFlagHash" and the fields; missing keys keep their values.
        void read(const picojson::object& object);
        virtual void writeFields(std::string& out, uint8_t indent) const;
        virtual void readFields(const picojson::object& object);

        uint32_t mFlagHash = 0;
        uint8_t mMode = 0;
    };
    class cFlagBool : public iFlag {
    public:
        uint8_t getFlagType() const override { return TYPE_BOOL; }
        void exec() override;
        std::unique_ptr<iFlag> clone() const override { return std::make_unique<cFlagBool>(*this); }
    };
    // mMode 0 stores mValue, 1 adds it.
    class cFlagS32 : public iFlag {
    public:
        enum : uint8_t { MODE_STORE = 0, MODE_ADD = 1 };
        uint8_t getFlagType() const override { return TYPE_S32; }
        void exec() override;
        std::unique_ptr<iFlag> clone() const override { return std::make_unique<cFlagS32>(*this); }
        void writeFields(std::string& out, uint8_t indent) const override;
        void readFields(const picojson::object& object) override;

        int32_t mValue = 0;
    };
    // A stage flag of the current stage; the game state's read-only mode does not hold it.
    class cFlagBg : public cFlagBool {
    public:
        uint8_t getFlagType() const override { return TYPE_BG; }
        void exec() override;
        std::unique_ptr<iFlag> clone() const override { return std::make_unique<cFlagBg>(*this); }
    };
    static constexpr const char* kFlagTypeNames[3] = {"Bool", "S32", "Bg"};

    static std::unique_ptr<iEventComponent> make(cEventObject& object);
    // A flag of the type code, or null for a code outside the three.
    static std::unique_ptr<iFlag> createFlag(uint8_t type);

    explicit cEvComFlagChanger(cEventObject* object) : iEventComponent(object) {}
    ~cEvComFlagChanger() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComFlagChanger(*this));
    }
    uint8_t getType() const override { return TYPE_FLAG_CHANGER; }
    bool needsPlayerContact() const override { return true; }
    // Every flag in order on the first frame the player touches the event.
    void update(float dt) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    // Appends one flag per member "Bg", "Bool", "S32" (in that key order); others are skipped.
    void readInternalChild(const picojson::object& object) override;

    std::vector<std::unique_ptr<iFlag>> mFlagList;
    bool mDone = false;

protected:
    cEvComFlagChanger(const cEvComFlagChanger& other);
};
