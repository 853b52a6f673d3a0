#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zarnik {

class CInputLayoutData;

// One vertex-array layout per vertex format. Shader inputs sit at fixed locations by
// semantic (CInputLayoutData::attributeLocation), so every shader made with the same
// format data shares one of these.
//
// The GPU objects of this file are made at once on the main thread. Asked for on another
// thread (a loader or finalize thread), an object keeps its sources and makes them on the
// main thread at its first use there, where a refusal then throws.
class CInputLayout {
public:
    explicit CInputLayout(const CInputLayoutData& formats);
    ~CInputLayout();
    CInputLayout(const CInputLayout&) = delete;
    CInputLayout& operator=(const CInputLayout&) = delete;

    uint32_t getCount() const;
    // The vertex array of a format; 0 for a format out of range.
    uint32_t get(int32_t format) const;
    const CInputLayoutData& getFormats() const { return *mFormats; }

private:
    void create() const;

    std::unique_ptr<CInputLayoutData> mFormats;
    mutable std::vector<uint32_t> mArrays;
};

// The vertex program (GLSL) and the geometry program or none.
class CVertexShaderData {
public:
    CVertexShaderData(const std::string& vertexSource, const std::string& geometrySource);
    ~CVertexShaderData();
    CVertexShaderData(const CVertexShaderData&) = delete;
    CVertexShaderData& operator=(const CVertexShaderData&) = delete;

    uint32_t getVertexProgram() const;
    uint32_t getGeometryProgram() const;
    const std::string& getSource() const { return mSource; }

private:
    void create() const;

    std::string mSource;
    std::string mGeometrySource;
    mutable bool mbMade = false;
    mutable uint32_t mVertexProgram = 0;
    mutable uint32_t mGeometryProgram = 0;
};

class CVertexShader {
public:
    CVertexShader(std::shared_ptr<CVertexShaderData> data, std::shared_ptr<CInputLayout> layout)
        : mData(std::move(data)), mLayout(std::move(layout)) {}

    const std::shared_ptr<CVertexShaderData>& getData() const { return mData; }
    const std::shared_ptr<CInputLayout>& getInputLayout() const { return mLayout; }

private:
    std::shared_ptr<CVertexShaderData> mData;
    std::shared_ptr<CInputLayout> mLayout;
};

// The pixel programs, one per pixel-shader variant.
class CPixelShaderData {
public:
    explicit CPixelShaderData(const std::vector<std::string>& sources);
    ~CPixelShaderData();
    CPixelShaderData(const CPixelShaderData&) = delete;
    CPixelShaderData& operator=(const CPixelShaderData&) = delete;

    uint64_t getCount() const { return mSources.size(); }
    // The program of a variant (throws std::out_of_range past the count).
    uint32_t get(uint64_t variant) const;

private:
    void create() const;

    std::vector<std::string> mSources;
    mutable std::vector<uint32_t> mPrograms;
};

// The pixel program each blend mode of the table uses: the mode's variant when the data
// has it, else variant 0.
class CPixelShader {
public:
    explicit CPixelShader(std::shared_ptr<CPixelShaderData> data);

    uint32_t getProgram(int32_t blendMode) const;
    const std::shared_ptr<CPixelShaderData>& getData() const { return mData; }

private:
    std::shared_ptr<CPixelShaderData> mData;
    std::vector<uint64_t> mByMode;  // the variant of each blend mode
};

class CShader {
public:
    CShader(std::shared_ptr<CVertexShader> vertex, std::shared_ptr<CPixelShader> pixel)
        : mVertex(std::move(vertex)), mPixel(std::move(pixel)) {}

    // Binds the vertex program, the geometry program or none, the pixel program of the
    // blend mode and the mode's blend state with the write mask (bit 0 red ... bit 3 alpha);
    // the shader's input layouts become current.
    void apply(int32_t blendMode, uint32_t writeMask) const;

    const std::shared_ptr<CVertexShader>& getVertexShader() const { return mVertex; }
    const std::shared_ptr<CPixelShader>& getPixelShader() const { return mPixel; }

private:
    std::shared_ptr<CVertexShader> mVertex;
    std::shared_ptr<CPixelShader> mPixel;
};

// Leaves the pipeline without a pixel program (depth-only drawing after a shader's apply).
// Main thread only.
void clearPixelProgram();

// A shader from GLSL texts (each a whole "#version 450 core" program): the vertex program,
// the geometry program (empty for none) and one pixel program per variant. Without format
// data the layer's 32 vertex formats are used. Throws CGraphicsException with
// "ID3D11Device::CreateVertexShader is failed.", "...CreateGeometryShader..." or
// "...CreatePixelShader..." when a program does not compile; the compiler's log goes to
// debugPrint.
std::shared_ptr<CShader> createShaderFromGlsl(const std::string& vertexSource,
                                              const std::string& geometrySource,
                                              const std::vector<std::string>& pixelSources,
                                              const CInputLayoutData* formats = nullptr);

// Makes one separable GPU program of a stage (GL_VERTEX_SHADER ...). Throws as above.
// Main thread only.
uint32_t createProgram(uint32_t stage, const std::string& source, const char* failureText);
void deleteProgram(uint32_t program);

}  // namespace Zarnik
