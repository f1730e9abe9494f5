/*
 * Writes a season, with the match in progress, to one of four slot files and brings it back, and
 * also restores exhibition games. A season file is the season record, the record book and the
 * ballot, followed by a game block; an exhibition file is the game block alone. The block has a
 * fixed head, then the actors, then the pitchers' lines, whose numbers follow from the head. Files
 * are read whole into memory and checked before live state changes. Pointers aren't stored as
 * such: the ball holder is saved as a role number, and actors and pitching lines are allocated
 * again on reading.
 */
#include "league/saved_games.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/ballot.h"
#include "frontend/calendar.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/savefile.h"
#include "league/season.h"
#include "league/standings.h"
#include "match/commentary.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/overlays.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"

namespace {

constexpr IoOpenMode SAVE_READ = 161;               // read, no retries
constexpr IoOpenMode SAVE_WRITE = 178 | IOM_CREATE;  // write, truncate, no retries; made when missing
constexpr IoOpenMode DIR_WRITE = 58;                 // write, truncate, create
constexpr IoOpenMode GAME_READ = 33;                 // read
constexpr const char* MENU_BACKGROUND = "pix\\qkmow.pcx";
// The match state stores the actor count in one byte.
constexpr size_t MAX_ACTORS = 255;
// Two rosters of 25 slots, each slot a pitcher at the most.
constexpr size_t MAX_PITCHERS = 50;
// The largest season file: its blocks with every actor and pitcher a block can hold.
constexpr size_t SAVE_FILE_MAX =
    SAVE_SEASON_HEAD + SAVE_GAME_HEAD + MAX_ACTORS * SAVE_ACTOR + MAX_PITCHERS * SAVE_PITCHER;

// Offsets of the game block's fixed blocks.
constexpr size_t AT_PREFS = SAVE_BALL_PATH;
// Each offset is the one before plus that block's size. The order must be the order of the writes
// in write_game_block, or the reader takes one block for another.
constexpr size_t AT_MATCH = AT_PREFS + SAVE_PREFS_HEAD;
constexpr size_t AT_OPTIONS = AT_MATCH + SAVE_MATCH;
constexpr size_t AT_EVENTS = AT_OPTIONS + SAVE_OPTIONS;
constexpr size_t AT_CAMERAS = AT_EVENTS + SAVE_EVENTS;
constexpr size_t AT_PLAY = AT_CAMERAS + SAVE_CAMERAS;
constexpr size_t AT_COUNTERS = AT_PLAY + SAVE_PLAY;
constexpr size_t AT_ACTORS = AT_COUNTERS + SAVE_COUNTERS;
// Ties the chain of offsets to the head size that the checks use.
static_assert(AT_ACTORS == SAVE_GAME_HEAD);

// Sequential writes to an open file; the first short write sticks.
struct Writer {
    IoHandle* file;
    bool ok = true;
    void put(const void* data, size_t size) {
        // After a failure the later puts do nothing, so callers may write a whole run of blocks
        // and test ok once at the end.
        if (ok && IO_Write(file, data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) ok = false;
    }
};

// Copies the record out because its place in the file buffer need not be aligned for T.
template <typename T>
T read_as(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Player ids of rosters and line-ups: a player of the table or none (0x3FF).
bool roster_id_ok(uint16_t id) {
    // Mark bits are ignored. The range 868 to 1022 is refused, since such an id would index past
    // the player table.
    const uint16_t low = id & PLAYER_ID_MASK;
    return low < PLAYER_COUNT || low == PLAYER_ID_MASK;
}
bool team_ok(uint32_t team) { return team < TEAM_COUNT || team == NO_TEAM; }

// Ten entries, and each slot number must be one of 0 to 9.
bool lineup_ok(const TeamLineup& l) {
    for (int e = 0; e < 10; ++e)
        if (!roster_id_ok(l.id[e]) || l.slot[e] > 9) return false;
    return true;
}

// A trade list of n entries holds its end mark, and ids before it.
bool trade_list_ok(const uint16_t* list, int n) {
    for (int i = 0; i < n; ++i) {
        if (list[i] == TRADE_LIST_END) return true;
        if (!roster_id_ok(list[i])) return false;
    }
    // A list with no end mark is refused, because a reader that walks to the mark would run off
    // its end.
    return false;
}

// The fields before pitching have the same layout in memory and on disk and go over in one copy.
// The pitching pointers mean nothing in a file, so their place stays zero and the later fields are
// copied by name.
TeamGameRecordDisk team_record_to_disk(const TeamGameRecord& r) {
    TeamGameRecordDisk d{};
    std::memcpy(&d, &r, offsetof(TeamGameRecordDisk, pitching));
    d.stamina = r.stamina;
    d.batting_order = r.batting_order;
    d.starting_pitcher = r.starting_pitcher;
    d.change = r.change;
    d.runs_against = r.runs_against;
    d.unused942 = r.unused942;
    d.pitcher_outs = r.pitcher_outs;
    d.pitches = r.pitches;
    d.left_on_base = r.left_on_base;
    return d;
}

void team_record_from_disk(const TeamGameRecordDisk& d, TeamGameRecord* r) {
    std::memcpy(r, &d, offsetof(TeamGameRecordDisk, pitching));
    // The stored place holds no usable pointers. Null marks the lines as absent until
    // alloc_pitching_lines supplies them.
    for (PitchingLine*& p : r->pitching) p = nullptr;
    r->stamina = d.stamina;
    r->batting_order = d.batting_order;
    r->starting_pitcher = d.starting_pitcher;
    r->change = d.change;
    r->runs_against = d.runs_against;
    r->unused942 = d.unused942;
    r->pitcher_outs = d.pitcher_outs;
    r->pitches = d.pitches;
    r->left_on_base = d.left_on_base;
    std::memset(r->unused949, 0, sizeof r->unused949);
}

// The batting order counts nine places from 0, so 8 is the last.
bool team_record_ok(const TeamGameRecordDisk& d) {
    for (uint16_t id : d.roster)
        if (!roster_id_ok(id)) return false;
    return lineup_ok(d.lineup) && d.batting_order <= 8;
}

// The ball holder goes in as a role, so refresh_ball_holder_code must run before this. The actor
// count is passed in because it must match the number of actor records that follow.
MatchStateDisk match_state_to_disk(uint8_t actors) {
    MatchStateDisk m{};
    m.batting_side = batting_side;
    m.inning = inning;
    m.half_inning = half_inning;
    m.outs = outs;
    m.actor_count = actors;
    m.batter_swung = batter_offered;
    m.visiting_side = visiting_side;
    m.hit_by_pitch = hit_by_pitch;
    m.ball_holder_role = ball_holder_role;
    m.plate_appearance_continues = at_bat_continues;
    m.balls = balls;
    m.strikes = strikes;
    m.play_state = play_state;
    m.pitch_count = pitch_count;
    m.play_phase = play_phase;
    m.match_hit_count = match_hit_count;
    m.rng_seed = rng_seed;
    m.pitcher_of_record = pitcher_of_record;
    return m;
}

// Puts back what match_state_to_disk took, except the actor count, which read_game_block handles
// as it rebuilds the actors.
void match_state_from_disk(const MatchStateDisk& m) {
    batting_side = m.batting_side;
    inning = m.inning;
    half_inning = m.half_inning;
    outs = m.outs;
    batter_offered = m.batter_swung;
    visiting_side = m.visiting_side;
    hit_by_pitch = m.hit_by_pitch;
    ball_holder_role = m.ball_holder_role;
    at_bat_continues = m.plate_appearance_continues;
    balls = m.balls;
    strikes = m.strikes;
    play_state = m.play_state;
    pitch_count = m.pitch_count;
    play_phase = m.play_phase;
    match_hit_count = m.match_hit_count;
    rng_seed = m.rng_seed;
    pitcher_of_record = m.pitcher_of_record;
}

// A half-inning of 255 is accepted besides 0 and 1. The holder must be one of roles 1 to 9 or the
// mark for nobody, because the reader looks up an actor by it.
bool match_state_ok(const MatchStateDisk& m) {
    return m.batting_side <= 1 && m.visiting_side <= 1 && (m.half_inning <= 1 || m.half_inning == 255) &&
           ((m.ball_holder_role >= 1 && m.ball_holder_role <= 9) || m.ball_holder_role == NO_HOLDER_ROLE);
}

// The record starts zeroed, so bytes that no field fills are the same in each save.
CameraBlockDisk cameras_to_disk() {
    CameraBlockDisk c{};
    std::memcpy(c.main, &camera_main, sizeof c.main);
    std::memcpy(c.second, &camera_second, sizeof c.second);
    std::memcpy(c.target, &camera_target, sizeof c.target);
    c.moving = camera_moving;
    c.move_delay = camera_move_delay;
    c.flip = camera_flip;
    c.changed = camera_changed;
    c.move_elapsed = camera_move.elapsed;
    c.move_length = camera_move.length;
    std::memcpy(c.move_step, camera_move.step, sizeof c.move_step);
    std::memcpy(c.move_value, camera_move.value, sizeof c.move_value);
    c.move_turn_x = camera_move.turn_x;
    c.move_turn_z = camera_move.turn_z;
    c.second_jump = camera_second_jump;
    c.chase_step = camera_chase.last_step;
    c.chase_growing = camera_chase.growing;
    return c;
}

// The reverse of cameras_to_disk; a field added to one must be added to the other.
void cameras_from_disk(const CameraBlockDisk& c) {
    std::memcpy(&camera_main, c.main, sizeof c.main);
    std::memcpy(&camera_second, c.second, sizeof c.second);
    std::memcpy(&camera_target, c.target, sizeof c.target);
    camera_moving = c.moving;
    camera_move_delay = c.move_delay;
    camera_flip = c.flip;
    camera_changed = c.changed;
    camera_move.elapsed = c.move_elapsed;
    camera_move.length = c.move_length;
    std::memcpy(camera_move.step, c.move_step, sizeof c.move_step);
    std::memcpy(camera_move.value, c.move_value, sizeof c.move_value);
    camera_move.turn_x = c.move_turn_x;
    camera_move.turn_z = c.move_turn_z;
    camera_second_jump = c.second_jump;
    camera_chase.last_step = c.chase_step;
    camera_chase.growing = c.chase_growing;
}

// The pitchers block 10 holds for a side: its roster slots with a pitcher profile.
size_t pitchers_of(const uint16_t roster[25]) {
    // Counts with the same test that the writer and the reader of the pitchers' lines apply. If
    // the three differed, the computed file size and the place of the lines would no longer agree.
    size_t n = 0;
    for (int s = 0; s < 25; ++s) n += has_pitcher_profile(roster[s]) != 0;
    return n;
}

int team_of_side(int side) { return side == 0 ? game_options.team1 : game_options.team2; }

// Reads the whole file into a scratch block; the byte count, or 0 when it could
// not be opened or read. The caller frees *data.
size_t read_whole(const char* name, IoOpenMode mode, uint8_t** data) {
    *data = nullptr;
    IoHandle* file = IO_Open(name, mode);
    if (!file) return 0;
    // The extra byte reveals a file that is too long: if it gets filled, the file exceeds the
    // largest possible save and is refused.
    auto* block = static_cast<uint8_t*>(MEM_Alloc(SAVE_FILE_MAX + 1, 0));
    size_t size = 0;
    if (block) {
        for (;;) {
            // A read may deliver less than was asked for, so reading goes on until nothing more
            // comes. A file cut short shows up later, when its size is checked.
            const int32_t n = IO_Read(file, block + size, static_cast<int32_t>(SAVE_FILE_MAX + 1 - size));
            if (n <= 0) break;
            size += static_cast<size_t>(n);
            if (size > SAVE_FILE_MAX) break;
        }
    }
    IO_Close(file);
    if (!block || size == 0 || size > SAVE_FILE_MAX) {
        if (block) MEM_Free(block);
        return 0;
    }
    *data = block;
    return size;
}

// The update routine the match's set-up gives an actor of the role: the role
// table's, and for the overlays the table leaves without one, the creators' own.
ActorUpdate role_update(uint16_t role) {
    // An actor's update routine is a function address and can't be saved, so it is found again
    // from the role. The role must already be known to lie within the role table, because the
    // default case uses the entry at once.
    switch (role) {
        case ROLE_BANNER: return banner_update;
        case 24: return batting_cursor_update;
        case ROLE_RUNNER_MARKER: return runner_marker_update;
        case ROLE_RUNNER: return runner_update;
        case ROLE_BATTER_CARD: return batter_card_update;
        case 41: return score_panel_update;
        case 42: return due_up_update;
        case 43: return wind_panel_update;
        case 44: return distance_panel_update;
        default: return actor_role(role)->update;
    }
}

// Returns the address of the empty slot, not an actor, so that the caller can store the new actor
// there. Null means the slots are full.
template <size_t N>
Actor** first_free(Actor* (&slots)[N]) {
    for (Actor*& slot : slots)
        if (!slot) return &slot;
    return nullptr;
}

}  // namespace

// The slot directory.

void read_season_dir() {
    // Reads into a local copy, so a missing or short file leaves an empty directory, not a
    // half-filled one. Within a whole file each summary is judged by itself, and a bad one costs
    // only its own slot.
    IoHandle* file = IO_Open(SEASON_DIR_FILE, SAVE_READ);
    SaveSlotSummary read[SAVE_SLOTS];
    const bool whole = file && IO_Read(file, read, SAVE_DIR_SIZE) == static_cast<int32_t>(SAVE_DIR_SIZE);
    if (file) IO_Close(file);
    clear_slot_summaries();
    if (!whole) return;
    for (int s = 0; s < SAVE_SLOTS; ++s)
        if (slot_summary_valid(read[s])) prefs_head.slots[s] = read[s];
}

void write_season_dir() {
    IoHandle* file = IO_Open(SEASON_DIR_FILE, DIR_WRITE);
    // The directory counts as written only when the full size went out and the close succeeded
    // too.
    bool ok = file && IO_Write(file, prefs_head.slots, SAVE_DIR_SIZE) == static_cast<int32_t>(SAVE_DIR_SIZE);
    if (file && IO_Close(file) != ENG_OK) ok = false;
    if (!ok) popup_message = DIR_ERROR_TEXT;
}

// The mask keeps the slot within 0 to 3, giving the endings 1 to 4; slot 5 would give 2. dst must
// hold 64 bytes.
void season_save_name(char* dst, int slot) { std::snprintf(dst, 64, "PC:SAVES\\SEASON.%c", '1' + (slot & 3)); }
void exhibit_save_name(char* dst, int slot) { std::snprintf(dst, 64, "PC:SAVES\\EXHIBIT.%c", '1' + (slot & 3)); }
void demo_game_name(char* dst, const char* name) { std::snprintf(dst, 64, "WAD:demos\\%s.gme", name ? name : ""); }
void demo_tape_name(char* dst, const char* name) { std::snprintf(dst, 64, "WAD:demos\\%s.tpe", name ? name : ""); }

// Writing.

void refresh_ball_holder_code() {
    // Turns the ball holder pointer into a role number that can be saved. No holder, or one
    // outside roles 1 to 9, becomes the mark for nobody.
    const int role = ball_holder ? ball_holder->motion->role : 0;
    ball_holder_role = role >= 1 && role <= 9 ? static_cast<uint8_t>(role) : NO_HOLDER_ROLE;
}

// Writes one line for each roster slot with a pitcher profile, in slot order. Slot numbers aren't
// stored, so the reader finds its way by walking the same roster. Returns 0 on success and 1 on
// failure.
int write_pitcher_game_records(IoHandle* file, PitchingLine* const lines[25], int, int side) {
    Writer w{file};
    const TeamGameRecord& r = team_game_records[side & 1];
    for (int s = 0; s < 25; ++s) {
        if (!has_pitcher_profile(r.roster[s])) continue;
        // Between games the lines are freed: a null line is written as zeros.
        PitchingLine line{};
        if (lines[s]) line = *lines[s];
        w.put(&line, sizeof line);
    }
    return w.ok ? 0 : 1;
}

// Writes the block in the order the AT_ offsets describe and returns 0 on success. The actors are
// counted first, because their number stands in the head before the records themselves.
int write_game_block(IoHandle* file) {
    Writer w{file};
    size_t actors = 0;
    for (Actor* a = actor_list.head; a; a = a->next) ++actors;
    // A larger count would wrap in its byte and the file could not be read back.
    if (actors > MAX_ACTORS) return 1;
    // Must come before match_state_to_disk, which copies the role found here.
    refresh_ball_holder_code();

    w.put(ball_path, SAVE_BALL_PATH);
    w.put(&prefs_head, SAVE_PREFS_HEAD);
    for (const TeamGameRecord& r : team_game_records) {
        const TeamGameRecordDisk d = team_record_to_disk(r);
        w.put(&d, sizeof d);
    }
    const MatchStateDisk m = match_state_to_disk(static_cast<uint8_t>(actors));
    w.put(&m, sizeof m);
    w.put(&game_options, SAVE_OPTIONS);
    w.put(&game_events, SAVE_EVENTS);
    const CameraBlockDisk c = cameras_to_disk();
    w.put(&c, sizeof c);
    w.put(&play_record, SAVE_PLAY);
    w.put(game_counters, SAVE_COUNTERS);
    for (Actor* a = actor_list.head; a && w.ok; a = a->next) {
        uint8_t render[ACTOR_RENDER_DISK_SIZE];
        // The render record goes through its own disk form, while the sequence and motion records
        // are written as they lie in memory.
        actor_render_to_disk(*a->render, render);
        w.put(render, sizeof render);
        w.put(a->sequence, sizeof(ActorSequence));
        w.put(a->motion, sizeof(ActorMotion));
    }
    if (!w.ok) return 1;
    for (int side = 0; side < 2; ++side)
        if (write_pitcher_game_records(file, team_game_records[side].pitching, team_of_side(side), side)) return 1;
    return 0;
}

// Returns 0 when the slot file was written, 1 with a popup message when it was not.
int save_season_game(int slot) {
    slot &= 3;
    // Kept so that a failed write can put the old summary back and the menu doesn't describe a
    // game that isn't there.
    const SaveSlotSummary before = prefs_head.slots[slot];
    uint16_t day, month;
    season_day_to_date(season_record.current_day, &day, &month);
    const uint8_t team = game_options.team1;
    StandingsRow row{};
    uint8_t order;
    // Only the team of side 0 is asked for, so a single row with its wins and losses comes back.
    compute_standings(&team, 1, &row, &order);
    uint16_t runs0 = 0, runs1 = 0;
    if (season_record.in_game_save_flag) get_runs_both_teams(&runs0, &runs1);
    // Done before the file is written, because the game block carries prefs_head, where the
    // summaries live. Without a match in progress both scores are 255. The last value joins inning
    // and half: inning 3 with half 1 gives 7.
    set_slot_summary(slot, game_options.team1, game_options.team2, static_cast<uint8_t>(month),
                     static_cast<uint8_t>(day + 1), static_cast<uint8_t>(row.wins), static_cast<uint8_t>(row.losses),
                     season_record.in_game_save_flag ? static_cast<uint8_t>(runs0) : 255,
                     season_record.in_game_save_flag ? static_cast<uint8_t>(runs1) : 255,
                     static_cast<uint8_t>(inning * 2 + half_inning));

    char name[64];
    season_save_name(name, slot);
    // Must be paired with the pop below, which is why no path returns in between.
    IO_PushNoRetry();
    IoHandle* file = IO_Open(name, SAVE_WRITE);
    bool ok = file != nullptr;
    if (file) {
        Writer w{file};
        w.put(&season_record, sizeof season_record);
        w.put(&record_book, sizeof record_book);
        w.put(&ballot_state, sizeof ballot_state);
        // The game block is tried only when the season part went out whole.
        ok = w.ok && write_game_block(file) == 0;
        // The new file replaces the slot's only at a clean close.
        if (IO_Close(file) != ENG_OK) ok = false;
    }
    IO_PopNoRetry();
    if (!ok) {
        prefs_head.slots[slot] = before;
        popup_message = WRITE_ERROR_TEXT;
        return 1;
    }
    // The preferences and the directory follow only after the slot file has succeeded, so neither
    // describes a save that failed.
    save_prefs();
    write_season_dir();
    return 0;
}

void return_to_menu(MenuList menu) {
    pcx_to_bkgnd(MENU_BACKGROUND, 0);
    show_menu(menu, 0, 0);
}

int save_season_between_games(int slot, MenuList hub) {
    // The in-game flag is part of the season record being written, so it has to be cleared before
    // the save, not after. Both old values are kept, and a failed save puts them back.
    const uint32_t unsaved = season_unsaved;
    const uint8_t in_game = season_record.in_game_save_flag;
    season_unsaved = 0;
    season_record.in_game_save_flag = 0;
    if (save_season_game(slot) == 0) {
        // Without a hub menu the screen stays as it is and only the file is written.
        if (hub) return_to_menu(hub);
        return 0;
    }
    season_unsaved = unsaved;
    season_record.in_game_save_flag = in_game;
    return 1;
}

// Checks.

size_t check_game_block(const uint8_t* data, size_t size) {
    // Returns the number of bytes the block needs, or 0 when it is refused. The fixed head must be
    // there before its fields are read.
    if (size < SAVE_GAME_HEAD) return 0;
    size_t pitchers = 0;
    for (int side = 0; side < 2; ++side) {
        const auto d = read_as<TeamGameRecordDisk>(data + AT_MATCH + side * sizeof(TeamGameRecordDisk));
        if (!team_record_ok(d)) return 0;
        // The number of pitchers isn't stored; it follows from the two rosters just checked.
        pitchers += pitchers_of(d.roster);
    }
    const auto m = read_as<MatchStateDisk>(data + AT_MATCH + 2 * sizeof(TeamGameRecordDisk));
    if (!match_state_ok(m)) return 0;
    const auto o = read_as<GameOptions>(data + AT_OPTIONS);
    // The park must be one of clubs 0 to 27, while the two teams may also be the mark for no team.
    if (!team_ok(o.team1) || !team_ok(o.team2) || o.season_length < 1 || o.season_length > 4 || o.park_team < 0 ||
        o.park_team > 27)
        return 0;
    const auto e = read_as<GameEventLists>(data + AT_EVENTS);
    // current chooses between the two event lists, so only 0 and 1 are possible. Each count stays
    // below the number of slots in a list.
    if (e.current > 1 || e.count_now > EVENT_LIST_SLOTS - 1 || e.count_next > EVENT_LIST_SLOTS - 1) return 0;
    const size_t total = SAVE_GAME_HEAD + m.actor_count * SAVE_ACTOR + pitchers * SAVE_PITCHER;
    // Must come before the loop, which reads actor records beyond the head. A file with bytes left
    // over at the end still passes.
    if (size < total) return 0;
    for (size_t a = 0; a < m.actor_count; ++a) {
        // Skips the render and sequence records, because the role lies in the motion record behind
        // them.
        const uint8_t* rec = data + AT_ACTORS + a * SAVE_ACTOR + ACTOR_RENDER_DISK_SIZE + sizeof(ActorSequence);
        const auto motion = read_as<ActorMotion>(rec);
        // The reader uses the role to look up a table entry and an update routine, so one outside
        // the table must stop here.
        if (motion.role < 1 || motion.role > ACTOR_ROLES) return 0;
    }
    return total;
}

int check_season_file(const uint8_t* data, size_t size) {
    // Returns 1 for a file that may be loaded and 0 otherwise. This first test covers the season
    // record, the book and the ballot, and keeps the later subtraction from the size from
    // wrapping.
    if (size < SAVE_SEASON_HEAD) return 0;
    // A copy, so that the record's fields are read aligned.
    auto* s = static_cast<SeasonRecord*>(MEM_Alloc(sizeof(SeasonRecord), 0));
    // A lack of memory is answered like a bad file: the load is refused.
    if (!s) return 0;
    std::memcpy(s, data, sizeof(SeasonRecord));
    // The offer's lists are read while an offer is held; a season that never had one
    // holds none.
    bool ok = s->current_day <= 213 && s->in_game_save_flag <= 1 && team_ok(s->offer_cpu_team) &&
              team_ok(s->offer_human_team) && s->offer_state <= 2 &&
              (s->offer_state == 0 || (trade_list_ok(s->offer_cpu_list, 6) && trade_list_ok(s->offer_human_list, 6)));
    // Goes over the all-star teams as well as the clubs and stops after the first bad one.
    for (int t = 0; ok && t < TEAM_COUNT; ++t) {
        ok = lineup_ok(s->season_lineups[t]);
        for (uint16_t id : s->season_rosters[t]) ok = ok && roster_id_ok(id);
    }
    for (uint16_t id : s->free_agent_list) ok = ok && roster_id_ok(id);
    const PlayoffBracket& b = s->playoff_bracket;
    for (const auto& league : b.slots)
        for (uint8_t t : league) ok = ok && team_ok(t);
    for (uint8_t t : b.champion) ok = ok && team_ok(t);
    ok = ok && team_ok(b.final_winner);
    // Released before the result is looked at, so the refusals below have nothing left to free.
    MEM_Free(s);
    if (!ok) return 0;
    BallotState ballot;
    std::memcpy(&ballot, data + sizeof(SeasonRecord) + sizeof(RecordBook), sizeof ballot);
    if (!ballot_state_valid(ballot)) return 0;
    return check_game_block(data + SAVE_SEASON_HEAD, size - SAVE_SEASON_HEAD) != 0;
}

// Reading.

int load_season_file(int slot) {
    // Loads the season and, from the game block, only the match records, match state, options,
    // ball path and preferences head. Actors, events and cameras are left to read_game_block,
    // which a match in progress needs.
    char name[64];
    season_save_name(name, slot);
    IO_PushNoRetry();
    uint8_t* data = nullptr;
    const size_t size = read_whole(name, SAVE_READ, &data);
    IO_PopNoRetry();
    // The check comes before the first copy, so a bad file leaves the running season as it was and
    // only raises a popup.
    if (!data || !check_season_file(data, size)) {
        if (data) MEM_Free(data);
        popup_message = READ_ERROR_TEXT;
        return 0;
    }
    std::memcpy(&season_record, data, sizeof season_record);
    std::memcpy(&record_book, data + sizeof(SeasonRecord), sizeof record_book);
    std::memcpy(&ballot_state, data + sizeof(SeasonRecord) + sizeof(RecordBook), sizeof ballot_state);
    const uint8_t* g = data + SAVE_SEASON_HEAD;
    std::memcpy(ball_path, g, SAVE_BALL_PATH);
    std::memcpy(&prefs_head, g + AT_PREFS, SAVE_PREFS_HEAD);
    // The pitching pointers come out null here; no lines are allocated on this path.
    for (int side = 0; side < 2; ++side)
        team_record_from_disk(read_as<TeamGameRecordDisk>(g + AT_MATCH + side * sizeof(TeamGameRecordDisk)),
                              &team_game_records[side]);
    match_state_from_disk(read_as<MatchStateDisk>(g + AT_MATCH + 2 * sizeof(TeamGameRecordDisk)));
    std::memcpy(&game_options, g + AT_OPTIONS, SAVE_OPTIONS);
    MEM_Free(data);
    return 1;
}

void load_season_slot(MenuList hub) {
    // The choice is copied before the menus are cleared.
    const uint8_t slot = menu_choice;
    if (!load_season_file(slot)) return;
    menu_clear_all();
    // The flag just loaded tells which kind of save it was: between games the hub menu opens with
    // the next opponent set, otherwise the match starts with the slot it is to resume.
    if (season_record.in_game_save_flag == 0) {
        pcx_to_bkgnd(MENU_BACKGROUND, 0);
        set_next_opponent();
        show_menu(hub, 1, 1);
    } else {
        start_3d_game(GM_SEASON, slot);
    }
    sync_calendar_month();
}

// These four return null when their table is full, and read_game_block then drops the actor.
Actor** find_free_banner_slot() { return first_free(banner_slots); }
Actor** find_free_marker_slot() { return first_free(marker_slots); }
Actor** find_free_help_overlay_slot() { return first_free(help_overlay_slots); }
Actor** free_runner_slot() { return first_free(runner_slots); }

// Rebuilds a match from a block that check_game_block has accepted; nothing is checked again here.
// The order counts: rosters and options first, then the actors, then the ball holder, who is one
// of them, and last the pitching lines. switch_display is 0 when the display is already set up.
void read_game_block(const uint8_t* g, size_t, int switch_display) {
    std::memcpy(ball_path, g, SAVE_BALL_PATH);
    std::memcpy(&prefs_head, g + AT_PREFS, SAVE_PREFS_HEAD);
    for (int side = 0; side < 2; ++side)
        team_record_from_disk(read_as<TeamGameRecordDisk>(g + AT_MATCH + side * sizeof(TeamGameRecordDisk)),
                              &team_game_records[side]);
    const auto m = read_as<MatchStateDisk>(g + AT_MATCH + 2 * sizeof(TeamGameRecordDisk));
    match_state_from_disk(m);
    // Draws one number from the seed just restored and drops it.
    rand16();

    std::memcpy(&game_options, g + AT_OPTIONS, SAVE_OPTIONS);
    clear_pitching_line_pointers();
    std::memcpy(&game_events, g + AT_EVENTS, SAVE_EVENTS);
    cameras_from_disk(read_as<CameraBlockDisk>(g + AT_CAMERAS));
    std::memcpy(&play_record, g + AT_PLAY, SAVE_PLAY);
    std::memcpy(game_counters, g + AT_COUNTERS, SAVE_COUNTERS);

    if (switch_display) {
        ensure_3d_game_sprite_info();
        // The display starts from the saved view, so the cameras have to be restored before this
        // point.
        const CameraRecord& c = camera_main;
        init_3d_with_palettes(c.x, c.y, c.z, c.pitch, c.yaw, c.roll, c.fov);
    }

    // The loop below runs on the saved count in m, not on this live counter.
    actor_count = 0;
    for (size_t a = 0; a < m.actor_count; ++a) {
        const uint8_t* rec = g + AT_ACTORS + a * SAVE_ACTOR;
        const auto sequence = read_as<ActorSequence>(rec + ACTOR_RENDER_DISK_SIZE);
        const auto motion = read_as<ActorMotion>(rec + ACTOR_RENDER_DISK_SIZE + sizeof(ActorSequence));
        const uint16_t role = motion.role;
        Actor** slot = nullptr;
        switch (role) {
            case ROLE_BANNER: slot = find_free_banner_slot(); break;
            case ROLE_RUNNER_MARKER: slot = find_free_marker_slot(); break;
            case ROLE_RUNNER: slot = free_runner_slot(); break;
            case ROLE_HELP_OVERLAY: slot = find_free_help_overlay_slot(); break;
            // Roles outside the four slot tables have one fixed pointer each, named by the role
            // table.
            default: slot = actor_role(role)->global; break;
        }
        // With every slot of its role taken the actor is dropped.
        if (!slot) continue;
        // The actor is made new with the saved action, and his saved records are laid over it
        // afterwards.
        Actor* actor = add_actor(role, motion.action, role_update(role));
        *slot = actor;
        // The saved records over the new ones; the new actor keeps its own buffers.
        ActorRender render = *actor->render;
        actor_render_from_disk(rec, &render);
        // These three belong to the new actor's own memory and must outlive the copy of the saved
        // record.
        render.buffer = actor->render->buffer;
        render.decoded = actor->render->decoded;
        render.picture = actor->render->picture;
        // The new buffers hold no decoded picture yet. Marking both as no frame keeps the saved
        // frame numbers from passing for a picture that is already there.
        render.decoded_set = ACTOR_NO_FRAME;
        render.decoded_frame = ACTOR_NO_FRAME;
        *actor->render = render;
        *actor->sequence = sequence;
        *actor->motion = motion;
    }

    // Possible only now, since the holder is found through the actor pointer of his role, which
    // the loop has just filled.
    set_ball_holder(m.ball_holder_role == NO_HOLDER_ROLE ? nullptr : *actor_role(m.ball_holder_role)->global);

    // Steps over each saved actor, including any that were dropped, because the dropped ones take
    // up room in the file too.
    const uint8_t* lines = g + AT_ACTORS + m.actor_count * SAVE_ACTOR;
    for (int side = 0; side < 2; ++side) {
        TeamGameRecord& r = team_game_records[side];
        // alloc_pitching_lines is handed the address of the stamina, so the saved value is kept
        // aside and put back after the call.
        const uint16_t stamina = r.stamina;
        alloc_pitching_lines(r.pitching, &r.stamina, team_of_side(side), nullptr, side);
        r.stamina = stamina;
        for (int s = 0; s < 25; ++s) {
            if (!has_pitcher_profile(r.roster[s])) continue;
            if (r.pitching[s]) std::memcpy(r.pitching[s], lines, SAVE_PITCHER);
            // Advances even when no line was allocated for the slot, because the file holds a line
            // for each pitcher. Otherwise the next pitcher would get this one's numbers.
            lines += SAVE_PITCHER;
        }
    }
}

// Restores a match from a named file. A file that can't be read or fails its check ends the game
// here, unlike load_season_file, which only shows a message; the code below relies on fatal_error
// not returning.
void restore_saved_game(uint8_t mode, const char* name) {
    const char* failure = mode == GM_EXHIBITION ? "Couldn't read exhibition game." : "Couldn't read season game.";
    uint8_t* data = nullptr;
    const size_t size = read_whole(name, GAME_READ, &data);
    if (!data) fatal_error(failure, -1);
    const uint8_t* block = data;
    size_t left = size;
    // Modes other than exhibition have the season part in front of the game block. It is copied
    // out first, and block and left then move past it.
    if (mode != GM_EXHIBITION) {
        if (!check_season_file(data, size)) fatal_error(failure, -1);
        std::memcpy(&season_record, data, sizeof season_record);
        std::memcpy(&record_book, data + sizeof(SeasonRecord), sizeof record_book);
        std::memcpy(&ballot_state, data + sizeof(SeasonRecord) + sizeof(RecordBook), sizeof ballot_state);
        block += SAVE_SEASON_HEAD;
        left -= SAVE_SEASON_HEAD;
    } else if (!check_game_block(block, left)) {
        fatal_error(failure, -1);
    }
    // block points into data, so the buffer can be freed only after this call.
    read_game_block(block, left, 1);
    MEM_Free(data);
    // Needs the restored actors, so it must come after the block has been read.
    assign_fielders_to_actors();
    load_match_data();
    post_event_next(148);
    // While a tape plays, the step count is left alone.
    if (tape_state != TAPE_PLAYING) reset_sim_steps();
}
