// parkview: a club park drawn by the game's own match frame, with a few
// players of the default sprite sets on the field.
//   Left/Right step the camera presets, Up/Down step the parks, B plays the
//   video-board sequence, Esc quits.
//   --park N, --preset N  where to start
//   --frames N            quit after N frames
//   --board               play the board sequence once at the start
//   --shots DIR           picture every park from preset 0 and from its board
//                         view into DIR (park_<prefix>.ppm, board_<prefix>.ppm), then quit
//   --bare                no players and no clouds (the park chooser's pictures)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/render/image_buffer.h"
#include "foundation/actor_draw.h"
#include "foundation/blit.h"
#include "foundation/board_spots.h"
#include "foundation/decomp.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/flm.h"
#include "foundation/frame.h"
#include "foundation/match_frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "foundation/stadium.h"
#include "foundation/startup.h"
#include "foundation/teams.h"
#include "match/game_frame.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/sequence.h"
#include "tests/support/picture.h"

namespace {

constexpr uint32_t kRight = 1u << 25, kUp = 1u << 26, kLeft = 1u << 27, kDown = 1u << 28;
constexpr uint32_t kEscape = 1u << 16 | 1u << 30 | 1u << 19;

struct Settings {
    int park = 0;
    int preset = 0;
    long frames = -1;
    bool board = false;
    const char* shots = nullptr;
    bool bare = false;
};

Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; i++) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--park") && more) s.park = std::atoi(argv[++i]) % CLUB_PARKS;
        else if (!std::strcmp(argv[i], "--preset") && more) s.preset = std::atoi(argv[++i]) % CAMERA_PRESETS;
        else if (!std::strcmp(argv[i], "--frames") && more) s.frames = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--board")) s.board = true;
        else if (!std::strcmp(argv[i], "--shots") && more) s.shots = argv[++i];
        else if (!std::strcmp(argv[i], "--bare")) s.bare = true;
        else std::fprintf(stderr, "parkview: ignoring %s\n", argv[i]);
    }
    return s;
}

// The display the game's mode choice would make for a match: 640 x 400 x 16
// in a window, with a Z-buffer.
void DisplaySlot() {
    ModeSlot& s = mode_slots[2];
    s = ModeSlot{};
    s.present = s.z_buffer = s.primary = s.rgba_shading = s.double_buffer = 1;
    s.width = 640, s.height = 400, s.depth = 16;
}

// A fielding side in its spots, an umpire and a runner, in the outfield sets.
void AddPlayers() {
    struct Spot {
        uint16_t role;
        int16_t x, z;
        uint8_t set;
    };
    const Spot spots[] = {{ROLE_CATCHER, -72, -72, SET_OFLDA},       {ROLE_PITCHER, 513, 513, SET_OFLDA},
                          {ROLE_FIRST_BASE, 1044, 180, SET_OFLDA},   {4, 820, 1180, SET_OFLDA},
                          {5, 1180, 820, SET_OFLDA},                 {6, 180, 1044, SET_OFLDA},
                          {7, 2700, 1000, SET_OFLDA},                {8, 2300, 2300, SET_OFLDA},
                          {ROLE_LEFT_FIELD, 1000, 2700, SET_OFLDA},  {ROLE_UMPIRE_HOME + 1, 1150, -150, SET_DUMPA},
                          {ROLE_RUNNER, 1000, 60, SET_DRNRA}};
    for (const Spot& s : spots) {
        Actor* a = add_actor(s.role, 1, nullptr);
        a->motion->shown_x = a->motion->x = s.x;
        a->motion->shown_z = a->motion->z = s.z;
        a->render->sprite_set = s.set;
        a->render->frame = 0;
        a->motion->shade = 0;
        set_actor_world_size(a);
    }
    alloc_actor_buffers();
}

void AtPreset(int preset) {
    const CameraView& p = camera_presets[preset];
    camera_set(p.x, p.y, p.z, static_cast<int16_t>((p.pitch + 360) % 360), 0, p.yaw, 0, p.roll, 0, p.fov, 0);
}

void OpenPark(int park) {
    if (stadium_loaded) close_3d_scene();
    game_options.park_team = static_cast<int8_t>(park);
    load_team_palette(park, "_hom.pal", kit_palettes[0]);
    const CameraView& p = camera_presets[0];
    init_3d(p.x, p.y, p.z, static_cast<int16_t>((p.pitch + 360) % 360), 0, p.yaw, 0, p.roll, 0, p.fov);
}

void Shot(const std::string& path) {
    DxImageLock lock{};
    if (!DX_ImageBufferLock(gfx_front, &lock)) return;
    picture::SavePpm(path, static_cast<const uint8_t*>(lock.desc.lpSurface), 640, 400, lock.desc.lPitch,
                     lock.desc.ddpfPixelFormat.dwGBitMask == 0x07E0);
    DX_ImageBufferUnlock(gfx_front);
}

void Frame() {
    frame_start();
    poll_controllers();
    end_frame(true);
    wait_frame(2);
}

}  // namespace

uint32_t AppWindowHook(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show, WNDCLASSA* wc,
                       HostWindowParams* params) {
    return get_window_params(instance, previous, command_line, show, wc, params);
}

void AppExitHook() { app_exit_hook(); }

int AppMain(int argc, char** argv) {
    const Settings settings = Parse(argc, argv);
    game_options.hi_res = 1;
    // The game's own start-up with the mode report modeprobe wrote; without one,
    // the same steps on a 640 x 400 window.
    if (std::FILE* report = std::fopen("vid.INI", "r")) {
        std::fclose(report);
        init_scrn();
    } else {
        std::fprintf(stderr, "parkview: no vid.INI here, so a 640 x 400 window\n");
        init_system();
        setup_sprite_tables();
        decomp_buffer_size = largest_sprite_frame();
        decomp_buffer = static_cast<uint8_t*>(MEM_Alloc(decomp_buffer_size, 0));
        if (!decomp_buffer) fatal_error("No memory for decomp buffer!", -1);
        DisplaySlot();
        startup_3d();
    }
    // A high-resolution match with every stadium layer.
    game_options.hi_res = 1;
    game_options.ScreenMode = 1;
    game_options.clouds = settings.bare ? 0 : 1;
    game_options.camera_speed = 0;
    prefs_head.textured_field = prefs_head.track = prefs_head.depth_test = 1;
    program_state = PS_HUMAN_BATS;

    alloc_work_buffers();
    load_match_base_sprites();
    load_set_list(frout_list, false);
    shade_palettes[0] = kit_palettes[0];
    for (int i = 1; i < 8; i++) shade_palettes[i] = i == 7 ? overlay_palette16 : menu_palette16;
    reset_actors();
    if (settings.bare) alloc_actor_buffers();
    else AddPlayers();
    reset_sim_steps();

    int park = settings.park, preset = settings.preset;
    if (settings.shots) {
        for (park = 0; park < CLUB_PARKS; park++) {
            OpenPark(park);
            AtPreset(0);
            Frame();
            Shot(std::string(settings.shots) + "/park_" + team_asset_prefixes[park] + ".ppm");
            const BoardCameraSpot& s = board_camera_spots[park];
            camera_set(s.x, s.y, s.z, s.pitch, 0, s.yaw, 0, s.roll, 0, BOARD_VIEW_FOV, 0);
            Frame();
            Shot(std::string(settings.shots) + "/board_" + team_asset_prefixes[park] + ".ppm");
        }
        close_3d_scene();
        fatal_error("parkview: pictures written", 0);
    }
    OpenPark(park);
    AtPreset(preset);
    if (settings.board) start_video_board_animation(next_video_board_animation());
    for (long frame = 0; settings.frames < 0 || frame < settings.frames; frame++) {
        Frame();
        const uint32_t pressed = player_one_pad ? player_one_pad->pressed : 0;
        if (pressed & kEscape) break;
        if (pressed & (kLeft | kRight)) {
            preset = (preset + (pressed & kRight ? 1 : CAMERA_PRESETS - 1)) % CAMERA_PRESETS;
            AtPreset(preset);
        }
        if (pressed & (kUp | kDown)) {
            park = (park + (pressed & kUp ? 1 : CLUB_PARKS - 1)) % CLUB_PARKS;
            OpenPark(park);
            AtPreset(preset);
        }
        if (last_key == 'B') start_video_board_animation(next_video_board_animation());
    }
    close_3d_scene();
    fatal_error("parkview: done", 0);
}
