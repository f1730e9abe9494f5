// Match set-up: the sides of the match, the current pitcher's stamina word and
// pitches, and the catcher's sign.
#pragma once
#include <cstdint>

extern uint8_t visiting_side;  // the side that bats first

struct Actor;

// The display switch. ensure_3d_game_sprite_info frees every sprite set,
// reads the headers again and sets the match display (640 x 400 with the
// hi-res option, else 320 x 200); leave_3d_game_display brings the front
// end's display back.
void ensure_3d_game_sprite_info();
void set_display_size(int16_t width, int16_t height, uint32_t force);
void leave_3d_game_display(uint32_t destroy_actors, uint32_t in_game);
void return_to_shell_display();

// The mode's sprite data, the shading, the longest animation and the faces.
void load_match_data();
void get_correct_game_load();

// The club whose kits a team wears: the all-star teams 28 and 29 wear club
// 19's and club 14's.
int kit_club(int team);
// The six kit tables: home and away kit, each with the three skins.
void get_game_palettes(int home_club, int away_club);
// The match's 3D scene at a camera view, its kit palettes and the replay buffer.
void init_3d_with_palettes(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t yaw, int16_t roll, int16_t fov);
void init_match_camera();
void set_start_camera();
// The derby: the current hitter's club provides both kits.
void set_derby_kits();

// A new actor of the role with the role table's update routine, stored in
// the role's actor global.
Actor* spawn_actor(uint16_t role, uint16_t action);

// The creators of a match's actors, each with the first action of its actors.
Actor* spawn_batter(uint16_t action);
void spawn_core_actors(uint16_t action);
void spawn_banners();
void spawn_fielders();
void spawn_group_actors();
void spawn_ball_actors(uint16_t action);
void spawn_help_overlays();
void spawn_runners();

// Both sides' TeamGameRecords for a new match: pitching lines, starting
// pitchers, counters and the pitchers of record.
void init_team_game_records();
// Frees both sides' pitching lines (side 1 first); the second only forgets them.
void free_pitching_lines();
void clear_pitching_line_pointers();

// Every fielder actor, the batter and the pitcher get their players.
void assign_fielders_to_actors();
// The actors' actions at the start of a half inning.
void set_half_start_actions();
// Every actor's action := 131.
void reset_actor_actions();
// The four per-half counter arrays of on-field play := 0.
extern uint8_t half_inning_counters[4][7];
void reset_half_inning_counters();
// The longest of the fielders' catching animations, for the derby's flight prediction.
extern int16_t longest_catch_animation;

// The batter coming to the plate.
void setup_new_batter();
// With one human batting, the computer's bullpen decision: 1 when it
// brought in a new pitcher.
uint32_t cpu_bullpen_check();

// The current pitcher's stamina (10000 fresh): the fielding side's word in a
// match, a spare word in the derby and the practices.
extern uint16_t* stamina_pointer;
// Points the stamina at the spare word and fills it with 10000.
void reset_stamina_pointer();

// The current pitcher's pitch types, 15 for none.
constexpr uint8_t NO_PITCH = 15;
extern uint8_t pitch_repertoire[4];
// The repertoire slot 0..3 that the catcher's sign shows.
extern uint8_t catcher_sign;
