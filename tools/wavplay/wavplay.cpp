// wavplay: plays sound files at once, each on its own voice of the engine's
// DirectSound device, until all have ended.
//   wavplay [-o mix.wav] [-v volume] [-p pitch] [-n pan] [-l loops] file...
// -o writes what is mixed to a WAV file in real time instead of the sound
// device; volume and pan are 0..16384, pitch in percent.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/dsdrv.h"
#include "engine/platform/host.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "sysapi/mixer.h"
#include "sysapi/win_kernel.h"

namespace {

// The longest Play waits for the voices to end, in milliseconds.
constexpr uint32_t kLongestMs = 60000;

// The defaults hold for options not given; a null sink means the sound device.
struct Options {
    const char* sink = nullptr;
    int32_t volume = AUD_VOLUME_FULL;
    int32_t pitch = AUD_PITCH_NORMAL;
    int32_t pan = AUD_PAN_CENTRE;
    int32_t loops = 0;
    std::vector<std::string> files;
};

bool Parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option is exactly '-' and one letter, so a lone "-" or "-vol" counts as a file name.
        if (a[0] != '-' || !a[1] || a[2]) {
            o->files.push_back(a);
            continue;
        }
        // Each option takes a value, so one at the end of the line is an error.
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        switch (a[1]) {
            case 'o': o->sink = v; break;
            case 'v': o->volume = std::atoi(v); break;
            case 'p': o->pitch = std::atoi(v); break;
            case 'n': o->pan = std::atoi(v); break;
            case 'l': o->loops = std::atoi(v); break;
            default: return false;
        }
    }
    return !o->files.empty();
}

// Host files through the file layer: "/" is the root of "PC:".
std::string EngineName(const std::string& path) {
    // realpath allocates the result, or returns null if the path cannot be resolved; the name is
    // then used as given. Skipping the leading slash turns /tmp/a.wav into PC:tmp/a.wav.
    char* full = realpath(path.c_str(), nullptr);
    std::string name = "PC:" + std::string(full ? full + 1 : path.c_str());
    std::free(full);
    return name;
}

int Play(const Options& o) {
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord root[] = {AIO_TAG_ROOT, TAG_Ptr("/"), TAG_END};
    if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, root)) {
        std::fprintf(stderr, "wavplay: no host files\n");
        return 1;
    }
    // Play owns these samples until it returns. All are loaded before the audio is set up, so a
    // bad file stops the run before any sound.
    std::vector<AudSample*> samples;
    for (const std::string& f : o.files) {
        AudSample* s = AUD_LoadSample(EngineName(f).c_str(), 0);
        if (!s) {
            std::fprintf(stderr, "wavplay: cannot load %s\n", f.c_str());
            for (AudSample* done : samples) AUD_FreeSample(done);
            return 1;
        }
        samples.push_back(s);
    }
    if (o.sink) sysapi::mixer::SetWavSink(o.sink);
    AUD_SetUp(nullptr);
    int result = 0;
    // A driver that cannot be added leaves device null, so both failures meet in the test below.
    AudDevice* device = AUD_AddDriver(ds_driver) ? AUD_OpenDevice(-1) : nullptr;
    AudFormat format{AUDF_FROM_RIFF, AUD_TYPE_PCM, 22050, 1, 2, 44100};
    // The first file's format, if it has one, sets the device's; Parse has made sure that there is
    // a first file.
    if (samples[0]->format) format = *samples[0]->format;
    if (device) {
        AUD_CopyFormat(device, &format);
        AUD_SetDeviceFormat(device, &format);
    }
    // Every file needs its own voice, so getting fewer counts as failure.
    if (!device || AUD_AllocVoices(device, static_cast<uint32_t>(samples.size())) != samples.size()) {
        std::fprintf(stderr, "wavplay: no sound device\n");
        result = 1;
    } else {
        TSK_Add(&audio_task);
        std::vector<AudVoice*> voices;
        for (AudSample* s : samples) {
            AudVoice* v = AUD_GetVoice(device, 2);
            AUD_SetSample(v, s);
            v->loops = o.loops;
            // Volume, pitch and pan are set before the voice starts, so that it begins with them.
            AUD_RampSet(&v->params.volume, o.volume);
            AUD_RampSet(&v->params.pitch, o.pitch);
            AUD_RampSet(&v->params.pan, o.pan);
            AUD_UpdateParams(&v->params);
            // A voice that does not start is left out of the wait, and the others still play.
            if (AUD_PlayVoice(v) == ENG_OK) voices.push_back(v);
        }
        const DWORD start = timeGetTime();
        // The unsigned difference stays right when the timer wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms. The loop ends after a pass that finds no voice playing, or at the time limit.
        for (bool any = true; any && timeGetTime() - start < kLongestMs;) {
            HOST_PumpMessages();
            // The audio task added above gets its turns here, so the loop must keep running while
            // sounds play.
            TSK_Run();
            Sleep(10);
            any = false;
            for (AudVoice* v : voices) any = any || (AUD_VoicePlaying(v) & AUDV_PLAYING);
        }
        TSK_Remove(&audio_task);
    }
    AUD_ShutDown();  // the last user of the mixer: a sink file is finished here
    // Freed after the shutdown, because the voices were given these samples.
    for (AudSample* s : samples) AUD_FreeSample(s);
    return result;
}

}  // namespace

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams*) {
    wc->lpszClassName = "wavplay";
    return 0;
}

int AppMain(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, &o)) {
        std::fprintf(stderr, "usage: wavplay [-o mix.wav] [-v volume] [-p pitch] [-n pan] [-l loops] file...\n");
        return 2;
    }
    const TagWord memory[] = {0x1000301, 64u << 20, TAG_END};
    const TagWord none[] = {TAG_END};
    // Stops at the first set-up that fails. After a full set-up, the three are shut down in
    // reverse order below, whether Play succeeded or not.
    if (MEM_SetUp(memory) || HOST_SetUp(none) || IO_SetUp(none)) {
        std::fprintf(stderr, "wavplay: set-up failed\n");
        return 1;
    }
    const int result = Play(o);
    IO_ShutDown();
    HOST_ShutDown();
    MEM_ShutDown();
    return result;
}

// Nothing is left for this hook, as AppMain does its own shutdown.
void AppExitHook() {}
