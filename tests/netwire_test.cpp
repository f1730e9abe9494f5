// The head-to-head messages: each type's bytes, and which messages the
// decoder refuses (sizes, types, set-up fields out of range, the creator's
// seed and options).
#include <gtest/gtest.h>

#include <vector>

#include "match/netwire.h"

namespace {

// A set-up whose fields are all in range, so the decoder takes it from either side. The refusal
// cases change one field of it at a time, which ties each refusal to that field.
NetSetup CreatorSetup() {
    NetSetup s{};
    s.team = 12;
    s.seed = 0xBEEF;
    s.batter_skill = 3;
    s.pitcher_skill = 2;
    s.camera = 1;
    // In order, these nine values are what the expected creator's message below holds in bytes 5
    // to 7, 10 and 11, 13 to 15, and 17.
    s.options = NetPlayOptions{5, 2, 1, 1, 0, 1, 1, 0, 1};
    return s;
}

// The creator flag decides whether the options are written. It defaults to true, so a case for the
// joiner's message has to pass false itself.
std::vector<uint8_t> SetupBytes(const NetSetup& s, bool creator = true) {
    std::vector<uint8_t> b(24);
    net_encode_setup(s, creator, b.data());
    return b;
}

TEST(NetWire, EachTypeInItsWords) {
    // One buffer serves all three messages and keeps the tail of the longer one before, so each
    // comparison takes only the length that the encoder returned.
    uint8_t b[24];
    ASSERT_EQ(net_encode_hello(0x01020304, b), 8u);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{'f', 0, 0, 0, 4, 3, 2, 1}));
    // No two non-zero bytes of the three words are alike, so a swapped word or byte order shows
    // up. Words go low byte first: 0xA0B0C0D0 becomes D0 C0 B0 A0.
    ASSERT_EQ(net_encode_frame(NetFrame{0xA0B0C0D0, 0x11, 0x7788}, b), 16u);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 16),
              (std::vector<uint8_t>{'h', 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, 0x11, 0, 0, 0, 0x88, 0x77, 0, 0}));
    ASSERT_EQ(net_encode_quit(b), 4u);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{'j', 0, 0, 0}));
    // The set-up's fields in the low bytes, the creator's options in the spare ones.
    EXPECT_EQ(SetupBytes(CreatorSetup()), (std::vector<uint8_t>{'i', 0, 0, 0, 12, 5, 2, 1, 0xEF, 0xBE, 1, 0, 3, 1, 1, 0,
                                                            2, 1, 0, 0, 1, 0, 0, 0}));
    // The joiner's message keeps the layout and the 24 bytes. Only the option bytes turn to zero;
    // the seed in bytes 8 and 9 and the camera in byte 20 are still written.
    EXPECT_EQ(SetupBytes(CreatorSetup(), false),
              (std::vector<uint8_t>{'i', 0, 0, 0, 12, 0, 0, 0, 0xEF, 0xBE, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));

    NetMessage m{};
    std::vector<uint8_t> s = SetupBytes(CreatorSetup());
    ASSERT_TRUE(net_decode(s.data(), s.size(), true, &m));
    EXPECT_EQ(m.setup.team, 12);
    EXPECT_EQ(m.setup.seed, 0xBEEF);
    EXPECT_EQ(m.setup.camera, 1);
    EXPECT_EQ(m.setup.options.park_team, 5);
    EXPECT_EQ(m.setup.options.dh_rule, 2);
    EXPECT_EQ(m.setup.options.signals, 1);
    EXPECT_EQ(m.setup.options.view, 0);
    // The joiner's words are read from their low bytes only.
    ASSERT_TRUE(net_decode(s.data(), s.size(), false, &m));
    // The same bytes go into the same m, which held park 5 from the decoding as creator. Reading 0
    // now shows that the joiner's decoding clears the options instead of leaving the old ones.
    EXPECT_EQ(m.setup.team, 12);
    EXPECT_EQ(m.setup.options.park_team, 0);
    net_encode_frame(NetFrame{1, 2, 3}, b);
    ASSERT_TRUE(net_decode(b, 16, false, &m));
    EXPECT_EQ(m.type, NET_FRAME);
    EXPECT_EQ(m.frame.held, 1u);
    EXPECT_EQ(m.frame.pressed, 2u);
    EXPECT_EQ(m.frame.seed, 3u);
}

TEST(NetWire, MessagesOutOfShapeOrRangeAreRefused) {
    // from_creator is the side the decoder is told the message came from. It is separate from the
    // side the bytes were encoded for, and a case may mix the two.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool from_creator;
        bool accepted;
    };
    // These cases need the encoder to write a bad value as it is: team 30 must reach byte 4 for
    // the decoder to have something to refuse.
    auto setup = [](auto change, bool creator = true) {
        NetSetup s = CreatorSetup();
        change(s);
        return SetupBytes(s, creator);
    };
    // Takes the bytes by value, so patching a copy of h leaves the frame intact for the other
    // cases.
    auto patched = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    uint8_t hello[8], frame[16], quit[4];
    net_encode_hello(2, hello);
    net_encode_frame(NetFrame{}, frame);
    net_encode_quit(quit);
    std::vector<uint8_t> h(frame, frame + 16), f(hello, hello + 8), j(quit, quit + 4);
    // Camera 3 and seed 0 appear once for each side: refused from the creator, accepted from the
    // joiner. Team and skill limits hold for both sides. Park 127 is accepted although 28 is
    // already out of range.
    const Case cases[] = {
        {"hello", f, false, true},
        {"frame", h, false, true},
        {"quit", j, false, true},
        {"creator's set-up", SetupBytes(CreatorSetup()), true, true},
        {"empty", {}, false, false},
        {"short frame", std::vector<uint8_t>(h.begin(), h.end() - 1), false, false},
        {"15-byte frame", std::vector<uint8_t>(h.begin(), h.begin() + 15), false, false},
        {"long frame", [&] { auto v = h; v.push_back(0); return v; }(), false, false},
        {"quit with words", [&] { auto v = j; v.resize(8); return v; }(), false, false},
        {"short set-up", std::vector<uint8_t>(20, 'i'), true, false},
        {"unknown type", patched(h, 0, 'g'), false, false},
        {"team 30", setup([](NetSetup& s) { s.team = 30; }), true, false},
        {"team 40 from the joiner", setup([](NetSetup& s) { s.team = 40; }, false), false, false},
        {"batter skill 0", setup([](NetSetup& s) { s.batter_skill = 0; }), true, false},
        {"batter skill 4", setup([](NetSetup& s) { s.batter_skill = 4; }), true, false},
        {"pitcher skill 3", setup([](NetSetup& s) { s.pitcher_skill = 3; }), false, false},
        {"camera 3", setup([](NetSetup& s) { s.camera = 3; }), true, false},
        {"camera 3 from the joiner, not read", setup([](NetSetup& s) { s.camera = 3; }, false), false, true},
        {"the creator's seed 0", setup([](NetSetup& s) { s.seed = 0; }), true, false},
        {"the joiner's seed 0", setup([](NetSetup& s) { s.seed = 0; }, false), false, true},
        {"park 28", setup([](NetSetup& s) { s.options.park_team = 28; }), true, false},
        {"park unset", setup([](NetSetup& s) { s.options.park_team = 127; }), true, true},
        {"dh rule 3", setup([](NetSetup& s) { s.options.dh_rule = 3; }), true, false},
        {"wind 2", setup([](NetSetup& s) { s.options.wind = 2; }), true, false},
        {"signals 2", setup([](NetSetup& s) { s.options.signals = 2; }), true, false},
        {"throwing 9", setup([](NetSetup& s) { s.options.throwing = 9; }), true, false},
        {"a joiner's spare bytes, not read", patched(SetupBytes(CreatorSetup(), false), 5, 99), false, true},
    };
    for (const Case& c : cases) {
        NetMessage m{};
        // The empty case may hand over a null pointer with size 0, so the decoder has to check the
        // size before it reads the type byte.
        EXPECT_EQ(net_decode(c.bytes.data(), c.bytes.size(), c.from_creator, &m), c.accepted) << c.what;
    }
}

}  // namespace
