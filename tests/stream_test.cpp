// Streamed speech and music on a hand-stepped clock: flow control, the start
// of playback, skipped and malformed clips, underruns, clip lists and music.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/tasks.h"
#include "tests/support/sound_env.h"

namespace {

using soundenv::Tone;

// Bytes that have been read from clips into the ring and not yet taken out for decoding.
uint32_t Readable() { return STM_ReadAvailable(speech_stream->data); }
uint32_t Flags() { return speech_stream->flags.load(); }

// The sound is started anew for each test, and data then moves only when a test calls Frame or
// drains the ring itself, so counts can be compared exactly between two frames.
class StreamTest : public soundenv::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_EQ(sound_startup(), ENG_OK);
        ASSERT_NE(speech_stream, nullptr);
    }
    // A clip of about `bytes` bytes of tone.
    void Clip(int k, size_t bytes) { WriteClip(ClipName(k), fadwrite::Encode(Tone(bytes / 1034.0 * 2048 / 22050))); }
    void Play(std::initializer_list<uint32_t> ids) {
        std::vector<uint32_t> list(ids);
        // The list is ended by a marker and carries no count, so it must be added before the call.
        list.push_back(CLIPS_END);
        play_clip_list(list.data());
    }
    // Reads go on without playback starting.
    void Paused() { speech_stream->flags.fetch_or(SF_PAUSED); }
    void DrainTo(uint32_t left) {
        // Taking bytes through the stream's own reader makes room as decoding would. The amount
        // left must not exceed what is readable, since the unsigned difference would wrap to a
        // huge count.
        std::vector<uint8_t> sink(Readable());
        STM_TransferMem(speech_stream->reader, sink.data(), Readable() - left);
    }
};

TEST_F(StreamTest, TheStreamsGeometry) {
    EXPECT_EQ(STM_Size(speech_stream->data), 110250u);
    // The low mark is 30 percent of the ring, 110,250 x 0.3 = 33,075, and the mark used while
    // playing is 20 percent, 22,050.
    EXPECT_EQ(speech_stream->low_mark, 33075u);
    EXPECT_EQ(speech_stream->playing_low_mark, 22050u);
    EXPECT_EQ(speech_stream->high_mark, 106579u);
    EXPECT_EQ(speech_stream->voice->group, static_cast<int32_t>(STREAM_GROUP));
}

TEST_F(StreamTest, NormalFlowReadsAtMostOneBlockAPump) {
    Clip(1, 60000);
    Play({1});
    Paused();
    uint32_t last = 0;
    for (int i = 0; i < 12; ++i) {
        Frame();
        // Nothing is taken out while paused, so the readable count never falls and the unsigned
        // difference is the growth in this frame.
        EXPECT_LE(Readable() - last, STREAM_BLOCK) << i;
        last = Readable();
    }
    // Without this, a stream that read nothing at all would pass the limit above.
    EXPECT_GE(last, 5 * STREAM_BLOCK);
}

TEST_F(StreamTest, AHoldReadsNothingUntilTheLowMarkThenDirectlyToTheHighMark) {
    Clip(1, 200000);
    Play({1});
    Paused();
    // The ring is still empty and so below the low mark, which is why the first frame reads
    // despite the hold.
    stream_hold_begin();
    Frame();
    EXPECT_GE(Readable(), speech_stream->high_mark) << "from empty straight up in one pump";
    EXPECT_EQ(stream_flow_current, STREAM_FLOW_DEFER);
    const uint32_t full = Readable();
    Frame();
    EXPECT_EQ(Readable(), full);
    // The two drains test the edge of the rule: with 33,076 bytes left nothing is read, and with
    // exactly 33,075 the ring is filled again.
    DrainTo(speech_stream->low_mark + 1);
    Frame();
    EXPECT_EQ(Readable(), speech_stream->low_mark + 1) << "above the low mark: nothing";
    DrainTo(speech_stream->low_mark);
    Frame();
    EXPECT_GE(Readable(), speech_stream->high_mark);
    stream_hold_end();
    EXPECT_EQ(stream_flow_current, STREAM_FLOW_NORMAL);
}

TEST_F(StreamTest, PlaybackStartsAtTheLowMarkOrOnceEverythingIsRead) {
    struct Case {
        size_t bytes;
        bool at_low_mark;
    };
    // The 80,000 bytes exceed the low mark of 33,075, so playback can start while the clip is
    // still being read. The 12,000 bytes never reach it, so playback has to start once the clip
    // has been read to its end.
    for (const Case c : {Case{80000, true}, Case{12000, false}}) {
        SCOPED_TRACE(c.bytes);
        // Both cases use the same stream and the same clip file, so the stream is stopped before
        // the file is rewritten.
        stream_stop(speech_stream);
        Clip(1, c.bytes);
        Play({1});
        for (int i = 0; i < 40 && !(Flags() & SF_PLAYING); ++i) {
            const uint32_t before = Readable();
            Frame();
            if (!(Flags() & SF_PLAYING)) continue;
            // It started this pump: with a full low mark, or with every clip read.
            const uint32_t at_start = Readable() + speech_stream->decoded_blocks * (FAD_HEADER_BYTES + FAD_MAX_DATA);
            if (c.at_low_mark) {
                EXPECT_LT(before, speech_stream->low_mark);
                // Blocks decoded in the same frame have already left the ring. They are added back
                // at full size, header and data, to recover the level at which playback started.
                EXPECT_GE(at_start, speech_stream->low_mark);
            } else {
                EXPECT_FALSE(Flags() & SF_ACTIVE);
                EXPECT_LT(Readable(), speech_stream->low_mark);
            }
        }
        // Catches a stream that never started in forty frames, for which the checks in the loop
        // would not have run.
        EXPECT_TRUE(Flags() & SF_PLAYING);
    }
}

TEST_F(StreamTest, AShortClipIsSkippedAndTheNextPlays) {
    WriteClip(ClipName(1), std::vector<uint8_t>(255, 0));
    Clip(2, 5000);
    const size_t second = ioenv::ReadFile(dir_ / ClipName(2)).size();
    Play({1, 2});
    // With playback paused nothing leaves the ring, so it must hold exactly the bytes of the
    // second file.
    Paused();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Readable(), second);
    ListNode* it = nullptr;
    // The cast relies on the queue's node lying at the very start of ClipNode. The skipped clip
    // stays first in the queue, marked as done with 0 bytes.
    auto* first = reinterpret_cast<ClipNode*>(STM_NodeFirst(speech_stream->queue, &it));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->clip, 1);
    EXPECT_EQ(first->bytes, 0);
    EXPECT_TRUE(first->flags & CLIP_DONE);
}

TEST_F(StreamTest, MalformedChunkHeadersStopTheStream) {
    struct Case {
        const char* what;
        uint16_t bytes, index;
    };
    // Each header breaks one limit and keeps the other field acceptable, so the two checks are
    // tried separately.
    for (const Case c : {Case{"1,025 data bytes", 1025, 0}, Case{"step index 89", 100, 89}}) {
        SCOPED_TRACE(c.what);
        // The 2,000 bytes are enough for the 1,025 that the first header claims, so the refusal
        // comes from the header and not from a lack of data.
        std::vector<uint8_t> file(2000, 0x17);
        FAD_WriteHeader(file.data(), {c.bytes, 0, c.index});
        WriteClip(ClipName(3), file);
        Play({3});
        for (int i = 0; i < 6; ++i) Frame();
        // A bad header ends in the stopped state, without the error flag, and the bytes already in
        // the ring are dropped.
        EXPECT_FALSE(Flags() & (SF_PLAYING | SF_ACTIVE | SF_ERROR));
        EXPECT_TRUE(Flags() & SF_STOPPED);
        EXPECT_EQ(Readable(), 0u);
    }
}

TEST_F(StreamTest, AnUnderrunRestartsPlayback) {
    Clip(1, 12000);
    Play({1});
    for (int i = 0; i < 10 && !(Flags() & SF_PLAYING); ++i) Frame();
    ASSERT_TRUE(Flags() & SF_PLAYING);
    // The voice ran dry while more data had arrived behind it.
    AUD_StopVoice(speech_stream->voice);
    // The flag is put back by hand so that the handler below sees a voice that ended in the middle
    // of playback.
    speech_stream->flags.fetch_or(SF_PLAYING);
    ASSERT_GT(Readable(), 0u);
    // With data waiting, the end of the voice only requests a restart. The next frame carries it
    // out and clears the request.
    stream_voice_ended(speech_stream->voice);
    EXPECT_TRUE(Flags() & SF_RESTART);
    EXPECT_FALSE(Flags() & SF_PLAYING);
    EXPECT_TRUE(stream_is_playing(speech_stream)) << "a pending restart still counts as playing";
    Frame();
    EXPECT_TRUE(Flags() & SF_PLAYING);
    EXPECT_FALSE(Flags() & SF_RESTART);
}

TEST_F(StreamTest, ClipListsSkipTheirMarkers) {
    Paused();
    // The marker 5000 is dropped alone, while 5002 also takes the three values after it, so 7, 8
    // and 9 are not queued as clips.
    Play({1, 5000, 2, 5002, 7, 8, 9, 3});
    std::vector<int32_t> queued;
    ListNode* it = nullptr;
    for (StmNode* n = STM_NodeFirst(speech_stream->queue, &it); n; n = STM_NodeNext(&it))
        queued.push_back(reinterpret_cast<ClipNode*>(n)->clip);
    EXPECT_EQ(queued, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(speech_stream->voice->parent, &sfx_params);
}

TEST_F(StreamTest, MusicLoopsAndFadesOutForAnotherTrack) {
    WriteClip("music/mn_exib.fad", fadwrite::Encode(Tone(4.0)));
    ASSERT_EQ(speech_stream_start(), ENG_OK);
    // The voice hangs under stream_params for music and under sfx_params for speech, so its parent
    // shows which of the two it serves.
    EXPECT_EQ(speech_stream->voice->parent, &stream_params);
    play_music_track(2);
    for (int i = 0; i < 20; ++i) {
        Frame();
        Refill();
    }
    ASSERT_EQ(music_state, MUSIC_PLAYING);
    EXPECT_STREQ(music_current, "mn_exib");
    EXPECT_TRUE(stream_is_playing(speech_stream));
    // Played well past its end without a break: the track was queued again.
    for (int i = 0; i < 300; ++i) {
        Frame();
        Refill();
        // Checked in every frame, because a short break followed by a restart would not show at
        // the end.
        ASSERT_TRUE(Flags() & SF_PLAYING) << i;
    }

    play_music_track(6);  // an empty slot: silence
    Frame();
    EXPECT_EQ(music_state, MUSIC_FADING);
    // The fade works by aiming the volume at 0. The state remains MUSIC_FADING until the volume
    // has got there.
    EXPECT_EQ(speech_stream->voice->params.volume.target, 0);
    EXPECT_FALSE(stream_fade_done(speech_stream));
    // The limit of 60 frames turns a fade that never finishes into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 60 && music_state != MUSIC_IDLE; ++i) {
        Frame();
        Refill();
    }
    EXPECT_EQ(music_state, MUSIC_IDLE);
    EXPECT_FALSE(stream_is_playing(speech_stream));
    speech_mode();
    EXPECT_EQ(music_mode, 0u);
    EXPECT_EQ(speech_stream->voice->parent, &sfx_params);
}

}  // namespace
