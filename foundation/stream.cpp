// Streamed speech and music, and the effect play list.
#include "foundation/stream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/platform/io.h"
#include "engine/platform/tasks.h"
#include "foundation/adpcm.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "foundation/sound.h"
#include "foundation/stream_hold.h"
#include "sysapi/win_kernel.h"

// One stream serves both speech and music. music_mode tells which of them has it:
// speech_stream_start hands it to music and speech_mode takes it back.
AudioStream* speech_stream = nullptr;
uint32_t music_mode = 0;
uint32_t music_enabled = 1;
// Both names are kept as pointers, not copies, so the caller's string must stay valid while it is
// requested or playing.
const char* music_request = nullptr;
const char* music_current = nullptr;
MusicState music_state = MUSIC_IDLE;

namespace {

// Three levels steer the buffer: the amount wanted before playback starts, the lower amount at
// which a playing stream is topped up, and the room left free at the top. stream_set_rate turns
// them into bytes.
constexpr uint32_t kLowMs = 3000;
constexpr uint32_t kPlayingLowMs = 2000;
constexpr uint32_t kHighGapMs = 333;
constexpr IoOpenMode kClipOpenMode = IOM_READ | IOM_STANDARD | IOM_NO_RETRY | IOM_ASYNC;  // 417
constexpr int32_t kMusicTaskPriority = 0;

struct StreamSystem {
    bool set_up = false;
    ListNode streams;
    Task task;
    Task music;
    bool running = false;  // the task is not re-entered
    uint32_t last_pump = 0;
};

StreamSystem g_sys;

// These casts, and the MEM_Free of a bare node in playlist_clear, hold only while the node is the
// first member of its structure.
AudioStream* StreamOf(ListNode* n) { return reinterpret_cast<AudioStream*>(n); }
ClipNode* ClipOf(StmNode* n) { return reinterpret_cast<ClipNode*>(n); }
PlaylistItem* ItemOf(ListNode* n) { return reinterpret_cast<PlaylistItem*>(n); }

// The flags are changed by the pump and by the voice callbacks, which may run on another thread.
// Atomic OR and AND keep one side from losing the other's bits. Has is true if at least one of the
// given bits is set.
void Set(AudioStream* s, uint32_t bits) { s->flags.fetch_or(bits); }
void Clear(AudioStream* s, uint32_t bits) { s->flags.fetch_and(~bits); }
bool Has(const AudioStream* s, uint32_t bits) { return (s->flags.load() & bits) != 0; }

uint32_t Readable(const AudioStream* s) { return STM_ReadAvailable(s->data); }
uint32_t Writable(const AudioStream* s) { return STM_CursorAvailable(s->writer) - s->writer->pending; }

void StreamTask(Task*) {
    if (g_sys.running) return;
    g_sys.running = true;
    for (ListNode* n = g_sys.streams.next; n != &g_sys.streams;) {
        // Read before the pump runs, so the walk can go on even if the pump takes its stream off
        // the list.
        ListNode* next = n->next;
        AudioStream* s = StreamOf(n);
        if (s->pump) s->pump(s);
        n = next;
    }
    g_sys.running = false;
}

// The first queued clip still to be read after `from` (from the start for null).
ClipNode* NextToRead(AudioStream* s, ClipNode* from) {
    ListNode* it = nullptr;
    StmNode* n = STM_NodeFirst(s->queue, &it);
    // With queue A, B, C and from at B, the search starts at C. If from is not in the queue, it
    // runs off the end and the result is null.
    if (from) {
        while (n && n != &from->node) n = STM_NodeNext(&it);
        if (n) n = STM_NodeNext(&it);
    }
    for (; n; n = STM_NodeNext(&it))
        if (ClipOf(n)->flags & CLIP_TO_READ) return ClipOf(n);
    return nullptr;
}

// Clip nodes are allocated once, in stream_create, and then move between pool and queue, so
// clip_nodes limits how many clips can wait.
void ReturnToPool(AudioStream* s, ClipNode* c) {
    STM_NodeRemove(&c->node);
    STM_NodeAdd(s->pool, &c->node);
}

// Needs a current clip. The finished node stays in the queue, which lets NextToRead continue from
// its place; Queue or stream_stop recycles it later.
void FinishClip(AudioStream* s, int32_t bytes) {
    ClipNode* c = s->current;
    c->flags = (c->flags & ~CLIP_TO_READ) | CLIP_DONE;
    c->bytes = bytes;
    s->current = NextToRead(s, c);
}

void CloseFile(AudioStream* s) {
    if (!s->file) return;
    // A background read is still writing into the stream through this file, so it has to end
    // before the handle is closed.
    if (s->async_pending) {
        IO_WaitAsync(s->file);
        STM_FinishAsync(s->writer);
        s->async_pending = false;
    }
    IO_Close(s->file);
    s->file = nullptr;
    s->file_left = 0;
}

void OpenCursors(AudioStream* s) {
    s->writer = STM_OpenCursor(s->data, STM_WRITE_END);
    s->reader = STM_OpenCursor(s->data, STM_READ_END);
    STM_SetCursorUser(s->writer, 1);
}

void CloseCursors(AudioStream* s) {
    STM_CloseCursor(s->reader);
    STM_CloseCursor(s->writer);
}

// The first block is decoded here, before the voice starts; the voice asks for later ones through
// next_piece. The volume goes back to full because a finished music fade leaves it at zero.
bool StartPlayback(AudioStream* s) {
    s->decoded_blocks = 0;
    STM_SetCursorUser(s->reader, 0);
    stream_next_block(s->voice);
    Clear(s, SF_DRAINING);
    AUD_RampSet(&s->voice->params.volume, AUD_VOLUME_FULL);
    AUD_UpdateParams(&s->voice->params);
    if (AUD_PlayVoice(s->voice) != ENG_OK) return false;
    Set(s, SF_PLAYING);
    return true;
}

// A clip number of -1 means the track name is used instead. While the stream is stopping, the clip
// is dropped and ENG_OK returned; after an error, the stream is stopped first, which also empties
// the queue.
EngineResult Queue(AudioStream* s, int32_t clip, const char* track) {
    if (Has(s, SF_STOPPING)) return ENG_OK;
    if (Has(s, SF_ERROR)) stream_stop(s);
    ListNode* it = nullptr;
    // Finished clips are recycled from the front, up to the first unfinished or current one. The
    // search restarts at the head because ReturnToPool has just unlinked the node it stood on.
    for (StmNode* n = STM_NodeFirst(s->queue, &it); n && (ClipOf(n)->flags & CLIP_DONE) && ClipOf(n) != s->current;
         n = STM_NodeFirst(s->queue, &it))
        ReturnToPool(s, ClipOf(n));
    StmNode* free_node = STM_NodeFirst(s->pool, &it);
    if (!free_node) return ENG_ERR_NO_QUEUE_NODE;
    ClipNode* c = ClipOf(free_node);
    STM_NodeRemove(&c->node);
    c->clip = clip;
    c->bytes = -1;
    c->flags = CLIP_TO_READ;
    std::memset(c->track, 0, sizeof c->track);
    if (track) std::snprintf(c->track, sizeof c->track, "%s", track);
    // SF_START marks the start of an utterance. For clips A and B followed by stream_start and
    // then C, A and C get CLIP_WAIT and B does not, so B runs straight on from A while C can be
    // held back.
    if (Has(s, SF_START)) {
        c->flags |= CLIP_WAIT;
        Clear(s, SF_START);
    }
    STM_NodeAdd(s->queue, &c->node);
    return ENG_OK;
}

// Works towards music_request one step per run. If "b" is requested while "a" plays, the first run
// starts the fade, later runs return until the volume has reached zero, and then one run stops the
// stream and starts "b". A null request takes the same path and ends idle. Asking for "a" again
// during the fade does not cancel it: the track starts over from its beginning. Names are compared
// by content, so the same name at another address changes nothing.
void MusicTask(Task* task) {
    auto* s = reinterpret_cast<AudioStream*>(task->user);
    if (TSK_GetDepth() != 1 || Has(s, SF_STOPPING)) return;
    const bool same = music_current && music_request && std::strcmp(music_current, music_request) == 0;
    switch (music_state) {
        case MUSIC_IDLE:
            if (!music_request) return;
            music_current = music_request;
            music_state = MUSIC_PLAYING;
            stream_queue_music(s, music_current);
            stream_start(s);
            return;
        case MUSIC_PLAYING:
            if (same) {
                // Read to its end: queued again, so it follows on without a break.
                if (!stream_is_active(s)) {
                    stream_queue_music(s, music_current);
                    stream_start(s);
                }
                return;
            }
            music_state = MUSIC_FADING;
            music_current = nullptr;
            music_fade_out();
            return;
        case MUSIC_FADING:
            if (stream_is_playing(s) && !stream_fade_done(s)) return;
            stream_stop(s);
            music_state = MUSIC_IDLE;
            if (music_request) {
                music_current = music_request;
                music_state = MUSIC_PLAYING;
                stream_queue_music(s, music_current);
                stream_start(s);
            }
            return;
    }
}

}  // namespace

EngineResult stream_system_setup() {
    if (g_sys.set_up) return ENG_OK;
    LST_InitList(&g_sys.streams);
    TSK_InitTask(&g_sys.task);
    g_sys.task.callback = StreamTask;
    TSK_Add(&g_sys.task);
    stream_hold_reset();
    // Dated one period back, so the first pump need not wait.
    g_sys.last_pump = timeGetTime() - STREAM_PUMP_MS;
    g_sys.set_up = true;
    return ENG_OK;
}

void stream_system_shutdown() {
    if (!g_sys.set_up) return;
    // The tasks go first, so that neither can run on a stream being destroyed. stream_destroy
    // unlinks its stream, which is what ends the loop below.
    TSK_Remove(&g_sys.task);
    TSK_Remove(&g_sys.music);
    while (!LST_IsEmpty(&g_sys.streams)) stream_destroy(StreamOf(g_sys.streams.next));
    speech_stream = nullptr;
    music_mode = 0;
    music_state = MUSIC_IDLE;
    music_request = music_current = nullptr;
    g_sys.set_up = false;
}

AudioStream* stream_create(AudDevice* device, const AudFormat* format, uint32_t clip_nodes, uint32_t buffered_ms,
                           MemFlags flags) {
    if (!g_sys.set_up || !device || !format) return nullptr;
    void* mem = MEM_Alloc(sizeof(AudioStream), MEMF_CLEAR);
    if (!mem) return nullptr;
    // The record holds atomic flags, so it is constructed in place and destroyed explicitly. The
    // node is initialised straight away because stream_destroy unlinks it even when creation fails
    // before it joined the list.
    auto* s = new (mem) AudioStream();
    LST_InitNode(&s->node);
    s->format = *format;
    const uint32_t size = AUD_MsToBytes(format, buffered_ms);
    s->voice = AUD_GetVoice(device, STREAM_GROUP);
    s->data = STM_New();
    StreamBuffer* buffer = s->data && size ? STM_NewBuffer(size, flags, 0) : nullptr;
    if (buffer) STM_AddBuffer(s->data, buffer);
    s->decode[0] = AUD_NewBuffer(STREAM_BLOCK, 0);
    s->decode[1] = AUD_NewBuffer(STREAM_BLOCK, 0);
    s->queue = STM_NodeListNew();
    s->pool = STM_NodeListNew();
    s->nodes = clip_nodes ? static_cast<ClipNode*>(MEM_Alloc(sizeof(ClipNode) * clip_nodes, MEMF_CLEAR)) : nullptr;
    if (!s->voice || !buffer || !s->decode[0] || !s->decode[1] || !s->queue || !s->pool || !s->nodes) {
        stream_destroy(s);
        return nullptr;
    }
    OpenCursors(s);
    AUD_ClearSample(&s->sample);
    s->sample.format = &s->format;
    stream_set_rate(s, format->rate);
    for (uint32_t i = 0; i < clip_nodes; ++i) {
        STM_NodeInit(&s->nodes[i].node);
        STM_NodeAdd(s->pool, &s->nodes[i].node);
    }
    s->voice->user = reinterpret_cast<uintptr_t>(s);
    s->voice->next_piece = stream_next_block;
    s->voice->on_end = stream_voice_ended;
    s->pump = stream_pump;
    Set(s, SF_STOPPED | SF_START);
    // Linked last, so StreamTask does not meet a stream that is only partly set up.
    LST_InsertBefore(&g_sys.streams, &s->node);
    return s;
}

void stream_destroy(AudioStream* s) {
    if (!s) return;
    // The voice stops first, since its callbacks read the stream and the decode buffers. CloseFile
    // then waits out a background read before the memory it writes to is freed.
    if (s->voice) {
        AUD_StopVoice(s->voice);
        AUD_ReleaseVoice(s->voice);
    }
    CloseFile(s);
    LST_Remove(&s->node);
    if (s->data) {
        // The reader is still null if creation failed before the cursors were opened.
        if (s->reader) CloseCursors(s);
        STM_Free(s->data);
    }
    AUD_FreeBuffer(s->decode[0]);
    AUD_FreeBuffer(s->decode[1]);
    STM_NodeListFree(s->queue);
    STM_NodeListFree(s->pool);
    if (s->nodes) MEM_Free(s->nodes);
    if (speech_stream == s) speech_stream = nullptr;
    s->~AudioStream();
    MEM_Free(s);
}

// Must run again whenever the rate changes, as the marks are in bytes. At 20000 bytes a second the
// low mark is 60000, the playing mark 40000 and the gap 6660, so a stream of 100000 bytes has its
// high mark at 93340. A stream no larger than the gap gets 0.
void stream_set_rate(AudioStream* s, uint32_t rate) {
    s->format.rate = rate;
    s->format.bytes_per_second = AUD_FormatRate(&s->format);
    const uint32_t size = STM_Size(s->data);
    s->low_mark = AUD_MsToBytes(&s->format, kLowMs);
    s->playing_low_mark = AUD_MsToBytes(&s->format, kPlayingLowMs);
    const uint32_t gap = AUD_MsToBytes(&s->format, kHighGapMs);
    s->high_mark = size > gap ? size - gap : 0;
}

EngineResult stream_queue_clip(AudioStream* s, int32_t clip) { return s ? Queue(s, clip, nullptr) : ENG_OK; }
EngineResult stream_queue_music(AudioStream* s, const char* name) { return s ? Queue(s, -1, name) : ENG_OK; }

// On an idle stream this picks the first unread clip and lets the pump read. On an active one it
// just marks the next clip queued as the start of a new utterance.
void stream_start(AudioStream* s) {
    if (!s || Has(s, SF_STOPPING)) return;
    if (!Has(s, SF_ACTIVE)) {
        s->current = NextToRead(s, nullptr);
        Set(s, SF_ACTIVE | SF_START);
        Clear(s, SF_STOPPED);
    } else {
        Set(s, SF_START);
    }
}

void stream_stop(AudioStream* s) {
    if (!s || Has(s, SF_STOPPING)) return;
    // SF_STOPPING makes queueing, starting and pumping return early, and keeps stream_voice_ended
    // from asking for a restart when the voice is cut off here. It is cleared only once the stream
    // has been reset and has new cursors.
    Set(s, SF_STOPPING);
    Clear(s, SF_ACTIVE | SF_DRAINING | SF_HELD | SF_RESTART | SF_PAUSED);
    AUD_StopVoice(s->voice);
    Clear(s, SF_PLAYING);
    ListNode* it = nullptr;
    while (StmNode* n = STM_NodeFirst(s->queue, &it)) ReturnToPool(s, ClipOf(n));
    s->current = nullptr;
    CloseFile(s);  // a background read into the stream ends first
    CloseCursors(s);
    STM_Reset(s->data);
    OpenCursors(s);
    Clear(s, SF_STOPPING | SF_ERROR);
    Set(s, SF_STOPPED | SF_START);
    // A change of flow requested elsewhere takes effect here, while nothing is buffered.
    stream_flow_current = stream_flow_requested;
}

void stream_stop_all() {
    if (!g_sys.set_up) return;
    for (ListNode* n = g_sys.streams.next; n != &g_sys.streams; n = n->next) stream_stop(StreamOf(n));
}

void stream_pause(AudioStream* s) {
    if (!s) return;
    Set(s, SF_PAUSED);
    AUD_PauseVoice(s->voice);
}

void stream_resume(AudioStream* s) {
    if (!s) return;
    Clear(s, SF_PAUSED);
    AUD_ResumeVoice(s->voice);
}

void stream_pump(AudioStream* s) {
    if (IO_GetBusy() >= 2 || Has(s, SF_STOPPING)) return;
    if (Has(s, SF_ERROR)) {
        stream_stop(s);
        return;
    }
    const uint32_t now = timeGetTime();
    // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (now - g_sys.last_pump < STREAM_PUMP_MS) return;
    g_sys.last_pump = now;
    // A held stream reads nothing more until stream_voice_ended lifts the hold, when the buffered
    // sound has run out.
    if (Has(s, SF_ACTIVE) && !Has(s, SF_HELD)) {
        s->blocks_read = 0;
        while (stream_should_refill(s)) {
            stream_read_block(s, STREAM_BLOCK);
            ++s->blocks_read;
            if (Has(s, SF_ERROR | SF_HELD)) return;
        }
    }
    const uint32_t r = Readable(s);
    if (r == 0 || Has(s, SF_PAUSED)) return;
    // A first start waits for the low mark, unless reading is over and the rest is draining;
    // without that exception a clip shorter than the low mark would not be heard. A restart after
    // an underrun skips the wait.
    if (!Has(s, SF_RESTART)) {
        if (Has(s, SF_PLAYING)) return;
        if (r < s->low_mark && (Has(s, SF_ACTIVE) || !Has(s, SF_DRAINING))) return;
    }
    Clear(s, SF_RESTART);
    if (!StartPlayback(s)) stream_stop(s);
}

// Normal flow reads one block per pump. Deferred flow lets the buffer run down and then fills it
// in one go: with marks of 40000 and 93340, a playing stream is left alone above 40000, switches
// to recovery at 40000 and reads until it holds 93340 or no clip is left.
bool stream_should_refill(AudioStream* s) {
    const uint32_t b = Readable(s);
    switch (stream_flow_current) {
        case STREAM_FLOW_NORMAL: return s->blocks_read == 0 && Writable(s) != 0;
        case STREAM_FLOW_DEFER:
            if (b > (Has(s, SF_PLAYING) ? s->playing_low_mark : s->low_mark)) return false;
            stream_flow_current = STREAM_FLOW_RECOVER;
            [[fallthrough]];
        case STREAM_FLOW_RECOVER:
            if (b >= s->high_mark || !Has(s, SF_ACTIVE)) {
                stream_flow_current = STREAM_FLOW_DEFER;
                return false;
            }
            return true;
    }
    return false;
}

// Does one step: opens the current clip if no file is open, then collects a finished background
// read or begins a new one. Each way out has to undo the IO_PushNoRetry above it.
void stream_read_block(AudioStream* s, uint32_t max) {
    IO_PushNoRetry();
    if (!s->file) {
        if (!s->current) {
            // Nothing is left to read. SF_DRAINING lets the pump play what is buffered even below
            // the low mark.
            Clear(s, SF_ACTIVE);
            if (Readable(s)) Set(s, SF_DRAINING);
            IO_PopNoRetry();
            return;
        }
        if ((s->current->flags & CLIP_WAIT) && Has(s, SF_PLAYING) && Readable(s) <= s->playing_low_mark) {
            Set(s, SF_HELD);  // the next utterance waits until this one has played
            IO_PopNoRetry();
            return;
        }
        char name[48];
        // Clip 42 becomes snd\sfx0042.fad; a negative number selects the music track by name.
        if (s->current->clip >= 0)
            std::snprintf(name, sizeof name, "snd\\sfx%04d.fad", static_cast<int>(s->current->clip));
        else
            std::snprintf(name, sizeof name, "music\\%s.fad", s->current->track);
        IoHandle* h = IO_Open(name, kClipOpenMode);
        const int32_t size = h ? IO_Seek(h, 0, IO_SEEK_END) : -1;
        if (h && size >= static_cast<int32_t>(FAD_MIN_FILE) && IO_Seek(h, 0, IO_SEEK_SET) == 0) {
            s->file = h;
            s->file_left = static_cast<uint32_t>(size);
            // Cleared on opening, so NextToRead passes over this clip from now on.
            s->current->flags &= ~CLIP_TO_READ;
        } else {
            if (h) IO_Close(h);  // missing or too short: skipped
            FinishClip(s, 0);
            IO_PopNoRetry();
            return;
        }
    }
    int32_t got = 0;
    if (s->async_pending) {
        got = STM_FinishAsync(s->writer);
        if (got == IO_ASYNC_BUSY) {
            IO_PopNoRetry();
            return;
        }
        s->async_pending = false;
    } else if (Writable(s) != 0 && s->file_left != 0) {
        // The last read is shorter: with 5000 bytes left and a limit of 4096, the reads are 4096
        // and then 904.
        const uint32_t n = s->file_left < max ? s->file_left : max;
        // Recovery reads while the caller waits, because the buffer is low and the pump's loop
        // counts on each pass adding data. Normal flow reads in the background and collects the
        // bytes on a later pump.
        if (stream_flow_current == STREAM_FLOW_RECOVER) {
            got = STM_TransferFile(s->writer, s->file, n);
        } else {
            got = STM_StartAsync(s->writer, s->file, n);
            if (got == IO_ASYNC_BUSY) {
                s->async_pending = true;
                IO_PopNoRetry();
                return;
            }
            // A read that ended at once is taken into the stream now.
            if (s->writer->async) got = STM_FinishAsync(s->writer);
        }
        // A file that gives nothing while it has bytes left would be read for ever.
        if (got == 0) got = -1;
    }
    if (got < 0) {
        s->file_left = 0;
        Set(s, SF_ERROR);
    } else if (got > 0) {
        const uint32_t released = STM_Release(s->writer);
        s->file_left -= static_cast<uint32_t>(got) < s->file_left ? static_cast<uint32_t>(got) : s->file_left;
        // Fewer bytes passed on than were read means the stream has lost data, so the clip is
        // abandoned. The next pump sees SF_ERROR and stops the stream.
        if (released < static_cast<uint32_t>(got)) {
            s->file_left = 0;
            Set(s, SF_ERROR);
        }
    }
    if (s->file_left == 0) {
        // The position is taken before the file closes and becomes the clip's byte count. Failed
        // reads come through here too, having set file_left to 0.
        const int32_t total = IO_Seek(s->file, 0, IO_SEEK_CUR);
        CloseFile(s);
        FinishClip(s, total);
    }
    IO_PopNoRetry();
}

// A pending restart counts as playing, so a short underrun is not taken for the end of the sound.
uint32_t stream_is_playing(const AudioStream* s) { return s ? s->flags.load() & (SF_PLAYING | SF_RESTART) : 0; }
uint32_t stream_is_active(const AudioStream* s) { return s ? s->flags.load() & SF_ACTIVE : 0; }

int32_t stream_buffered_ms(const AudioStream* s) { return s ? AUD_BytesToMs(&s->format, Readable(s)) : 0; }

uint32_t stream_fade_done(const AudioStream* s) {
    // A stream that is missing, stopping or silent counts as done, which keeps stream_wait_done
    // from waiting on a fade that cannot progress. The lock below keeps the volume from changing
    // between the two reads.
    if (!s || Has(s, SF_STOPPING) || !stream_is_playing(s)) return 1;
    AudDeviceLock hold(s->voice->device);
    return s->voice->params.volume.current == s->voice->params.volume.target ? 1 : 0;
}

void stream_wait_done(AudioStream* s) {
    while (!stream_fade_done(s)) poll_controllers();
}

uint32_t decode_block(AudioStream* s, AudSample* buffer) {
    const uint32_t r = Readable(s);
    if (r < FAD_HEADER_BYTES) {
        // An empty stream is the ordinary end; a part of a header means the data was cut short.
        if (r > 0) Set(s, SF_ERROR);
        return 0;
    }
    uint8_t head[FAD_HEADER_BYTES];
    STM_TransferMem(s->reader, head, FAD_HEADER_BYTES);
    const FadChunkHeader h = FAD_ReadHeader(head);
    // A step index past the table would read out of it on the timer thread.
    if (h.data_bytes > FAD_MAX_DATA || h.step_index > ADPCM_MAX_INDEX || Readable(s) < h.data_bytes) {
        Set(s, SF_ERROR);
        return 0;
    }
    auto* base = static_cast<uint8_t*>(buffer->data);
    // The codes are put at the end of the buffer they decode into. After k of n code bytes the
    // output has reached 4k and the reading has reached STREAM_BLOCK - n + k, so a front-to-back
    // decode does not overwrite unread codes as long as 4n fits in STREAM_BLOCK.
    uint8_t* codes = base + STREAM_BLOCK - h.data_bytes;
    STM_TransferMem(s->reader, codes, h.data_bytes);
    AdpcmState state{h.predictor, h.step_index};
    adpcm_decode(codes, reinterpret_cast<int16_t*>(base), h.data_bytes, &state);
    ++s->decoded_blocks;
    // A data byte holds two 4-bit codes and each becomes a 16-bit sample, so 500 bytes give 2000.
    return 4 * static_cast<uint32_t>(h.data_bytes);
}

EngineResult stream_next_block(AudVoice* voice) {
    auto* s = reinterpret_cast<AudioStream*>(voice->user);
    uint32_t size = 0;
    if (!Has(s, SF_ERROR)) {
        AudSample* b = s->decode[s->ring];
        size = decode_block(s, b);
        s->sample.data = b->data;
        s->sample.size = size;
        // The two buffers take turns, so the next block is not decoded over the one still playing.
        s->ring ^= 1;
    }
    if (size) {
        AUD_SetSample(voice, &s->sample);
    } else {
        // No data, or an earlier error: the null sample tells the voice that nothing follows.
        Clear(s, SF_DRAINING);
        AUD_SetSample(voice, nullptr);
    }
    return ENG_OK;
}

EngineResult stream_voice_ended(AudVoice* voice) {
    auto* s = reinterpret_cast<AudioStream*>(voice->user);
    STM_Release(s->reader);
    if (!Has(s, SF_ERROR | SF_STOPPING) && Readable(s) != 0) {
        Set(s, SF_RESTART);  // an underrun: the pump starts again at once
        Clear(s, SF_PLAYING);
    } else {
        // Lifting SF_HELD here is what lets the pump read the next utterance.
        Clear(s, SF_PLAYING | SF_RESTART | SF_HELD);
    }
    return ENG_OK;
}

// ---- Speech and music ----

void play_clip_list(const uint32_t* ids) {
    for (const uint32_t* p = ids; *p != CLIPS_END; ++p) {
        if (*p == CLIPS_BEGIN || *p == CLIPS_SKIP) continue;
        // Passes over this entry and up to three more, without stepping past the end mark: of
        // {CLIPS_SKIP_FOUR, 10, 11, 12, 13, CLIPS_END} only 13 is queued.
        if (*p == CLIPS_SKIP_FOUR) {
            for (int k = 0; k < 3 && p[1] != CLIPS_END; ++k) ++p;
            continue;
        }
        stream_queue_clip(speech_stream, static_cast<int32_t>(*p));
    }
    if (!speech_stream) return;
    // A background sprite load is completed first, so that it does not compete with the speech for
    // file access.
    finish_pending_loads();
    speech_stream->voice->parent = &sfx_params;
    stream_hold_reset();
    stream_start(speech_stream);
}

// Switches the stream over to music: stops what is playing, resets the music state before
// MusicTask can see it, and saves the present rate for speech_mode to restore. If music already
// has the stream, nothing changes.
EngineResult speech_stream_start() {
    AudioStream* s = speech_stream;
    if (!s) return ENG_ERR_FAILED;
    if (music_mode) return ENG_OK;
    stream_stop_all();
    s->voice->parent = &stream_params;
    AUD_RampSet(&s->voice->params.volume, AUD_VOLUME_FULL);
    AUD_UpdateParams(&s->voice->params);
    music_state = MUSIC_IDLE;
    music_request = music_current = nullptr;
    TSK_InitTask(&g_sys.music);
    g_sys.music.callback = MusicTask;
    g_sys.music.user = reinterpret_cast<uintptr_t>(s);
    g_sys.music.node.pri = static_cast<uint32_t>(kMusicTaskPriority);
    TSK_Add(&g_sys.music);
    s->saved_rate = s->format.rate;
    stream_set_rate(s, FAD_RATE);
    music_mode = 1;
    return ENG_OK;
}

void speech_mode() {
    AudioStream* s = speech_stream;
    if (!s || !music_mode) return;
    // MusicTask is removed before the stop, or it could queue its track again on the emptied
    // stream.
    TSK_Remove(&g_sys.music);
    stream_stop_all();
    s->voice->parent = &sfx_params;
    AUD_RampSet(&s->voice->params.volume, AUD_VOLUME_FULL);
    AUD_UpdateParams(&s->voice->params);
    CloseCursors(s);
    OpenCursors(s);
    stream_set_rate(s, s->saved_rate);
    music_mode = 0;
}

// Only records the wish; MusicTask acts on it at its next run. A null or empty name asks for
// silence, and outside music mode the call is ignored.
void play_music_by_name(const char* name) {
    if (!music_mode || !music_enabled) return;
    music_request = name && *name ? name : nullptr;
}

void music_fade_out() {
    AudioStream* s = speech_stream;
    if (!s) return;
    AudDeviceLock hold(s->voice->device);
    AUD_RampSetRate(&s->voice->params.volume, 1000, AUD_VOLUME_FULL);
    AUD_RampTo(&s->voice->params.volume, 0);
}

// ---- Play list ----

namespace {

EngineResult PlaylistNext(AudVoice* voice) {
    auto* list = reinterpret_cast<Playlist*>(voice->user);
    ListNode* next = list->current ? list->current->node.next : nullptr;
    // The list is circular, so reaching its head means the last item has been played.
    if (next && next != &list->items) {
        list->current = ItemOf(next);
        AUD_SetSample(voice, list->current->sample);
    }
    return ENG_OK;
}

// Items are used once: when the voice ends they are freed, and the list must be filled again
// before the next start.
EngineResult PlaylistEnded(AudVoice* voice) {
    playlist_clear(reinterpret_cast<Playlist*>(voice->user));
    return ENG_OK;
}

}  // namespace

Playlist* playlist_create(AudDevice* device) {
    if (!device) return nullptr;
    auto* list = static_cast<Playlist*>(MEM_Alloc(sizeof(Playlist), MEMF_CLEAR));
    if (!list) return nullptr;
    list->voice = AUD_GetVoice(device, PLAYLIST_GROUP);
    if (!list->voice) {
        MEM_Free(list);
        return nullptr;
    }
    LST_InitList(&list->items);
    list->voice->user = reinterpret_cast<uintptr_t>(list);
    list->voice->next_piece = PlaylistNext;
    list->voice->on_end = PlaylistEnded;
    return list;
}

void playlist_destroy(Playlist* list) {
    if (!list) return;
    // Clearing still needs the voice, both to stop it and to reach the device lock, so the voice
    // is released afterwards.
    playlist_clear(list);
    AUD_ReleaseVoice(list->voice);
    MEM_Free(list);
}

// Only the pointer is stored, so the sample must outlive the item. The lock covers the linking
// because PlaylistNext walks the same list from the voice's callback.
EngineResult playlist_add(Playlist* list, AudSample* sample) {
    if (!list || !sample) return ENG_ERR_FAILED;
    auto* item = static_cast<PlaylistItem*>(MEM_Alloc(sizeof(PlaylistItem), MEMF_CLEAR | MEMF_TOP));
    if (!item) return ENG_ERR_NO_MEMORY;
    LST_InitNode(&item->node);
    item->sample = sample;
    AudDeviceLock hold(list->voice->device);
    LST_InsertBefore(&list->items, &item->node);
    return ENG_OK;
}

EngineResult playlist_start(Playlist* list) {
    if (!list) return ENG_ERR_FAILED;
    AudDeviceLock hold(list->voice->device);
    list->current = LST_IsEmpty(&list->items) ? nullptr : ItemOf(list->items.next);
    AUD_SetSample(list->voice, list->current ? list->current->sample : nullptr);
    return AUD_PlayVoice(list->voice);
}

void playlist_clear(Playlist* list) {
    if (!list) return;
    AudDeviceLock hold(list->voice->device);
    // The voice is stopped before the items go, so it cannot ask for one that has been freed.
    AUD_StopVoice(list->voice);
    list->current = nullptr;
    while (!LST_IsEmpty(&list->items)) {
        ListNode* n = list->items.next;
        LST_Remove(n);
        MEM_Free(n);
    }
}
