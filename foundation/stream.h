// Streamed speech and music: .fad clips read from disk into a data stream by
// a pump on the main task list and decoded chunk by chunk as the stream's
// voice plays them; music mode, which loops the requested track; and the play
// list of queued sound effects.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/platform/audio.h"
#include "engine/platform/streams.h"

// AudioStream flag bits.
constexpr uint32_t SF_PLAYING = 0x001;
constexpr uint32_t SF_ACTIVE = 0x002;    // clips are being read
constexpr uint32_t SF_DRAINING = 0x004;  // reading finished, data still buffered
constexpr uint32_t SF_ERROR = 0x010;     // the pump stops the stream
constexpr uint32_t SF_START = 0x020;     // the next clip queued gets the wait mark
constexpr uint32_t SF_HELD = 0x040;      // reading held at an utterance boundary
constexpr uint32_t SF_STOPPED = 0x080;
constexpr uint32_t SF_STOPPING = 0x100;
constexpr uint32_t SF_RESTART = 0x200;   // the voice ran dry with data still buffered
constexpr uint32_t SF_PAUSED = 0x400;

// ClipNode flag bits.
constexpr uint32_t CLIP_TO_READ = 0x1;
constexpr uint32_t CLIP_DONE = 0x2;
constexpr uint32_t CLIP_WAIT = 0x8;

// Words of a clip list besides clip numbers.
constexpr uint32_t CLIPS_BEGIN = 5000;
constexpr uint32_t CLIPS_SKIP = 5001;
constexpr uint32_t CLIPS_SKIP_FOUR = 5002;  // skipped with the three words after it
constexpr uint32_t CLIPS_END = 5003;

constexpr uint32_t STREAM_GROUP = 0x1000;
constexpr uint32_t PLAYLIST_GROUP = 0x1001;
constexpr uint32_t STREAM_BLOCK = 4096;
constexpr uint32_t STREAM_PUMP_MS = 33;
constexpr int MUSIC_NAME_MAX = 16;

struct ClipNode {
    StmNode node;
    int32_t clip;   // -1 for music
    int32_t bytes;  // -1 until read
    uint32_t flags;
    char track[MUSIC_NAME_MAX];
};

struct AudioStream {
    ListNode node;  // in the list of all streams
    std::atomic<uint32_t> flags;  // set and cleared by the main thread and the voice callbacks
    AudVoice* voice;
    AudFormat format;
    StmNodeList* queue;
    StmNodeList* pool;
    ClipNode* nodes;
    ListNode* iterator;
    ClipNode* current;  // the clip being read
    Stream* data;
    StreamCursor* reader;  // automatic release
    StreamCursor* writer;  // manual release
    IoHandle* file;
    uint32_t file_left;
    bool async_pending;
    AudSample* decode[2];
    uint32_t ring;
    AudSample sample;  // the decoded block now playing
    uint32_t blocks_read;
    uint32_t low_mark;
    uint32_t playing_low_mark;
    uint32_t high_mark;
    uint32_t decoded_blocks;
    uint32_t saved_rate;  // while in music mode
    void (*pump)(AudioStream* stream);
};

struct PlaylistItem {
    ListNode node;
    AudSample* sample;
};

struct Playlist {
    AudVoice* voice;
    ListNode items;
    PlaylistItem* current;
};

enum MusicState : uint32_t { MUSIC_IDLE = 0, MUSIC_PLAYING = 1, MUSIC_FADING = 2 };

extern AudioStream* speech_stream;
extern uint32_t music_mode;
extern uint32_t music_enabled;
extern const char* music_request;  // null: silence
extern const char* music_current;
extern MusicState music_state;

EngineResult stream_system_setup();
void stream_system_shutdown();
AudioStream* stream_create(AudDevice* device, const AudFormat* format, uint32_t clip_nodes, uint32_t buffered_ms,
                           MemFlags flags);
void stream_destroy(AudioStream* stream);
void stream_set_rate(AudioStream* stream, uint32_t rate);
EngineResult stream_queue_clip(AudioStream* stream, int32_t clip);
EngineResult stream_queue_music(AudioStream* stream, const char* name);
void stream_start(AudioStream* stream);
void stream_stop(AudioStream* stream);
void stream_stop_all();
void stream_pause(AudioStream* stream);
void stream_resume(AudioStream* stream);
void stream_pump(AudioStream* stream);
bool stream_should_refill(AudioStream* stream);
void stream_read_block(AudioStream* stream, uint32_t max);

uint32_t stream_is_playing(const AudioStream* stream);
uint32_t stream_is_active(const AudioStream* stream);
int32_t stream_buffered_ms(const AudioStream* stream);
uint32_t stream_fade_done(const AudioStream* stream);
void stream_wait_done(AudioStream* stream);

// The voice's callbacks; decode_block gives the decoded byte count, 0 when no
// whole chunk is there (the error bit set for a malformed one).
EngineResult stream_next_block(AudVoice* voice);
EngineResult stream_voice_ended(AudVoice* voice);
uint32_t decode_block(AudioStream* stream, AudSample* buffer);

void play_clip_list(const uint32_t* ids);
EngineResult speech_stream_start();
void speech_mode();
void play_music_by_name(const char* name);
void music_fade_out();

Playlist* playlist_create(AudDevice* device);
void playlist_destroy(Playlist* list);
EngineResult playlist_add(Playlist* list, AudSample* sample);
EngineResult playlist_start(Playlist* list);
void playlist_clear(Playlist* list);
