#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/cRCBS_Filter.h"

namespace Vx {
class cModel;
}
class iBgObject;
class tBg;

// Material values of one named model (kind 0) or stage object (kind 1), from the row's
// "Model~<name>~<material>~<code>" and "Bgobj~<name>~<code>" columns.
class cRCBS_Model {
public:
    enum KIND : uint8_t { KIND_MODEL = 0, KIND_OBJECT = 1 };
    // The name piece ended with "*": the values go to every model or object whose name holds
    // the name.
    static constexpr uint8_t FLAG_WILDCARD = 0x01;

    enum CODE : uint8_t {
        CODE_ROUGHNESS = 0,
        CODE_FRESNEL = 1,
        CODE_MATERIAL_COLOR = 2,
        CODE_SPECULAR_COLOR = 3,
        CODE_EX_DATA = 4,
        CODE_UNKNOWN = 255,
    };

    class iData {
    public:
        enum DATA_KIND : uint8_t { KIND_F32 = 0, KIND_COLOR = 1 };

        virtual ~iData() = default;
        virtual uint8_t getKind() const = 0;
        // Toward an item of the same kind.
        virtual void blend(const iData& target, float t) = 0;
        virtual void applyToObject(iBgObject& object) const = 0;
        // The model's name is only for the log lines.
        virtual void applyToModel(Vx::cModel& model, const std::string& modelName) = 0;
        virtual std::unique_ptr<iData> clone() const = 0;
        // Code, material, index and values of an item of the same kind.
        virtual void copyFrom(const iData& source) = 0;

        uint8_t mCode = CODE_UNKNOWN;
        std::string mMaterial;  // empty for stage objects
        int32_t mMaterialIndex = -1;

    protected:
        // The material's index in the model, -1 when it has none of that name (logged). The
        // index found first is kept and checked against the name for each model.
        int32_t resolveMaterial(const Vx::cModel& model, const std::string& modelName);
    };

    class cDataF32 : public iData {
    public:
        uint8_t getKind() const override { return KIND_F32; }
        void blend(const iData& target, float t) override;
        void applyToObject(iBgObject&) const override {}
        void applyToModel(Vx::cModel& model, const std::string& modelName) override;
        std::unique_ptr<iData> clone() const override { return std::make_unique<cDataF32>(*this); }
        void copyFrom(const iData& source) override;

        float mValue = 0.0f;
        uint8_t mSubIndex = 0;
    };

    // R, G, B, A; NaN components are not written.
    class cDataColor : public iData {
    public:
        cDataColor();
        uint8_t getKind() const override { return KIND_COLOR; }
        void blend(const iData& target, float t) override;
        void applyToObject(iBgObject& object) const override;
        void applyToModel(Vx::cModel& model, const std::string& modelName) override;
        std::unique_ptr<iData> clone() const override { return std::make_unique<cDataColor>(*this); }
        void copyFrom(const iData& source) override;

        float mColor[4];
    };

    cRCBS_Model() = default;
    cRCBS_Model(const cRCBS_Model& other);

    // The code of a column's code piece: the first word of the table it holds, with the
    // sub-index of the extra-data words; CODE_UNKNOWN when it holds none.
    static uint8_t parseCode(const std::string& piece, uint8_t& subIndex);

    // Every matching model or object of the stage gets every item.
    void apply(tBg& stage);

    uint8_t mFlags = 0;
    uint8_t mKind = KIND_MODEL;
    std::string mName;
    std::vector<std::unique_ptr<iData>> mData;
};

class cRCBS_ModelGroup {
public:
    cRCBS_ModelGroup() = default;
    cRCBS_ModelGroup(const cRCBS_ModelGroup& other);

    // The group of a row; null when the table has no model or object column.
    static std::unique_ptr<cRCBS_ModelGroup> read(const RCBS_CELLS_T& cells);

    void copyFrom(const cRCBS_ModelGroup& source);
    // Only with the same, non-zero number of models; items blend with the item at the same
    // position when both are of one kind.
    void blend(const cRCBS_ModelGroup& target, float t);
    void apply(tBg& stage);

    std::vector<std::unique_ptr<cRCBS_Model>> mModels;
};
