// The multimedia joystick functions over virtual SDL sticks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sysapi/sysapi_input_test.h"
#include "sysapi/win_input.h"

namespace {

using sysapi_test::AttachJoystick;

// Plugs virtual sticks in through the sysapi_test helpers and checks what joyGetDevCapsA and
// joyGetPosEx report about them. Two numbers run side by side: the handle from AttachJoystick,
// through which a test sets raw axes, buttons and hats, and the joystick id, which the functions
// under test take and which IdOf finds by name. A typical test attaches a stick, looks up its id,
// changes raw state through the handle and compares what Read returns. Sticks stay plugged in
// until the fixture detaches them after each test, and the first test needs all 16 ids empty.
class JoystickTest : public ::testing::Test {
protected:
    void TearDown() override { sysapi_test::DetachAllJoysticks(); }
};

// The id under which a stick of that name is plugged in, or -1.
int IdOf(const char* name) {
    for (UINT id = 0; id < joyGetNumDevs(); ++id) {
        JOYCAPSA caps;
        // The match is on the reported name, so a name longer than MAXPNAMELEN - 1 characters must
        // be passed already cut. The lowest matching id wins, so sticks plugged in together need
        // different names.
        if (joyGetDevCapsA(id, &caps, sizeof caps) == JOYERR_NOERROR && std::strcmp(caps.szPname, name) == 0)
            return static_cast<int>(id);
    }
    return -1;
}

// Hands back the structure whether or not the call succeeded; a caller that expects a failure must
// pass `result` to see it. The structure starts zeroed on each call, so this helper cannot show
// which fields were left unwritten.
JOYINFOEX Read(int id, DWORD flags = JOY_RETURNALL, MMRESULT* result = nullptr) {
    JOYINFOEX j{};
    j.dwSize = sizeof j;
    j.dwFlags = flags;
    const MMRESULT r = joyGetPosEx(static_cast<UINT>(id), &j);
    if (result) *result = r;
    return j;
}

// Keeps two refusals apart: an id from 0 to 15 without a stick is JOYERR_UNPLUGGED, while an id,
// size or pointer that can never be right is JOYERR_PARMS.
TEST_F(JoystickTest, OnlyPluggedSticksAnswerAndBadArgumentsAreRefused) {
    ASSERT_EQ(joyGetNumDevs(), 16u);
    for (UINT id = 0; id < 16; ++id) {
        JOYCAPSA caps;
        EXPECT_EQ(joyGetDevCapsA(id, &caps, sizeof caps), static_cast<MMRESULT>(JOYERR_UNPLUGGED)) << id;
        MMRESULT r;
        Read(static_cast<int>(id), JOY_RETURNALL, &r);
        EXPECT_EQ(r, static_cast<MMRESULT>(JOYERR_UNPLUGGED)) << id;
    }
    // The bad-argument checks use a stick that is present, so that JOYERR_UNPLUGGED cannot be the
    // reason for a refusal.
    ASSERT_GE(AttachJoystick("Plain", 2, 2, 0), 0);
    const int id = IdOf("Plain");
    ASSERT_GE(id, 0);
    JOYCAPSA caps;
    EXPECT_EQ(joyGetDevCapsA(16, &caps, sizeof caps), static_cast<MMRESULT>(JOYERR_PARMS));
    EXPECT_EQ(joyGetDevCapsA(id, &caps, sizeof caps - 1), static_cast<MMRESULT>(JOYERR_PARMS));
    EXPECT_EQ(joyGetDevCapsA(id, nullptr, sizeof caps), static_cast<MMRESULT>(JOYERR_PARMS));
    JOYINFOEX j{};
    j.dwSize = sizeof j - 4;
    j.dwFlags = JOY_RETURNALL;
    EXPECT_EQ(joyGetPosEx(id, &j), static_cast<MMRESULT>(JOYERR_PARMS));
    EXPECT_EQ(joyGetPosEx(id, nullptr), static_cast<MMRESULT>(JOYERR_PARMS));
}

TEST_F(JoystickTest, CapabilitiesFollowTheStick) {
    // Longer than szPname can hold, to exercise the cut.
    const std::string long_name(40, 'n');
    struct Case {
        std::string name;
        // What is attached; the fields after these are what must be reported. The two differ at
        // the limits: 0 axes report as 2, 8 axes as 6 and 40 buttons as 32.
        int axes, buttons, hats;
        UINT caps, num_axes, num_buttons;
    } cases[] = {
        {"Two axes", 2, 4, 0, 0, 2, 4},
        {"No axes", 0, 1, 1, JOYCAPS_HASPOV | JOYCAPS_POV4DIR, 2, 1},
        {"Three axes", 3, 0, 0, JOYCAPS_HASZ, 3, 0},
        {"Eight axes", 8, 40, 2, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV | JOYCAPS_POV4DIR,
         6, 32},
        {long_name, 4, 2, 0, JOYCAPS_HASZ | JOYCAPS_HASR, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier sticks stay attached through the loop, so the last case runs with five plugged
        // in and each is told apart by name.
        ASSERT_GE(AttachJoystick(c.name.c_str(), c.axes, c.buttons, c.hats), 0);
        // MAXPNAMELEN is 32, so the 40-letter name is looked up by its first 31 letters.
        const std::string shown = c.name.substr(0, MAXPNAMELEN - 1);
        const int id = IdOf(shown.c_str());
        ASSERT_GE(id, 0);
        JOYCAPSA caps;
        ASSERT_EQ(joyGetDevCapsA(id, &caps, sizeof caps), static_cast<MMRESULT>(JOYERR_NOERROR));
        // Compares the whole flag word, so a flag too many fails just as a missing one does.
        EXPECT_EQ(caps.wCaps, c.caps);
        EXPECT_EQ(caps.wNumAxes, c.num_axes);
        EXPECT_EQ(caps.wNumButtons, c.num_buttons);
        EXPECT_EQ(caps.wXmax, 65535u);
        EXPECT_EQ(caps.szPname[MAXPNAMELEN - 1], '\0');
    }
}

TEST_F(JoystickTest, ReadingsOfAxesButtonsAndPointOfView) {
    const int s = AttachJoystick("Reader", 6, 6, 1);
    ASSERT_GE(s, 0);
    const int id = IdOf("Reader");
    ASSERT_GE(id, 0);

    JOYINFOEX j = Read(id);
    EXPECT_EQ(j.dwXpos, 32768u);  // at rest
    EXPECT_EQ(j.dwYpos, 32768u);
    EXPECT_EQ(j.dwButtons, 0u);
    EXPECT_EQ(j.dwPOV, JOY_POVCENTERED);

    // One value per axis in the order X, Y, Z, R, U, V. Readings are the raw value plus 32768:
    // -32768 gives 0, 32767 gives 65535 and -1000 gives 31768.
    const int raw[6] = {-32768, 32767, -1000, 1000, 100, -100};
    for (int a = 0; a < 6; ++a) ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, a, raw[a]));
    ASSERT_TRUE(sysapi_test::SetJoystickButton(s, 0, true));
    ASSERT_TRUE(sysapi_test::SetJoystickButton(s, 3, true));
    ASSERT_TRUE(sysapi_test::SetJoystickButton(s, 5, true));
    j = Read(id);
    const DWORD got[6] = {j.dwXpos, j.dwYpos, j.dwZpos, j.dwRpos, j.dwUpos, j.dwVpos};
    for (int a = 0; a < 6; ++a) EXPECT_EQ(got[a], static_cast<DWORD>(raw[a] + 32768)) << a;
    // Raw buttons 0, 3 and 5 set bits 1 + 8 + 32 = 0x29.
    EXPECT_EQ(j.dwButtons, 0x29u);
    // With several buttons down this is how many are pressed, not the number of one of them.
    EXPECT_EQ(j.dwButtonNumber, 3u);

    using namespace sysapi_test;
    // Angles are in hundredths of a degree, clockwise from up: up and right together is 45
    // degrees, or 4500. The last entry lets the hat go, so it is centred for the reads that
    // follow.
    const struct {
        unsigned hat;
        DWORD pov;
    } povs[] = {{kHatUp, 0},       {kHatUp | kHatRight, 4500}, {kHatRight, 9000},
                {kHatDown, 18000}, {kHatDown | kHatLeft, 22500}, {kHatLeft, 27000}, {0, JOY_POVCENTERED}};
    for (const auto& p : povs) {
        ASSERT_TRUE(SetJoystickHat(s, 0, p.hat));
        EXPECT_EQ(Read(id).dwPOV, p.pov) << p.hat;
    }

    // Only the values asked for are written.
    j = JOYINFOEX{};
    j.dwSize = sizeof j;
    j.dwFlags = JOY_RETURNY | JOY_RETURNBUTTONS;
    // 7 is a marker that neither field would read as here: X is at 0 and the hat is centred.
    // Finding it afterwards shows the field was not touched.
    j.dwXpos = j.dwPOV = 7;
    // Called directly because Read would start from a zeroed structure and lose the markers.
    ASSERT_EQ(joyGetPosEx(id, &j), static_cast<MMRESULT>(JOYERR_NOERROR));
    EXPECT_EQ(j.dwXpos, 7u);
    EXPECT_EQ(j.dwPOV, 7u);
    EXPECT_EQ(j.dwYpos, 65535u);
    EXPECT_EQ(j.dwButtons, 0x29u);
}

TEST_F(JoystickTest, ADpadHatSteersXAndYWhileTheStickRests) {
    using namespace sysapi_test;
    const int s = AttachJoystick("Dpad", 2, 2, 1);
    const int bare = AttachJoystick("Bare hat", 0, 2, 1);
    ASSERT_GE(s, 0);
    ASSERT_GE(bare, 0);
    const int id = IdOf("Dpad"), bare_id = IdOf("Bare hat");

    ASSERT_TRUE(SetJoystickHat(s, 0, kHatLeft | kHatDown));
    // Without the hat this would read 3000 + 32768 = 35768; inside the band the hat's left gives 0
    // instead.
    ASSERT_TRUE(SetJoystickAxis(s, 0, 3000));  // within the rest band
    JOYINFOEX j = Read(id);
    EXPECT_EQ(j.dwXpos, 0u);
    EXPECT_EQ(j.dwYpos, 65535u);
    EXPECT_EQ(j.dwPOV, 22500u);  // the hat still reads as a point of view

    ASSERT_TRUE(SetJoystickAxis(s, 0, 20000));  // the stick wins once it moves
    j = Read(id);
    EXPECT_EQ(j.dwXpos, 52768u);
    // The hat still points down, yet Y is back at its centre: moving one axis out of the band
    // takes both axes away from the hat.
    EXPECT_EQ(j.dwYpos, 32768u);

    // A stick without axes is steered by its hat alone, which fits the two axes reported for "No
    // axes" above.
    ASSERT_TRUE(SetJoystickHat(bare, 0, kHatUp | kHatRight));
    j = Read(bare_id);
    EXPECT_EQ(j.dwXpos, 65535u);
    EXPECT_EQ(j.dwYpos, 0u);
}

TEST_F(JoystickTest, IdsStayWhileIndicesShiftAndAReturningStickGetsItsOwnBack) {
    const int a = AttachJoystick("Replug A", 2, 2, 0);
    const int b = AttachJoystick("Replug B", 2, 2, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int id_a = IdOf("Replug A"), id_b = IdOf("Replug B");
    ASSERT_GE(id_a, 0);
    ASSERT_GE(id_b, 0);
    ASSERT_NE(id_a, id_b);

    // A goes: B moves to an earlier SDL index but keeps its id.
    ASSERT_TRUE(sysapi_test::DetachJoystick(a));
    MMRESULT r;
    Read(id_a, JOY_RETURNALL, &r);
    EXPECT_EQ(r, static_cast<MMRESULT>(JOYERR_UNPLUGGED));
    EXPECT_EQ(IdOf("Replug B"), id_b);
    // Pressing through B's handle and reading through its id shows that the id still leads to the
    // same device, not just to its name. Button 1 is bit 1, hence 2.
    ASSERT_TRUE(sysapi_test::SetJoystickButton(b, 1, true));
    EXPECT_EQ(Read(id_b).dwButtons, 2u);

    // Another model does not take A's id; A plugged back in does.
    ASSERT_GE(AttachJoystick("Replug C", 2, 2, 0), 0);
    const int id_c = IdOf("Replug C");
    EXPECT_NE(id_c, id_a);
    EXPECT_NE(id_c, id_b);
    // Plugging in again gives a new handle, so the button below is pressed through a2 and not
    // through a.
    const int a2 = AttachJoystick("Replug A", 2, 2, 0);
    ASSERT_GE(a2, 0);
    EXPECT_EQ(IdOf("Replug A"), id_a);
    ASSERT_TRUE(sysapi_test::SetJoystickButton(a2, 0, true));
    EXPECT_EQ(Read(id_a).dwButtons, 1u);
}

}  // namespace

namespace {

// A pad the controller database knows reads in the mapping's order, with only
// the buttons it maps and its D-pad as the hat.
TEST_F(JoystickTest, MappedPadReportsItsButtonsInTheMappingsOrder) {
    const int stick = AttachJoystick("Scrambled", 2, 10, 1);
    ASSERT_GE(stick, 0);
    // In the mapping, "a:b3" makes raw button 3 the A button. The stick has raw buttons 0 to 9,
    // and 8 is left out, so nine remain.
    ASSERT_TRUE(sysapi_test::MapJoystick(stick,
                                         "a:b3,b:b0,x:b5,y:b1,leftshoulder:b7,rightshoulder:b2,back:b6,start:b4,"
                                         "guide:b9,leftx:a0,lefty:a1,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8"));
    const int id = IdOf("Scrambled");
    ASSERT_GE(id, 0);
    JOYCAPSA caps;
    ASSERT_EQ(joyGetDevCapsA(id, &caps, sizeof caps), static_cast<MMRESULT>(JOYERR_NOERROR));
    EXPECT_EQ(caps.wNumButtons, 9u) << "raw button 8 is not mapped";
    EXPECT_EQ(caps.wNumAxes, 2u);
    EXPECT_TRUE(caps.wCaps & JOYCAPS_HASPOV);
    // raw button -> reported bit: south, east, west, north, shoulders, back, start, guide
    const struct {
        // A bit of -1 marks a raw button that must not show up at all.
        int raw, bit;
    } order[] = {{3, 0}, {0, 1}, {5, 2}, {1, 3}, {7, 4}, {2, 5}, {6, 6}, {4, 7}, {9, 8}, {8, -1}};
    for (const auto& o : order) {
        ASSERT_TRUE(sysapi_test::SetJoystickButton(stick, o.raw, true));
        const JOYINFOEX j = Read(id);
        EXPECT_EQ(j.dwButtons, o.bit < 0 ? 0u : 1u << o.bit) << "raw " << o.raw;
        // Released before the next round, so that each reading holds one bit at most.
        ASSERT_TRUE(sysapi_test::SetJoystickButton(stick, o.raw, false));
    }
    ASSERT_TRUE(sysapi_test::SetJoystickHat(stick, 0, sysapi_test::kHatLeft));
    const JOYINFOEX j = Read(id);
    EXPECT_EQ(j.dwPOV, JOY_POVLEFT);
    EXPECT_EQ(j.dwXpos, 0u) << "the D-pad steers while the stick rests";
}

TEST_F(JoystickTest, MappedTwoButtonPadHasTwoButtons) {
    const int stick = AttachJoystick("TwoOfFour", 2, 4, 0);
    ASSERT_GE(stick, 0);
    // No dp entries, so no point of view is reported; raw buttons 0 and 3 are left out and drop
    // from the count.
    ASSERT_TRUE(sysapi_test::MapJoystick(stick, "a:b2,b:b1,leftx:a0,lefty:a1"));
    const int id = IdOf("TwoOfFour");
    ASSERT_GE(id, 0);
    JOYCAPSA caps;
    ASSERT_EQ(joyGetDevCapsA(id, &caps, sizeof caps), static_cast<MMRESULT>(JOYERR_NOERROR));
    EXPECT_EQ(caps.wNumButtons, 2u);
    EXPECT_FALSE(caps.wCaps & JOYCAPS_HASPOV);
    ASSERT_TRUE(sysapi_test::SetJoystickButton(stick, 2, true));
    // Raw button 2 is A, the first in the mapping's order, so it reads as bit 0.
    EXPECT_EQ(Read(id).dwButtons, 1u);
    ASSERT_TRUE(sysapi_test::SetJoystickAxis(stick, 1, -32768));
    EXPECT_EQ(Read(id).dwYpos, 0u);
}

}  // namespace
