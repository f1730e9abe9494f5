/*
 * Plays frame animations on the stadium's video board. The sequence moves the camera to the board,
 * then hands a path and a callback to the player, which runs as a small state machine: wait for
 * speech, read header and table, then read, decode and show frame by frame. Each read is
 * asynchronous, so controllers are polled between steps. The callback draws the board alone and
 * paces the frames. The global decompression buffer holds both the packed and the decoded data of
 * a frame.
 */
#include "foundation/flm.h"

#include <string>

#include "engine/platform/io.h"
#include "engine/render/object.h"
#include "foundation/actor_draw.h"
#include "foundation/board_spots.h"
#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/stadium.h"
#include "frontend/pictures.h"
#include "league/park.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/pc_input.h"
#include "foundation/rle.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "onfield/play_flow.h"

uint8_t board_pixels[FLM_BOARD_SIDE * FLM_BOARD_SIDE];
ImageData board_image = {FLM_BOARD_SIDE, FLM_BOARD_SIDE, {1, 1}, 8, FLM_BOARD_SIDE, nullptr, {0, 0}};
uint8_t video_board_active = 0;
uint8_t board_animation_index = 0;

namespace {

constexpr IoOpenMode FLM_OPEN_MODE = IOM_READ | IOM_STANDARD | IOM_ASYNC;  // 289
constexpr int FLM_HOLD_POLLS = 20;

bool speech_busy() { return stream_is_active(speech_stream) != 0; }

// The player's state between polls.
class FlmPlayer {
public:
    FlmPlayer(const char* path, void* user, ImageData* target, FlmFrameShown shown, uint16_t pitch, uint8_t* pixels)
        : path_(path), user_(user), target_(target), shown_(shown), pitch_(pitch), pixels_(pixels) {}

    // One step; false once the animation has ended.
    bool Step() {
        // A step does at most one stage and returns, leaving the wait for a read to the next call.
        // Case 0 holds nothing yet, so speech is waited out before the stream hold and the file
        // are taken.
        switch (state_) {
            case 0:
                if (!speech_busy()) state_ = 1;
                return true;
            case 1:
                stream_hold_begin();
                file_ = IO_Open(path_, FLM_OPEN_MODE);
                if (!file_ || !Read(header_, FLM_HEADER_SIZE)) return End();
                state_ = 3;
                return true;
            case 3: {
                int32_t n;
                if (!Complete(&n)) return true;
                if (n != static_cast<int32_t>(FLM_HEADER_SIZE)) return End();
                // The count is a 16-bit field, so the table takes at most 65535 x 12 = 786420
                // bytes. A file with no frames ends here, before the allocation.
                count_ = flm_header_from(header_).frame_count;
                if (count_ == 0) return End();
                table_ = static_cast<uint8_t*>(MEM_Alloc(count_ * FLM_FRAME_SIZE, 0));
                if (!table_) return End();
                return Read(table_, count_ * FLM_FRAME_SIZE) ? (state_ = 5, true) : End();
            }
            case 5: {
                int32_t n;
                if (!Complete(&n)) return true;
                if (n != static_cast<int32_t>(count_ * FLM_FRAME_SIZE)) return End();
                frame_ = 0;
                return StartFrame();
            }
            case 8:
                // The result is not needed here because state 7 asks again. Going through 8 and
                // then 7 gives every frame at least two steps, and so two controller polls, even
                // when it has no data.
                if (reading_) IO_PollAsync(file_);
                state_ = 7;
                return true;
            case 7: {
                int32_t n = 0;
                if (reading_ && !Complete(&n)) {
                    state_ = 8;
                    return true;
                }
                // A short read means the file ends inside this frame, so the animation stops
                // before anything of it is decoded.
                if (reading_ && n != current_.packed_size) return End();
                if (!Draw()) return End();
                // Called for unchanged frames too: a record without data still takes its turn on
                // screen, which is how a picture is held longer.
                shown_(user_, target_);
                if (++frame_ < count_) return StartFrame();
                polls_ = 0;
                state_ = 9;
                return true;
            }
            case 9:
                if (++polls_ >= FLM_HOLD_POLLS && !stream_is_playing(speech_stream) && !speech_busy()) return End();
                return true;
        }
        return End();
    }

private:
    // Starts a read and returns without its result. The buffer must stay valid until Complete
    // reports the end, which is why the callers pass a member, the frame table or the global
    // buffer, and no local array.
    bool Read(void* buffer, size_t n) {
        if (IO_ArmAsync(file_) != ENG_OK) return false;
        IO_Read(file_, buffer, static_cast<int32_t>(n));
        return true;
    }
    bool Complete(int32_t* n) {
        if (!IO_PollAsync(file_)) return false;
        *n = IO_AsyncResult(file_);
        return true;
    }

    // The read of frame i's data, when it has any; a frame must lie on the board
    // and its data and decoded pixels must fit the decompression buffer together.
    bool StartFrame() {
        // Records are taken by index but the file is only read forwards, so the data must lie in
        // table order. A record with size 0 takes nothing from the file.
        current_ = flm_frame_from(table_ + frame_ * FLM_FRAME_SIZE);
        reading_ = current_.packed_size != 0;
        state_ = 8;
        if (!reading_) return true;
        const uint32_t pixels = flm_frame_pixels(current_);
        // A pixel count of 0 catches reversed corners, and the pitch test keeps a row from running
        // into the next. With corners 10..19 and 5..8 the frame has 10 x 4 = 40 pixels; with 30
        // packed bytes the buffer must hold 70.
        if (pixels == 0 || current_.x1 >= FLM_BOARD_SIDE || current_.y1 >= FLM_BOARD_SIDE ||
            current_.x1 >= pitch_ || !decomp_buffer || size_t{current_.packed_size} + pixels > decomp_buffer_size)
            return End();
        return Read(decomp_buffer, current_.packed_size) ? true : End();
    }

    bool Draw() {
        if (!reading_) return true;
        const uint32_t w = uint32_t{current_.x1} + 1 - current_.x0, h = uint32_t{current_.y1} + 1 - current_.y0;
        // Frame 0 is decoded straight into the picture as one run, without offset or pitch, so it
        // has to be a whole picture whose rows are as wide as the pitch.
        if (frame_ == 0) {
            rle_decode(decomp_buffer, current_.packed_size, pixels_, w * h);
            return true;
        }
        // Later frames are decoded behind their own packed bytes, since the codes are still being
        // read while pixels are written. Only a rectangle of exactly w x h pixels is merged into
        // the picture.
        uint8_t* rect = decomp_buffer + current_.packed_size;
        if (rle_decode(decomp_buffer, current_.packed_size, rect, w * h) != w * h) return false;
        copy_transparent_rect(current_.x0, pitch_, rect, pixels_, current_.y0, static_cast<int32_t>(w),
                              static_cast<int32_t>(h));
        return true;
    }

    // Releases whatever has been acquired so far, from any state. The hold was begun in state 1,
    // so from there on it must be ended. Stepping has to stop at the first false: 0xFF also counts
    // as 1 or more, and another call would end the hold twice.
    bool End() {
        if (file_) IO_Close(file_);
        file_ = nullptr;
        if (state_ >= 1) stream_hold_end();
        if (table_) MEM_Free(table_);
        table_ = nullptr;
        state_ = 0xFF;
        return false;
    }

    // The pointer is kept and not used until the speech is over, so the text must outlive the
    // player.
    const char* path_;
    void* user_;
    ImageData* target_;
    FlmFrameShown shown_;
    uint16_t pitch_;
    uint8_t* pixels_;
    // 0 waits for speech, 1 opens the file, 3 awaits the header, 5 the table, 8 and 7 a frame's
    // data, 9 holds the last picture, 0xFF is ended.
    uint32_t state_ = 0;
    IoHandle* file_ = nullptr;
    uint8_t header_[FLM_HEADER_SIZE] = {};
    uint8_t* table_ = nullptr;
    uint32_t count_ = 0, frame_ = 0;
    FlmFrame current_{};
    bool reading_ = false;
    int polls_ = 0;
};

const char* const board_rotation[5] = {"flics\\dv_e.flm", "flics\\dv_f.flm", "flics\\dv_c.flm", "flics\\dv_d.flm",
                                       "flics\\dv_a.flm"};

}  // namespace

void play_flm(const char* path, void* user, ImageData* target, FlmFrameShown shown, uint16_t pitch, uint16_t,
              uint8_t* pixels) {
    if (!pixels) return;
    if (target) target->pixels = pixels;
    FlmPlayer player(path, user, target, shown, pitch, pixels);
    bool running = true;
    // Blocks until the animation has ended; the player lives on this stack frame, so nothing of it
    // remains afterwards.
    while (running) {
        running = player.Step();
        poll_controllers();
    }
}

void copy_transparent_rect(int32_t x, int32_t pitch, const uint8_t* src, uint8_t* dst, int32_t y, int32_t w,
                           int32_t h) {
    for (int32_t r = 0; r < h; r++) {
        // With x 10, y 5 and a pitch of 64 the first row starts at byte 330. The source moves on
        // for skipped pixels as well, because its rows are packed without gaps.
        uint8_t* row = dst + (y + r) * pitch + x;
        for (int32_t c = 0; c < w; c++, src++)
            if (*src) row[c] = *src;
    }
}

const char* next_video_board_animation() {
    // Situation 3 returns before the index is touched, so the rotation later resumes where it
    // stood.
    if (board_situation == 3) return "flics\\dv_b.flm";
    const char* name = board_rotation[board_animation_index];
    board_animation_index = static_cast<uint8_t>((board_animation_index + 1) % 5);
    return name;
}

void video_board_frame(void* image_node, ImageData* target) {
    if (image_node) IK3d_NodeSetType9Data(static_cast<DvObject*>(image_node), target, nullptr);
    // The start is taken before drawing, so the wait below covers only what drawing and presenting
    // leave of the 4 sixtieths, about 66 ms.
    frame_start();
    if (DvObject* board = stadium_parts[PART_BOARD]) {
        IK3d_DeviceBegin(gfx_device);
        IK3d_ViewBegin(gfx_view);
        IK3d_DisplayListBegin(gfx_display_list);
        // The list is emptied first so that nothing left from an earlier scene is drawn with the
        // board.
        IK3d_DisplayListClear();
        IK3d_DisplayListAddNode(board);
        IK3d_DisplayListEnd();
        IK3d_ViewDrawDisplayList(gfx_display_list);
        IK3d_ViewEnd();
        IK3d_DeviceEnd();
    }
    present_frame();
    wait_frame(4);
}

void start_video_board_animation(const char* path) {
    video_board_active = 1;
    camera_save();
    for (Actor* marker : marker_slots) hide_actor(marker);
    hide_actor(diamond_actor);  // role 22
    hide_all_banners();
    hide_actor(distance_panel_actor);  // role 44

    const BoardCameraSpot& s = board_camera_spots[park_index(game_options.park_team)];
    camera_move_towards(s.x, s.y, s.z, s.pitch, s.yaw, s.roll, BOARD_VIEW_FOV, 30, 0, 120, 90, 2, 120, 90, 0, 0);
    camera_move_render_loop();

    const std::string prefix = stadium_prefix();
    DvObject* format = find_format_node(_AxisDbHandle, (prefix + "_tx3").c_str());
    if (format && stadium_tx3_format.entries) IK3d_NodeSetType8Data(format, &stadium_tx3_format, nullptr);
    // Board frames redraw nothing but the board, so the scene around it must already be in the
    // back buffer: the picture on display is brought there before the first frame.
    copy_front_buffer_to_back();
    save_shell_background();
    DvObject* image = find_image_node(_AxisDbHandle, (prefix + "dv#1").c_str());
    play_flm(path, image, &board_image, video_board_frame, FLM_BOARD_SIDE, FLM_BOARD_SIDE, board_pixels);

    camera_move_towards(-500, 300, -500, 10, 45, 0, 60, 30, 2, 120, 90, 0, 0, 0, 0, 0);
    camera_move_render_loop();
    // Cleared after the return move, so the stadium keeps its board arrangement while the camera
    // is still travelling.
    video_board_active = 0;
}
