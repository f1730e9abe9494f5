// Saved games on the default league: season files, the slot directory and game
// blocks read back field by field; saves that fail at each block or at the close;
// damaged files that RESUME refuses without changing anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "frontend/ballot.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "league/match_stats.h"
#include "league/record_book.h"
#include "league/savefile.h"
#include "league/saved_games.h"
#include "league/season.h"
#include "match/commentary.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/overlays.h"
#include "onfield/base_running.h"
#include "onfield/actors.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "tests/support/league_env.h"

namespace {

// Fills the game's global records, sends them through the save routines into a scratch folder
// mounted as the game's drive, then checks the bytes on disk or wipes the globals and loads them
// back. The globals are the shared state: a test must change or clear them between save and load,
// or a load that did nothing would pass. The fixture mounts the drive before a test saves and
// takes down actors, pitching lines and the write hook afterwards. Refusals are checked by
// comparing a copy of the globals taken just before the load. The small seed function steps a
// 16-bit shift register, so that a test can predict the random seed after one draw.
uint16_t next_seed(uint16_t seed) {
    const uint16_t out = seed & 1;
    seed >>= 1;
    return out ? static_cast<uint16_t>(seed ^ 0xB400) : seed;
}

class SavedGames : public testenv::LeagueTest {
protected:
    // Set in the constructor because that runs before SetUp, so the base class's SetUp already
    // finds the name in place.
    SavedGames() { game_device_ = "GD:"; }
    void SetUp() override {
        LeagueTest::SetUp();
        // The closing slash lets file names be appended directly, both here and in the tests.
        root_ = scratch_.path() + "/";
        std::filesystem::create_directories(root_ + "SAVES");
        std::filesystem::create_directories(root_ + "saves");
        ioenv::MountHost("PC:", root_.c_str(), 3);
        popup_message = nullptr;
        clear_slot_summaries();
        ballot_state = {};
        for (auto& list : ballot_state.ballot_candidates)
            for (uint16_t& id : list) id = NO_PLAYER;
    }
    // The hook goes first: a test that stops early at a failed ASSERT would otherwise leave it
    // installed, with its old byte limit, for whatever writes next.
    void TearDown() override {
        AIO_SetWriteHook(nullptr);
        destroy_actors();
        free_pitching_lines();
        LeagueTest::TearDown();
    }
    // Slots count from 0 but file names from 1, so slot 1 is SEASON.2 and slot 3 is SEASON.4.
    std::string SlotPath(int slot) const { return root_ + "SAVES/SEASON." + std::to_string(slot + 1); }

    // A season under way, with a match's records left behind by the last game.
    void SeasonUnderWay() {
        // Day 0 is the first of April: April's 30 days and May's 31 make 61, so day 61 is the
        // first of June and day 64 the fourth.
        season_record.current_day = 64;  // the fourth of June
        season_record.season_results[0][0] = 5;
        season_record.season_results[2][0] = 3;  // club 0 beat club 2
        season_record.games_played[0] = season_record.games_played[2] = 1;
        season_record.free_agent_list[0] = 400;
        record_book.most_rbi = 9;
        record_book.most_rbi_holder = 17;
        ballot_state.ballot_candidates[3][2] = 250;
        ballot_state.ballot_picks[5] = 7;
        ballot_state.ballot_page = 2;
        game_options.team1 = 0;
        game_options.team2 = 2;
        game_options.park_team = 0;
        for (int side = 0; side < 2; ++side) {
            TeamGameRecord& r = team_game_records[side];
            // Clearing the whole record also leaves its pitching pointers null, the state between
            // games. The roster copied in next decides how many pitching lines a save holds, so it
            // has to name real players.
            r = {};
            const int team = side ? 2 : 0;
            std::memcpy(r.roster, season_record.season_rosters[team], sizeof r.roster);
            r.lineup = season_record.season_lineups[team];
            // The two sides get 3 and 4 runs, so sides swapped in the file would not compare
            // equal.
            r.runs_by_inning[0] = static_cast<uint8_t>(3 + side);
            r.batting[4].hits = 2;
            r.batting_order = 5;
            r.stamina = 7000;
            r.pitches = 88;
        }
        inning = 9;
        half_inning = 1;
        outs = 2;
        rng_seed = 0x1234;
        season_unsaved = 1;
    }
    // Builds the expected first SAVE_SEASON_HEAD bytes of a season file from the live globals:
    // season record, record book, then ballot, with no gaps between them. The result follows the
    // globals at the time of the call, so take it before they are changed.
    std::vector<uint8_t> SeasonImage() {
        std::vector<uint8_t> bytes(SAVE_SEASON_HEAD);
        std::memcpy(bytes.data(), &season_record, sizeof season_record);
        std::memcpy(bytes.data() + sizeof(SeasonRecord), &record_book, sizeof record_book);
        std::memcpy(bytes.data() + sizeof(SeasonRecord) + sizeof(RecordBook), &ballot_state, sizeof ballot_state);
        return bytes;
    }

    ioenv::TempDir scratch_;
    std::string root_;
};

// The state RESUME replaces, to see that a refused file changed nothing.
struct Snapshot {
    SeasonRecord season;
    RecordBook book;
    BallotState ballot;
    PrefsHead prefs;
    GameOptions options;
    // Copies the globals by value, and Same compares those copies with the globals as they are
    // when it is called. The team records, inning and random seed are not covered, so a test that
    // cares about them has to check them itself.
    static Snapshot Take() { return {season_record, record_book, ballot_state, prefs_head, game_options}; }
    bool Same() const {
        return !std::memcmp(&season, &season_record, sizeof season) && !std::memcmp(&book, &record_book, sizeof book) &&
               !std::memcmp(&ballot, &ballot_state, sizeof ballot) && !std::memcmp(&prefs, &prefs_head, sizeof prefs) &&
               !std::memcmp(&options, &game_options, sizeof options);
    }
};

TEST_F(SavedGames, ASeasonFileAndTheDirectoryReadBackFieldByField) {
    SeasonUnderWay();
    ASSERT_FALSE(std::filesystem::exists(SlotPath(1)));
    ASSERT_EQ(save_season_between_games(1, nullptr), 0) << "the first save into an empty slot";
    EXPECT_EQ(season_unsaved, 0u);
    EXPECT_EQ(popup_message, nullptr);

    // The summary: the teams, the fourth of June, 1-0, no game in progress.
    const SaveSlotSummary s = prefs_head.slots[1];
    // The save works the summary out from the season: club 0 scored 5 against club 2's 3, which
    // gives 1-0, and the month counts from April as 0, so June is 2.
    EXPECT_EQ(s.team1, 0);
    EXPECT_EQ(s.team2, 2);
    EXPECT_EQ(s.month, 2);
    EXPECT_EQ(s.day, 4);
    EXPECT_EQ(s.wins, 1);
    EXPECT_EQ(s.losses, 0);
    EXPECT_EQ(s.score1, 255);
    EXPECT_EQ(s.inning_half, 19);

    // The file: the season blocks as they stand, then the game block.
    const std::vector<uint8_t> file = ioenv::ReadFile(SlotPath(1));
    const std::vector<uint8_t> season = SeasonImage();
    // The size is asserted first because the comparison below walks the whole season image and
    // would run past the end of a shorter file.
    ASSERT_GT(file.size(), season.size());
    EXPECT_TRUE(std::equal(season.begin(), season.end(), file.begin()));
    // Counts the pitchers on both rosters, since the file holds one line for each of them even
    // when no line is allocated in memory.
    const size_t pitchers = [] {
        size_t n = 0;
        for (const TeamGameRecord& r : team_game_records)
            for (uint16_t id : r.roster) n += has_pitcher_profile(id);
        return n;
    }();
    // With no pitchers the check for zeros at the file's end would run over an empty range and
    // pass without testing anything.
    ASSERT_GT(pitchers, 0u);
    EXPECT_EQ(file.size(), SAVE_SEASON_HEAD + SAVE_GAME_HEAD + pitchers * SAVE_PITCHER) << "no actors between games";
    EXPECT_TRUE(std::all_of(file.end() - pitchers * SAVE_PITCHER, file.end(), [](uint8_t b) { return b == 0; }))
        << "freed pitching lines are written as zeros";

    // The directory holds the eight summaries and reads back.
    const std::vector<uint8_t> dir = ioenv::ReadFile(root_ + "SAVES/SEASON.DIR");
    // Eight slots of nine bytes each.
    ASSERT_EQ(dir.size(), 72u);
    EXPECT_EQ(std::memcmp(dir.data(), prefs_head.slots, 72), 0);
    // The summaries are copied and then cleared, so a match after reading can only come from the
    // file.
    const PrefsHead saved = prefs_head;
    clear_slot_summaries();
    read_season_dir();
    EXPECT_EQ(std::memcmp(prefs_head.slots, saved.slots, 72), 0);

    // RESUME restores every block field by field.
    const Snapshot want = Snapshot::Take();
    const TeamGameRecord side1 = team_game_records[1];
    // A filler of 0x11 rather than zero shows up any field the load misses, including fields whose
    // right value is zero.
    std::memset(&season_record, 0x11, sizeof season_record);
    reset_record_book();
    ballot_state = {};
    game_options.team2 = 9;
    team_game_records[1] = {};
    inning = 1;
    rng_seed = 7;
    ASSERT_EQ(load_season_file(1), 1);
    EXPECT_TRUE(want.Same());
    // The comparison stops at the pitching member because that holds pointers, whose values mean
    // nothing across a save and load. The fields of interest outside that range are checked one by
    // one.
    EXPECT_EQ(std::memcmp(&team_game_records[1], &side1, offsetof(TeamGameRecord, pitching)), 0);
    EXPECT_EQ(team_game_records[1].stamina, 7000);
    EXPECT_EQ(team_game_records[1].pitches, 88);
    EXPECT_EQ(team_game_records[1].batting_order, 5);
    EXPECT_EQ(inning, 9);
    // The seed comes back exactly as saved here, while the test that restores a match with actors
    // expects it one step further on.
    EXPECT_EQ(rng_seed, 0x1234);
    EXPECT_EQ(popup_message, nullptr);
}

// Puts one summary at a time into slot 1 of an otherwise readable directory. The kept cases sit on
// the edges: month 6, day 31, all-star team 28 and 127 for no second team. A bad summary must
// empty its own slot without touching its neighbour.
TEST_F(SavedGames, ADamagedDirectorySummaryReadsAsEmpty) {
    struct Case {
        const char* what;
        SaveSlotSummary s;
        bool kept;
    } cases[] = {
        {"a season under way", {3, 17, 3, 4, 50, 40, 255, 0, 7}, true},
        {"the 31st of July", {3, 17, 3, 31, 50, 40, 255, 0, 7}, true},
        {"an all-star team and none", {28, 127, 6, 1, 0, 0, 255, 0, 0}, true},
        {"team 30", {30, 17, 3, 4, 50, 40, 255, 0, 7}, false},
        {"second team 200", {3, 200, 3, 4, 50, 40, 255, 0, 7}, false},
        {"month 7", {3, 17, 7, 4, 50, 40, 255, 0, 7}, false},
        {"day 0", {3, 17, 3, 0, 50, 40, 255, 0, 7}, false},
        {"day 32", {3, 17, 3, 32, 50, 40, 255, 0, 7}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dir(72, 0);
        // A slot's team byte comes first in its nine, so writing SLOT_EMPTY at 0, 9, 18 and so on
        // makes an empty directory. Slot 1 then takes the case and slot 2 a good summary.
        for (int slot = 0; slot < 8; ++slot) dir[slot * 9] = SLOT_EMPTY;
        const SaveSlotSummary good{5, 6, 1, 2, 3, 4, 255, 0, 1};
        std::memcpy(dir.data() + 9, &c.s, 9);
        std::memcpy(dir.data() + 18, &good, 9);
        ioenv::WriteFile(root_ + "SAVES/SEASON.DIR", dir);
        read_season_dir();
        EXPECT_EQ(prefs_head.slots[1].team1, c.kept ? c.s.team1 : SLOT_EMPTY) << c.what;
        EXPECT_EQ(prefs_head.slots[2].team1, 5) << c.what << ": the others stay";
    }
    // Missing or short: all empty.
    prefs_head.slots[3].team1 = 4;
    // One byte short of 72. The bytes are zeros, which would read as team 0, so SLOT_EMPTY shows
    // that the short file was not used. The 4 set beforehand shows that the old summary was
    // cleared too.
    ioenv::WriteFile(root_ + "SAVES/SEASON.DIR", std::vector<uint8_t>(71, 0));
    read_season_dir();
    EXPECT_EQ(prefs_head.slots[3].team1, SLOT_EMPTY);
}

TEST_F(SavedGames, AFailedSaveLeavesTheOldSlotItsSummaryAndTheUnsavedSeason) {
    SeasonUnderWay();
    ASSERT_EQ(save_season_game(0), 0);
    const std::vector<uint8_t> old_file = ioenv::ReadFile(SlotPath(0));
    const SaveSlotSummary old_summary = prefs_head.slots[0];
    const std::vector<uint8_t> old_dir = ioenv::ReadFile(root_ + "SAVES/SEASON.DIR");

    // Makes the new save differ from the old file, so the byte comparisons below can tell which of
    // the two is on disk.
    season_record.current_day = 100;  // a later day, not yet saved
    // Static because the hook is a plain function pointer: a lambda converted to one cannot
    // capture locals.
    static size_t written, limit;
    static bool close_fd;
    AIO_SetWriteHook([](int fd, const void* b, size_t n) -> ssize_t {
        // A write that would pass the limit is refused whole and not counted. With the limit at a
        // block's start, the blocks before it go through and the write that begins there fails;
        // with limit 0 the first write fails.
        if (written + n > limit) return -1;
        written += n;
        const ssize_t done = ::write(fd, b, n);
        if (close_fd && written == limit) ::close(fd);  // every byte written, then the commit fails
        return done;
    });
    // The limits fall at the starts of blocks, from nothing written at all to everything but the
    // last pitcher's line, so the failure lands in a different part of the save each time.
    const size_t boundaries[] = {0, sizeof(SeasonRecord), sizeof(SeasonRecord) + sizeof(RecordBook),
                                 SAVE_SEASON_HEAD, SAVE_SEASON_HEAD + 1440, SAVE_SEASON_HEAD + 1440 + 88 + 952,
                                 SAVE_SEASON_HEAD + SAVE_GAME_HEAD, old_file.size() - SAVE_PITCHER};
    for (size_t at : boundaries) {
        written = 0;
        limit = at;
        close_fd = false;
        // The flags are put back before every try, so the check that the season is still unsaved
        // judges this try and not the one before.
        season_unsaved = 1;
        season_record.in_game_save_flag = 0;
        EXPECT_EQ(save_season_between_games(0, nullptr), 1) << "write failing at " << at;
        EXPECT_STREQ(popup_message, WRITE_ERROR_TEXT);
        // Cleared so that the next round must raise the message itself.
        popup_message = nullptr;
        // This can hold only if the new save is built apart from the old file and takes its place
        // once complete; writing over the slot directly would damage it at the first byte.
        EXPECT_EQ(ioenv::ReadFile(SlotPath(0)), old_file) << at;
        EXPECT_EQ(std::memcmp(&prefs_head.slots[0], &old_summary, 9), 0) << at;
        EXPECT_EQ(season_unsaved, 1u) << at;
    }
    // Every write succeeds but the commit at the close fails.
    written = 0;
    // The new save has the same length as the old one, because only the day changed and the
    // rosters and actors did not. The hook therefore closes the descriptor exactly on the last
    // byte.
    limit = old_file.size();
    close_fd = true;
    EXPECT_EQ(save_season_between_games(0, nullptr), 1);
    EXPECT_EQ(ioenv::ReadFile(SlotPath(0)), old_file);
    EXPECT_EQ(std::memcmp(&prefs_head.slots[0], &old_summary, 9), 0);
    EXPECT_EQ(season_unsaved, 1u);
    AIO_SetWriteHook(nullptr);
    EXPECT_EQ(ioenv::ReadFile(root_ + "SAVES/SEASON.DIR"), old_dir) << "no directory entry for a save that failed";

    // The old slot still loads.
    ASSERT_EQ(load_season_file(0), 1);
    // Memory held day 100 before this load, so 64 can only have come from the old file.
    EXPECT_EQ(season_record.current_day, 64);
}

TEST_F(SavedGames, ResumeRefusesADamagedFileAndChangesNothing) {
    SeasonUnderWay();
    ASSERT_EQ(save_season_game(0), 0);
    const std::vector<uint8_t> good = ioenv::ReadFile(SlotPath(0));
    const size_t G = SAVE_SEASON_HEAD;
    // Offsets of the parts inside the file, each built on the one before: the match starts with
    // two side records of 952 bytes, and the state follows. If the saved layout changes, these
    // must change with it, or the cases will damage the wrong field.
    const size_t match = G + SAVE_BALL_PATH + SAVE_PREFS_HEAD, state = match + 2 * 952;
    const size_t options = state + 500, events = options + 55;

    struct Case {
        const char* what;
        size_t truncate;  // 0: keep the size
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // An offer waits (state 2) and its computer list has no end mark.
    auto held_offer_without_end = [] {
        // The patch runs from the offer list up to and including the state byte, so a single write
        // sets both. The list's check depends on an offer being held, which is why the last byte
        // is set to 2.
        std::vector<uint8_t> v(offsetof(SeasonRecord, offer_state) - offsetof(SeasonRecord, offer_cpu_list) + 1, 0);
        for (int i = 0; i < 6; ++i) v[2 * i] = static_cast<uint8_t>(i + 1);
        v[12] = 0xD6;
        v[13] = 0xFF;
        v.back() = 2;
        return v;
    };
    // The low byte comes first, as in the file: 868 is 0x0364 and becomes 0x64, 0x03.
    auto u16 = [](uint16_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
    // A value case spoils one field of a good file, apart from the held offer, so the refusal can
    // be put down to that field. The line-up id keeps its top bit set, so the range check has to
    // look beneath the mark. The actor count of 3 is refused because this save, made without
    // actors, has no records to back it.
    const std::vector<Case> cases = {
        {"empty", 1, 0, {}},
        {"cut in the season record", 20000, 0, {}},
        {"cut before the record book", sizeof(SeasonRecord), 0, {}},
        {"cut before the ballot", sizeof(SeasonRecord) + 160, 0, {}},
        {"cut before the game block", G, 0, {}},
        {"cut before the options head", G + SAVE_BALL_PATH, 0, {}},
        {"cut before the match", match, 0, {}},
        {"cut before the options", options, 0, {}},
        {"cut before the events", events, 0, {}},
        {"cut before the actors", G + SAVE_GAME_HEAD, 0, {}},
        {"cut in the pitching lines", good.size() - 1, 0, {}},
        {"a roster id 868", 0, offsetof(SeasonRecord, season_rosters) + 2 * 5, u16(868)},
        {"a line-up id 900 with its mark", 0, offsetof(SeasonRecord, season_lineups), u16(0x8000 | 900)},
        {"a fielding slot 10", 0, offsetof(SeasonRecord, season_lineups) + 20, {10}},
        {"a free agent 1000", 0, offsetof(SeasonRecord, free_agent_list), u16(1000)},
        {"a held offer's list without its end", 0, offsetof(SeasonRecord, offer_cpu_list), held_offer_without_end()},
        {"an offer state 3", 0, offsetof(SeasonRecord, offer_state), {3}},
        {"an offering club 40", 0, offsetof(SeasonRecord, offer_cpu_team), {40}},
        {"a bracket team 128", 0, offsetof(SeasonRecord, playoff_bracket), {128}},
        {"day 214", 0, offsetof(SeasonRecord, current_day), {214}},
        {"a ballot pick 15", 0, sizeof(SeasonRecord) + 160 + 360, {15}},
        {"the ballot's second choice 2", 0, sizeof(SeasonRecord) + 160 + 384, {2}},
        {"ballot page 3", 0, sizeof(SeasonRecord) + 160 + 385, {3}},
        {"a candidate 868", 0, sizeof(SeasonRecord) + 160, u16(868)},
        {"a match roster id 870", 0, match, u16(870)},
        {"a match fielding slot 12", 0, match + 82 + 20, {12}},
        {"a batting-order index 9", 0, match + 914, u16(9)},
        {"a batting side 2", 0, state, {2}},
        {"a ball holder's role 10", 0, state + 8, {10}},
        {"team 30", 0, options + 1, {30}},
        {"season length 0", 0, options + 10, {0}},
        {"season length 5", 0, options + 10, {5}},
        {"park 28", 0, options + 27, {28}},
        {"list index 2", 0, events + 160, u16(2)},
        {"40 events", 0, events + 162, u16(40)},
        {"40 events next", 0, events + 164, u16(40)},
        {"an actor count the file does not hold", 0, state + 4, {3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // A length of 0 already means that the size is kept, so 1 stands for an empty file. The
        // truncated cases carry no bytes, so the copy that follows does not write into the
        // shortened data.
        if (c.truncate) bad.resize(c.truncate == 1 ? 0 : c.truncate);
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.at));
        ioenv::WriteFile(SlotPath(2), bad);
        const Snapshot before = Snapshot::Take();
        popup_message = nullptr;
        EXPECT_EQ(load_season_file(2), 0) << c.what;
        EXPECT_STREQ(popup_message, READ_ERROR_TEXT) << c.what;
        EXPECT_TRUE(before.Same()) << c.what;
    }
    // RESUME SEASON on the slot screen: the pop-up, and the screen stays.
    std::vector<uint8_t> cut = good;
    // The season part is whole and the game block is gone, so the season must not be taken over
    // before the rest of the file has been checked. The menu choice is the slot just cut.
    cut.resize(G);
    ioenv::WriteFile(SlotPath(2), cut);
    menu_choice = 2;
    popup_message = nullptr;
    const Snapshot before = Snapshot::Take();
    load_season_slot(nullptr);
    EXPECT_STREQ(popup_message, READ_ERROR_TEXT);
    EXPECT_TRUE(before.Same());

    // Guards the cases above: had the undamaged file been refused as well, their refusals would
    // prove nothing.
    ioenv::WriteFile(SlotPath(2), good);
    EXPECT_EQ(load_season_file(2), 1) << "the file the cases were made from";
}

// A match's actors, filled with patterns by role.
Actor* PatternActor(uint16_t role, uint16_t action, int n) {
    // Spreads n over the fields by different formulas, so mixed-up fields or actors do not compare
    // equal: n = 3 gives world_x 31.5, x 250 and ticks_left 6. The player id is n itself, which
    // lets the tests recognise an actor through any pointer.
    Actor* a = add_actor(role, action, nullptr);
    a->render->world_x = 10.5f * n;
    a->render->frame_w = static_cast<uint32_t>(30 + n);
    a->render->facing = static_cast<uint8_t>(n % 8);
    a->render->byte121[2] = static_cast<uint8_t>(n);
    a->sequence->animation = static_cast<uint8_t>(n);
    a->sequence->ticks_left = static_cast<uint8_t>(2 * n);
    a->motion->x = static_cast<int16_t>(100 * n - 50);
    a->motion->vel_frac_z = static_cast<uint16_t>(999 + n);
    a->motion->player_id = static_cast<uint16_t>(n);
    a->motion->byte75 = static_cast<uint8_t>(n);
    return a;
}

struct SavedActor {
    ActorRenderDisk render;
    ActorSequence sequence;
    ActorMotion motion;
};

// Walks the list from its head, so the result records the order as well as the contents. The
// render part is taken in its disk form, since that is what a save can bring back; the update
// routine is left out and is checked separately.
std::vector<SavedActor> ActorsInOrder() {
    std::vector<SavedActor> out;
    for (Actor* a = actor_list.head; a; a = a->next) {
        SavedActor s;
        uint8_t bytes[ACTOR_RENDER_DISK_SIZE];
        actor_render_to_disk(*a->render, bytes);
        std::memcpy(&s.render, bytes, sizeof bytes);
        s.sequence = *a->sequence;
        s.motion = *a->motion;
        out.push_back(s);
    }
    return out;
}

TEST_F(SavedGames, AGameBlockBringsBackTheMatchAndItsActorsInOrder) {
    SeasonUnderWay();
    game_options.program_state = PS_HUMAN_BATS;
    game_options.game_mode = GM_EXHIBITION;
    // Side 0's pitching lines allocated as in a match, with figures.
    uint16_t stamina = 0;
    alloc_pitching_lines(team_game_records[0].pitching, &stamina, 0, nullptr, 0);
    int lines = 0;
    for (PitchingLine* p : team_game_records[0].pitching)
        if (p) p->outs = static_cast<uint16_t>(10 + lines++);
    ASSERT_GT(lines, 0);
    team_game_records[0].stamina = 6000;

    // Banners and runners appear twice with other roles between them, which tests that they fill
    // their slots in list order.
    const uint16_t roles[] = {ROLE_PITCHER, ROLE_BALL, ROLE_BANNER, ROLE_RUNNER, ROLE_BANNER, ROLE_HELP_OVERLAY,
                              ROLE_RUNNER_MARKER, ROLE_BATTER, ROLE_CATCHER, ROLE_RUNNER, ROLE_UMPIRE_HOME,
                              24, ROLE_BATTER_CARD};
    int n = 1;
    for (uint16_t role : roles) PatternActor(role, static_cast<uint16_t>(60 + n), n), ++n;
    Actor* holder = nullptr;
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_CATCHER) holder = a;
    // Needs the catcher to exist already, and comes before the copy of the actors is taken, so
    // that any change it makes to them is part of what is expected.
    set_ball_holder(holder);
    ball_path[17] = {1, 2, 3};
    game_events.list[1][4] = 77;
    game_events.count_now = 5;
    game_events.current = 1;
    camera_main.yaw = 123;
    camera_move.step[3] = -4000;
    play_record.batter = 321;
    game_counters[5] = 0xDEADBEEF;
    balls = 3;
    strikes = 2;
    play_state = 17;
    const uint16_t seed = rng_seed = 0xACE1;
    const std::vector<SavedActor> want = ActorsInOrder();

    IoHandle* file = IO_Open("PC:SAVES\\EXHIBIT.1", 178 | IOM_CREATE);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(write_game_block(file), 0);
    // The file is read from the host only after the close, because a save is not complete until
    // then.
    ASSERT_EQ(IO_Close(file), ENG_OK);
    const std::vector<uint8_t> block = ioenv::ReadFile(root_ + "SAVES/EXHIBIT.1");
    // The check returns the length it accounted for, so equality means that no bytes are left over
    // at the end.
    ASSERT_EQ(check_game_block(block.data(), block.size()), block.size());

    // Everything away, then back from the block.
    destroy_actors();
    free_pitching_lines();
    // The catcher it pointed to has just been destroyed, and a null here shows that the load sets
    // it again.
    ball_holder = nullptr;
    ball_path[17] = {};
    game_events = {};
    camera_main.yaw = 0;
    camera_move.step[3] = 0;
    play_record = {};
    game_counters[5] = 0;
    balls = strikes = 0;
    play_state = 1;
    // Differs from the saved GM_EXHIBITION, so the mode has to come from the block.
    game_options.game_mode = GM_SEASON;
    read_game_block(block.data(), block.size(), 0);

    // From 0xACE1 the low bit is 1, the shift gives 0x5670, and the exclusive or with 0xB400 makes
    // 0xE270.
    EXPECT_EQ(rng_seed, next_seed(seed)) << "the restored game drew one number";
    EXPECT_EQ(static_cast<size_t>(actor_count), std::size(roles));
    const std::vector<SavedActor> got = ActorsInOrder();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        SavedActor w = want[i];
        // The record of which picture was last decoded is expected to be reset by the load, so the
        // expected copy is changed to match before the bytes are compared.
        w.render.decoded_set = w.render.decoded_frame = ACTOR_NO_FRAME;
        EXPECT_EQ(std::memcmp(&got[i].render, &w.render, sizeof w.render), 0);
        EXPECT_EQ(std::memcmp(&got[i].sequence, &w.sequence, sizeof w.sequence), 0);
        EXPECT_EQ(std::memcmp(&got[i].motion, &w.motion, sizeof w.motion), 0);
    }
    // Each actor is where the game reaches it.
    EXPECT_EQ(pitcher_actor->motion->player_id, 1);
    EXPECT_EQ(ball_actor->motion->player_id, 2);
    EXPECT_EQ(banner_slots[0]->motion->player_id, 3);
    EXPECT_EQ(banner_slots[1]->motion->player_id, 5);
    EXPECT_EQ(runner_slots[0]->motion->player_id, 4);
    EXPECT_EQ(runner_slots[1]->motion->player_id, 10);
    EXPECT_EQ(help_overlay_slots[0]->motion->player_id, 6);
    EXPECT_EQ(marker_slots[0]->motion->player_id, 7);
    EXPECT_EQ(umpire_actors[0]->motion->player_id, 11);
    // Each with the update routine the match's set-up gives its role.
    EXPECT_EQ(banner_slots[0]->update, banner_update);
    EXPECT_EQ(runner_slots[0]->update, runner_update);
    EXPECT_EQ(marker_slots[0]->update, runner_marker_update);
    EXPECT_EQ(batting_cursor_actor->update, batting_cursor_update);
    EXPECT_EQ(batter_card_actor->update, batter_card_update);
    EXPECT_EQ(batter_actor->update, actor_role(ROLE_BATTER)->update);
    ASSERT_NE(ball_holder, nullptr);
    EXPECT_EQ(ball_holder, catcher_actor) << "the holder from his saved role";
    EXPECT_EQ(ball_holder_role, ROLE_CATCHER);

    EXPECT_EQ(game_options.game_mode, GM_EXHIBITION);
    EXPECT_EQ(ball_path[17].y, 2);
    EXPECT_EQ(game_events.list[1][4], 77);
    EXPECT_EQ(game_events.count_now, 5);
    EXPECT_EQ(camera_main.yaw, 123);
    EXPECT_EQ(camera_move.step[3], -4000);
    EXPECT_EQ(play_record.batter, 321);
    EXPECT_EQ(game_counters[5], 0xDEADBEEFu);
    EXPECT_EQ(balls, 3);
    EXPECT_EQ(strikes, 2);
    EXPECT_EQ(play_state, 17);
    EXPECT_EQ(inning, 9);
    EXPECT_EQ(team_game_records[0].stamina, 6000);
    int back = 0;
    for (PitchingLine* p : team_game_records[0].pitching)
        if (p) {
            EXPECT_EQ(p->outs, 10 + back++);
        }
    EXPECT_EQ(back, lines);
}

// Saves one actor more than its role has slots for four roles, and then the ball. Of the 21 saved,
// 3 banners, 5 markers, 4 overlays, 4 runners and the ball remain, which makes 17.
TEST_F(SavedGames, ActorsBeyondTheirRolesSlotsAreDropped) {
    SeasonUnderWay();
    game_options.program_state = PS_HUMAN_BATS;
    for (int i = 0; i < 4; ++i) PatternActor(ROLE_BANNER, 100, i + 1);
    for (int i = 0; i < 6; ++i) PatternActor(ROLE_RUNNER_MARKER, 121, 10 + i);
    for (int i = 0; i < 5; ++i) PatternActor(ROLE_HELP_OVERLAY, 194, 20 + i);
    for (int i = 0; i < 5; ++i) PatternActor(ROLE_RUNNER, 100, 30 + i);
    PatternActor(ROLE_BALL, 14, 40);
    IoHandle* file = IO_Open("PC:SAVES\\EXHIBIT.2", 178 | IOM_CREATE);
    ASSERT_EQ(write_game_block(file), 0);
    ASSERT_EQ(IO_Close(file), ENG_OK);
    const std::vector<uint8_t> block = ioenv::ReadFile(root_ + "SAVES/EXHIBIT.2");
    destroy_actors();
    read_game_block(block.data(), block.size(), 0);
    EXPECT_EQ(actor_count, 3 + 5 + 4 + 4 + 1);
    int n = 0;
    for (Actor* a = actor_list.head; a; a = a->next) ++n;
    // A dropped actor must be gone from both the list and the count, or the two would disagree.
    EXPECT_EQ(n, actor_count);
    for (Actor* a : banner_slots) EXPECT_NE(a, nullptr);
    // The ball was saved last, so it arrives intact only if the records of the dropped actors are
    // still stepped over.
    EXPECT_EQ(ball_actor->motion->player_id, 40) << "the actors after the dropped ones still come";
}

}  // namespace

namespace {

TEST_F(SavedGames, AMatchFromAMissingShortOrDamagedFileEndsTheGame) {
    // This style starts the test program afresh for each expected exit, so the files below are
    // made again in the child before it reaches the call that ends it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SeasonUnderWay();
    ASSERT_EQ(save_season_game(0), 0);
    std::vector<uint8_t> season = ioenv::ReadFile(SlotPath(0));
    // A season file from SAVE_SEASON_HEAD on has the same layout as an exhibition file, so its
    // tail, less one byte, serves as the short exhibition.
    std::vector<uint8_t> block(season.begin() + static_cast<long>(SAVE_SEASON_HEAD), season.end());
    ioenv::WriteFile(root_ + "SAVES/EXHIBIT.3", std::vector<uint8_t>(block.begin(), block.end() - 1));
    season[SAVE_SEASON_HEAD + SAVE_BALL_PATH + SAVE_PREFS_HEAD + 2 * 952 + 8] = 60;  // a ball holder's role 60
    ioenv::WriteFile(SlotPath(3), season);
    struct Case {
        uint8_t mode;
        const char* name;
        const char* text;
    } cases[] = {
        {GM_EXHIBITION, "PC:SAVES\\EXHIBIT.4", "Couldn't read exhibition game."},
        {GM_EXHIBITION, "PC:SAVES\\EXHIBIT.3", "Couldn't read exhibition game."},
        {GM_SEASON, "PC:SAVES\\SEASON.3", "Couldn't read season game."},
        {GM_SEASON, "PC:SAVES\\SEASON.4", "Couldn't read season game."},
    };
    // EXHIBIT.4 and SEASON.3 were not written in this test and stand for missing files; EXHIBIT.3
    // is the short one and SEASON.4, which is slot 3, the damaged one. The expected text is looked
    // for in what the child prints to standard error.
    for (const Case& c : cases)
        EXPECT_EXIT(restore_saved_game(c.mode, c.name), ::testing::ExitedWithCode(255), c.text) << c.name;
}

}  // namespace
