#pragma once
#include <picojson.h>

#include <cstdint>
#include <span>
#include <string>

#include "system/Object.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
class CViewBase;
}  // namespace Zarnik

namespace Vx {

// A screen pass over the rendered scene. The id comes from the renderer's filter counter
// at construction; creators call regist right after, and the destructor takes the filter
// out of the renderer's list again. The renderer calls update before the scene layers and
// render after them, in registration order.
class iFilter : public Object {
public:
    // One key of a filter's JSON block: one float, or two written as "x,y".
    struct JSON_FIELD_T {
        const char* mKey;
        float* mpValues;
        uint8_t mCount;
    };

    // One full-screen pass: the scene is copied into a work target of the renderer, then the
    // shader draws back into the scene with the copy at pixel slot 0 and the extra textures
    // at slots 1 and 2. The parameters go into the buffer at slot 0 of both stages.
    struct PASS_T {
        const Zarnik::CShader* mpShader = nullptr;
        int32_t mBlendMode = 0;
        uint32_t mWriteMask = 15;
        Zarnik::CConstantBuffer* mpBuffer = nullptr;
        const void* mpParams = nullptr;
        uint32_t mParamBytes = 0;
        const Zarnik::CViewBase* mpExtra[2] = {nullptr, nullptr};
        uint32_t mWorkTarget = 0;
    };

    iFilter();
    ~iFilter() override;
    iFilter(const iFilter&) = delete;
    iFilter& operator=(const iFilter&) = delete;

    virtual const char* getTypeName() const = 0;
    virtual void update() {}
    virtual void render() = 0;
    // Appends the filter to the renderer's list (nothing without a renderer).
    virtual void regist();
    // Filters whose parameters can be exported as a script line say so.
    virtual bool hasExport() const { return false; }
    // Puts the filter's script line on the clipboard.
    virtual void exportToClipboard() {}
    // Reads the filter's block from the members of a JSON object; false when it is missing
    // (or of the wrong shape), with every parameter kept.
    virtual bool readJson(const picojson::object& members) {
        (void)members;
        return false;
    }
    // Appends the filter's block at the depth.
    virtual void writeJson(std::string& out, uint8_t depth) {
        (void)out;
        (void)depth;
    }

    int32_t getId() const { return mId; }
    bool isEnabled() const { return mbEnabled != 0; }
    void setEnabled(bool enabled) { mbEnabled = enabled ? 1 : 0; }

    // The block: "name":[{ one line per key }], — always followed by "," so it is never the
    // last member of its object.
    static void writeJsonBlock(std::string& out, const char* typeName, uint8_t depth,
                               std::span<const JSON_FIELD_T> fields);
    // Missing keys keep their values. A missing block is false; one that is not an array
    // holding an object is logged and false too.
    static bool readJsonBlock(const picojson::object& members, const char* typeName,
                              std::span<const JSON_FIELD_T> fields);
    // The common pass; false (nothing drawn) without a GPU, a renderer or a shader.
    static bool renderPass(const PASS_T& pass);
    // Step 1 of the common pass: a disabled filter, a switched-off one or one too weak to
    // show does no work.
    bool skipsPass(bool switchedOn, float strength) const {
        return mbEnabled == 0 || !switchedOn || strength < 1e-5f;
    }

protected:
    // Clipboard export of a formatted line; no clipboard drops it silently.
    static void exportLine(const std::string& line);

    int32_t mId;
    uint8_t mbEnabled = 1;
};

}  // namespace Vx
