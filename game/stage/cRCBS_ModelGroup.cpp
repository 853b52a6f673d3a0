#include "stage/cRCBS_ModelGroup.h"

#include <cmath>
#include <limits>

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

void writeComponents(const float (&color)[4], float* out) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isnan(color[i])) out[i] = color[i];
    }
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

void cRCBS_Model::cDataF32::blend(const iData& target, float t) {
    const auto& other = static_cast<const cDataF32&>(target);
    mValue += (other.mValue - mValue) * t;
}

void cRCBS_Model::cDataF32::applyToModel(Vx::cModel& model, const std::string& modelName) {
    const int32_t index = resolveMaterial(model, modelName);
    if (index < 0) return;
    Vx::cModel::PARAM_BLOCK_T& param = model.mMaterials[static_cast<size_t>(index)].mParam;
    switch (mCode) {
        case CODE_ROUGHNESS:
            param.mParams[kRoughnessParam] = mValue;
            break;
        case CODE_FRESNEL:
            param.mParams[kFresnelParam] = mValue;
            break;
        case CODE_EX_DATA:
            if (mSubIndex < 3) param.mVectors[0][mSubIndex] = mValue;
            break;
        default:
            break;
    }
}

void cRCBS_Model::cDataF32::copyFrom(const iData& source) {
    const auto& other = static_cast<const cDataF32&>(source);
    mCode = other.mCode;
    mMaterial = other.mMaterial;
    mMaterialIndex = other.mMaterialIndex;
    mValue = other.mValue;
    mSubIndex = other.mSubIndex;
}

cRCBS_Model::cDataColor::cDataColor() : mColor{kNaN, kNaN, kNaN, kNaN} {}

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
    if (index < 0) return;
    Vx::cModel::MATERIAL_SB_T& material = model.mMaterials[static_cast<size_t>(index)];
    switch (mCode) {
        case CODE_MATERIAL_COLOR:
            writeComponents(mColor, material.mColor);
            break;
        case CODE_SPECULAR_COLOR:
            writeComponents(mColor, &material.mParam.mParams[kSpecularParam]);
            break;
        default:
            VX_WARNING("cRCBS_Model::cDataColor::getData (Model): Code error (%d)", mCode);
            break;
    }
}

void cRCBS_Model::cDataColor::copyFrom(const iData& source) {
    const auto& other = static_cast<const cDataColor&>(source);
    mCode = other.mCode;
    mMaterial = other.mMaterial;
    mMaterialIndex = other.mMaterialIndex;
    for (int i = 0; i < 4; ++i) mColor[i] = other.mColor[i];
}

// --- models ---

cRCBS_Model::cRCBS_Model(const cRCBS_Model& other)
    : mFlags(other.mFlags), mKind(other.mKind), mName(other.mName) {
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

cRCBS_ModelGroup::cRCBS_ModelGroup(const cRCBS_ModelGroup& other) {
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
            color = item.get();
            model->mData.push_back(std::move(item));
        }
        const int component = componentOf(code);
        if (component >= 0) color->mColor[component] = number;
    }
    return group;
}

void cRCBS_ModelGroup::copyFrom(const cRCBS_ModelGroup& source) {
    if (mModels.size() != source.mModels.size()) {
        mModels.clear();
        for (const std::unique_ptr<cRCBS_Model>& from : source.mModels) {
            auto model = std::make_unique<cRCBS_Model>();
            model->mKind = from->mKind;
            model->mName = from->mName;
            mModels.push_back(std::move(model));
        }
    }
    for (size_t i = 0; i < mModels.size(); ++i) {
        cRCBS_Model& model = *mModels[i];
        const cRCBS_Model& from = *source.mModels[i];
        model.mFlags = from.mFlags;
        bool sameShape = model.mData.size() == from.mData.size();
        for (size_t k = 0; sameShape && k < model.mData.size(); ++k)
            sameShape = model.mData[k]->getKind() == from.mData[k]->getKind();
        if (sameShape) {
            for (size_t k = 0; k < model.mData.size(); ++k) model.mData[k]->copyFrom(*from.mData[k]);
        } else {
            model.mData.clear();
            for (const std::unique_ptr<cRCBS_Model::iData>& item : from.mData)
                model.mData.push_back(item->clone());
        }
    }
}

void cRCBS_ModelGroup::blend(const cRCBS_ModelGroup& target, float t) {
    if (mModels.empty() || mModels.size() != target.mModels.size()) return;
    for (size_t i = 0; i < mModels.size(); ++i) {
        cRCBS_Model& model = *mModels[i];
        const cRCBS_Model& other = *target.mModels[i];
        const size_t count = std::min(model.mData.size(), other.mData.size());
        for (size_t k = 0; k < count; ++k) {
            if (model.mData[k]->getKind() == other.mData[k]->getKind())
                model.mData[k]->blend(*other.mData[k], t);
        }
    }
}

void cRCBS_ModelGroup::apply(tBg& stage) {
    for (const std::unique_ptr<cRCBS_Model>& model : mModels) model->apply(stage);
}
