/*
 * Plays seasons through the game's own simulation and turns the results into text. The engine has
 * to be brought up by start before anything else, and stop takes it down again. In between, a
 * season is new_season, then play_season, then report, in that order. These steps pass nothing to
 * each other directly: they work on the global game_options, season_record and record_book, so a
 * report describes whatever season those globals hold at the time.
 */
#include "tools/seasonsim/seasonsim.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "foundation/teams.h"
#include "frontend/season_slots.h"
#include "league/divisions.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/season.h"
#include "league/season_sim.h"
#include "league/standings.h"
#include "onfield/scripts.h"

namespace seasonsim {

namespace {

// Owns the memory that decomp_buffer points to. Resizing it while the engine is up would leave
// that pointer dangling.
std::vector<uint8_t> decomp;

// The attribute makes the compiler check the arguments against the format: the format is parameter
// 2 and its values start at parameter 3.
void add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* format, ...) {
    // vsnprintf cuts a longer line to 255 characters, its newline included, so long output has to
    // be added in pieces, as the leaders are.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

// An id outside the name table prints as "--" instead of indexing past its end.
const char* team_name(int team) { return team >= 0 && team < TEAM_COUNT ? team_short_names[team] : "--"; }

const char* player_name(uint16_t id) { return is_player_id(id) ? player_of(id).name : "none"; }

}  // namespace

bool start(const std::string& game_dir) {
    const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
    // The chain stops at the first failure, so tasks are set up only once memory is there, and
    // files only after both.
    if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK) {
        std::fprintf(stderr, "seasonsim: the engine could not be set up\n");
        return false;
    }
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(game_dir.c_str()), TAG_END};
    // The order matters: a missing driver is caught before it can be passed to IO_Mount, and the
    // device is created before it is mounted and given its priority.
    if (!host || IO_CreateDevice("PC:", nullptr) != ENG_OK || IO_Mount("PC:", host, tags) != ENG_OK ||
        IO_SetPriority("PC:", 2) != ENG_OK) {
        std::fprintf(stderr, "seasonsim: the game folder %s could not be mounted\n", game_dir.c_str());
        return false;
    }
    // The buffer is put in place before the roster and script loads below.
    decomp.assign(4096, 0);
    decomp_buffer = decomp.data();
    decomp_buffer_size = decomp.size();
    get_player_profiles();
    if (!bullpen_script_load()) {
        std::fprintf(stderr, "seasonsim: sbin\\Rev032\\bullpen.ble could not be loaded from %s\n", game_dir.c_str());
        return false;
    }
    return true;
}

// Gives back the script and the player names while the file and memory layers are still up, and
// clears the buffer pointer and size together so that they never disagree.
void stop() {
    bullpen_script_free();
    free_player_names();
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
    IO_ShutDown();
    MEM_ShutDown();
}

void new_season(int length_code, int human_club) {
    // Wiping the options first keeps settings of an earlier season in the same run from carrying
    // over.
    std::memset(&game_options, 0, sizeof game_options);
    game_options.team1 = static_cast<uint8_t>(human_club);
    // The opponent is club 0 unless the human club is 0, and then it is club 1, so the two always
    // differ.
    game_options.team2 = static_cast<uint8_t>(human_club == 0 ? 1 : 0);
    game_options.season_length = static_cast<uint8_t>(length_code);
    game_options.human_players = 1;
    game_options.park_team = static_cast<uint8_t>(human_club);
    game_mode = GM_SEASON;
    program_state = PS_FRONT_END;
    reset_record_book();
    Init_Stats_For_Season();
    setup_new_season();
    // Sets each byte of the flags to 1. It comes after setup_new_season so that these values stand
    // whatever the setup writes there.
    std::memset(season_record.game_choice_flags, 1, sizeof season_record.game_choice_flags);
    game_options.all_star_game_choice = 1;
    game_options.all_star_derby_choice = 1;
}

void play_season() {
    // One call runs to the end; a stray stop (a pad press) only starts it again.
    for (int tries = 0; tries < 16 && season_record.playoff_bracket.final_winner == NO_TEAM; ++tries)
        simulate_season(0);
}

Figures figures() {
    uint64_t runs = 0, hits = 0, home_runs = 0, walks = 0, errors = 0, sacrifices = 0, at_bats = 0;
    for (const BattingLine& b : season_record.season_batting_lines) {
        runs += b.runs, hits += b.hits, home_runs += b.home_runs, walks += b.walks;
        errors += b.errors, sacrifices += b.sacrifices, at_bats += b.at_bats;
    }
    uint64_t strikeouts = 0, earned = 0, outs = 0;
    for (const PitchingLine& p : season_record.season_pitching_lines)
        strikeouts += p.strikeouts, earned += p.earned_runs, outs += p.outs;
    // Each game counts once for both of its clubs, so the divisor is clubs times games per club:
    // 28 clubs over 162 games would give 4536.
    const double games = static_cast<double>(CLUB_COUNT) * season_length();
    Figures f;
    f.runs = runs / games, f.hits = hits / games, f.home_runs = home_runs / games, f.walks = walks / games;
    f.strikeouts = strikeouts / games, f.errors = errors / games, f.sacrifices = sacrifices / games;
    f.average = at_bats ? static_cast<double>(hits) / at_bats : 0;
    // Nine innings are 27 outs, so 100 earned runs over 675 outs give 4.00. Without outs, as
    // without at-bats above, the figure is 0 and the division is skipped.
    f.era = outs ? earned * 27.0 / outs : 0;
    return f;
}

std::string report() {
    std::string out;
    add(out, "STANDINGS\n");
    static const char* const divisions[3] = {"West", "Central", "East"};
    for (int league = 0; league < 2; ++league)
        for (int d = 0; d < 3; ++d) {
            const uint8_t* teams = division_team_lists[league][d];
            const int n = division_sizes[d];
            // Both arrays hold five entries, so no entry of division_sizes may exceed 5.
            StandingsRow rows[5];
            uint8_t order[5];
            compute_standings(teams, n, rows, order);
            add(out, "  League %d %s\n", league + 1, divisions[d]);
            for (int i = 0; i < n; ++i) {
                // The rows stay in the order of the team list; order gives the row for each place,
                // and the same index picks the club's id.
                const int k = order[i];
                add(out, "    %-4s %3d %3d  .%03d\n", team_name(teams[k]), rows[k].wins, rows[k].losses, rows[k].pct);
            }
        }
    const PlayoffBracket& b = season_record.playoff_bracket;
    add(out, "BRACKET\n");
    for (int league = 0; league < 2; ++league) {
        add(out, "  League %d: %s v %s -> %s, %s v %s -> %s; champion %s\n", league + 1, team_name(b.slots[league][0]),
            team_name(b.slots[league][1]), team_name(b.round_winner[league][0]), team_name(b.slots[league][2]),
            team_name(b.slots[league][3]), team_name(b.round_winner[league][1]), team_name(b.champion[league]));
    }
    add(out, "  Final: %s v %s, %d-%d -> %s\n", team_name(b.champion[0]), team_name(b.champion[1]), b.wins_final[1],
        b.wins_final[0], team_name(b.final_winner));
    add(out, "LEADERS\n");
    static const char* const fielders[9] = {"1B", "2B", "3B", "SS", "RF", "CF", "LF", "P", "C"};
    static const char* const awards[5] = {"flagged", "starter", "reliever", "player", "triple"};
    for (int league = 0; league < 2; ++league) {
        add(out, "  League %d:", league + 1);
        for (int i = 0; i < 9; ++i) add(out, " %s %s;", fielders[i], player_name(record_book.leaders[leader_fielder_slot(league, i)]));
        for (int i = 0; i < 5; ++i) add(out, " %s %s;", awards[i], player_name(record_book.leaders[leader_award_slot(league, i)]));
        add(out, "\n");
    }
    const Figures f = figures();
    add(out, "FIGURES per team game\n");
    add(out, "  runs %.2f  hits %.2f  home runs %.2f  walks %.2f  strikeouts %.2f  errors %.2f  sacrifices %.2f\n",
        f.runs, f.hits, f.home_runs, f.walks, f.strikeouts, f.errors, f.sacrifices);
    // Adding 0.5 before the cast rounds to the nearest thousandth: 0.2657 becomes 266 and prints
    // as .266.
    add(out, "  batting average .%03d  ERA %.2f\n", static_cast<int>(f.average * 1000 + 0.5), f.era);
    return out;
}

}  // namespace seasonsim
