// The scripted pad: plays player one's controller in whole-match runs and
// tests. Each poll of the controllers it reads the match and writes player
// one's pad: presses given by poll number (the leave button, the derby
// panel's key), or, in play, a pitch chosen when the pitcher asks for one and
// the meter held to a power and pressed in its window, takes or swings by
// where the pitch crosses when its side bats (in the derby and batting
// practice with the cursor steered under the pitch), all from its own
// generator, and sends its runners on from part way, or forced from their
// bases, once a batted ball is down. Presses given
// for player two go to the pad of the port player two owns, if any; with two
// humans on one machine player two's pad plays side 1 as player one's plays
// side 0. The bits are added after the pad has read its device, as if held on it.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct ActorMotion;

namespace scriptpad {

// Action bits of the pad words.
constexpr uint32_t BIT_BUNT = 1u << 1, BIT_PITCH = 1u << 10, BIT_SWING = 1u << 11, BIT_PAUSE = 1u << 16,
                   BIT_RIGHT = 1u << 25, BIT_UP = 1u << 26, BIT_LEFT = 1u << 27, BIT_DOWN = 1u << 28,
                   BIT_LEAVE = 1u << 29, BIT_PAUSE_TWO = 1u << 19,
                   BIT_ADVANCE = 1u << 2;

// Bits held during one poll (pressed anew when the poll before lacked them).
struct Press {
    uint32_t poll;
    uint32_t bits;
    uint8_t player = 1;
};

struct Script {
    std::vector<Press> presses;
    bool play = false;        // pitch and bat
    uint16_t seed = 0x1D2C;   // of its own generator
    uint8_t swing_at_strike = 70;  // percent of the pitches crossing the zone swung at
    uint8_t swing_at_ball = 15;    // and of those outside it
    uint32_t leave_at = 0;    // 0 never: else the leave button at that poll
};

// "10:leave,40:pitch,12:leave@2,..." with names leave, pitch, swing, bunt,
// pause, pause2 (player two's pause), up, down, left, right or a number of
// bits, "@2" for player two's pad; false on a malformed script.
bool ParseScript(const char* text, Script* out);

class Driver {
public:
    explicit Driver(Script script);
    ~Driver();
    // Plays the players' pads from the next poll on (the pad of the port that
    // player one owns at the time of the poll).
    void Attach();
    void Detach();
    uint32_t polls() const { return polls_; }
    // Every bit pattern it put on the pad, one entry a poll.
    const std::vector<uint32_t>& log() const { return log_; }
    // Called at each poll before the pad is read, with the poll number; the
    // bits it gives are pressed too.
    std::function<uint32_t(uint32_t)> on_poll;

    // Every bit pattern it put on player two's pad, one entry a poll of his.
    const std::vector<uint32_t>& log_two() const { return log_two_; }

    // The bits of the coming poll of player one's pad and of player two's; the
    // pad hook calls them.
    uint32_t NextBits();
    uint32_t NextBitsTwo();

private:
    // One player's pad in play.
    struct Player {
        uint32_t last_bits = 0;
        uint8_t stage = 0;  // of the pitch: waiting for the pitcher, chosen, aimed, power, accuracy, thrown
        uint8_t pitch_slot = 0;
        uint8_t power_goal = 0;       // where the rising needle is let go
        int8_t accuracy_miss = 0;     // 0 pressed in the window, -1 a frame early, 1 a frame late
        bool window_passed = false;
        bool swing_decided = false;
        bool swing = false;
        int8_t lift = -1;  // the batting cursor this far below the pitch, -1 not yet chosen
        bool ball_seen = false;
        int32_t ball_x = 0, ball_y = 0, ball_z = 0;  // at the poll before
    };

    uint16_t Random();
    uint32_t PlayBits(int player);
    int SwingPercent() const;
    // In the derby and batting practice: the batting cursor steered a little
    // under where the pitch will cross, for a long fly.
    uint32_t AimBits(Player& me);
    // The pitch meter: the power held to a goal, the accuracy pressed at the window.
    void StartPower(Player& me);
    uint32_t PowerBits(Player& me, uint16_t pitcher, const ActorMotion* meter);
    uint32_t AccuracyBits(Player& me, const ActorMotion& meter);

    Script script_;
    uint32_t polls_ = 0, polls_two_ = 0;
    uint16_t state_;
    std::vector<uint32_t> log_, log_two_;
    Player players_[2];
};

}  // namespace scriptpad
