#include "tools/fieldtables/fieldtablegen.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "foundation/sprfile.h"

namespace fieldtab {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool Integer(const std::string& text, long lo, long hi, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// "<distance>:<lateral>,<vertical>"
bool ParseKnot(const std::string& w, Knot* k) {
    const size_t colon = w.find(':'), comma = w.find(',');
    if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
    long d, lat, vert;
    if (!Integer(w.substr(0, colon), 0, PITCH_CURVE_POINTS - 1, &d) ||
        !Integer(w.substr(colon + 1, comma - colon - 1), -128, 127, &lat) ||
        !Integer(w.substr(comma + 1), -128, 127, &vert))
        return false;
    *k = {static_cast<int>(d), static_cast<int>(lat), static_cast<int>(vert)};
    return true;
}

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The knots' slopes of a monotone piecewise cubic (Fritsch and Carlson): 0 at a
// knot where the curve turns, the weighted harmonic mean of the two secants
// elsewhere, and a three-point end slope kept from overshooting.
std::vector<double> Slopes(const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = x.size();
    std::vector<double> h(n - 1), d(n - 1), m(n, 0.0);
    for (size_t k = 0; k + 1 < n; ++k) {
        h[k] = x[k + 1] - x[k];
        d[k] = (y[k + 1] - y[k]) / h[k];
    }
    if (n == 2) return {d[0], d[0]};
    for (size_t k = 1; k + 1 < n; ++k) {
        if (Sign(d[k - 1]) * Sign(d[k]) <= 0) continue;
        const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
        m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
    }
    auto end_slope = [](double h0, double h1, double d0, double d1) {
        double s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (Sign(s) != Sign(d0))
            s = 0;
        else if (Sign(d0) != Sign(d1) && std::fabs(s) > 3 * std::fabs(d0))
            s = 3 * d0;
        return s;
    };
    m[0] = end_slope(h[0], h[1], d[0], d[1]);
    m[n - 1] = end_slope(h[n - 2], h[n - 3], d[n - 2], d[n - 3]);
    return m;
}

std::array<double, PITCH_CURVE_POINTS> Interpolate(const std::vector<double>& x, const std::vector<double>& y) {
    const std::vector<double> m = Slopes(x, y);
    std::array<double, PITCH_CURVE_POINTS> out{};
    size_t k = 0;
    for (int t = 0; t < PITCH_CURVE_POINTS; ++t) {
        while (k + 2 < x.size() && t > x[k + 1]) ++k;
        const double h = x[k + 1] - x[k], s = (t - x[k]) / h;
        const double s2 = s * s, s3 = s2 * s;
        out[size_t(t)] = (2 * s3 - 3 * s2 + 1) * y[k] + (s3 - 2 * s2 + s) * h * m[k] + (-2 * s3 + 3 * s2) * y[k + 1] +
                         (s3 - s2) * h * m[k + 1];
    }
    return out;
}

}  // namespace

bool ParseCurves(const std::string& text, CurveSource& out, std::string& error) {
    out = {};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::vector<std::string> w = Words(line.substr(0, line.find('#')));
        if (w.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        long type;
        if (w[0] != "pitch" || w.size() < 2 || !Integer(w[1], 1, PITCH_CURVE_TYPES, &type)) {
            error = where + "expected \"pitch <type 1..9> <distance>:<lateral>,<vertical> ...\"";
            return false;
        }
        std::vector<Knot>& knots = out[size_t(type - 1)];
        if (!knots.empty()) {
            error = where + "pitch type " + w[1] + " is given twice";
            return false;
        }
        for (size_t i = 2; i < w.size(); ++i) {
            Knot k;
            if (!ParseKnot(w[i], &k)) {
                error = where + "bad knot \"" + w[i] + "\"";
                return false;
            }
            if (!knots.empty() && k.distance <= knots.back().distance) {
                error = where + "knots must ascend by distance";
                return false;
            }
            knots.push_back(k);
        }
        if (knots.size() < 2 || knots.front().distance != 0 || knots.back().distance != PITCH_CURVE_POINTS - 1) {
            error = where + "a curve runs from distance 0 to " + std::to_string(PITCH_CURVE_POINTS - 1);
            return false;
        }
    }
    return true;
}

Curve BuildCurve(const std::vector<Knot>& knots) {
    Curve out{};
    if (knots.size() < 2) return out;
    std::vector<double> x, lat, vert;
    for (const Knot& k : knots) {
        x.push_back(k.distance);
        lat.push_back(k.lateral);
        vert.push_back(k.vertical);
    }
    const auto a = Interpolate(x, lat), b = Interpolate(x, vert);
    for (size_t t = 0; t < out.size(); ++t) {
        out[t][0] = static_cast<int16_t>(std::lround(a[t]));
        out[t][1] = static_cast<int16_t>(std::lround(b[t]));
    }
    return out;
}

std::array<SpriteRefSize, REFERENCE_SETS> ReferenceSizes(const animasm::PoseTable& poses) {
    static_assert(REFERENCE_SETS == SPRITE_SETS);
    std::array<SpriteRefSize, REFERENCE_SETS> out{};
    for (int i = 0; i < SPRITE_SETS; ++i) {
        const SprSetLayout& s = SPR_SETS[i];
        const auto it = poses.sets.find(s.name);
        if (it != poses.sets.end() && !it->second.blocks.empty())
            out[size_t(i)] = {static_cast<int16_t>(s.w), static_cast<int16_t>(s.h)};
    }
    return out;
}

std::string EmitTables(const CurveSource& curves, const std::array<SpriteRefSize, REFERENCE_SETS>& sizes,
                       const std::string& curve_file, const std::string& pose_file) {
    std::ostringstream o;
    o << "// Generated by fieldtables from " << curve_file << " and " << pose_file << "; do not edit.\n";
    o << "#include \"onfield/field_tables.h\"\n\n";
    o << "const int16_t pitch_shadow_tables[PITCH_CURVE_TYPES][PITCH_CURVE_POINTS][2] = {\n";
    for (int t = 0; t < PITCH_CURVE_TYPES; ++t) {
        const Curve c = BuildCurve(curves[size_t(t)]);
        o << "    {  // type " << t + 1 << "\n";
        for (int i = 0; i < PITCH_CURVE_POINTS; ++i) {
            if (i % 12 == 0) o << "       ";
            o << " {" << c[size_t(i)][0] << ", " << c[size_t(i)][1] << "},";
            if (i % 12 == 11 || i == PITCH_CURVE_POINTS - 1) o << "\n";
        }
        o << "    },\n";
    }
    o << "};\n\n";
    o << "const SpriteRefSize reference_size_640[REFERENCE_SETS] = {\n";
    for (int i = 0; i < REFERENCE_SETS; ++i)
        o << "    {" << sizes[size_t(i)].w << ", " << sizes[size_t(i)].h << "},  // " << SPR_SETS[i].name << "\n";
    o << "};\n";
    return o.str();
}

}  // namespace fieldtab
