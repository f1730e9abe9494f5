#include "tools/sprgen/figures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "foundation/sprfile.h"
#include "tools/sprgen/canvas.h"
#include "tools/sprgen/palette.h"

namespace sprgen {

namespace {

constexpr double PI = 3.14159265358979323846;
double rad(double deg) { return deg * PI / 180.0; }

// The frame's height in skeleton units: the standing figure (cap at 0.94)
// with a little room above it for raised hands.
constexpr double FIGURE_HEIGHT = 1.02;

KeyPose lerp(const KeyPose& a, const KeyPose& b, double t) {
    auto m = [t](double x, double y) { return x + (y - x) * t; };
    KeyPose k;
    k.torso = m(a.torso, b.torso);
    k.l_upper_arm = m(a.l_upper_arm, b.l_upper_arm);
    k.l_forearm = m(a.l_forearm, b.l_forearm);
    k.r_upper_arm = m(a.r_upper_arm, b.r_upper_arm);
    k.r_forearm = m(a.r_forearm, b.r_forearm);
    k.l_thigh = m(a.l_thigh, b.l_thigh);
    k.l_shin = m(a.l_shin, b.l_shin);
    k.r_thigh = m(a.r_thigh, b.r_thigh);
    k.r_shin = m(a.r_shin, b.r_shin);
    k.prop = a.prop;
    k.prop_angle = m(a.prop_angle, b.prop_angle);
    k.prop_turn = m(a.prop_turn, b.prop_turn);
    return k;
}

bool parse_key(std::istringstream& in, KeyPose& k) {
    if (!(in >> k.torso >> k.l_upper_arm >> k.l_forearm >> k.r_upper_arm >> k.r_forearm >> k.l_thigh >> k.l_shin >>
          k.r_thigh >> k.r_shin))
        return false;
    std::string prop;
    if (in >> prop) {
        const size_t colon = prop.find(':');
        k.prop = prop.substr(0, colon);
        if (colon != std::string::npos) {
            const size_t turn = prop.find(':', colon + 1);
            k.prop_angle = std::stod(prop.substr(colon + 1));
            if (turn != std::string::npos) k.prop_turn = std::stod(prop.substr(turn + 1));
        }
    }
    return true;
}

bool fail(std::string& error, int line, const std::string& why) {
    error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

bool parse_pose_table(const std::string& text, PoseTable& table, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    SetPoses* set = nullptr;
    PoseBlock* block = nullptr;
    std::vector<bool> covered;
    auto finish_block = [&](int at) {
        if (!block) return true;
        for (size_t i = 0; i < covered.size(); ++i)
            if (!covered[i])
                return fail(error, at, set->name + " " + block->label + ": pose " + std::to_string(i) + " has no key pose");
        return true;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "key") {
            std::string name;
            KeyPose k;
            if (!(in >> name) || !parse_key(in, k)) return fail(error, number, "a key needs a name and nine angles");
            table.keys[name] = k;
        } else if (word == "set") {
            if (!finish_block(number)) return false;
            SetPoses s;
            std::string kind;
            if (!(in >> s.name >> s.facing)) return fail(error, number, "a set needs a name and its facing");
            if (in >> kind) s.umpire = kind == "umpire";
            set = &(table.sets[s.name] = s);
            block = nullptr;
        } else if (word == "block") {
            if (!set) return fail(error, number, "a block outside a set");
            if (!finish_block(number)) return false;
            PoseBlock b;
            if (!(in >> b.label >> b.views >> b.frames_per_group) || b.views < 1 || b.frames_per_group < 1)
                return fail(error, number, "a block needs a label, its views and its frames per group");
            b.first = set->frames();
            b.poses.resize(size_t(b.frames_per_group));
            set->blocks.push_back(b);
            block = &set->blocks.back();
            covered.assign(size_t(b.frames_per_group), false);
        } else {
            if (!block) return fail(error, number, "poses before any block");
            int first = 0, last = 0;
            const size_t dash = word.find('-');
            try {
                first = std::stoi(word.substr(0, dash));
                last = dash == std::string::npos ? first : std::stoi(word.substr(dash + 1));
            } catch (...) {
                return fail(error, number, "bad pose range " + word);
            }
            if (first < 0 || last < first || last >= block->frames_per_group)
                return fail(error, number, "pose range " + word + " outside the block's poses");
            std::string how;
            std::vector<const KeyPose*> ks;
            in >> how;
            for (std::string k; in >> k;) {
                auto it = table.keys.find(k);
                if (it == table.keys.end()) return fail(error, number, "no key pose " + k);
                ks.push_back(&it->second);
            }
            const int n = last - first + 1;
            if (ks.empty() || (how == "tween" && ks.size() != 2) || (how != "hold" && how != "tween" && how != "cycle"))
                return fail(error, number, "poses are hold <key>, tween <key> <key> or cycle <key>...");
            for (int i = 0; i < n; ++i) {
                const int pose = first + i;
                if (covered[size_t(pose)]) return fail(error, number, "pose " + std::to_string(pose) + " given twice");
                covered[size_t(pose)] = true;
                KeyPose k;
                if (how == "hold") k = *ks[0];
                else if (how == "tween") k = lerp(*ks[0], *ks[1], n > 1 ? double(i) / (n - 1) : 0.0);
                else {
                    const double at = double(i) * double(ks.size()) / n;
                    const size_t a = size_t(at) % ks.size();
                    k = lerp(*ks[a], *ks[(a + 1) % ks.size()], at - std::floor(at));
                }
                block->poses[size_t(pose)] = k;
            }
        }
    }
    return finish_block(number);
}

std::string pose_header(const PoseTable& table) {
    std::string out =
        "// Generated from the pose table: the first pose number of each block of poses.\n"
        "#pragma once\n\n";
    for (const auto& [name, set] : table.sets)
        for (const PoseBlock& b : set.blocks) {
            std::string id = "POSE_" + name + "_" + b.label;
            for (char& c : id) c = char(std::toupper(static_cast<unsigned char>(c)));
            out += "inline constexpr int " + id + " = " + std::to_string(b.first) + ";  // " +
                   std::to_string(b.views) + " views of " + std::to_string(b.frames_per_group) + "\n";
        }
    return out;
}

namespace {

struct P3 {
    double f, u, s;  // forward, up, lateral (the figure's right)
};

struct Part {
    P3 a, b;
    double width;
    uint8_t ramp;
    int shade;
    bool far;
};

struct Figure {
    std::vector<Part> parts;
    P3 head;
    double head_r;
    P3 l_hand, r_hand;
};

P3 add(P3 p, double len, double deg) { return {p.f + len * std::sin(rad(deg)), p.u - len * std::cos(rad(deg)), p.s}; }

// The skeleton in units of the standing height.
Figure build(const KeyPose& k, bool umpire) {
    constexpr double THIGH = 0.25, SHIN = 0.24, TORSO = 0.30, UPPER = 0.15, FORE = 0.15;
    constexpr double HIP_W = 0.055, SHOULDER_W = 0.10;
    Figure fig;
    const P3 hip{0, THIGH + SHIN, 0};
    const P3 neck{hip.f + TORSO * std::sin(rad(k.torso)), hip.u + TORSO * std::cos(rad(k.torso)), 0};
    fig.head_r = 0.065;
    fig.head = {neck.f + 0.08 * std::sin(rad(k.torso)), neck.u + 0.08 * std::cos(rad(k.torso)), 0};
    const uint8_t jersey = umpire ? KIT_DARK : KIT_JERSEY;
    const uint8_t pants = umpire ? KIT_OUTLINE : KIT_PANTS;
    const uint8_t sleeve = umpire ? KIT_DARK : KIT_TRIM;
    const uint8_t socks = umpire ? pants : KIT_WHITE;  // umpires' slacks reach the shoes
    for (int side = -1; side <= 1; side += 2) {
        const bool left = side < 0;
        const P3 h{hip.f, hip.u, side * HIP_W};
        const P3 knee = add(h, THIGH, left ? k.l_thigh : k.r_thigh);
        const P3 foot = add(knee, SHIN, left ? k.l_shin : k.r_shin);
        fig.parts.push_back({h, knee, 0.085, pants, 11, false});
        fig.parts.push_back({knee, foot, 0.065, socks, 12, false});
        const P3 toe{foot.f + 0.05, foot.u, foot.s};
        fig.parts.push_back({foot, toe, 0.05, KIT_DARK, 5, false});
        const P3 sh{neck.f - 0.02 * std::sin(rad(k.torso)), neck.u - 0.02, side * SHOULDER_W};
        const P3 elbow = add(sh, UPPER, left ? k.l_upper_arm : k.r_upper_arm);
        const P3 hand = add(elbow, FORE, left ? k.l_forearm : k.r_forearm);
        fig.parts.push_back({sh, elbow, 0.06, sleeve, 11, false});
        fig.parts.push_back({elbow, hand, 0.05, KIT_SKIN, 11, false});
        (left ? fig.l_hand : fig.r_hand) = hand;
    }
    fig.parts.push_back({{hip.f, hip.u, 0}, {neck.f, neck.u - 0.02, 0}, 0.17, jersey, 12, false});
    return fig;
}

struct View {
    double sin_f, cos_f;
    double scale, x0, y0;  // pixels per unit; screen position of the ground below the hips
    double sx(const P3& p) const { return x0 + scale * (p.f * sin_f + p.s * cos_f); }
    double sy(const P3& p) const { return y0 - scale * p.u; }
    double depth(const P3& p) const { return p.f * cos_f - p.s * sin_f; }
};

struct Span {
    double left, right, top;  // columns and top row the head covers
    int body_left, body_right;  // columns the figure covers, the bat aside
};

// The columns of colours above the shadow's, -1 when there are none.
void figure_columns(const Canvas& c, int& left, int& right) {
    left = c.w, right = -1;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y) > KIT_SHADOW) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
}

// Draws the figure for a frame h pixels tall (its scale set by h alone) with
// the ground below its hips at column x0 and 2.5 rows above the canvas's
// bottom; where the head and body lie.
Span draw_frame(Canvas& c, const KeyPose& k, bool umpire, double facing_deg, int h, double x0) {
    Figure fig = build(k, umpire);
    View v;
    v.sin_f = std::sin(rad(facing_deg));
    v.cos_f = std::cos(rad(facing_deg));
    // The lowest point stands on the ground, 2 pixels above the frame's bottom:
    // bent legs and crouches come down to it.
    double low = fig.head.u - fig.head_r;
    for (const Part& p : fig.parts) low = std::min({low, p.a.u, p.b.u});
    for (Part& p : fig.parts) {
        p.a.u -= low;
        p.b.u -= low;
    }
    fig.head.u -= low;
    fig.l_hand.u -= low;
    fig.r_hand.u -= low;
    // One scale for every pose: the standing figure fills the frame's height.
    v.scale = (h - 3) / FIGURE_HEIGHT;
    v.x0 = x0;
    v.y0 = c.h - 2.5;
    // Shadow at the feet, wider than the feet and shins on the ground.
    c.ellipse(v.x0, v.y0, std::max(2.0, v.scale * 0.22), std::max(1.0, v.scale * 0.03), KIT_SHADOW);
    // Far parts first; the far side is a little darker.
    for (Part& p : fig.parts) p.far = v.depth(p.a) + v.depth(p.b) > 0.01;
    std::stable_sort(fig.parts.begin(), fig.parts.end(), [&v](const Part& a, const Part& b) {
        return v.depth(a.a) + v.depth(a.b) > v.depth(b.a) + v.depth(b.b);
    });
    const double outline = std::max(1.0, v.scale * 0.02);
    auto draw_part = [&](const Part& p) {
        const double wpx = std::max(1.0, p.width * v.scale);
        c.capsule(v.sx(p.a), v.sy(p.a), v.sx(p.b), v.sy(p.b), wpx + outline, KIT_OUTLINE);
        c.capsule(v.sx(p.a), v.sy(p.a), v.sx(p.b), v.sy(p.b), wpx, kit_colour(p.ramp, p.shade - (p.far ? 3 : 0)));
    };
    const bool face_shows = std::cos(rad(facing_deg)) < 0.3;
    bool head_drawn = false;
    Span head{};
    auto draw_head = [&] {
        const double hx = v.sx(fig.head), hy = v.sy(fig.head), r = std::max(1.5, fig.head_r * v.scale);
        head.left = hx - r - outline, head.right = hx + r + outline, head.top = hy - r - outline;
        c.disc(hx, hy, r + outline * 0.7, KIT_OUTLINE);
        c.disc(hx, hy, r, kit_colour(KIT_SKIN, 11));
        if (!umpire) {
            // Cap: the top half of the head (the face keeps a row on the smallest
            // heads) and a brim towards the facing.
            c.ellipse(hx, hy - r * 0.55, r * 1.02, r * 0.5, kit_colour(KIT_TRIM, 10));
            c.ellipse(hx + v.sin_f * r * 0.9, hy - r * 0.3, r * (0.35 + 0.5 * std::fabs(v.sin_f)), r * 0.2,
                      kit_colour(KIT_TRIM, 8));
        } else {
            c.ellipse(hx, hy - r * 0.5, r * 1.02, r * 0.55, kit_colour(KIT_DARK, 4));
        }
        if (face_shows && r >= 2.5) {  // eyes, on a head that has room
            const double ex = hx + v.sin_f * r * 0.35;
            c.put(int(ex - r * 0.35), int(hy), KIT_OUTLINE);
            c.put(int(ex + r * 0.35), int(hy), KIT_OUTLINE);
        }
        if (k.prop == "mask") c.frame(int(hx - r * 0.7), int(hy - r * 0.3), int(hx + r * 0.7) + 1, int(hy + r * 0.8) + 1, KIT_DARK);
        head_drawn = true;
    };
    // Seen from behind, a torso leaning away covers the head's lower part;
    // otherwise the head is drawn over the body, so the face always shows.
    for (const Part& p : fig.parts) {
        if (!head_drawn && !face_shows && v.depth(p.a) + v.depth(p.b) > 0.01 &&
            p.ramp == (umpire ? KIT_DARK : KIT_JERSEY))
            draw_head();
        draw_part(p);
    }
    if (!head_drawn) draw_head();
    figure_columns(c, head.body_left, head.body_right);
    // Props in the hands.
    const double r = std::max(1.0, v.scale * 0.035);
    if (k.prop == "glove") {
        c.disc(v.sx(fig.l_hand), v.sy(fig.l_hand), r * 1.6 + 0.5, KIT_OUTLINE);
        c.disc(v.sx(fig.l_hand), v.sy(fig.l_hand), r * 1.6, kit_colour(KIT_GLOVE, 9));
    } else if (k.prop == "ball") {
        c.disc(v.sx(fig.r_hand), v.sy(fig.r_hand), r, kit_colour(KIT_WHITE, 15));
    } else if (k.prop == "bat") {
        const P3 grip{(fig.l_hand.f + fig.r_hand.f) / 2, (fig.l_hand.u + fig.r_hand.u) / 2, (fig.l_hand.s + fig.r_hand.s) / 2};
        const double across = 0.33 * std::sin(rad(k.prop_angle));  // the bat's length off the vertical
        const P3 tip{grip.f - across * std::cos(rad(k.prop_turn)), grip.u + 0.33 * std::cos(rad(k.prop_angle)),
                     grip.s - across * std::sin(rad(k.prop_turn))};
        c.capsule(v.sx(grip), v.sy(grip), v.sx(tip), v.sy(tip), std::max(1.5, v.scale * 0.04) + outline, KIT_OUTLINE);
        c.capsule(v.sx(grip), v.sy(grip), v.sx(tip), v.sy(tip), std::max(1.0, v.scale * 0.04), kit_colour(KIT_BAT, 11));
    }
    return head;
}

}  // namespace

sprw::Frame draw_figure(const KeyPose& pose, bool umpire, double facing, int w, int h, FigureFit* fit) {
    // Drawn on a canvas three frames wide and half a frame taller, the ground
    // below the hips in the middle frame's centre; the frame is the window
    // that centres the body, kept where it shows the whole head, and the hot
    // spot moves with it.
    const int above = h / 2;
    Canvas wide(3 * w, h + above);
    const Span head = draw_frame(wide, pose, umpire, facing, h, w + w / 2.0);
    // A bat may run out of the frame: the window centres the body.
    const int left = head.body_left, right = head.body_right;
    int shift = 0;  // columns the figure moves right in the frame
    if (right >= left) shift = int(std::lround((w - 1) / 2.0 - (left + right) / 2.0)) + w;
    // The head's columns, left - shift + w .. right - shift + w, inside 0 .. w - 1.
    const int head_l = int(std::floor(head.left)) - w, head_r = int(std::ceil(head.right)) - w;
    if (head_r - head_l < w) shift = std::clamp(shift, -head_l, w - 1 - head_r);
    shift = std::clamp(shift, -(w / 2), w - 1 - w / 2);  // the hot spot stays in the frame
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.put(x, y, wide.at(x + w - shift, y + above));
    if (fit) {
        *fit = {};
        for (int y = 0; y < wide.h; ++y)
            for (int x = 0; x < wide.w; ++x)
                if (wide.at(x, y) > KIT_SHADOW) {
                    ++fit->pixels;
                    if (y < above || x < w - shift || x >= 2 * w - shift) ++fit->lost;
                }
        fit->head_inside = head_l + shift >= 0 && head_r + shift <= w - 1 && head.top >= above;
    }
    return sprw::MakeFrame(w, h, w / 2 + shift, h - 3, std::move(c.px));
}

sprw::Set draw_figure_set(const SetPoses& poses, int w, int h) {
    sprw::Set set{poses.name, {}};
    for (const PoseBlock& b : poses.blocks)
        for (int g = 0; g < b.views; ++g)
            for (int p = 0; p < b.frames_per_group; ++p)
                set.frames.push_back(draw_figure(b.poses[size_t(p)], poses.umpire, poses.facing + 45.0 * g, w, h));
    return set;
}

FigureSize figure_frame_size(int set, bool small) {
    const SprSetLayout& layout = SPR_SETS[set];
    if (!small) return {layout.w, layout.h};
    return {std::max(1, layout.w / 2), std::max(1, layout.h / 2)};
}

}  // namespace sprgen
