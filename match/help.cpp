/*
 * Runs the pitching help as a small state machine kept in the actor's motion record: byte70 holds
 * the page, action the state and sub_state the updates left. Play events pick a page, HELP_DRAW
 * paints it into the actor's image buffer, and HELP_SHOWN holds it until the countdown runs out.
 * From the meter page on, the pages chain by themselves: power verdict, accuracy verdict, then the
 * first page again. measure_help_pages has to run before that, because drawing and placing both
 * read the box size it stores.
 */
#include "match/help.h"

#include <algorithm>
#include <cstring>

#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "match/pitch_meter.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"

int16_t help_box_w, help_box_h;

namespace {

struct HelpPage {
    const char* lines[3];  // null after the last
    int16_t x, y;          // authored spot
};
constexpr int HELP_PAGES = 10;
constexpr HelpPage help_pages[HELP_PAGES] = {
    {{"ARROW KEYS", "SELECT PITCH."}, 200, 140},
    {{"SET BALL TARGET."}, 300, 130},
    {{"HOLD PITCH BUTTON", "TO START PITCH."}, 380, 150},
    {{"RELEASE BUTTON", "IN RED POWER", "ZONE."}, 380, 150},
    {{"PRESS BUTTON", "AGAIN IN GREEN", "ACCURACY ZONE."}, 380, 150},
    {{"RELEASED EARLY.", "DID NOT GET", "MAXIMUM POWER."}, 380, 200},
    {{"YOUR POWER", "WAS PERFECT!"}, 380, 200},
    {{"YOU RELEASED", "LATE AND USED", "EXTRA STAMINA."}, 380, 200},
    {{"YOU MISSED THE", "ACCURACY POINT.", "PITCH WAS WILD."}, 380, 200},
    {{"YOU HIT THE", "ACCURACY POINT", "DEAD ON!"}, 380, 200},
};
constexpr int PAGE_METER = 4, PAGE_EARLY = 5, PAGE_PERFECT = 6, PAGE_LATE = 7, PAGE_WILD = 8, PAGE_DEAD_ON = 9;

constexpr GameEvent EV_CHOOSE_PITCH = 76, EV_PITCH_CHOSEN = 77, EV_TARGET_SET = 99, EV_METER_STARTED = 74,
                    EV_POWER_SET = 100, EV_ACCURACY_SET = 101, EV_REFRESH_OVERLAYS = 148;
constexpr uint16_t PAGE_FRAMES = 45;
constexpr int16_t HELP_COLOUR = 255, SHADOW_COLOUR = 1;

// Only these two modes use up the help count; in the others the help neither counts down nor ends
// by it.
bool counted_game() { return game_mode == GM_SEASON || game_mode == GM_EXHIBITION; }

uint8_t& page_of(Actor* actor) { return actor->motion->byte70; }

// Only marks the page for drawing. When several events are set in one update, the last call wins
// and just that page is painted.
void set_page(Actor* actor, int page) {
    page_of(actor) = static_cast<uint8_t>(page);
    actor->motion->action = HELP_DRAW;
}

// Judges the released power against the window's limit. With a limit of 100, 89 is early, 90 to
// 100 is perfect and 101 is late. The subtraction is done in int, so a limit under 10 goes
// negative instead of wrapping.
int power_page() {
    uint16_t limit, full, low, high;
    pitch_meter_window(&limit, &full, &low, &high);
    if (game_options.pitch_power < limit - 10) return PAGE_EARLY;
    if (game_options.pitch_power > limit) return PAGE_LATE;
    return PAGE_PERFECT;
}

// A season or exhibition game whose help count has run out ends the help.
bool help_count_spent(Actor* actor) {
    if (!counted_game() || game_options.pitching_help_count != 0) return false;
    actor->motion->action = HELP_DONE;
    hide_actor(actor);
    return true;
}

void draw_help_page(Actor* actor) {
    ActorRender* r = actor->render;
    if (!r->buffer) return;
    const size_t pitch = align4(static_cast<uint32_t>(help_box_w));
    // The clear is capped at buffer_size, so a buffer smaller than the measured box is not overrun
    // here.
    std::memset(r->buffer, 0, std::min<size_t>(r->buffer_size, pitch * static_cast<size_t>(help_box_h)));
    sprite_draw_mode = colour_mode;
    // In ScreenMode 1 the lines start at y 17, 35 and 53, inside a box 72 high for three lines.
    int32_t y = scale_h(18) - 1;
    for (const char* line : help_pages[page_of(actor) % HELP_PAGES].lines) {
        if (!line) break;
        // The box is measured in the mode's own font: its middle needs no scaling.
        const int32_t x = help_box_w / 2 - shell_text_width(line, 0) / 2;
        draw_text_sprite(r->buffer, help_box_w, help_box_h, 0, x + 1, y + 1, SHADOW_COLOUR, line, 1);
        draw_text_sprite(r->buffer, help_box_w, help_box_h, 0, x, y, HELP_COLOUR, line, 1);
        y += scale_h(18);
    }
    sprite_draw_mode = 2;
}

// Also repeated while a page is held. The modulo keeps a page byte past the table on a valid
// entry.
void place_help(Actor* actor) {
    if (!actor->render->buffer) return;
    const HelpPage& page = help_pages[page_of(actor) % HELP_PAGES];
    set_overlay_box(actor, actor->render->buffer, static_cast<uint16_t>(help_box_w), static_cast<uint16_t>(help_box_h),
                    static_cast<uint16_t>(help_box_w), static_cast<uint16_t>(help_box_h), scale_w(page.x),
                    scale_h(page.y));
    show_actor(actor);
}

}  // namespace

uint32_t measure_help_pages() {
    int16_t widest = 0;
    int lines = 0;
    for (const HelpPage& page : help_pages) {
        int n = 0;
        for (const char* line : page.lines) {
            if (!line) break;
            widest = std::max(widest, shell_text_width(line, 0));
            ++n;
        }
        lines = std::max(lines, n);
    }
    align4_i16(&widest);
    help_box_w = widest;
    // One line of height more than the tallest page needs: three lines give 72 in ScreenMode 1, 36
    // in 2 and 40 in 3.
    help_box_h = static_cast<int16_t>(scale_h(18) * (lines + 1));
    return uint32_t{sprite_dim_for_mode(static_cast<uint16_t>(help_box_w))} *
           sprite_dim_for_mode(static_cast<uint16_t>(help_box_h));
}

void pitching_help_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    // Tested before the camera, since the camera branch would otherwise put a finished help back
    // to HELP_WAITING and revive it.
    if (m->action == HELP_DONE) {
        hide_actor(actor);
        return;
    }
    if (!camera_at_preset(1)) {
        m->action = HELP_WAITING;
        hide_actor(actor);
        return;
    }
    if (event_is_set(EV_CHOOSE_PITCH)) {
        if (help_count_spent(actor)) return;
        // Page 0 waits for an idle help, so a verdict still on show is not cut off; the events
        // below replace whatever page is up.
        if (m->action == HELP_WAITING) set_page(actor, 0);
    }
    if (event_is_set(EV_PITCH_CHOSEN)) {
        if (help_count_spent(actor)) return;
        set_page(actor, 1);
    }
    if (event_is_set(EV_TARGET_SET)) {
        if (help_count_spent(actor)) return;
        set_page(actor, 2);
    }
    if (event_is_set(EV_METER_STARTED)) {
        // The count is spent when the meter starts, and the later pages do not test it. With 1
        // left it drops to 0 here, this pitch still gets its verdicts, and the next
        // EV_CHOOSE_PITCH ends the help.
        if (counted_game() && game_options.pitching_help_count > 0) --game_options.pitching_help_count;
        set_page(actor, 3);
    }
    if (event_is_set(EV_POWER_SET)) set_page(actor, PAGE_METER);
    // If the meter page is still up, nothing happens here: its own timeout below picks the power
    // verdict instead.
    if (event_is_set(EV_ACCURACY_SET) && m->action == HELP_WAITING) set_page(actor, power_page());
    // A redraw also restarts the full 45 updates of the page.
    if (event_is_set(EV_REFRESH_OVERLAYS) && actor->render->visible) m->action = HELP_DRAW;

    if (m->action == HELP_DRAW) {
        draw_help_page(actor);
        m->sub_state = PAGE_FRAMES;
        m->action = HELP_SHOWN;
        place_help(actor);
    } else if (m->action == HELP_SHOWN) {
        if (m->sub_state > 0) --m->sub_state;
        if (m->sub_state == 0) {
            const int page = page_of(actor);
            // A power verdict is followed by the accuracy verdict. Both ends of the low to high
            // window count as a hit.
            if (page >= PAGE_EARLY && page <= PAGE_LATE) {
                uint16_t limit, full, low, high;
                pitch_meter_window(&limit, &full, &low, &high);
                const bool missed = game_options.pitch_accuracy < low || game_options.pitch_accuracy > high;
                set_page(actor, missed ? PAGE_WILD : PAGE_DEAD_ON);
            } else if (page == PAGE_WILD || page == PAGE_DEAD_ON) {
                set_page(actor, 0);
            } else if (page == PAGE_METER) {
                set_page(actor, power_page());
            } else {
                m->action = HELP_WAITING;
                hide_actor(actor);
            }
        } else {
            place_help(actor);
        }
    }
}
