/*
 * Lays out one Direct3D execute buffer from vertex, triangle and material parts: vertex data
 * first, then the instructions that use it. DX_ExecuteBufferSize adds up the bytes, and
 * DX_BuildExecuteBuffer creates or reuses a buffer of at least that size and fills it through
 * Writer, which checks no bounds. A change to the instructions written therefore needs the same
 * change in the size sum. The rebuild bits in the caller's flags decide whether a build runs, and
 * the build clears them.
 */
#include "engine/render/execute_buffer.h"

#include <cstring>

#include "engine/render/dx_errors.h"
#include "engine/render/instruction_writer.h"

namespace {

constexpr uint32_t DX_VERTEX_BYTES = 32;
constexpr uint32_t DX_TRIANGLE_BYTES = 8;
constexpr DWORD DX_ALL_INTERSECTIONS = 0x1FFF000;

// The instruction writer with the culling block.
struct Writer : InstructionWriter {
    // Status, transform of `count` vertices from `start`, and the end of the
    // buffer when they all lie outside one clip plane.
    void ProcessAndBranch(DWORD flags, uint32_t start, uint32_t count) {
        // The intersection bits start set and processing keeps those the vertices share, so one
        // left over means a single plane excludes them all. The branch test is negated against 0,
        // so it is taken then, and offset 0 leaves the buffer.
        Op(D3DOP_SETSTATUS, sizeof(D3DSTATUS), 1);
        Put(D3DSTATUS{D3DSETSTATUS_STATUS | D3DSETSTATUS_EXTENTS, DX_ALL_INTERSECTIONS, {2048, 2048, 0, 0}});
        Op(D3DOP_PROCESSVERTICES, sizeof(D3DPROCESSVERTICES), 1);
        Put(D3DPROCESSVERTICES{flags, static_cast<WORD>(start), static_cast<WORD>(start), count, 0});
        Op(D3DOP_BRANCHFORWARD, sizeof(D3DBRANCH), 1);
        Put(D3DBRANCH{D3DSTATUS_CLIPINTERSECTIONALL, 0, TRUE, 0});
    }
};

}  // namespace

uint32_t DX_ExecuteBufferSize(bool material, const PrimitiveParts* p) {
    // 4 is the exit instruction, 40 the two state instructions with four 8-byte states, and 68 the
    // status, process and branch steps (28 + 20 + 20). The triangles' 8 is their instruction plus
    // a possible filler. A material, 3 vertices and 1 triangle give 4 + 40 + 164 + 16 = 224.
    uint32_t size = 4;
    if (material) size += 40;
    if (p->cull_count) size += 68 + DX_VERTEX_BYTES * p->cull_count;
    if (p->vertex_count) size += 68 + DX_VERTEX_BYTES * p->vertex_count;
    if (p->triangle_count) size += 8 + DX_TRIANGLE_BYTES * p->triangle_count;
    return size;
}

void DX_BuildExecuteBuffer(uint32_t* flags, DxD3DDevice* device, ExecuteBufferHolder* holder,
                           const MaterialHolder* material, const TextureHolder* texture, const PrimitiveParts* p) {
    uint32_t f = *flags;
    if (!(f & (SF_REBUILD | SF_REBUILD2 | SF_RECREATE))) return;
    const uint32_t size = DX_ExecuteBufferSize(material != nullptr, p);
    // A buffer that is already large enough is refilled, and holder->size stays its capacity;
    // SF_RECREATE replaces it whatever its size.
    if (holder->buffer && (holder->size < size || (f & SF_RECREATE))) DX_ReleaseObject(holder);
    D3DEXECUTEBUFFERDESC desc{};
    bool locked = false;
    if (!holder->buffer) {
        desc.dwSize = sizeof desc;
        desc.dwFlags = D3DDEB_BUFSIZE;
        desc.dwBufferSize = size;
        if (!device->device || DX_Failed(device->device->CreateExecuteBuffer(&desc, &holder->buffer, nullptr)) ||
            !holder->buffer) {
            holder->buffer = nullptr;
            goto fail;
        }
        holder->size = size;
    }
    desc = {};
    desc.dwSize = sizeof desc;
    if (DX_Failed(holder->buffer->Lock(&desc)) || !desc.lpData || desc.dwBufferSize < size) goto fail;
    locked = true;
    {
        Writer w{{static_cast<uint8_t*>(desc.lpData), 0}};
        const uint32_t vertices = p->vertex_count + p->cull_count;
        w.Bytes(p->vertices, DX_VERTEX_BYTES * p->vertex_count);
        w.Bytes(p->cull_vertices, DX_VERTEX_BYTES * p->cull_count);
        const uint32_t instructions = w.at;
        if (material) {
            w.Op(D3DOP_STATELIGHT, sizeof(D3DSTATE), 1);
            w.State(D3DLIGHTSTATE_MATERIAL, material->handle);
            w.Op(D3DOP_STATERENDER, sizeof(D3DSTATE), 3);
            w.State(D3DRENDERSTATE_TEXTUREHANDLE, texture && (f & SF_TEXTURED) ? texture->handle : 0);
            w.State(D3DRENDERSTATE_BLENDENABLE, (f & (SF_TRANSLUCENT | SF_COLOUR_KEY | SF_ALPHA_TEXTURE)) ? 1 : 0);
            w.State(D3DRENDERSTATE_ZWRITEENABLE, (f & (SF_TRANSLUCENT | SF_ALPHA_TEXTURE)) ? 0 : 1);
        }
        // The cull vertices sit after the drawn ones but are processed first and without colour,
        // so a part outside the view ends before its own vertices are lit.
        if (p->cull_count)
            w.ProcessAndBranch(D3DPROCESSVERTICES_TRANSFORM | D3DPROCESSVERTICES_NOCOLOR, p->vertex_count, p->cull_count);
        if (p->vertex_count) w.ProcessAndBranch(D3DPROCESSVERTICES_TRANSFORMLIGHT, 0, p->vertex_count);
        // An instruction takes 4 bytes: from offset 64 the records would start at 68, and the
        // empty instruction moves them to 72.
        if (p->triangle_count) {
            // The triangle records start 8-byte aligned.
            if (w.at % 8 == 0) w.Op(D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), 0);
            w.Op(D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), static_cast<WORD>(p->triangle_count));
            w.Bytes(p->triangles, DX_TRIANGLE_BYTES * p->triangle_count);
        }
        w.Op(D3DOP_EXIT, 0, 0);
        // Cleared before the call, so that a failed Unlock is not followed by a second one at
        // fail.
        locked = false;
        if (DX_Failed(holder->buffer->Unlock())) goto fail;
        D3DEXECUTEDATA data{};
        data.dwSize = sizeof data;
        data.dwVertexCount = vertices;
        data.dwInstructionOffset = instructions;
        data.dwInstructionLength = w.at - instructions;
        if (DX_Failed(holder->buffer->SetExecuteData(&data))) goto fail;
    }
    *flags = f & ~(SF_REBUILD | SF_REBUILD2 | SF_RECREATE);
    return;
// The rebuild bits are cleared here as well: a failed build leaves an empty holder and is not
// repeated until a caller sets a bit again.
fail:
    DX_ReportError("");
    if (locked) holder->buffer->Unlock();
    DX_ReleaseObject(holder);
    *flags = f & ~(SF_REBUILD | SF_REBUILD2 | SF_RECREATE);
}

void DX_ReleaseObject(ExecuteBufferHolder* holder) {
    if (holder->buffer) holder->buffer->Release();
    *holder = {};
}
