// A Direct3D device that records the calls the renderer makes on it and hands
// them on to the stand-in's device; put in the rendering system in place of
// the open device's own.
#pragma once
#include <vector>

#include "engine/render/dx_system.h"

// Puts itself in the system's device slot when made and puts the saved inner device back when
// destroyed, so the system must outlive it. Scene, execute and SetMatrix calls are appended to
// `calls` in the order they arrive and then forwarded, while viewport, texture-format and the
// other matrix calls pass through unrecorded. The two failure flags make a call fail without
// reaching the inner device. Count and Executed read the record back.
class RecordingDevice final : public IDirect3DDevice {
public:
    enum Kind { kBeginScene, kEndScene, kExecute, kSetMatrix };
    struct Call {
        Kind kind;
        IDirect3DExecuteBuffer* buffer;  // Execute
        D3DMATRIXHANDLE handle;          // SetMatrix
        D3DMATRIX matrix;
    };

    // Stands in for the system's device until destroyed.
    explicit RecordingDevice(DxSystem* dx) : dx_(dx), inner_(dx->device.device) { dx->device.device = this; }
    ~RecordingDevice() { dx_->device.device = inner_; }

    std::vector<Call> calls;
    bool fail_begin_scene = false;
    bool fail_create_buffer = false;

    size_t Count(Kind kind) const {
        size_t n = 0;
        for (const Call& c : calls) n += c.kind == kind;
        return n;
    }
    std::vector<IDirect3DExecuteBuffer*> Executed() const {
        std::vector<IDirect3DExecuteBuffer*> out;
        for (const Call& c : calls)
            if (c.kind == kExecute) out.push_back(c.buffer);
        return out;
    }

    HRESULT QueryInterface(REFIID riid, void** out) override { return inner_->QueryInterface(riid, out); }
    // References are neither counted nor passed to the inner device: the C++ owner decides how
    // long this object lives, and Release never deletes it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT AddViewport(LPDIRECT3DVIEWPORT v) override { return inner_->AddViewport(v); }
    HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK cb, LPVOID ctx) override {
        return inner_->EnumTextureFormats(cb, ctx);
    }
    HRESULT CreateExecuteBuffer(LPD3DEXECUTEBUFFERDESC d, LPDIRECT3DEXECUTEBUFFER* out, IUnknown* outer) override {
        // A refused creation also sets the output to null, and leaves nothing in `calls`.
        if (fail_create_buffer) {
            *out = nullptr;
            return D3DERR_EXECUTE_CREATE_FAILED;
        }
        return inner_->CreateExecuteBuffer(d, out, outer);
    }
    HRESULT Execute(LPDIRECT3DEXECUTEBUFFER b, LPDIRECT3DVIEWPORT v, DWORD flags) override {
        calls.push_back({kExecute, b, 0, {}});
        return inner_->Execute(b, v, flags);
    }
    HRESULT BeginScene() override {
        // Recorded before the failure flag is looked at, so a refused BeginScene still counts.
        calls.push_back({kBeginScene, nullptr, 0, {}});
        return fail_begin_scene ? D3DERR_SCENE_BEGIN_FAILED : inner_->BeginScene();
    }
    HRESULT EndScene() override {
        calls.push_back({kEndScene, nullptr, 0, {}});
        return inner_->EndScene();
    }
    HRESULT CreateMatrix(D3DMATRIXHANDLE* out) override { return inner_->CreateMatrix(out); }
    HRESULT SetMatrix(D3DMATRIXHANDLE h, const D3DMATRIX* m) override {
        // The matrix is copied, so the record keeps this call's values even if the caller reuses
        // its storage.
        calls.push_back({kSetMatrix, nullptr, h, *m});
        return inner_->SetMatrix(h, m);
    }
    HRESULT GetMatrix(D3DMATRIXHANDLE h, LPD3DMATRIX m) override { return inner_->GetMatrix(h, m); }
    HRESULT DeleteMatrix(D3DMATRIXHANDLE h) override { return inner_->DeleteMatrix(h); }

private:
    DxSystem* dx_;
    IDirect3DDevice* inner_;
};
