#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stage/cRCBS_Filter.h"

namespace Vx {
class cModel;
}
class cBgModel;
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

        explicit iData(uint8_t kind) : mDataKind(kind) {}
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
        // getKind's answer, readable without a call.
        const uint8_t mDataKind;
        // The column key of the column that named the material (0: unknown). Equal keys mean
        // equal material names; it travels with mMaterial.
        uint64_t mMaterialKey = 0;

        // The material's index in the model, -1 when it has none of that name (logged). The
        // index found first is kept and checked against the name for each model.
        int32_t resolveMaterial(const Vx::cModel& model, const std::string& modelName);
        // The values into the material at index (a valid one); colours of another code log.
        void writeToMaterial(Vx::cModel& model, int32_t index) const;
        // Code, material, index and values of an item of the same kind, without a call. True
        // when anything but the values changed (the material's key or index).
        bool copyItem(const iData& source);
        // The values a + (b - a) t of two items of this kind; the rest from a. True as copyItem.
        bool copyBlendItem(const iData& a, const iData& b, float t);

    protected:
        iData(const iData&) = default;
    };

    class cDataF32 : public iData {
    public:
        cDataF32() : iData(KIND_F32) {}
        cDataF32(const cDataF32&) = default;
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
        cDataColor(const cDataColor&) = default;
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
    // The same, keeping the models found while the stage's model list keeps its version.
    void apply(tBg& stage, uint64_t listVersion);

    uint8_t mFlags = 0;
    uint8_t mKind = KIND_MODEL;
    std::string mName;
    std::vector<std::unique_ptr<iData>> mData;
    // The column key of the column that named the model (0: unknown); travels with mName.
    uint64_t mNameKey = 0;

private:
    friend class cRCBS_ModelGroup;

    // What the name picked on a stage, kept between applies: found again when the stage, its
    // model list, the name or the wildcard flag changes. Per picked model and item, the index
    // of the first material of the item's name, kept while the model's material list stays.
    struct MATERIAL_CACHE_T {
        const Vx::cModel* mpModel = nullptr;
        const void* mpMaterials = nullptr;
        size_t mCount = 0;
        uint64_t mKey = 0;
        int32_t mFirst = -1;
    };
    struct TARGETS_T {
        const tBg* mpStage = nullptr;
        uint64_t mListVersion = 0;  // no list has version 0
        uint64_t mNameKey = 0;
        uint8_t mFlags = 0;
        std::vector<cBgModel*> mModels;
        std::vector<MATERIAL_CACHE_T> mMaterials;  // mModels.size() x mData.size()
    };
    const std::vector<cBgModel*>& modelTargets(const tBg& stage, uint64_t listVersion);
    int32_t resolveCached(MATERIAL_CACHE_T& cache, iData& item, const Vx::cModel& model);

    TARGETS_T mTargets;
};

class cRCBS_ModelGroup {
public:
    cRCBS_ModelGroup();
    cRCBS_ModelGroup(const cRCBS_ModelGroup& other);
    ~cRCBS_ModelGroup();

    // The group of a row; null when the table has no model or object column.
    static std::unique_ptr<cRCBS_ModelGroup> read(const RCBS_CELLS_T& cells);

    void copyFrom(const cRCBS_ModelGroup& source);
    // copyFrom(a) then blend(b, t), in one pass when the three groups share one layout.
    void copyBlend(const cRCBS_ModelGroup& a, const cRCBS_ModelGroup& b, float t);
    // Only with the same, non-zero number of models; items blend with the item at the same
    // position when both are of one kind.
    void blend(const cRCBS_ModelGroup& target, float t);
    void apply(tBg& stage);
    // Every item's material index set to the source's item's, as copyFrom(source) would set
    // them; false, having changed nothing, when the two groups' layouts differ. With
    // applyFollows the caller promises an apply to a stage next, before anything reads or
    // changes the group: a restore that the apply's replay would undo at once is then left
    // undone, and the apply settles it (as does any other call on the group before it).
    bool restoreIndicesFrom(const cRCBS_ModelGroup& source, bool applyFollows = false);

    // What the models and items hold apart from their values (the models and items themselves,
    // names, keys, flags and material indices) carries a number that no other state of any
    // group has had: the group's own calls take a new one for each change, and give an old one
    // back when they put that state back exactly. Whoever changes mModels or an item from
    // outside must call touch() after.
    uint64_t getWriteCount() const { return mWriteCount; }
    void touch();

    std::vector<std::unique_ptr<cRCBS_Model>> mModels;

private:
    // The same number of models, of items per model and of item kinds.
    bool hasLayoutOf(const cRCBS_ModelGroup& other) const;
    // Writes the material indices of a restore left to the next apply, if one is pending.
    void settle() const;

    // The material writes of the model items, found by one apply and replayed while the
    // stage's model list (by its version), its models' material lists and the items stay as
    // they were.
    struct APPLY_PLAN_T;
    std::unique_ptr<APPLY_PLAN_T> mpPlan;
    // Bumped whenever the models or items are made again.
    uint32_t mShapeCount = 0;
    uint64_t mWriteCount;
    // The last restoreIndicesFrom done item by item: its source, the source's count then
    // and this group's count after it.
    const cRCBS_ModelGroup* mpRestoreSource = nullptr;
    uint64_t mRestoreSourceCount = 0;
    uint64_t mRestoreCount = 0;
};
