/*
 * Skins model vertices on the GPU by drawing them as points with rasterization off and capturing
 * the vertex outputs in a stream-out ring. The constructor builds a program and a vertex array for
 * both layouts and one to four influences, plus palette buffers in rising sizes. For one model,
 * begin saves the pipeline's programs and the vertex array, uploadSkinPalette supplies the joint
 * matrices, skinMeshGpu captures a mesh, and end restores what was saved. skinMeshGpu leaves its
 * own vertex program and array bound and the geometry stage empty, so it belongs between begin and
 * end.
 */
#include "device/GpuSkinning.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/DeviceState.h"
#include "device/GlCheck.h"
#include "device/MainThread.h"
#include "device/Model.h"
#include "device/ModelImage.h"
#include "device/TransientBuffer.h"
#include "device/glsl/GpuSkinning.glsl.h"

namespace Zarnik {

namespace {

constexpr const char* kVertexFailed = "ID3D11Device::CreateVertexShader is failed.";
constexpr const char* kStreamOutFailed = "ID3D11Device::CreateGeometryShaderWithStreamOutput is failed.";
constexpr const char* kLayoutFailed = "ID3D11Device::CreateInputLayout is failed.";

// The skinning program (glsl/GpuSkinning.glsl), after its defines.
constexpr const char* kBody = glsl::kGpuSkinning;

// STRIDE comes from the same function that skinMeshGpu uses to size and advance its output, so
// shader and ring agree on the vertex size.
std::string programSource(bool tangent, uint32_t influences) {
    return "#version 450 core\n#define TANGENT " + std::to_string(tangent ? 1 : 0) + "\n#define INFLUENCES " +
           std::to_string(influences) + "\n#define STRIDE " + std::to_string(getSkinOutputStride(tangent)) +
           "\n" + kBody;
}

// The program must capture one buffer at the output stride; a driver that ignored the
// capture qualifiers would leave the ring unwritten.
void checkCapture(uint32_t program, bool tangent) {
    GLint buffers = 0;
    glGetProgramInterfaceiv(program, GL_TRANSFORM_FEEDBACK_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
    GLint stride = 0;
    // Resource 0 exists only if a buffer is active; otherwise stride stays 0 and the test below
    // fails.
    if (buffers == 1) {
        const GLenum property = GL_TRANSFORM_FEEDBACK_BUFFER_STRIDE;
        glGetProgramResourceiv(program, GL_TRANSFORM_FEEDBACK_BUFFER, 0, 1, &property, 1, nullptr, &stride);
    }
    if (buffers != 1 || stride != static_cast<GLint>(getSkinOutputStride(tangent))) {
        throwGl(kStreamOutFailed, GL_INVALID_OPERATION);
    }
}

// POSITION, NORMAL (TANGENT, BINORMAL) as floats, TEXCOORD0 the joint-slot word as an
// unsigned integer, TEXCOORD1 the k - 1 stored weights; all in slot 0.
void describeInput(uint32_t array, bool tangent, uint32_t influences) {
    const uint32_t directions = tangent ? 3 : 1;
    for (uint32_t a = 0; a <= directions; ++a) {
        glEnableVertexArrayAttrib(array, a);
        glVertexArrayAttribFormat(array, a, 3, GL_FLOAT, GL_FALSE, 12 * a);
        glVertexArrayAttribBinding(array, a, 0);
    }
    // With tangents, attributes 0 to 3 lie at 0, 12, 24 and 36, the slot word at 48 and the
    // weights from 52. Without them, the word is at 24 and the weights start at 28.
    const uint32_t slotsAt = 12 * (directions + 1);
    glEnableVertexArrayAttrib(array, 6);
    glVertexArrayAttribIFormat(array, 6, 1, GL_UNSIGNED_INT, slotsAt);
    glVertexArrayAttribBinding(array, 6, 0);
    // A single influence stores no weight, and an attribute of zero components is invalid.
    if (influences > 1) {
        glEnableVertexArrayAttrib(array, 7);
        glVertexArrayAttribFormat(array, 7, static_cast<GLint>(influences - 1), GL_FLOAT, GL_FALSE,
                                  slotsAt + 4);
        glVertexArrayAttribBinding(array, 7, 0);
    }
}

// The stored 64-bit offset counts from the field itself, not from the start of the record.
const uint8_t* skinTable(const MESH_INSTANCE_T& mesh) {
    return mesh.record + mdl::MESH_SKIN_TABLE + readAt<int64_t>(mesh.record + mdl::MESH_SKIN_TABLE);
}

}  // namespace

CGpuSkinning::CGpuSkinning() {
    checkGlThread("CGpuSkinning::CGpuSkinning");
    try {
        for (const bool tangent : {false, true}) {
            for (uint32_t k = 1; k <= 4; ++k) {
                const uint32_t at = index(tangent, k);
                mPrograms[at] = createProgram(GL_VERTEX_SHADER, programSource(tangent, k), kVertexFailed);
                checkCapture(mPrograms[at], tangent);
                // Drops older errors so that the check after describeInput reports only the vertex
                // array's.
                clearGlErrors();
                glCreateVertexArrays(1, &mArrays[at]);
                if (mArrays[at] == 0) throwGl(kLayoutFailed, glGetError());
                describeInput(mArrays[at], tangent, k);
                const GLenum error = glGetError();
                if (error != GL_NO_ERROR) throwGl(kLayoutFailed, error);
            }
        }
        for (uint32_t m = 0; m < kPaletteBufferCount; ++m) mPalettes[m] = createConstantBuffer(256 * (m + 1));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the GL objects made so far are
        // freed here.
        release();
        throw;
    }
}

CGpuSkinning::~CGpuSkinning() {
    release();
}

// Also runs on a half-built object: names not yet made are still 0, and clearing them makes a
// second call harmless.
void CGpuSkinning::release() {
    for (uint32_t& program : mPrograms) {
        deleteProgram(program);
        program = 0;
    }
    for (uint32_t& array : mArrays) {
        if (array != 0 && hasGpuContext()) glDeleteVertexArrays(1, &array);
        array = 0;
    }
    for (auto& palette : mPalettes) palette.reset();
}

const CConstantBuffer* CGpuSkinning::uploadPalette(const MATRIX44_T* palette, uint32_t n) {
    const uint32_t count = std::min(n, kMaxPaletteJoints);
    // Without this return, a count of 0 would wrap the index below to a huge value.
    if (count == 0) return nullptr;
    // Buffer m takes 4 x (m + 1) matrices. Five joints give (5 + 3) / 4 - 1 = 1, the 512-byte
    // buffer with room for eight; the cap of 256 gives 63, the last one.
    CConstantBuffer* buffer = mPalettes[(count + 3) / 4 - 1].get();
    void* rows = buffer->mapVsPs(kPaletteSlot);
    std::memcpy(rows, palette, sizeof(MATRIX44_T) * count);
    buffer->unmap();
    return buffer;
}

// There is one set of saved values, so a second begin before end would overwrite the state to
// restore.
void CGpuSkinning::begin() {
    checkGlThread("CGpuSkinning::begin");
    const GLuint pipeline = deviceState().pipeline;
    glGetProgramPipelineiv(pipeline, GL_VERTEX_SHADER, &mSavedVertex);
    glGetProgramPipelineiv(pipeline, GL_GEOMETRY_SHADER, &mSavedGeometry);
    glGetProgramPipelineiv(pipeline, GL_FRAGMENT_SHADER, &mSavedPixel);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &mSavedArray);
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, 0);
}

void CGpuSkinning::end() {
    checkGlThread("CGpuSkinning::end");
    const GLuint pipeline = deviceState().pipeline;
    // Drops the feedback binding so that the ring's block is no longer a capture target when later
    // draws read from it.
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, static_cast<GLuint>(mSavedVertex));
    glUseProgramStages(pipeline, GL_GEOMETRY_SHADER_BIT, static_cast<GLuint>(mSavedGeometry));
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, static_cast<GLuint>(mSavedPixel));
    glBindVertexArray(static_cast<GLuint>(mSavedArray));
}

CGpuSkinning* getGpuSkinning() {
    return deviceState().skinning.get();
}

void uploadSkinPalette(const MATRIX44_T* palette, uint32_t n) {
    if (CGpuSkinning* skinning = getGpuSkinning()) skinning->uploadPalette(palette, n);
}

// The palette argument is unused: the programs read the matrices bound at slot 13, so
// uploadSkinPalette must run first.
void skinMeshGpu(MESH_INSTANCE_T& mesh, const MATRIX44_T*) {
    checkGlThread("skinMeshGpu");
    CGpuSkinning* skinning = getGpuSkinning();
    CTransientRing* ring = getTransientRing(CTransientRing::KIND_STREAM_OUT);
    const CImmutableBuffer* input = mesh.geometry ? mesh.geometry->skinBuffer.get() : nullptr;
    // Returning here leaves the mesh's transient block and offset as they were.
    if (!skinning || !ring || !input) return;
    const bool tangent = isTangentSkinFormat(mesh.format);
    const uint32_t outStride = getSkinOutputStride(tangent);
    const uint32_t vertexCount = readAt<uint32_t>(mesh.record + mdl::MESH_VERTEX_COUNT);
    const uint8_t* table = skinTable(mesh);
    // The GPU writes this room; the processor never maps it.
    const CTransientRing::ROOM_T room = ring->findRoom(vertexCount * outStride);
    const GLuint pipeline = deviceState().pipeline;
    const GLuint output = room.block->getBuffer();
    const GLuint source = input->getBuffer();
    // Captured from the vertex stage: nothing may stand after it, and nothing is drawn.
    glUseProgramStages(pipeline, GL_GEOMETRY_SHADER_BIT, 0);
    glEnable(GL_RASTERIZER_DISCARD);
    uint32_t inputOffset = 0;
    uint32_t outputOffset = room.offset;
    // The packed vertices are grouped by influence count, and the table starts with four 16-bit
    // group sizes. With sizes 100, 0, 50, 0, the k = 3 group starts 100 one-influence strides into
    // the input and 100 output strides into the room.
    for (uint32_t k = 1; k <= 4; ++k) {
        const uint32_t count = readAt<uint16_t>(table + 2u * (k - 1));
        // Binding a feedback range of size 0 is a GL error, so empty groups are skipped.
        if (count == 0) continue;
        const uint32_t inStride = getSkinInputStride(tangent, k);
        const GLuint array = skinning->getVertexArray(tangent, k);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, skinning->getProgram(tangent, k));
        // Stride and offset are set per draw because the groups differ in vertex size; the draw
        // can then start at vertex 0.
        glVertexArrayVertexBuffer(array, 0, source, inputOffset, static_cast<GLsizei>(inStride));
        glBindVertexArray(array);
        // The range must be bound before feedback begins, since GL refuses to change it while
        // capture is active.
        glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, output, outputOffset,
                          GLsizeiptr(count) * outStride);
        // Points yield one captured vertex for each input vertex, in order, so the output keeps
        // the input's vertex order.
        glBeginTransformFeedback(GL_POINTS);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
        glEndTransformFeedback();
        inputOffset += count * inStride;
        outputOffset += count * outStride;
    }
    // Left enabled, discard would suppress the drawing that follows.
    glDisable(GL_RASTERIZER_DISCARD);
    mesh.transient = room.block;
    mesh.transientOffset = room.offset;
}

}  // namespace Zarnik
