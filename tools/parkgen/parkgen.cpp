/*
 * Turns a park's text description into a stadium mesh database and a wall profile that matches it.
 * ParseDesc fills and checks a ParkDesc; WritePark hands it to BuildPark, where WallLoop turns the
 * fence and foul numbers into one closed ring of rounded points. That ring feeds the profile, the
 * placing of the board and the drawn walls, so they agree. ParkBuilder then meshes one named group
 * after another, taking texture seeds from one running seed, so the order of its calls shapes the
 * result. Home plate is the origin, x runs along the right foul line, z along the left one, y is
 * up.
 */
#include "tools/parkgen/parkgen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "data/teams/team_table.h"
#include "tools/toolfiles/toolfiles.h"

namespace parkg {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCentre = BND_CENTRE;
constexpr double kSqrt2 = 1.41421356237309504880;

double Rad(double degrees) { return degrees * kPi / 180.0; }

// A name's position in the list is its enum value, so the list must keep the order of flmw::Hue:
// "red" gives 0, "navy" 14. Matching is case-sensitive, and `out` is left alone when nothing
// matches.
bool ParseHue(const std::string& name, flmw::Hue& out) {
    static const char* const kNames[] = {"red", "orange", "yellow", "lime", "green", "teal", "cyan", "sky",
                                         "blue", "violet", "magenta", "pink", "brown", "gold", "navy"};
    for (int i = 0; i < 15; i++)
        if (name == kNames[i]) {
            out = static_cast<flmw::Hue>(i);
            return true;
        }
    return false;
}

// ---- Geometry ------------------------------------------------------------

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
// Argument order sets the sign: z crossed with x gives +y, x crossed with z gives -y. Tri's
// winding test and the sideways directions in Strip and Board depend on it.
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged, so a degenerate edge gives a zero normal and not NaN.
V3 Unit(V3 a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1 / l) : a;
}
constexpr V3 kUp{0, 1, 0};

struct Uv {
    double u, v;
};

// Triangles of a state group, split into parts the engine's 16-bit indices can hold.
class Mesh {
public:
    // A triangle seen from the side `facing` points to (the rasterizer drops the
    // ones wound the other way); edge flags as the wireframe mode draws them.
    void Tri(V3 a, V3 b, V3 c, V3 facing, Uv ua = {0, 0}, Uv ub = {0, 0}, Uv uc = {0, 0}, uint16_t edges = 0x700) {
        // When the winding disagrees with `facing`, b and c trade places together with their
        // texture coordinates, so callers may list corners in either direction.
        if (Dot(Cross(b - a, c - a), facing) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            // Bits 0x100, 0x200 and 0x400 flag the edges ab, bc and ca. The swap keeps bc but
            // exchanges ab and ca, so their bits move too: 0x300 becomes 0x600.
            edges = static_cast<uint16_t>((edges & 0x200) | (edges & 0x100) << 2 | (edges & 0x400) >> 2);
        }
        // The reference holds only until the next Part call, which may grow the vector. Indices
        // count from the start of this part, and vertices are not shared between triangles, so
        // each face keeps its own flat normal.
        dvw::PartDesc& p = Part(3);
        const auto base = static_cast<uint16_t>(p.vertices.size());
        const V3 n = Unit(facing);
        for (auto [v, t] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}})
            p.vertices.push_back({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
                                  static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z),
                                  static_cast<float>(t.u), static_cast<float>(t.v)});
        p.triangles.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), edges});
    }
    // A quad of corners in order round its edge; its outline is what the wireframe mode draws.
    void Quad(V3 a, V3 b, V3 c, V3 d, V3 facing, Uv ua = {0, 0}, Uv ub = {1, 0}, Uv uc = {1, 1}, Uv ud = {0, 1}) {
        // The quad is split along ac. The first triangle flags ab and bc, the second cd and da, so
        // neither flags the diagonal.
        Tri(a, b, c, facing, ua, ub, uc, 0x300);
        Tri(a, c, d, facing, ua, uc, ud, 0x600);
    }
    bool Empty() const { return parts_.empty(); }
    const std::vector<dvw::PartDesc>& Parts() const { return parts_; }

private:
    dvw::PartDesc& Part(size_t more) {
        // The room is checked before a triangle is added, so its three vertices never straddle two
        // parts. A full part holds 3000 vertices, or 1000 triangles.
        if (parts_.empty() || parts_.back().vertices.size() + more > 3000) parts_.emplace_back();
        return parts_.back();
    }
    std::vector<dvw::PartDesc> parts_;
};

// A flat colour, lit a little by the view's light so that faces differ.
dvw::MaterialDesc Flat(Rgb c, double glow = 0.75) {
    dvw::MaterialDesc m;
    const double rgb[3] = {c.r / 255.0, c.g / 255.0, c.b / 255.0};
    for (int i = 0; i < 3; i++) {
        // Diffuse and emissive add up to the full colour. At glow 0.75 a channel of 200 (0.784)
        // splits into 0.588 emissive and 0.196 diffuse; glow 1 leaves no diffuse share.
        m.diffuse[i] = static_cast<float>(rgb[i] * (1 - glow));
        m.emissive[i] = static_cast<float>(rgb[i] * glow);
        m.ambient[i] = static_cast<float>(rgb[i] * 0.2);
    }
    return m;
}

// A square picture with one palette index per pixel, stored row by row, so `pixels` must hold side
// * side entries.
struct Texture {
    std::vector<uint32_t> palette;
    std::vector<uint8_t> pixels;
    uint32_t side = 0;
};

// A state group under `parent`: its material and texture, a bounding box and the mesh.
void AddStateGroup(dvw::Database& db, int32_t parent, const dvw::MaterialDesc& material, const Texture* texture,
                   const Mesh& mesh, const std::string& name = "", const std::string& format_name = "",
                   const std::string& image_name = "") {
    // An empty mesh adds no node at all. Callers can therefore pass optional pieces, such as the
    // poles on the home side, and the box below is never stored with its starting extremes.
    if (mesh.Empty()) return;
    const int32_t state = dvw::AddNode(db, dvw::kState, dvw::StateNodeItem(texture ? 0x8 : 0), name);
    db.Link(parent, state);
    db.Link(state, dvw::AddNode(db, dvw::kMaterial, dvw::MaterialItem(material)));
    if (texture) {
        dvw::PixelFormatDesc f;
        f.palette = texture->palette;
        db.Link(state, dvw::AddNode(db, dvw::kPixelFormat, dvw::PixelFormatItem(f), format_name));
        db.Link(state, dvw::AddNode(db, dvw::kImage,
                                    dvw::ImageItem(texture->side, texture->side, 8, texture->pixels), image_name));
    }
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const dvw::PartDesc& p : mesh.Parts())
        for (const NfVertex& v : p.vertices) {
            const float xyz[3] = {v.x, v.y, v.z};
            for (int c = 0; c < 3; c++) lo[c] = std::min(lo[c], xyz[c]), hi[c] = std::max(hi[c], xyz[c]);
        }
    db.Link(state, dvw::AddNode(db, dvw::kBox, dvw::BoxItem(lo, hi)));
    db.Link(state, dvw::AddNode(db, dvw::kGeometry, dvw::GeometryItem(mesh.Parts())));
}

// ---- Textures ------------------------------------------------------------

uint32_t Pack(double r, double g, double b) {
    // Clamping has to come before the cast, because converting a negative or too large double to
    // an unsigned integer is undefined. The cast drops the fraction.
    auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
    // Red sits in the lowest byte: Pack(255, 128, 0) is 0x0080FF.
    return ch(r) | ch(g) << 8 | ch(b) << 16;
}

// Shades of one colour from 0.7 to 1.15 of it.
std::vector<uint32_t> Shades(Rgb c) {
    std::vector<uint32_t> p(256);
    for (int i = 0; i < 256; i++) {
        // Index 170 is the colour itself, since 0.7 + 0.45 * 170 / 255 = 1. Bright channels
        // saturate near the end: 230 would reach 264.5 at index 255 and Pack holds it at 255.
        const double k = 0.7 + 0.45 * i / 255.0;
        p[static_cast<size_t>(i)] = Pack(c.r * k, c.g * k, c.b * k);
    }
    return p;
}

// Advances the caller's seed, wrapping at 32 bits. The low eight bits are dropped because the low
// bits of such a generator repeat after short periods.
uint32_t Lcg(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Mowing stripes with a little noise.
Texture Grass(Rgb c, uint32_t seed) {
    Texture t{Shades(c), {}, 64};
    // Stripes are 16 texels wide: even ones take indices 90..129, odd ones 150..189, so the noise
    // never blurs one into the other. Two light and dark pairs fill the width, so the texture
    // repeats without a seam.
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++)
            t.pixels.push_back(static_cast<uint8_t>(((x / 16) % 2 ? 150 : 90) + Lcg(seed) % 40));
    return t;
}

Texture Noise(Rgb c, uint32_t seed) {
    Texture t{Shades(c), {}, 32};
    for (uint32_t i = 0; i < 32 * 32; i++) t.pixels.push_back(static_cast<uint8_t>(90 + Lcg(seed) % 90));
    return t;
}

// Rows of spectators: seat colour between rows, people in muted colours on them,
// two texels a head.
Texture Crowd(Rgb seats, uint32_t seed) {
    Texture t;
    t.side = 64;
    t.palette.resize(256);
    // Entries 0..63 are seat shades from 0.55 to 0.95 of the colour and 64..255 are people. The
    // pixel loop below relies on this split.
    for (int i = 0; i < 64; i++) {
        const double k = 0.55 + 0.4 * i / 63.0;
        t.palette[static_cast<size_t>(i)] = Pack(seats.r * k, seats.g * k, seats.b * k);
    }
    // A fixed start, so the shirt colours before tinting are the same for each crowd; the `seed`
    // argument only decides who sits where.
    uint32_t s = 0x5eed;
    for (size_t i = 64; i < 256; i++) {
        // Shirts and faces, pulled towards the seat colour.
        const double r = 60 + Lcg(s) % 170, g = 50 + Lcg(s) % 150, b = 50 + Lcg(s) % 160;
        t.palette[i] = Pack((r + seats.r) / 2, (g + seats.g) / 2, (b + seats.b) / 2);
    }
    t.pixels.assign(64 * 64, 0);
    for (uint32_t y = 0; y < 64; y += 2)
        for (uint32_t x = 0; x < 64; x += 2) {
            const bool row = (y % 8) < 4;
            // `&&` binds tighter than `?:`, so the whole left side is one test. On a row about 7
            // blocks in 10 get a person, 64..255; empty seats and the gaps between rows get 20,
            // 30, 40 or 50 for y % 8 of 0, 2, 4 or 6, all seat shades.
            const uint8_t c = static_cast<uint8_t>(row && Lcg(seed) % 10 < 7 ? 64 + Lcg(seed) % 192 : 20 + (y % 8) * 5);
            for (uint32_t dy = 0; dy < 2; dy++)
                for (uint32_t dx = 0; dx < 2; dx++) t.pixels[(y + dy) * 64 + x + dx] = c;
        }
    return t;
}

// Soft clouds in a blue that meets the sky fill at the top.
Texture Clouds(Rgb white, uint32_t seed) {
    Texture t;
    t.side = 64;
    const double sky[3] = {156, 189, 222};
    // Index 0 is plain sky and 255 full cloud, so a pixel's index is simply its cloud density.
    for (int i = 0; i < 256; i++) {
        const double k = i / 255.0;
        t.palette.push_back(Pack(sky[0] + (white.r - sky[0]) * k, sky[1] + (white.g - sky[1]) * k,
                                 sky[2] + (white.b - sky[2]) * k));
    }
    // A few soft blobs, wrapped round the texture's width; fading out towards the top row.
    std::vector<double> v(64 * 64, 0);
    for (int b = 0; b < 14; b++) {
        const double cx = Lcg(seed) % 64, cy = 28 + Lcg(seed) % 30, r = 5 + Lcg(seed) % 9;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                for (int wrap = -64; wrap <= 64; wrap += 64) {
                    // The copies one width to either side carry a blob across the seam: with cx
                    // 60, pixel x 2 is 58 away from the blob but 6 from its copy at -4. The factor
                    // 1.8 makes blobs wider than tall.
                    const double dx = (x - cx - wrap) / (r * 1.8), dy = (y - cy) / r;
                    const double d = dx * dx + dy * dy;
                    // Density falls from 0.9 at the centre to 0 at the rim. Overlapping blobs add
                    // up and may pass 1, which is why the result is clamped when the pixels are
                    // written.
                    if (d < 1) v[static_cast<size_t>(y * 64 + x)] += (1 - d) * 0.9;
                }
    }
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Row 0 gets density 0 and row 12 half of its own; from row 24 down the blobs keep
            // full strength.
            const double fade = std::min(1.0, y / 24.0);
            t.pixels.push_back(static_cast<uint8_t>(std::clamp(v[static_cast<size_t>(y * 64 + x)] * fade, 0.0, 1.0) * 255));
        }
    return t;
}

// ---- The wall loop -------------------------------------------------------

int32_t AngleOf(double x, double z) {
    return bndw::PointAngle(static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(z)));
}

// The fence point at bearing b.
V3 FenceAt(const ParkDesc& d, double b) {
    // Bearing 0 is the right foul line and 90 the left. A fence 4000 out at bearing 30 gives x
    // 3464, z 2000.
    const double r = FenceDistance(d, b);
    return {r * std::cos(Rad(b)), 0, r * std::sin(Rad(b))};
}

}  // namespace

// ---- Description ---------------------------------------------------------

bool ParseDesc(const std::string& text, ParkDesc& out, std::string& error) {
    // Starting from defaults keeps values of an earlier parse from lingering. After a failure
    // `out` holds whatever was read up to that line.
    out = ParkDesc{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool have_foul = false, have_stands = false, have_grand = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        number++;
        // Comments are cut before the line is split, so a line with nothing else yields no key and
        // is skipped, but it still counts for the numbers in error messages.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::vector<double> v;
        std::string name;
        if (key == "park" || key == "board") {
            if (!(words >> name)) return fail(key + " needs a name");
        } else {
            double value;
            while (words >> value) v.push_back(value);
            // Reading stops at the end of the line or at a word that is no number, and eof tells
            // the two apart: "fence 0 3900 tall" is refused here, not taken as two numbers.
            if (!words.eof()) return fail("'" + key + "' takes numbers");
        }
        auto count = [&](size_t n) { return v.size() == n; };
        static const std::map<std::string, Rgb ParkDesc::*> kColours = {
            {"grass", &ParkDesc::grass}, {"infield", &ParkDesc::infield}, {"dirt", &ParkDesc::dirt},
            {"mound", &ParkDesc::mound}, {"track", &ParkDesc::track},     {"wall", &ParkDesc::wall},
            {"seats", &ParkDesc::seats}, {"clouds", &ParkDesc::clouds},   {"frame", &ParkDesc::frame}};
        if (key == "park") {
            out.prefix = name;
        } else if (key == "board") {
            if (!ParseHue(name, out.board)) return fail("no board colour " + name);
        } else if (key == "file") {
            // The count is tested first because v may be empty. Zero is refused since it marks a
            // missing file statement in the final checks; a fraction is dropped, so 12.7 becomes
            // 12.
            if (!count(1) || v[0] < 1 || v[0] > 4095) return fail("file needs a number 1..4095");
            out.file = static_cast<uint32_t>(v[0]);
        } else if (key == "fence") {
            if (!count(3)) return fail("fence needs bearing, distance and height");
            if (v[0] < 0 || v[0] > 90) return fail("fence bearings lie in 0..90");
            // Strictly rising bearings matter to AlongFence, which divides by the gap between
            // neighbours.
            if (!out.fence.empty() && v[0] <= out.fence.back().bearing) return fail("fence bearings must ascend");
            if (v[1] < kFenceMin || v[1] > kFenceMax) return fail("fence distances lie in 3000..4800");
            if (v[2] < 24 || v[2] > 600) return fail("wall heights lie in 24..600");
            out.fence.push_back({v[0], v[1], v[2]});
        } else if (key == "foul") {
            if (!count(3) || v[0] < 300 || v[0] > 1500 || v[1] < 200 || v[1] > 1200 || v[2] < 24 || v[2] > 300)
                return fail("foul needs backstop 300..1500, side 200..1200 and height 24..300");
            // The backstop cuts the corner where the two side walls would meet.
            if (v[0] * kSqrt2 <= v[1] + 100 || v[0] * kSqrt2 >= 2 * v[1] - 100)
                return fail("the backstop must cut the corner of the side walls");
            // The two bounds checked above put the ends of the backstop more than 100 inches
            // behind home and more than 100 short of the corner, so both side walls and the
            // backstop keep a real length.
            out.backstop = v[0], out.side = v[1], out.foul_height = v[2];
            have_foul = true;
        } else if (key == "stands" || key == "grandstand") {
            if (!count(2) || v[0] < 200 || v[0] > 4000 || v[1] < 100 || v[1] > 3000)
                return fail(key + " needs depth 200..4000 and top 100..3000");
            (key == "stands" ? out.stand_depth : out.grand_depth) = v[0];
            (key == "stands" ? out.stand_top : out.grand_top) = v[1];
            (key == "stands" ? have_stands : have_grand) = true;
        } else if (auto c = kColours.find(key); c != kColours.end()) {
            if (!count(3) || std::any_of(v.begin(), v.end(), [](double x) { return x < 0 || x > 255; }))
                return fail(key + " needs r g b in 0..255");
            out.*(c->second) = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])};
        } else {
            return fail("unknown statement " + key);
        }
    }
    auto missing = [&](const std::string& why) {
        error = why;
        return false;
    };
    // These checks look at the description as a whole, so their errors carry no line number.
    // Colours and the board hue are not demanded; without a statement they keep ParkDesc's
    // defaults.
    if (ParkIndexOf(out.prefix) < 0) return missing("the park names no club (" + out.prefix + ")");
    if (out.file == 0) return missing("no file number");
    // The size test comes first so that front() and back() are never called on an empty fence.
    if (out.fence.size() < 2 || out.fence.front().bearing != 0 || out.fence.back().bearing != 90)
        return missing("the fence needs points at bearings 0 and 90");
    if (!have_foul || !have_stands || !have_grand) return missing("foul, stands and grandstand are needed");
    return true;
}

namespace {

// A fence value linear by bearing between the description's points.
double AlongFence(const ParkDesc& d, double b, double FencePoint::*value) {
    const std::vector<FencePoint>& f = d.fence;
    if (b <= f.front().bearing) return f.front().*value;
    for (size_t i = 1; i < f.size(); i++)
        if (b <= f[i].bearing) {
            // With points at bearing 0, 3900 out, and bearing 45, 4800 out, bearing 30 gives t =
            // 2/3 and a distance of 4500. Bearings beyond either end take that end's value.
            const double t = (b - f[i - 1].bearing) / (f[i].bearing - f[i - 1].bearing);
            return f[i - 1].*value + (f[i].*value - f[i - 1].*value) * t;
        }
    return f.back().*value;
}

}  // namespace

double FenceDistance(const ParkDesc& d, double b) { return AlongFence(d, b, &FencePoint::distance); }
double FenceHeight(const ParkDesc& d, double b) { return AlongFence(d, b, &FencePoint::height); }

// The ring starts on the right half of the fence level with the park centre, then passes the left
// pole, home and the right pole and comes back to its start. A point's side describes the wall
// from it to the next point, which is how Stands reads it.
bool WallLoop(const ParkDesc& d, std::vector<WallPoint>& loop, std::string& error) {
    loop.clear();
    // The fence bearing whose point lies level with the park centre (profile angle 0).
    double lo = 0, hi = 60;
    // Bisection: `lo` keeps a bearing whose point falls short of the centre's z, `hi` one that
    // reaches it. Sixty halvings shrink the range to the limit of a double.
    for (int i = 0; i < 60; i++) {
        const double mid = (lo + hi) / 2;
        (FenceAt(d, mid).z < kCentre ? lo : hi) = mid;
    }
    const double b0 = (lo + hi) / 2;
    const V3 p0 = FenceAt(d, b0);
    auto fence_point = [&](double b, double x, double z) {
        loop.push_back({static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(z)),
                        static_cast<int16_t>(std::lround(FenceHeight(d, b))), b < 45 ? Side::kRight : Side::kLeft,
                        true});
    };
    // Rounding x up keeps this point from landing inside the true fence line, and z is set to the
    // centre itself instead of the bisection's near miss.
    fence_point(b0, std::ceil(p0.x), kCentre);
    // Goes on with the even bearings above b0, leaving out one closer than half a degree, whose
    // point could round to nearly the same angle. For b0 = 31.7, 32 is skipped and 34 comes first.
    for (double b = std::floor(b0 / 2) * 2 + 2; b < 90; b += 2)
        if (b - b0 >= 0.5) {
            const V3 p = FenceAt(d, b);
            fence_point(b, p.x, p.z);
        }
    const V3 left_pole = FenceAt(d, 90);
    fence_point(90, 0, left_pole.z);
    loop.back().side = Side::kLeft;
    const auto fh = static_cast<int16_t>(std::lround(d.foul_height));
    // The points (-side, corner) and (corner, -side) lie on a diagonal exactly `backstop` inches
    // from home. Backstop 700 and side 600 give corner = 600 - 989.9, about -390.
    const double corner = d.side - d.backstop * kSqrt2;
    auto foul_point = [&](double x, double z, Side s) {
        loop.push_back({static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(z)), fh, s, false});
    };
    const V3 right_pole = FenceAt(d, 0);
    foul_point(-d.side, left_pole.z, Side::kLeft);
    // The one point marked kHome: its wall is the backstop diagonal, so that alone gets the
    // grandstand's depth and top.
    foul_point(-d.side, corner, Side::kHome);
    foul_point(corner, -d.side, Side::kRight);
    foul_point(right_pole.x, -d.side, Side::kRight);
    fence_point(0, right_pole.x, 0);
    // Completes the fence from the right pole up to the starting point, again stopping half a
    // degree short of it. For b0 = 31.7 the last bearing is 30.
    for (double b = 2; b < b0 - 0.5; b += 2) {
        const V3 p = FenceAt(d, b);
        fence_point(b, p.x, p.z);
    }
    // The profile must take the points in this order.
    if (loop.size() + 1 > BND_POINTS) {
        error = "the wall loop has too many points";
        return false;
    }
    // Equal angles are refused as well as falling ones. The rising order also matters to Field,
    // which fans the grass out from the centre and would fold triangles over each other otherwise.
    for (size_t i = 1; i < loop.size(); i++)
        if (AngleOf(loop[i].x, loop[i].z) <= AngleOf(loop[i - 1].x, loop[i - 1].z)) {
            error = "the wall loop does not go round the park centre (point " + std::to_string(i) + ")";
            return false;
        }
    return true;
}

// Even-odd test: counts the walls crossed by a ray from the point towards +x, an odd count meaning
// inside. An empty loop gives false.
bool InsideLoop(const std::vector<WallPoint>& loop, double x, double z) {
    bool inside = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const double xi = loop[i].x, zi = loop[i].z, xj = loop[j].x, zj = loop[j].z;
        // Comparing both ends with the same `>` counts a corner shared by two walls correctly and
        // skips walls of constant z, so the division never sees zero.
        if ((zi > z) != (zj > z) && x < (xj - xi) * (z - zi) / (zj - zi) + xi) inside = !inside;
    }
    return inside;
}

// Walks along the camera's view and puts the board beyond the spot where the view leaves the park.
// `out` is filled even when the call fails.
bool PlaceBoard(const std::vector<WallPoint>& loop, const BoardCameraSpot& spot, BoardPlace& out, std::string& error) {
    // Pitch above 180 means a negative angle, and positive pitch looks down: 350 becomes -10 and
    // raises the view. Yaw 0 looks along +z, 90 along +x.
    const double yaw = Rad(spot.yaw), pitch = Rad(spot.pitch > 180 ? spot.pitch - 360 : spot.pitch);
    const V3 dir{std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    const V3 eye{double(spot.x), double(spot.y), double(spot.z)};
    // 3000 inches off when it never crosses the field. Stands have no backs, so
    // a camera outside the park sees the board through them.
    double at = 3000;
    bool was_inside = false;
    for (double dist = 0; dist < 20000; dist += 30) {
        const V3 p = eye + dir * dist;
        const bool inside = InsideLoop(loop, p.x, p.z);
        if (was_inside && !inside) {
            // 200 inches past the first step outside clears the wall, and 1500 is the least
            // distance. Since the view must have been inside first, a camera behind the stands
            // does not stop at the near wall.
            at = std::max(dist + 200, 1500.0);
            break;
        }
        was_inside = was_inside || inside;
    }
    const V3 c = eye + dir * at;
    // The side grows with the distance, so the board fills the same share of the view at any
    // range: 210 inches at 1500, 420 at 3000.
    out = {c.x, c.y, c.z, at * 0.14, std::fmod(spot.yaw + 180.0, 360.0)};
    // Board draws the frame down to 0.58 of the side below the centre, half the screen plus a
    // border of 0.08. Requiring 0.6 leaves a little room for posts.
    if (c.y - out.side * 0.6 < 0) {
        error = "the board of the camera spot would stand in the ground";
        return false;
    }
    return true;
}

// Exact match on the prefix, or -1. The search ends at BOARD_PARKS, so a found index also fits the
// range BuildPark demands for the camera spots.
int ParkIndexOf(const std::string& prefix) {
    for (int i = 0; i < BOARD_PARKS; i++)
        if (prefix == team_table[i].prefix) return i;
    return -1;
}

// ---- The stadium ---------------------------------------------------------

namespace {

// Holds references to the description, the loop and the database, so all three must outlive it.
// The seed comes from the file number alone, so the same description yields the same textures.
class ParkBuilder {
public:
    ParkBuilder(const ParkDesc& d, const std::vector<WallPoint>& loop, dvw::Database& db)
        : d_(d), loop_(loop), db_(db), seed_(d.file * 2654435761u) {}

    // Sky, Field, Track and the three Stands calls take seeds, Field three of them. Moving one of
    // these, or adding a Seed() call, changes the textures made after it.
    void Build(const BoardPlace& board) {
        const std::string& p = d_.prefix;
        dvw::AddGroup(db_, dvw::kGroup, "axis");
        Sky(Part(p + "_sky"));
        Field(Part(p + "_fld"));
        Track(Part(p + "_trk"));
        Lines(Part(p + "_lin"));
        Boxes(Part(p + "_box"));
        Stands(Part(p + "_sta"), Side::kHome);
        Stands(Part(p + "_stl"), Side::kLeft);
        Stands(Part(p + "_str"), Side::kRight);
        Fence(Part(p + "_fnc"));
        Board(Part(p + "_dv"), board);
    }

private:
    int32_t Part(const std::string& name) { return dvw::AddGroup(db_, dvw::kGroup, name); }
    uint32_t Seed() { return Lcg(seed_); }
    V3 At(const WallPoint& w, double y = 0) const { return {double(w.x), y, double(w.z)}; }
    const WallPoint& Next(size_t i) const { return loop_[(i + 1) % loop_.size()]; }

    // A ring of clouds far out: seen over the stands, below it the ground fill.
    void Sky(int32_t part) {
        Mesh m;
        const double r = 28000, top = 11000;
        const int n = 24;
        for (int i = 0; i < n; i++) {
            const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
            const V3 b0{kCentre + r * std::cos(a0), 0, kCentre + r * std::sin(a0)};
            const V3 b1{kCentre + r * std::cos(a1), 0, kCentre + r * std::sin(a1)};
            const V3 in = V3{kCentre, 0, kCentre} - (b0 + b1) * 0.5;
            // Half a repeat per panel gives 12 repeats over 24 panels, a whole number, so the ring
            // closes without a visible seam.
            const double u0 = i * 0.5, u1 = (i + 1) * 0.5;
            m.Quad(b0 + V3{0, top, 0}, b1 + V3{0, top, 0}, b1, b0, in, {u0, 0}, {u1, 0}, {u1, 1}, {u0, 1});
        }
        const Texture t = Clouds(d_.clouds, Seed());
        dvw::MaterialDesc white = Flat({255, 255, 255}, 1.0);
        AddStateGroup(db_, part, white, &t, m);
    }

    // A fan of ground from `c` over the points, seen from above.
    static void Fan(Mesh& m, V3 c, const std::vector<V3>& pts, double tile, bool closed) {
        // Texture coordinates come from ground position, so the pattern runs on unbroken from one
        // triangle to the next.
        auto uv = [tile](V3 p) { return Uv{p.x / tile, p.z / tile}; };
        // An open fan of n points has n - 1 triangles; a closed one has n, the modulo joining the
        // last point to the first. The circles therefore need `closed`, as Circle does not repeat
        // its first point.
        for (size_t i = 0; i + 1 < pts.size() + (closed ? 1 : 0); i++) {
            const V3 a = pts[i], b = pts[(i + 1) % pts.size()];
            m.Tri(c, a, b, kUp, uv(c), uv(a), uv(b));
        }
    }
    static std::vector<V3> Circle(V3 c, double r, int n) {
        std::vector<V3> pts;
        for (int i = 0; i < n; i++) pts.push_back(c + V3{r * std::cos(2 * kPi * i / n), 0, r * std::sin(2 * kPi * i / n)});
        return pts;
    }

    // Grass to the walls, the infield skin, the infield grass, the mound and the plate's circle.
    void Field(int32_t part) {
        // The ground layers all lie at y 0, so height does not tell which is on top. They are
        // added from the bottom up: grass, skin, infield grass, circles.
        std::vector<V3> wall;
        for (const WallPoint& w : loop_) wall.push_back(At(w));
        Mesh grass;
        Fan(grass, {kCentre, 0, kCentre}, wall, 480, true);
        const Texture gt = Grass(d_.grass, Seed());
        AddStateGroup(db_, part, Flat({255, 255, 255}, 0.85), &gt, grass);

        // The skin: an arc 95 feet round the mound between the foul lines, closed at home plate.
        const V3 mound{513, 0, 513};
        std::vector<V3> skin;
        // The angle at which the arc meets the right foul line: z = 513 + 1140 * sin(a0) = 0 at
        // about -26.7 degrees, with x near 1531. Mirrored about the diagonal, a1 is about 116.7
        // degrees, where x is 0.
        const double a0 = std::asin(-513.0 / 1140), a1 = kPi / 2 - a0;
        for (int i = 0; i <= 24; i++) skin.push_back(mound + V3{1140 * std::cos(a0 + (a1 - a0) * i / 24), 0, 1140 * std::sin(a0 + (a1 - a0) * i / 24)});
        skin.push_back({0, 0, 0});
        Mesh dirt;
        Fan(dirt, mound, skin, 240, true);
        const Texture dt = Noise(d_.dirt, Seed());
        AddStateGroup(db_, part, Flat({255, 255, 255}, 0.85), &dt, dirt);

        Mesh infield;
        // The grass runs from 54 to 1026 on both axes, leaving a 54-inch strip of skin inside the
        // 1080-inch base lines.
        const std::vector<V3> square{{54, 0, 54}, {1026, 0, 54}, {1026, 0, 1026}, {54, 0, 1026}};
        infield.Quad(square[0], square[1], square[2], square[3], kUp, {0, 0}, {4, 0}, {4, 4}, {0, 4});
        const Texture it = Grass(d_.infield, Seed());
        AddStateGroup(db_, part, Flat({255, 250, 250}, 0.85), &it, infield);

        Mesh circles;
        Fan(circles, mound, Circle(mound, 108, 16), 240, true);
        Fan(circles, {0, 0, 0}, Circle({0, 0, 0}, 156, 20), 240, true);
        AddStateGroup(db_, part, Flat(d_.mound, 0.9), nullptr, circles);
    }

    // The warning track: 15 feet of the fair ground inside the fence.
    void Track(int32_t part) {
        Mesh m;
        for (double b = 0; b < 90; b += 2) {
            const double b1 = std::min(b + 2, 90.0);
            const V3 o0 = FenceAt(d_, b), o1 = FenceAt(d_, b1);
            // Scaling the fence point keeps its bearing and takes 180 inches off its distance:
            // 3900 becomes 3720. ParseDesc's lower limit on fence distances keeps the divisor well
            // above zero.
            const V3 i0 = o0 * ((FenceDistance(d_, b) - 180) / FenceDistance(d_, b));
            const V3 i1 = o1 * ((FenceDistance(d_, b1) - 180) / FenceDistance(d_, b1));
            m.Quad(i0, o0, o1, i1, kUp, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        }
        const Texture t = Noise(d_.track, Seed());
        AddStateGroup(db_, part, Flat({255, 255, 255}, 0.85), &t, m);
    }

    // A strip of chalk from a to b, w inches wide.
    static void Strip(Mesh& m, V3 a, V3 b, double w) {
        // A horizontal vector square to the run, half the width long, so the strip is centred on
        // the line from a to b.
        const V3 side = Unit(Cross(b - a, kUp)) * (w / 2);
        m.Quad(a - side, b - side, b + side, a + side, kUp);
    }
    static void Outline(Mesh& m, V3 c, V3 along, V3 across, double length, double width, double w) {
        const V3 p[4] = {c - along * (length / 2) - across * (width / 2), c + along * (length / 2) - across * (width / 2),
                         c + along * (length / 2) + across * (width / 2), c - along * (length / 2) + across * (width / 2)};
        for (int i = 0; i < 4; i++) Strip(m, p[i], p[(i + 1) % 4], w);
    }

    // Foul lines to the poles, the batter's boxes and the catcher's box.
    void Lines(int32_t part) {
        Mesh m;
        Strip(m, {0, 0, 0}, FenceAt(d_, 0), 4);
        Strip(m, {0, 0, 0}, FenceAt(d_, 90), 4);
        const V3 along = Unit({1, 0, 1}), across = Unit({1, 0, -1});
        // Measured along the diagonal from home to the mound: each box spans -28 to 44 along it
        // and 16 to 64 to its side.
        for (double s : {-1.0, 1.0}) Outline(m, along * 8 + across * (s * 40), along, across, 72, 48, 3);
        Outline(m, along * -78, along, across, 96, 43, 3);
        AddStateGroup(db_, part, Flat({250, 250, 250}, 0.95), nullptr, m);
    }

    // Home plate, the bases, the rubber and the on-deck circles.
    void Boxes(int32_t part) {
        Mesh white;
        std::vector<V3> plate;
        // The back point at home, the back edges along the foul lines.
        for (auto [x, z] : {std::pair{0.0, 0.0}, {12.02, 0.0}, {18.03, 6.01}, {6.01, 18.03}, {0.0, 12.02}})
            plate.push_back(V3{x, 0, z});
        // The plate is convex, so three triangles from its back point cover it; the fan stays open
        // because that point is itself a corner.
        Fan(white, plate[0], {plate[1], plate[2], plate[3], plate[4]}, 100, false);
        // First and third base are centred 8 inches in from the lines, so their 15-inch squares
        // lie wholly in fair ground: first base covers z 0.5 to 15.5. Second is centred on the
        // corner itself.
        for (V3 base : {V3{1072, 0, 8}, V3{1080, 0, 1080}, V3{8, 0, 1072}})
            white.Quad(base + V3{-7.5, 0, -7.5}, base + V3{7.5, 0, -7.5}, base + V3{7.5, 0, 7.5}, base + V3{-7.5, 0, 7.5}, kUp);
        const V3 along = Unit({1, 0, 1}) * 3, across = Unit({1, 0, -1}) * 12;
        const V3 rubber{513, 0, 513};
        white.Quad(rubber - along - across, rubber + along - across, rubber + along + across, rubber - along + across, kUp);
        AddStateGroup(db_, part, Flat({245, 245, 245}, 0.95), nullptr, white);
        Mesh circles;
        Fan(circles, {720, 0, -330}, Circle({720, 0, -330}, 30, 12), 100, true);
        Fan(circles, {-330, 0, 720}, Circle({-330, 0, 720}, 30, 12), 100, true);
        AddStateGroup(db_, part, Flat(d_.mound, 0.9), nullptr, circles);
    }

    // Outward direction of the loop at point i (away from the park centre).
    V3 Outward(size_t i) const {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero
        // at point 0.
        const WallPoint& prev = loop_[(i + loop_.size() - 1) % loop_.size()];
        const WallPoint& next = Next(i);
        // The direction from the previous to the next point averages the two walls that meet here.
        // Neighbouring stands of one side thus share their upper corners and leave no gap.
        V3 t = Unit(At(next) - At(prev));
        V3 n{t.z, 0, -t.x};
        if (Dot(n, At(loop_[i]) - V3{kCentre, 0, kCentre}) < 0) n = n * -1;
        return Unit(n);
    }

    // The walls of one side and the stands behind them: the wall's face and the
    // seats rising from its top; seen only from inside the park.
    void Stands(int32_t part, Side side) {
        Mesh walls, seats;
        const bool home = side == Side::kHome;
        const double depth = home ? d_.grand_depth : d_.stand_depth, top = home ? d_.grand_top : d_.stand_top;
        for (size_t i = 0; i < loop_.size(); i++) {
            if (loop_[i].side != side) continue;
            const WallPoint &a = loop_[i], &b = Next(i);
            const V3 in = V3{kCentre, 0, kCentre} - (At(a) + At(b)) * 0.5;
            const V3 a0 = At(a), b0 = At(b), at = At(a, a.height), bt = At(b, b.height);
            walls.Quad(at, bt, b0, a0, in);
            // `top` is measured from the ground, not from the top of the wall, while `depth` goes
            // outwards from the foot of the wall.
            const V3 a1 = a0 + Outward(i) * depth + V3{0, top, 0}, b1 = b0 + Outward((i + 1) % loop_.size()) * depth + V3{0, top, 0};
            // One repeat of the crowd every 25 feet along and up the stand.
            const double len = std::sqrt(Dot(b0 - a0, b0 - a0)) / 300, up = depth / 300;
            // The slope looks both up and inwards, hence the lift added to `in`. Row 0 of the
            // crowd texture goes to the back edge, so the spectators' rows run down to the wall.
            seats.Quad(a1, b1, bt, at, in + V3{0, 1200, 0}, {0, 0}, {len, 0}, {len, up}, {0, up});
        }
        // The foul poles stand where the fence meets the foul lines.
        Mesh poles;
        if (!home) {
            const V3 pole = FenceAt(d_, side == Side::kRight ? 0 : 90);
            const double h = FenceHeight(d_, side == Side::kRight ? 0 : 90) + 700;
            const V3 across = side == Side::kRight ? V3{0, 0, 4} : V3{4, 0, 0};
            poles.Quad(pole - across + V3{0, h, 0}, pole + across + V3{0, h, 0}, pole + across, pole - across, pole * -1);
            // The same pole facing the other way: a single quad would vanish when seen from
            // behind.
            poles.Quad(pole + across + V3{0, h, 0}, pole - across + V3{0, h, 0}, pole - across, pole + across, pole);
        }
        AddStateGroup(db_, part, Flat(d_.wall, 0.7), nullptr, walls);
        const Texture t = Crowd(d_.seats, Seed());
        AddStateGroup(db_, part, Flat({255, 255, 255}, 0.8), &t, seats);
        AddStateGroup(db_, part, Flat({240, 210, 40}, 0.95), nullptr, poles);
    }

    // The outfield fence on its own (the stands carry the wall that is shown).
    void Fence(int32_t part) {
        Mesh m;
        for (size_t i = 0; i < loop_.size(); i++) {
            const WallPoint &a = loop_[i], &b = Next(i);
            // A wall counts as fence only if both its ends do, which leaves out the short walls
            // between the poles and the foul walls. The last point joins the first here too.
            if (!a.fence || !b.fence) continue;
            m.Quad(At(a, a.height), At(b, b.height), At(b), At(a), V3{kCentre, 0, kCentre} - At(a));
        }
        AddStateGroup(db_, part, Flat(d_.wall, 0.7), nullptr, m);
    }

    // The video board: its frame, its posts and the screen showing "dv#1"
    // through the board format "_tx3".
    void Board(int32_t part, const BoardPlace& b) {
        const double f = Rad(b.facing);
        const V3 face{std::sin(f), 0, std::cos(f)};  // towards the camera
        // For a camera with yaw 0 the board faces 180, `face` is -z and this comes out as +x.
        // Swapping the arguments would mirror the picture.
        const V3 right = Unit(Cross(face, kUp));  // the camera's right
        const V3 c{b.x, b.y, b.z};
        const double s = b.side / 2, border = b.side * 0.08;
        Mesh frame, posts;
        const V3 back = face * (-b.side * 0.05);
        auto panel = [&](Mesh& m, V3 centre, double hw, double hh, V3 n) {
            m.Quad(centre - right * hw + V3{0, hh, 0}, centre + right * hw + V3{0, hh, 0}, centre + right * hw - V3{0, hh, 0},
                   centre - right * hw - V3{0, hh, 0}, n);
        };
        // The frame's front lies 0.05 of the side behind the screen and its back 0.1, so the
        // screen is not hidden. Each panel is seen from one side, which is why there are two.
        panel(frame, c + back, s + border, s + border, face);
        panel(frame, c + back * 2, s + border, s + border, face * -1);
        const double foot = c.y - s - border;
        for (double k : {-0.6, 0.6})
            if (foot > 0) {
                V3 post = c + right * (s * k) + back * 1.5;
                // Centred at half the foot height with that same half-height, a post reaches from
                // the ground exactly to the frame's lower edge.
                post.y = foot / 2;
                panel(posts, post, b.side * 0.03, foot / 2, face);
            }
        // Texture rows run top to bottom.
        Mesh screen_uv;
        screen_uv.Quad(c - right * s + V3{0, s, 0}, c + right * s + V3{0, s, 0}, c + right * s - V3{0, s, 0},
                       c - right * s - V3{0, s, 0}, face, {0, 0}, {1, 0}, {1, 1}, {0, 1});
        AddStateGroup(db_, part, Flat(d_.frame, 0.8), nullptr, frame);
        AddStateGroup(db_, part, Flat(d_.frame, 0.6), nullptr, posts);
        Texture t;
        t.palette = flmw::BoardPalette();
        t.pixels = flmw::ParkBoardPicture(d_.prefix, d_.board).px;
        t.side = flmw::kSide;
        AddStateGroup(db_, part, Flat({255, 255, 255}, 1.0), &t, screen_uv, "", d_.prefix + "_tx3", d_.prefix + "dv#1");
    }

    const ParkDesc& d_;
    const std::vector<WallPoint>& loop_;
    dvw::Database& db_;
    uint32_t seed_;
};

}  // namespace

// The checks all come before the database is touched, so a failure here leaves `db` as it was
// passed in; `loop` must exist first because the profile and the board both need it.
bool BuildPark(const ParkDesc& desc, int park_index, dvw::Database& db, BndProfile& bnd, std::string& error) {
    std::vector<WallPoint> loop;
    if (!WallLoop(desc, loop, error)) return false;
    std::vector<bndw::Point> points;
    for (const WallPoint& w : loop) points.push_back({w.x, w.z, w.height});
    if (!bndw::BuildProfile(points, bnd, error)) return false;
    // Must stand before the table lookup below, since ParkIndexOf returns -1 for an unknown
    // prefix.
    if (park_index < 0 || park_index >= BOARD_PARKS) {
        error = "no board camera spot for park " + std::to_string(park_index);
        return false;
    }
    BoardPlace board;
    if (!PlaceBoard(loop, board_camera_spots[park_index], board, error)) return false;
    db.SetFileNumber(desc.file);
    ParkBuilder(desc, loop, db).Build(board);
    return true;
}

bool WritePark(const ParkDesc& desc, const std::string& folder, std::string& error) {
    dvw::Database db;
    BndProfile bnd;
    if (!BuildPark(desc, ParkIndexOf(desc.prefix), db, bnd, error)) return false;
    std::vector<uint8_t> bytes;
    // The database is turned into bytes before any folder or file is made, so a description that
    // cannot be built leaves the game folder unchanged.
    if (!db.Build(bytes, error)) return false;
    // The error code keeps create_directories from throwing. It is not examined: a folder that
    // could not be made shows up as a failed write.
    std::error_code ec;
    std::filesystem::create_directories(folder + "/sgmesh", ec);
    std::filesystem::create_directories(folder + "/BND", ec);
    const std::string dv = folder + "/sgmesh/" + desc.prefix + ".dv";
    if (!toolfiles::WriteWhole(dv, bytes)) {
        error = "cannot write " + dv;
        return false;
    }
    return bndw::WriteFile(folder + "/BND/" + desc.prefix + ".BND", bnd, error);
}

}  // namespace parkg
