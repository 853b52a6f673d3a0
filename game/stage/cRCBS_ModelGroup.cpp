#include "stage/cRCBS_ModelGroup.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/cModel.h"
#include "stage/iBgObject.h"
#include "stage/iBoMaterial.h"
#include "stage/tBg.h"
#include "system/sLogger.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Where the scene values live in a material's parameter block (floats from byte 36): vector 2
// is the specular colour, scalars 1 and 2 roughness and Fresnel, and the shader parameters
// p0 to p2 the extra data.
constexpr uint32_t kSpecularParam = 4;
constexpr uint32_t kRoughnessParam = 8;
constexpr uint32_t kFresnelParam = 9;

struct CODE_WORD_T {
    const char* mWord;
    uint8_t mCode;
    uint8_t mSubIndex;
};
constexpr CODE_WORD_T kCodeWords[] = {
    {"Roughness", cRCBS_Model::CODE_ROUGHNESS, 0},
    {"Fresnel", cRCBS_Model::CODE_FRESNEL, 0},
    {"MaterialColor", cRCBS_Model::CODE_MATERIAL_COLOR, 0},
    {"SpecularColor", cRCBS_Model::CODE_SPECULAR_COLOR, 0},
    {"ExData", cRCBS_Model::CODE_EX_DATA, 0},
    {"MaskThreshold", cRCBS_Model::CODE_EX_DATA, 0},
    {"SmoothRange", cRCBS_Model::CODE_EX_DATA, 1},
    {"MaskOffset", cRCBS_Model::CODE_EX_DATA, 2},
};

bool isColorCode(uint8_t code) {
    return code == cRCBS_Model::CODE_MATERIAL_COLOR || code == cRCBS_Model::CODE_SPECULAR_COLOR;
}

std::vector<std::string> splitPieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    while (from <= text.size()) {
        size_t at = text.find('~', from);
        if (at == std::string::npos) at = text.size();
        if (at > from) pieces.emplace_back(text, from, at - from);
        from = at + 1;
    }
    return pieces;
}

// The component a colour column fills: its code piece's ending "_R", "_G", "_B" or "_A".
int componentOf(const std::string& code) {
    if (code.size() < 2 || code[code.size() - 2] != '_') return -1;
    switch (code.back()) {
        case 'R':
            return 0;
        case 'G':
            return 1;
        case 'B':
            return 2;
        case 'A':
            return 3;
        default:
            return -1;
    }
}

// Write counts come from one sequence for all groups, so that no two states of any groups
// share one, even of a group made where another was.
uint64_t freshWriteCount() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void writeComponents(const float (&color)[4], float* out) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isnan(color[i])) out[i] = color[i];
    }
}

// writeComponents on four floats at once: a NaN component keeps the one there.
void writeColorComponents(const float* color, float* out) {
#if defined(__SSE2__)
    const __m128 value = _mm_loadu_ps(color);
    const __m128 nan = _mm_cmpunord_ps(value, value);
    _mm_storeu_ps(out, _mm_or_ps(_mm_and_ps(nan, _mm_loadu_ps(out)), _mm_andnot_ps(nan, value)));
#else
    for (int i = 0; i < 4; ++i) {
        if (!std::isnan(color[i])) out[i] = color[i];
    }
#endif
}

// out = a + (b - a) t for four floats, the steps of copyBlendItem.
void lerpFour(float* out, const float* a, const float* b, float t) {
#if defined(__SSE2__)
    const __m128 va = _mm_loadu_ps(a);
    _mm_storeu_ps(out, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b), va), _mm_set1_ps(t))));
#else
    for (int i = 0; i < 4; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
#endif
}

}  // namespace

// --- items ---

int32_t cRCBS_Model::iData::resolveMaterial(const Vx::cModel& model, const std::string& modelName) {
    const auto& materials = model.mMaterials;
    const bool cached = mMaterialIndex >= 0 && static_cast<size_t>(mMaterialIndex) < materials.size() &&
                        materials[static_cast<size_t>(mMaterialIndex)].mName.view() == mMaterial;
    if (cached) return mMaterialIndex;
    for (size_t i = 0; i < materials.size(); ++i) {
        if (materials[i].mName.view() == mMaterial) {
            if (mMaterialIndex < 0) mMaterialIndex = static_cast<int32_t>(i);
            return static_cast<int32_t>(i);
        }
    }
    VX_ERROR("cRCBS_Model::iData::apply : Material not found (%s:%s)", modelName.c_str(), mMaterial.c_str());
    return -1;
}

void cRCBS_Model::iData::writeToMaterial(Vx::cModel& model, int32_t index) const {
    Vx::cModel::MATERIAL_SB_T& material = model.mMaterials[static_cast<size_t>(index)];
    if (mDataKind == KIND_F32) {
        const auto& item = static_cast<const cDataF32&>(*this);
        Vx::cModel::PARAM_BLOCK_T& param = material.mParam;
        switch (mCode) {
            case CODE_ROUGHNESS:
                param.mParams[kRoughnessParam] = item.mValue;
                break;
            case CODE_FRESNEL:
                param.mParams[kFresnelParam] = item.mValue;
                break;
            case CODE_EX_DATA:
                if (item.mSubIndex < 3) param.mVectors[0][item.mSubIndex] = item.mValue;
                break;
            default:
                break;
        }
        return;
    }
    const auto& item = static_cast<const cDataColor&>(*this);
    switch (mCode) {
        case CODE_MATERIAL_COLOR:
            writeComponents(item.mColor, material.mColor);
            break;
        case CODE_SPECULAR_COLOR:
            writeComponents(item.mColor, &material.mParam.mParams[kSpecularParam]);
            break;
        default:
            VX_WARNING("cRCBS_Model::cDataColor::getData (Model): Code error (%d)", mCode);
            break;
    }
}

bool cRCBS_Model::iData::copyItem(const iData& source) {
    // Without a key the names and sub-indices are not compared: taken as changed.
    const bool changed = mMaterialKey == 0 || mMaterialKey != source.mMaterialKey ||
                         mMaterialIndex != source.mMaterialIndex || mCode != source.mCode;
    mCode = source.mCode;
    // Equal keys name one column of one table, so the names are equal already.
    if (mMaterialKey == 0 || mMaterialKey != source.mMaterialKey) mMaterial = source.mMaterial;
    mMaterialKey = source.mMaterialKey;
    mMaterialIndex = source.mMaterialIndex;
    if (mDataKind == KIND_F32) {
        auto& item = static_cast<cDataF32&>(*this);
        const auto& from = static_cast<const cDataF32&>(source);
        item.mValue = from.mValue;
        item.mSubIndex = from.mSubIndex;
    } else {
        auto& item = static_cast<cDataColor&>(*this);
        const auto& from = static_cast<const cDataColor&>(source);
        for (int i = 0; i < 4; ++i) item.mColor[i] = from.mColor[i];
    }
    return changed;
}

bool cRCBS_Model::iData::copyBlendItem(const iData& a, const iData& b, float t) {
    const bool changed = copyItem(a);
    // The same arithmetic as blend after a copy: a + (b - a) t, NaN staying NaN.
    if (mDataKind == KIND_F32) {
        auto& item = static_cast<cDataF32&>(*this);
        item.mValue += (static_cast<const cDataF32&>(b).mValue - item.mValue) * t;
    } else {
        auto& item = static_cast<cDataColor&>(*this);
        const auto& to = static_cast<const cDataColor&>(b);
        for (int i = 0; i < 4; ++i) item.mColor[i] += (to.mColor[i] - item.mColor[i]) * t;
    }
    return changed;
}

void cRCBS_Model::cDataF32::blend(const iData& target, float t) {
    const auto& other = static_cast<const cDataF32&>(target);
    mValue += (other.mValue - mValue) * t;
}

void cRCBS_Model::cDataF32::applyToModel(Vx::cModel& model, const std::string& modelName) {
    const int32_t index = resolveMaterial(model, modelName);
    if (index >= 0) writeToMaterial(model, index);
}

void cRCBS_Model::cDataF32::copyFrom(const iData& source) {
    const auto& other = static_cast<const cDataF32&>(source);
    mCode = other.mCode;
    mMaterial = other.mMaterial;
    mMaterialKey = other.mMaterialKey;
    mMaterialIndex = other.mMaterialIndex;
    mValue = other.mValue;
    mSubIndex = other.mSubIndex;
}

cRCBS_Model::cDataColor::cDataColor() : iData(KIND_COLOR), mColor{kNaN, kNaN, kNaN, kNaN} {}

void cRCBS_Model::cDataColor::blend(const iData& target, float t) {
    const auto& other = static_cast<const cDataColor&>(target);
    // A component this row leaves unset stays unset (NaN stays NaN).
    for (int i = 0; i < 4; ++i) mColor[i] += (other.mColor[i] - mColor[i]) * t;
}

void cRCBS_Model::cDataColor::applyToObject(iBgObject& object) const {
    if (mCode != CODE_MATERIAL_COLOR) {
        VX_WARNING("cRCBS_Model::cDataColor::getData (BgObject): Code error (%d)", mCode);
        return;
    }
    if (!object.mpMaterial) return;
    Vx::ColorF& color = object.mpMaterial->mColor;
    float values[4] = {color.r, color.g, color.b, color.a};
    writeComponents(mColor, values);
    color = Vx::ColorF(values[0], values[1], values[2], values[3]);
}

void cRCBS_Model::cDataColor::applyToModel(Vx::cModel& model, const std::string& modelName) {
    const int32_t index = resolveMaterial(model, modelName);
    if (index >= 0) writeToMaterial(model, index);
}

void cRCBS_Model::cDataColor::copyFrom(const iData& source) {
    const auto& other = static_cast<const cDataColor&>(source);
    mCode = other.mCode;
    mMaterial = other.mMaterial;
    mMaterialKey = other.mMaterialKey;
    mMaterialIndex = other.mMaterialIndex;
    for (int i = 0; i < 4; ++i) mColor[i] = other.mColor[i];
}

// --- models ---

cRCBS_Model::cRCBS_Model(const cRCBS_Model& other)
    : mFlags(other.mFlags), mKind(other.mKind), mName(other.mName), mNameKey(other.mNameKey) {
    mData.reserve(other.mData.size());
    for (const std::unique_ptr<iData>& item : other.mData) mData.push_back(item->clone());
}

uint8_t cRCBS_Model::parseCode(const std::string& piece, uint8_t& subIndex) {
    subIndex = 0;
    for (const CODE_WORD_T& word : kCodeWords) {
        if (piece.find(word.mWord) != std::string::npos) {
            subIndex = word.mSubIndex;
            return word.mCode;
        }
    }
    return CODE_UNKNOWN;
}

const std::vector<cBgModel*>& cRCBS_Model::modelTargets(const tBg& stage, uint64_t version) {
    TARGETS_T& t = mTargets;
    if (mNameKey != 0 && t.mpStage == &stage && t.mListVersion == version && t.mNameKey == mNameKey &&
        t.mFlags == mFlags)
        return t.mModels;
    t.mpStage = &stage;
    t.mListVersion = version;
    t.mNameKey = mNameKey;
    t.mFlags = mFlags;
    t.mModels.clear();
    t.mMaterials.clear();
    // A wildcard name takes every model whose path holds it, a plain one the first such
    // (as tBg::findModelByName does).
    const bool wildcard = (mFlags & FLAG_WILDCARD) != 0;
    for (const std::shared_ptr<cBgModel>& model : stage.getModels()) {
        if (model->getPath().find(mName) == std::string::npos) continue;
        t.mModels.push_back(model.get());
        if (!wildcard) break;
    }
    return t.mModels;
}

int32_t cRCBS_Model::resolveCached(MATERIAL_CACHE_T& cache, iData& item, const Vx::cModel& model) {
    const auto& materials = model.mMaterials;
    if (item.mMaterialKey == 0) return item.resolveMaterial(model, mName);
    if (cache.mpModel != &model || cache.mpMaterials != materials.data() || cache.mCount != materials.size() ||
        cache.mKey != item.mMaterialKey) {
        cache.mpModel = &model;
        cache.mpMaterials = materials.data();
        cache.mCount = materials.size();
        cache.mKey = item.mMaterialKey;
        cache.mFirst = -1;
        for (size_t i = 0; i < materials.size(); ++i) {
            if (materials[i].mName.view() == item.mMaterial) {
                cache.mFirst = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // A kept index other than the first match is checked by name, as resolveMaterial does.
    if (item.mMaterialIndex >= 0 && item.mMaterialIndex != cache.mFirst) return item.resolveMaterial(model, mName);
    if (cache.mFirst < 0) return item.resolveMaterial(model, mName);
    item.mMaterialIndex = cache.mFirst;
    return cache.mFirst;
}

void cRCBS_Model::apply(tBg& stage, uint64_t listVersion) {
    if (mKind != KIND_MODEL) {
        apply(stage);
        return;
    }
    const std::vector<cBgModel*>& targets = modelTargets(stage, listVersion);
    const size_t items = mData.size();
    if (mTargets.mMaterials.size() != targets.size() * items) mTargets.mMaterials.assign(targets.size() * items, {});
    for (size_t k = 0; k < targets.size(); ++k) {
        Vx::cModel* model = targets[k]->getModel();
        if (!model) continue;
        for (size_t j = 0; j < items; ++j) {
            iData& item = *mData[j];
            const int32_t index = resolveCached(mTargets.mMaterials[k * items + j], item, *model);
            if (index >= 0) item.writeToMaterial(*model, index);
        }
    }
}

void cRCBS_Model::apply(tBg& stage) {
    const bool wildcard = (mFlags & FLAG_WILDCARD) != 0;
    if (mKind == KIND_MODEL) {
        auto applyTo = [this](Vx::cModel* model) {
            if (!model) return;
            for (const std::unique_ptr<iData>& item : mData) item->applyToModel(*model, mName);
        };
        if (wildcard) {
            for (const std::shared_ptr<cBgModel>& model : stage.getModels()) {
                if (model->getPath().find(mName) != std::string::npos) applyTo(model->getModel());
            }
        } else if (cBgModel* model = stage.findModelByName(mName)) {
            applyTo(model->getModel());
        }
        return;
    }
    if (wildcard) {
        for (const std::unique_ptr<iBgObject>& object : stage.getObjects()) {
            if (object->getName().find(mName) == std::string::npos) continue;
            for (const std::unique_ptr<iData>& item : mData) item->applyToObject(*object);
        }
    } else if (iBgObject* object = stage.findBgObject(mName)) {
        for (const std::unique_ptr<iData>& item : mData) item->applyToObject(*object);
    }
}

// --- the group ---

struct cRCBS_ModelGroup::APPLY_PLAN_T {
    // What the plan was made for; any change makes it again.
    struct MODEL_T {
        const cRCBS_Model* mpModel;
        uint64_t mNameKey;
        uint8_t mFlags;
        uint8_t mKind;
        size_t mItemCount;
        size_t mFirstTarget;
        size_t mTargetCount;
        size_t mFirstItem;
    };
    // A stage model's model never changes while the model lives, and the list version keeps
    // it alive: only the model's material list is checked.
    struct TARGET_T {
        const Vx::cModel* mpModel;
        const Vx::cModel::MATERIAL_SB_T* mpBegin;
        const Vx::cModel::MATERIAL_SB_T* mpEnd;

        bool holds() const {
            if (!mpModel) return true;
            const auto& materials = mpModel->mMaterials;
            return materials.data() == mpBegin && std::to_address(materials.end()) == mpEnd;
        }
    };
    struct ITEM_T {
        cRCBS_Model::iData* mpItem;
        uint64_t mKey;
        uint8_t mCode;
        uint8_t mSubIndex;
        int32_t mIndexBefore;
        int32_t mIndexAfter;
    };
    // One float into a material.
    struct WRITE_T {
        float* mpTo;
        const float* mpFrom;
    };
    // A line the apply logs each time: a material not found, or a colour of another code.
    struct LOG_T {
        const cRCBS_Model* mpModel;
        const cRCBS_Model::iData* mpItem;
        bool mbMaterial;
    };

    bool mbValid = false;
    // Every item ends the apply with the material index it began with: a replay and the
    // restore before it then have no index to write.
    bool mbIndicesKept = false;
    // Some models are stage objects, found by name on each apply.
    bool mbHasObjects = false;
    // A restore left to the next apply (restoreIndicesFrom): the items hold the indices the
    // plan's apply ended with, standing for the ones it began with.
    bool mbRestorePending = false;
    // The group's write counts of the states before and after the apply the plan replays:
    // before, the group is as the plan was made for, but for the target checks.
    uint64_t mCountBefore = 0;
    uint64_t mCountAfter = 0;
    const tBg* mpStage = nullptr;
    uint64_t mListVersion = 0;
    uint32_t mShapeCount = 0;
    std::vector<MODEL_T> mModels;
    std::vector<TARGET_T> mTargets;
    std::vector<ITEM_T> mItems;
    // Plain floats, and colour components (a NaN one is not written), each in apply order.
    // Plain values go to roughness, Fresnel and the extra data, colours to the material colour
    // and the specular colour: the two lists never write the same float, so replaying one
    // after the other ends as the apply did.
    std::vector<WRITE_T> mWrites;
    // Colours, four components from each pointer.
    std::vector<WRITE_T> mColorWrites;
    std::vector<LOG_T> mLogs;

    // The last copyBlend done item by item between three distinct groups, with the layouts
    // alike: the group's write counts before and after it, and its two sources with theirs.
    // From the same states the same call ends in the same state, so it takes that count back
    // and needs no layout check.
    struct BLEND_MEMO_T {
        // One value float of an item and the floats of the two sources it blends between.
        struct VALUE_T {
            float* mpTo;
            const float* mpA;
            const float* mpB;
        };
        struct INDEX_T {
            int32_t* mpTo;
            const int32_t* mpFrom;
        };

        bool mbValid = false;
        // The first source differed from the group only in material indices: the call again
        // writes just those and the values, through the lists.
        bool mbIndicesOnly = false;
        uint64_t mCountBefore = 0;
        uint64_t mCountAfter = 0;
        const cRCBS_ModelGroup* mpFrom = nullptr;
        uint64_t mFromCount = 0;
        const cRCBS_ModelGroup* mpTo = nullptr;
        uint64_t mToCount = 0;
        // Fixed room, so that no frame allocates; a group with more goes item by item.
        static constexpr size_t kMaxValues = 32;
        static constexpr size_t kMaxColors = 16;
        static constexpr size_t kMaxIndices = 32;
        std::array<VALUE_T, kMaxValues> mValues;
        // Colours: four floats from each pointer.
        std::array<VALUE_T, kMaxColors> mColors;
        std::array<INDEX_T, kMaxIndices> mIndices;
        size_t mValueCount = 0;
        size_t mColorCount = 0;
        size_t mIndexCount = 0;
    };
    BLEND_MEMO_T mBlend;

    // The group's apply when the plan may not hold: replays it if it does, else applies item
    // by item and makes the plan again.
    [[gnu::noinline]] static void applyAndKeep(cRCBS_ModelGroup& group, tBg& stage, uint64_t listVersion);

    bool holds(const cRCBS_ModelGroup& group, const tBg& stage) const;
    // The stage's models still hold the material lists the writes point into.
    bool targetsHold() const;
    // indicesInPlace: the items hold the indices the apply ends with already.
    void replay(bool indicesInPlace) const;
};

bool cRCBS_ModelGroup::APPLY_PLAN_T::holds(const cRCBS_ModelGroup& group, const tBg& stage) const {
    if (!mbValid || mpStage != &stage || mListVersion != stage.getModelListVersion() || mShapeCount != group.mShapeCount ||
        mModels.size() != group.mModels.size())
        return false;
    // The plan's items and targets lie model after model in the group's order.
    const std::unique_ptr<cRCBS_Model>* models = group.mModels.data();
    const ITEM_T* item = mItems.data();
    const TARGET_T* target = mTargets.data();
    for (const MODEL_T& kept : mModels) {
        const cRCBS_Model& model = **models++;
        if (kept.mpModel != &model || kept.mNameKey != model.mNameKey || kept.mFlags != model.mFlags ||
            kept.mKind != model.mKind || kept.mItemCount != model.mData.size())
            return false;
        if (model.mKind != cRCBS_Model::KIND_MODEL) continue;
        // A plan is only made with every item's column key set, and one column of one table
        // has one code and sub-index: an equal key stands for them too.
        const std::unique_ptr<cRCBS_Model::iData>* data = model.mData.data();
        for (const ITEM_T* end = item + kept.mItemCount; item != end; ++item, ++data) {
            const cRCBS_Model::iData& now = **data;
            if (item->mpItem != &now || item->mKey != now.mMaterialKey || item->mIndexBefore != now.mMaterialIndex)
                return false;
        }
        for (const TARGET_T* end = target + kept.mTargetCount; target != end; ++target) {
            if (!target->holds()) return false;
        }
    }
    return true;
}

bool cRCBS_ModelGroup::APPLY_PLAN_T::targetsHold() const {
    for (const TARGET_T& target : mTargets) {
        if (!target.holds()) return false;
    }
    return true;
}

void cRCBS_ModelGroup::APPLY_PLAN_T::replay(bool indicesInPlace) const {
    for (const WRITE_T& write : mWrites) *write.mpTo = *write.mpFrom;
    for (const WRITE_T& write : mColorWrites) writeColorComponents(write.mpFrom, write.mpTo);
    // A replay starts from the state the plan began with, so kept indices are in place.
    if (!mbIndicesKept && !indicesInPlace) {
        for (const ITEM_T& item : mItems) item.mpItem->mMaterialIndex = item.mIndexAfter;
    }
    for (const LOG_T& line : mLogs) {
        if (line.mbMaterial) {
            VX_ERROR("cRCBS_Model::iData::apply : Material not found (%s:%s)", line.mpModel->mName.c_str(),
                     line.mpItem->mMaterial.c_str());
        } else {
            VX_WARNING("cRCBS_Model::cDataColor::getData (Model): Code error (%d)", line.mpItem->mCode);
        }
    }
}

cRCBS_ModelGroup::cRCBS_ModelGroup() : mWriteCount(freshWriteCount()) {}

cRCBS_ModelGroup::~cRCBS_ModelGroup() = default;

void cRCBS_ModelGroup::touch() {
    mWriteCount = freshWriteCount();
}

void cRCBS_ModelGroup::settle() const {
    APPLY_PLAN_T* plan = mpPlan.get();
    if (!plan || !plan->mbRestorePending) return;
    plan->mbRestorePending = false;
    for (const APPLY_PLAN_T::ITEM_T& item : plan->mItems) item.mpItem->mMaterialIndex = item.mIndexBefore;
}

cRCBS_ModelGroup::cRCBS_ModelGroup(const cRCBS_ModelGroup& other) : mWriteCount(freshWriteCount()) {
    other.settle();
    mModels.reserve(other.mModels.size());
    for (const std::unique_ptr<cRCBS_Model>& model : other.mModels)
        mModels.push_back(std::make_unique<cRCBS_Model>(*model));
}

std::unique_ptr<cRCBS_ModelGroup> cRCBS_ModelGroup::read(const RCBS_CELLS_T& cells) {
    std::unique_ptr<cRCBS_ModelGroup> group;
    const std::vector<std::string>& header = cells.mTable.getHeader();
    for (size_t column = 0; column < header.size(); ++column) {
        const std::string& name = header[column];
        uint8_t kind;
        if (name.starts_with("Model~")) {
            kind = cRCBS_Model::KIND_MODEL;
        } else if (name.starts_with("Bgobj~")) {
            kind = cRCBS_Model::KIND_OBJECT;
        } else {
            continue;
        }
        if (!group) group = std::make_unique<cRCBS_ModelGroup>();
        const std::vector<std::string> pieces = splitPieces(name);
        const size_t wanted = kind == cRCBS_Model::KIND_MODEL ? 4 : 3;
        if (pieces.size() != wanted) {
            VX_ERROR("ResourceCsvBgScene : Model Analyze : Wrong Cell (%s)",
                     pieces.empty() ? "" : pieces.front().c_str());
            continue;
        }
        const std::string& code = pieces.back();
        uint8_t subIndex = 0;
        const uint8_t value = cRCBS_Model::parseCode(code, subIndex);
        if (value == cRCBS_Model::CODE_UNKNOWN) {
            VX_ERROR("ResourceCsvBgScene : Model Analyze : Unknown Code (%s : %s)", name.c_str(),
                     code.c_str());
            continue;
        }

        // A name ending in "*" is stored without it, so it never matches a stored name and
        // each such column makes a model of its own.
        const std::string& modelName = pieces[1];
        cRCBS_Model* model = nullptr;
        for (const std::unique_ptr<cRCBS_Model>& existing : group->mModels) {
            if (existing->mKind == kind && existing->mName == modelName) {
                model = existing.get();
                break;
            }
        }
        if (!model) {
            auto created = std::make_unique<cRCBS_Model>();
            created->mKind = kind;
            created->mNameKey = cells.columnKey(column);
            if (modelName.ends_with('*')) {
                created->mFlags |= cRCBS_Model::FLAG_WILDCARD;
                created->mName = modelName.substr(0, modelName.size() - 1);
            } else {
                created->mName = modelName;
            }
            model = created.get();
            group->mModels.push_back(std::move(created));
        }

        const std::string material = kind == cRCBS_Model::KIND_MODEL ? pieces[2] : std::string();
        const float number =
            static_cast<float>(std::atof(cells.mRow.getCell(static_cast<int32_t>(column)).c_str()));
        if (!isColorCode(value)) {
            auto item = std::make_unique<cRCBS_Model::cDataF32>();
            item->mCode = value;
            item->mMaterial = material;
            item->mMaterialKey = cells.columnKey(column);
            item->mValue = number;
            item->mSubIndex = subIndex;
            model->mData.push_back(std::move(item));
            continue;
        }
        cRCBS_Model::cDataColor* color = nullptr;
        for (const std::unique_ptr<cRCBS_Model::iData>& item : model->mData) {
            if (item->getKind() == cRCBS_Model::iData::KIND_COLOR && item->mCode == value &&
                item->mMaterial == material) {
                color = static_cast<cRCBS_Model::cDataColor*>(item.get());
                break;
            }
        }
        if (!color) {
            auto item = std::make_unique<cRCBS_Model::cDataColor>();
            item->mCode = value;
            item->mMaterial = material;
            item->mMaterialKey = cells.columnKey(column);
            color = item.get();
            model->mData.push_back(std::move(item));
        }
        const int component = componentOf(code);
        if (component >= 0) color->mColor[component] = number;
    }
    if (group) group->touch();
    return group;
}

bool cRCBS_ModelGroup::hasLayoutOf(const cRCBS_ModelGroup& other) const {
    if (mModels.size() != other.mModels.size()) return false;
    for (size_t i = 0; i < mModels.size(); ++i) {
        const auto& own = mModels[i]->mData;
        const auto& theirs = other.mModels[i]->mData;
        if (own.size() != theirs.size()) return false;
        for (size_t k = 0; k < own.size(); ++k) {
            if (own[k]->mDataKind != theirs[k]->mDataKind) return false;
        }
    }
    return true;
}

void cRCBS_ModelGroup::copyFrom(const cRCBS_ModelGroup& source) {
    settle();
    source.settle();
    if (hasLayoutOf(source)) {
        bool changed = false;
        for (size_t i = 0; i < mModels.size(); ++i) {
            cRCBS_Model& model = *mModels[i];
            const cRCBS_Model& from = *source.mModels[i];
            changed |= model.mFlags != from.mFlags;
            model.mFlags = from.mFlags;
            for (size_t k = 0; k < model.mData.size(); ++k)
                changed |= model.mData[k]->copyItem(*from.mData[k]);
        }
        if (changed) touch();
        return;
    }
    ++mShapeCount;
    touch();
    if (mModels.size() != source.mModels.size()) {
        mModels.clear();
        for (const std::unique_ptr<cRCBS_Model>& from : source.mModels) {
            auto model = std::make_unique<cRCBS_Model>();
            model->mKind = from->mKind;
            model->mName = from->mName;
            model->mNameKey = from->mNameKey;
            mModels.push_back(std::move(model));
        }
    }
    for (size_t i = 0; i < mModels.size(); ++i) {
        cRCBS_Model& model = *mModels[i];
        const cRCBS_Model& from = *source.mModels[i];
        model.mFlags = from.mFlags;
        bool sameShape = model.mData.size() == from.mData.size();
        for (size_t k = 0; sameShape && k < model.mData.size(); ++k)
            sameShape = model.mData[k]->mDataKind == from.mData[k]->mDataKind;
        if (sameShape) {
            for (size_t k = 0; k < model.mData.size(); ++k) model.mData[k]->copyItem(*from.mData[k]);
        } else {
            model.mData.clear();
            for (const std::unique_ptr<cRCBS_Model::iData>& item : from.mData)
                model.mData.push_back(item->clone());
        }
    }
}

void cRCBS_ModelGroup::copyBlend(const cRCBS_ModelGroup& a, const cRCBS_ModelGroup& b, float t) {
    settle();
    a.settle();
    b.settle();
    const bool distinct = this != &a && this != &b && &a != &b;
    APPLY_PLAN_T::BLEND_MEMO_T* memo = nullptr;
    if (distinct && !mModels.empty()) {
        if (!mpPlan) mpPlan = std::make_unique<APPLY_PLAN_T>();
        memo = &mpPlan->mBlend;
    }
    const bool again = memo && memo->mbValid && memo->mCountBefore == mWriteCount && memo->mpFrom == &a &&
                       memo->mFromCount == a.mWriteCount && memo->mpTo == &b &&
                       memo->mToCount == b.mWriteCount;
    if (!again && (mModels.empty() || !hasLayoutOf(a) || !hasLayoutOf(b))) {
        copyFrom(a);
        blend(b, t);
        return;
    }
    if (again && memo->mbIndicesOnly) {
        for (size_t i = 0; i < memo->mIndexCount; ++i) *memo->mIndices[i].mpTo = *memo->mIndices[i].mpFrom;
        // a + (b - a) t, as copyBlendItem.
        for (size_t i = 0; i < memo->mValueCount; ++i) {
            const APPLY_PLAN_T::BLEND_MEMO_T::VALUE_T& value = memo->mValues[i];
            *value.mpTo = *value.mpA + (*value.mpB - *value.mpA) * t;
        }
        for (size_t i = 0; i < memo->mColorCount; ++i) {
            const APPLY_PLAN_T::BLEND_MEMO_T::VALUE_T& color = memo->mColors[i];
            lerpFour(color.mpTo, color.mpA, color.mpB, t);
        }
        mWriteCount = memo->mCountAfter;
        return;
    }
    const uint64_t before = mWriteCount;
    bool changed = false;
    // Whether the first source differs in nothing but material indices, with column keys set.
    bool indicesOnly = memo != nullptr;
    for (size_t i = 0; i < mModels.size(); ++i) {
        cRCBS_Model& model = *mModels[i];
        const cRCBS_Model& from = *a.mModels[i];
        const cRCBS_Model& to = *b.mModels[i];
        changed |= model.mFlags != from.mFlags;
        indicesOnly = indicesOnly && model.mFlags == from.mFlags;
        model.mFlags = from.mFlags;
        for (size_t k = 0; k < model.mData.size(); ++k) {
            cRCBS_Model::iData& item = *model.mData[k];
            const cRCBS_Model::iData& source = *from.mData[k];
            indicesOnly = indicesOnly && item.mMaterialKey != 0 && item.mMaterialKey == source.mMaterialKey &&
                          item.mCode == source.mCode &&
                          (item.mDataKind != cRCBS_Model::iData::KIND_F32 ||
                           static_cast<const cRCBS_Model::cDataF32&>(item).mSubIndex ==
                               static_cast<const cRCBS_Model::cDataF32&>(source).mSubIndex);
            changed |= item.copyBlendItem(source, *to.mData[k], t);
        }
    }
    if (again) {
        mWriteCount = memo->mCountAfter;
        return;
    }
    if (changed) touch();
    if (!memo) return;
    memo->mbValid = true;
    memo->mbIndicesOnly = indicesOnly;
    memo->mCountBefore = before;
    memo->mCountAfter = mWriteCount;
    memo->mpFrom = &a;
    memo->mFromCount = a.mWriteCount;
    memo->mpTo = &b;
    memo->mToCount = b.mWriteCount;
    memo->mValueCount = 0;
    memo->mColorCount = 0;
    memo->mIndexCount = 0;
    if (!indicesOnly) return;
    size_t values = 0;
    size_t colors = 0;
    size_t indices = 0;
    for (const std::unique_ptr<cRCBS_Model>& model : mModels) {
        for (const std::unique_ptr<cRCBS_Model::iData>& item : model->mData)
            ++(item->mDataKind == cRCBS_Model::iData::KIND_F32 ? values : colors);
        indices += model->mData.size();
    }
    if (values > memo->mValues.size() || colors > memo->mColors.size() || indices > memo->mIndices.size()) {
        memo->mbIndicesOnly = false;
        return;
    }
    for (size_t i = 0; i < mModels.size(); ++i) {
        const auto& items = mModels[i]->mData;
        const auto& fromItems = a.mModels[i]->mData;
        const auto& toItems = b.mModels[i]->mData;
        for (size_t k = 0; k < items.size(); ++k) {
            cRCBS_Model::iData& item = *items[k];
            memo->mIndices[memo->mIndexCount++] = {&item.mMaterialIndex, &fromItems[k]->mMaterialIndex};
            if (item.mDataKind == cRCBS_Model::iData::KIND_F32) {
                memo->mValues[memo->mValueCount++] = {
                    &static_cast<cRCBS_Model::cDataF32&>(item).mValue,
                    &static_cast<const cRCBS_Model::cDataF32&>(*fromItems[k]).mValue,
                    &static_cast<const cRCBS_Model::cDataF32&>(*toItems[k]).mValue};
            } else {
                memo->mColors[memo->mColorCount++] = {
                    static_cast<cRCBS_Model::cDataColor&>(item).mColor,
                    static_cast<const cRCBS_Model::cDataColor&>(*fromItems[k]).mColor,
                    static_cast<const cRCBS_Model::cDataColor&>(*toItems[k]).mColor};
            }
        }
    }
}

bool cRCBS_ModelGroup::restoreIndicesFrom(const cRCBS_ModelGroup& source, bool applyFollows) {
    settle();
    source.settle();
    const size_t models = source.mModels.size();
    if (models != mModels.size()) return false;
    // As the last apply left the group, and that apply began from this very restore: the plan
    // knows the indices the restore gives.
    APPLY_PLAN_T* plan = mpPlan.get();
    if (plan && plan->mbValid && mWriteCount == plan->mCountAfter && plan->mCountBefore == mRestoreCount &&
        mpRestoreSource == &source && mRestoreSourceCount == source.mWriteCount) {
        // The group is in the plan's after state: kept indices are the ones to restore. An
        // apply that follows replays the plan, which sets the after state's indices again:
        // the restore waits for it.
        if (applyFollows && !plan->mbIndicesKept) {
            plan->mbRestorePending = true;
        } else if (!plan->mbIndicesKept) {
            for (const APPLY_PLAN_T::ITEM_T& item : plan->mItems)
                item.mpItem->mMaterialIndex = item.mIndexBefore;
        }
        mWriteCount = plan->mCountBefore;
        return true;
    }
    const std::unique_ptr<cRCBS_Model>* fromModels = source.mModels.data();
    const std::unique_ptr<cRCBS_Model>* intoModels = mModels.data();
    for (size_t i = 0; i < models; ++i) {
        if (fromModels[i]->mData.size() != intoModels[i]->mData.size()) return false;
    }
    bool changed = false;
    for (size_t i = 0; i < models; ++i) {
        const auto& fromItems = fromModels[i]->mData;
        const auto& intoItems = intoModels[i]->mData;
        for (size_t k = 0; k < fromItems.size(); ++k) {
            const int32_t index = fromItems[k]->mMaterialIndex;
            changed |= intoItems[k]->mMaterialIndex != index;
            intoItems[k]->mMaterialIndex = index;
        }
    }
    if (changed) touch();
    mpRestoreSource = &source;
    mRestoreSourceCount = source.mWriteCount;
    mRestoreCount = mWriteCount;
    return true;
}

void cRCBS_ModelGroup::blend(const cRCBS_ModelGroup& target, float t) {
    settle();
    target.settle();
    if (mModels.empty() || mModels.size() != target.mModels.size()) return;
    for (size_t i = 0; i < mModels.size(); ++i) {
        cRCBS_Model& model = *mModels[i];
        const cRCBS_Model& other = *target.mModels[i];
        const size_t count = std::min(model.mData.size(), other.mData.size());
        for (size_t k = 0; k < count; ++k) {
            if (model.mData[k]->mDataKind == other.mData[k]->mDataKind)
                model.mData[k]->blend(*other.mData[k], t);
        }
    }
}

void cRCBS_ModelGroup::apply(tBg& stage) {
    // The same model list picks the same targets.
    const uint64_t listVersion = stage.getModelListVersion();
    // The common frame, kept apart from the rest so that it stays small: the same write count
    // as the plan's start, on the same stage and list, replays.
    APPLY_PLAN_T* plan = mpPlan.get();
    if (plan && plan->mbValid && mWriteCount == plan->mCountBefore && plan->mpStage == &stage &&
        plan->mListVersion == listVersion && plan->mShapeCount == mShapeCount && !plan->mbHasObjects &&
        plan->targetsHold()) {
        const bool indicesInPlace = plan->mbRestorePending;
        plan->mbRestorePending = false;
        plan->replay(indicesInPlace);
        mWriteCount = plan->mCountAfter;
        return;
    }
    APPLY_PLAN_T::applyAndKeep(*this, stage, listVersion);
}

void cRCBS_ModelGroup::APPLY_PLAN_T::applyAndKeep(cRCBS_ModelGroup& group, tBg& stage, uint64_t listVersion) {
    if (!group.mpPlan) group.mpPlan = std::make_unique<APPLY_PLAN_T>();
    APPLY_PLAN_T& plan = *group.mpPlan;
    // The same write count as the plan's start stands for the same models and items.
    bool holds = plan.mbValid && group.mWriteCount == plan.mCountBefore && plan.mpStage == &stage &&
                 plan.mListVersion == listVersion && plan.mShapeCount == group.mShapeCount &&
                 plan.targetsHold();
    if (!holds) {
        group.settle();
        if (plan.holds(group, stage)) {
            holds = true;
            plan.mCountBefore = group.mWriteCount;
        }
    }
    if (holds) {
        // The model values replay; stage objects are looked up by name each time. A restore
        // left to this apply needs no index written: the replay would set them back.
        const bool indicesInPlace = plan.mbRestorePending;
        plan.mbRestorePending = false;
        plan.replay(indicesInPlace);
        group.mWriteCount = plan.mCountAfter;
        if (plan.mbHasObjects) {
            for (const std::unique_ptr<cRCBS_Model>& model : group.mModels) {
                if (model->mKind != cRCBS_Model::KIND_MODEL) model->apply(stage);
            }
        }
        return;
    }

    // Apply for real, writing down what went where.
    plan.mbValid = true;
    plan.mCountBefore = group.mWriteCount;
    plan.mpStage = &stage;
    plan.mListVersion = listVersion;
    plan.mShapeCount = group.mShapeCount;
    plan.mModels.clear();
    plan.mTargets.clear();
    plan.mItems.clear();
    plan.mWrites.clear();
    plan.mColorWrites.clear();
    plan.mLogs.clear();
    plan.mbHasObjects = false;
    for (const std::unique_ptr<cRCBS_Model>& owned : group.mModels) {
        cRCBS_Model& model = *owned;
        APPLY_PLAN_T::MODEL_T kept{&model,         model.mNameKey,          model.mFlags, model.mKind,
                                   model.mData.size(), plan.mTargets.size(), 0,           plan.mItems.size()};
        if (model.mKind != cRCBS_Model::KIND_MODEL) {
            plan.mbHasObjects = true;
            plan.mModels.push_back(kept);
            model.apply(stage);
            continue;
        }
        // Without column keys the names cannot be trusted to stay: no plan.
        if (model.mNameKey == 0) plan.mbValid = false;
        for (const std::unique_ptr<cRCBS_Model::iData>& item : model.mData) {
            if (item->mMaterialKey == 0) plan.mbValid = false;
            const uint8_t sub =
                item->mDataKind == cRCBS_Model::iData::KIND_F32 ? static_cast<const cRCBS_Model::cDataF32&>(*item).mSubIndex : 0;
            plan.mItems.push_back({item.get(), item->mMaterialKey, item->mCode, sub, item->mMaterialIndex, -1});
        }
        const std::vector<cBgModel*>& targets = model.modelTargets(stage, listVersion);
        const size_t items = model.mData.size();
        if (model.mTargets.mMaterials.size() != targets.size() * items)
            model.mTargets.mMaterials.assign(targets.size() * items, {});
        kept.mTargetCount = targets.size();
        for (size_t k = 0; k < targets.size(); ++k) {
            Vx::cModel* target = targets[k]->getModel();
            plan.mTargets.push_back({target, target ? target->mMaterials.data() : nullptr,
                                     target ? std::to_address(target->mMaterials.end()) : nullptr});
            if (!target) continue;
            for (size_t j = 0; j < items; ++j) {
                cRCBS_Model::iData& item = *model.mData[j];
                const int32_t index = model.resolveCached(model.mTargets.mMaterials[k * items + j], item, *target);
                if (index < 0) {
                    plan.mLogs.push_back({&model, &item, true});
                    continue;
                }
                Vx::cModel::MATERIAL_SB_T& material = target->mMaterials[static_cast<size_t>(index)];
                if (item.mDataKind == cRCBS_Model::iData::KIND_F32) {
                    const auto& value = static_cast<const cRCBS_Model::cDataF32&>(item);
                    float* to = nullptr;
                    switch (item.mCode) {
                        case cRCBS_Model::CODE_ROUGHNESS:
                            to = &material.mParam.mParams[kRoughnessParam];
                            break;
                        case cRCBS_Model::CODE_FRESNEL:
                            to = &material.mParam.mParams[kFresnelParam];
                            break;
                        case cRCBS_Model::CODE_EX_DATA:
                            if (value.mSubIndex < 3) to = &material.mParam.mVectors[0][value.mSubIndex];
                            break;
                        default:
                            break;
                    }
                    if (to) {
                        *to = value.mValue;
                        plan.mWrites.push_back({to, &value.mValue});
                    }
                } else {
                    const auto& value = static_cast<const cRCBS_Model::cDataColor&>(item);
                    float* to = nullptr;
                    if (item.mCode == cRCBS_Model::CODE_MATERIAL_COLOR) {
                        to = material.mColor;
                    } else if (item.mCode == cRCBS_Model::CODE_SPECULAR_COLOR) {
                        to = &material.mParam.mParams[kSpecularParam];
                    }
                    if (to) {
                        for (int c = 0; c < 4; ++c) {
                            if (!std::isnan(value.mColor[c])) to[c] = value.mColor[c];
                        }
                        plan.mColorWrites.push_back({to, value.mColor});
                    } else {
                        VX_WARNING("cRCBS_Model::cDataColor::getData (Model): Code error (%d)", item.mCode);
                        plan.mLogs.push_back({&model, &item, false});
                    }
                }
            }
        }
        for (size_t j = 0; j < items; ++j) plan.mItems[kept.mFirstItem + j].mIndexAfter = model.mData[j]->mMaterialIndex;
        plan.mModels.push_back(kept);
    }
    plan.mbIndicesKept = true;
    for (const APPLY_PLAN_T::ITEM_T& item : plan.mItems) {
        if (item.mIndexAfter != item.mIndexBefore) {
            plan.mbIndicesKept = false;
            group.touch();
            break;
        }
    }
    plan.mCountAfter = group.mWriteCount;
}
