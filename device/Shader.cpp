/*
 * Builds vertex-array layouts and separable GL programs, and binds them together as one shader.
 * Constructors keep the format data or GLSL texts and call create when a GPU object can be made at
 * once; otherwise the const getters do so later, which is why the GPU names are mutable.
 * CShader::apply pulls the programs through those getters, so it can be the call that compiles
 * them and throws. Each create stores its names only after everything succeeded, so a failed one
 * leaves the object unmade and the next getter tries again.
 */
#include "device/Shader.h"

#include <epoxy/gl.h>

#include <stdexcept>

#include "device/Device.h"
#include "device/DeviceState.h"
#include "device/GlCheck.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/debugPrint.h"

namespace Zarnik {

namespace {

// The component count, component type and normalized flag that glVertexArrayAttribFormat takes.
struct ELEMENT_GL_T {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

ELEMENT_GL_T elementFormat(int32_t format) {
    switch (format) {
        case ELEMENT_FLOAT1:
            return {1, GL_FLOAT, GL_FALSE};
        case ELEMENT_FLOAT2:
            return {2, GL_FLOAT, GL_FALSE};
        case ELEMENT_FLOAT3:
            return {3, GL_FLOAT, GL_FALSE};
        // Normalized: a byte of 255 reaches the shader as 1.0 and 0 as 0.0.
        case ELEMENT_UBYTE4_UNORM:
            return {4, GL_UNSIGNED_BYTE, GL_TRUE};
        default:
            return {4, GL_FLOAT, GL_FALSE};
    }
}

}  // namespace

// The formats are copied, so the caller's data need not outlive this call even when the arrays are
// made later.
CInputLayout::CInputLayout(const CInputLayoutData& formats)
    : mFormats(std::make_unique<CInputLayoutData>(formats)) {
    if (canMakeGpuObjectNow()) create();
}

void CInputLayout::create() const {
    constexpr const char* kFailed = "ID3D11Device::CreateInputLayout is failed.";
    checkGlThread("CInputLayout::create");
    if (!hasGpuContext()) throwGl(kFailed, GL_INVALID_OPERATION);
    const CInputLayoutData& formats = *mFormats;
    // With no formats mArrays stays empty and get answers 0.
    if (formats.getFormatCount() == 0) return;
    clearGlErrors();
    std::vector<uint32_t> arrays(formats.getFormatCount());
    glCreateVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    for (uint32_t format = 0; format < arrays.size(); ++format) {
        const GLuint array = arrays[format];
        for (const INPUT_ELEMENT_T& element : formats.getElements(format)) {
            const int32_t location =
                CInputLayoutData::attributeLocation(element.semantic, element.semanticIndex);
            // A negative location means the element has no shader input to feed, so it is left out
            // of the array.
            if (location < 0) continue;
            const ELEMENT_GL_T gl = elementFormat(element.format);
            glEnableVertexArrayAttrib(array, static_cast<GLuint>(location));
            glVertexArrayAttribFormat(array, static_cast<GLuint>(location), gl.size, gl.type, gl.normalized,
                                      element.offset);
            // The attribute is tied to a binding point numbered like the input slot, not to a
            // buffer; the element's offset counts from the start of a vertex in whatever buffer is
            // bound there.
            glVertexArrayAttribBinding(array, static_cast<GLuint>(location), element.slot);
        }
    }
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
        throwGl(kFailed, error);
    }
    mArrays = std::move(arrays);
}

CInputLayout::~CInputLayout() {
    if (mArrays.empty() || !hasGpuContext()) return;
    // The names move into the task because this object may be gone when it runs.
    runOnMainThread([arrays = std::move(mArrays)] {
        if (hasGpuContext()) glDeleteVertexArrays(static_cast<GLsizei>(arrays.size()), arrays.data());
    });
}

uint32_t CInputLayout::getCount() const {
    return mFormats->getFormatCount();
}

uint32_t CInputLayout::get(int32_t format) const {
    if (mArrays.empty() && canMakeGpuObjectNow()) create();
    return format >= 0 && static_cast<size_t>(format) < mArrays.size() ? mArrays[static_cast<size_t>(format)]
                                                                       : 0;
}

uint32_t createProgram(uint32_t stage, const std::string& source, const char* failureText) {
    checkGlThread("createProgram");
    if (!hasGpuContext()) throwGl(failureText, GL_INVALID_OPERATION);
    clearGlErrors();
    const char* text = source.c_str();
    // This call compiles and links in one step. It can return a program even when the text does
    // not compile, so the link status below is what decides.
    const GLuint program = glCreateShaderProgramv(stage, 1, &text);
    if (program == 0) throwGl(failureText, glGetError());
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        // GL's length includes the closing zero; at least one character is kept so the buffer is
        // valid for an empty log. The log has to be read before the program is deleted.
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        debugPrint("%s\n%s", failureText, log.c_str());
        glDeleteProgram(program);
        throwGl(failureText, GL_INVALID_OPERATION);
    }
    return program;
}

void deleteProgram(uint32_t program) {
    if (program == 0 || !hasGpuContext()) return;
    runOnMainThread([program] {
        if (hasGpuContext()) glDeleteProgram(program);
    });
}

CVertexShaderData::CVertexShaderData(const std::string& vertexSource, const std::string& geometrySource)
    : mSource(vertexSource), mGeometrySource(geometrySource) {
    if (canMakeGpuObjectNow()) create();
}

void CVertexShaderData::create() const {
    const uint32_t vertex =
        createProgram(GL_VERTEX_SHADER, mSource, "ID3D11Device::CreateVertexShader is failed.");
    uint32_t geometry = 0;
    if (!mGeometrySource.empty()) {
        try {
            geometry = createProgram(GL_GEOMETRY_SHADER, mGeometrySource,
                                     "ID3D11Device::CreateGeometryShader is failed.");
        } catch (...) {
            // Called from the constructor, a throw here means the destructor never runs, so the
            // vertex program has to be released now.
            deleteProgram(vertex);
            throw;
        }
    }
    mVertexProgram = vertex;
    mGeometryProgram = geometry;
    // A flag of its own is needed because a geometry program of 0 is a valid result for a shader
    // without one.
    mbMade = true;
}

uint32_t CVertexShaderData::getVertexProgram() const {
    if (!mbMade && canMakeGpuObjectNow()) create();
    return mVertexProgram;
}

uint32_t CVertexShaderData::getGeometryProgram() const {
    if (!mbMade && canMakeGpuObjectNow()) create();
    return mGeometryProgram;
}

CVertexShaderData::~CVertexShaderData() {
    deleteProgram(mVertexProgram);
    deleteProgram(mGeometryProgram);
}

CPixelShaderData::CPixelShaderData(const std::vector<std::string>& sources) : mSources(sources) {
    if (canMakeGpuObjectNow()) create();
}

void CPixelShaderData::create() const {
    std::vector<uint32_t> programs;
    try {
        for (const std::string& source : mSources) {
            programs.push_back(
                createProgram(GL_FRAGMENT_SHADER, source, "ID3D11Device::CreatePixelShader is failed."));
        }
    } catch (...) {
        // Frees the variants already built when a later one fails; the members do not know them
        // yet.
        for (uint32_t program : programs) deleteProgram(program);
        throw;
    }
    mPrograms = std::move(programs);
}

uint32_t CPixelShaderData::get(uint64_t variant) const {
    if (variant >= mSources.size()) throw std::out_of_range("CPixelShaderData::get");
    // Fewer programs than sources means create has not succeeded yet. Where it cannot run now, the
    // result is 0 rather than a throw.
    if (mPrograms.size() != mSources.size() && canMakeGpuObjectNow()) create();
    return variant < mPrograms.size() ? mPrograms[variant] : 0;
}

CPixelShaderData::~CPixelShaderData() {
    for (uint32_t program : mPrograms) deleteProgram(program);
}

// Variants are resolved once, here, so later changes to the blend mode table do not reach this
// object. With 3 sources, a mode with psVariant 2 keeps 2, while one with 5 or -1 gets 0.
CPixelShader::CPixelShader(std::shared_ptr<CPixelShaderData> data) : mData(std::move(data)) {
    const CBlendModeTable& table = getBlendModeTable();
    mByMode.resize(static_cast<size_t>(table.size()));
    for (int32_t mode = 0; mode < table.size(); ++mode) {
        const int32_t variant = table.get(mode).psVariant;
        const bool present = variant >= 0 && static_cast<uint64_t>(variant) < mData->getCount();
        mByMode[static_cast<size_t>(mode)] = present ? static_cast<uint64_t>(variant) : 0;
    }
}

uint32_t CPixelShader::getProgram(int32_t blendMode) const {
    // Without this, variant 0 of an empty set would make CPixelShaderData::get throw.
    if (mData->getCount() == 0) return 0;
    if (blendMode >= 0 && static_cast<size_t>(blendMode) < mByMode.size()) {
        return mData->get(mByMode[static_cast<size_t>(blendMode)]);
    }
    return mData->get(0);
}

void CShader::apply(int32_t blendMode, uint32_t writeMask) const {
    checkGlThread("CShader::apply");
    const DEVICE_STATE_T& state = deviceState();
    const CVertexShaderData& vertex = *mVertex->getData();
    glUseProgramStages(state.pipeline, GL_VERTEX_SHADER_BIT, vertex.getVertexProgram());
    // A program of 0 empties the stage, so the geometry program of the shader applied before does
    // not stay active.
    glUseProgramStages(state.pipeline, GL_GEOMETRY_SHADER_BIT, vertex.getGeometryProgram());
    glUseProgramStages(state.pipeline, GL_FRAGMENT_SHADER_BIT, mPixel->getProgram(blendMode));
    applyBlendState(blendMode, writeMask);
    // Only the layout's address is stored, which does not keep the layout alive.
    getCurrentState().inputLayout = mVertex->getInputLayout().get();
}

void clearPixelProgram() {
    checkGlThread("clearPixelProgram");
    glUseProgramStages(deviceState().pipeline, GL_FRAGMENT_SHADER_BIT, 0);
}

std::shared_ptr<CShader> createShaderFromGlsl(const std::string& vertexSource,
                                              const std::string& geometrySource,
                                              const std::vector<std::string>& pixelSources,
                                              const CInputLayoutData* formats) {
    auto vertexData = std::make_shared<CVertexShaderData>(vertexSource, geometrySource);
    std::shared_ptr<CInputLayout> layout;
    // The device's layout is shared only when the caller brings no formats; a caller's formats get
    // a new layout on each call. Before the device has one, a layout is built from the default
    // formats for this shader, and it is not stored in the device state here.
    if (formats == nullptr && deviceState().inputLayout) {
        layout = deviceState().inputLayout;
    } else {
        layout = std::make_shared<CInputLayout>(formats ? *formats : getVertexFormatData());
    }
    auto pixelData = std::make_shared<CPixelShaderData>(pixelSources);
    return std::make_shared<CShader>(
        std::make_shared<CVertexShader>(std::move(vertexData), std::move(layout)),
        std::make_shared<CPixelShader>(std::move(pixelData)));
}

}  // namespace Zarnik
