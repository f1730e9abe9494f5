// Season files: a valid file with three actors, damaged by the input (a length,
// then byte patches), read back as RESUME does. A refused file changes nothing;
// an accepted one replaces the blocks, and its game block re-creates the match's
// actors without reading outside the file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "frontend/ballot.h"
#include "frontend/popups.h"
#include "fuzz/fuzz_io_env.h"
#include "league/match_stats.h"
#include "league/record_book.h"
#include "league/savefile.h"
#include "league/saved_games.h"
#include "league/season.h"
#include "match/match_setup.h"
#include "onfield/actors.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

constexpr size_t ACTORS = 3;

// A season file every check passes: a fresh record, a ball, a banner and a runner.
std::vector<uint8_t> ValidFile() {
    std::vector<uint8_t> f(SAVE_SEASON_HEAD + SAVE_GAME_HEAD + ACTORS * SAVE_ACTOR, 0);
    uint8_t* g = f.data() + SAVE_SEASON_HEAD;
    const size_t match = SAVE_BALL_PATH + SAVE_PREFS_HEAD, state = match + 2 * sizeof(TeamGameRecordDisk);
    MatchStateDisk m{};
    m.actor_count = ACTORS;
    m.ball_holder_role = 45;
    m.inning = 1;
    std::memcpy(g + state, &m, sizeof m);
    GameOptions o{};
    o.team2 = 1;
    o.season_length = 1;
    std::memcpy(g + state + sizeof m, &o, sizeof o);
    const uint16_t roles[ACTORS] = {ROLE_BALL, ROLE_BANNER, ROLE_RUNNER};
    for (size_t a = 0; a < ACTORS; ++a) {
        ActorMotion motion{};
        motion.role = roles[a];
        motion.action = 82;
        std::memcpy(g + SAVE_GAME_HEAD + a * SAVE_ACTOR + ACTOR_RENDER_DISK_SIZE + sizeof(ActorSequence), &motion,
                    sizeof motion);
    }
    return f;
}

// What a refused file must leave as it was.
struct Snapshot {
    SeasonRecord season = season_record;
    RecordBook book = record_book;
    BallotState ballot = ballot_state;
    PrefsHead prefs = prefs_head;
    GameOptions options = game_options;
    bool Same() const {
        return !std::memcmp(&season, &season_record, sizeof season) && !std::memcmp(&book, &record_book, sizeof book) &&
               !std::memcmp(&ballot, &ballot_state, sizeof ballot) && !std::memcmp(&prefs, &prefs_head, sizeof prefs) &&
               !std::memcmp(&options, &game_options, sizeof options);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = FuzzStartHost("saves_fuzz");
    static const std::vector<uint8_t> valid = ValidFile();
    mkdir((root + "SAVES").c_str(), 0755);

    // The input: a length to cut the file to (0xFFFF keeps it whole), then patches of
    // a 3-byte offset and a value.
    std::vector<uint8_t> file = valid;
    if (size >= 2) {
        const size_t cut = static_cast<size_t>(data[0] | data[1] << 8);
        if (cut != 0xFFFF) file.resize(std::min(file.size(), cut * 4));
    }
    for (size_t i = 2; i + 4 <= size && !file.empty(); i += 4) {
        const size_t at = static_cast<size_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16) % file.size();
        file[at] = data[i + 3];
    }
    std::FILE* f = std::fopen((root + "SAVES/SEASON.1").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    static const bool base_ok = check_season_file(valid.data(), valid.size());
    if (!base_ok) __builtin_trap();
    const Snapshot before;
    const int want = check_season_file(file.data(), file.size());
    popup_message = nullptr;
    const int loaded = load_season_file(0);
    if (loaded != want) __builtin_trap();
    if (!loaded) {
        if (!before.Same() || !popup_message || std::strcmp(popup_message, READ_ERROR_TEXT) != 0) __builtin_trap();
        return 0;
    }
    // The accepted game block brings its actors back, each into its role.
    const uint8_t* block = file.data() + SAVE_SEASON_HEAD;
    const size_t left = file.size() - SAVE_SEASON_HEAD;
    if (check_game_block(block, left) == 0) __builtin_trap();
    read_game_block(block, left, 0);
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role < 1 || a->motion->role > ACTOR_ROLES) __builtin_trap();
    destroy_actors();
    free_pitching_lines();
    return 0;
}
