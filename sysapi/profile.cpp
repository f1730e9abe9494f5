// Profile (INI) files: read whole, rewritten through a temporary file beside
// the original and a rename, so an interrupted write leaves the old file in place.
#include "sysapi/win_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sysapi/pathmap.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Key };

struct Line {
    std::string text;  // without its line end
    std::string eol;   // "\n", "\r\n" or "" (last line of a file without one)
    LineKind kind = LineKind::Other;
    std::string name;   // section or key name
    std::string value;  // key value, blanks trimmed
};

void Classify(Line& ln, bool first) {
    std::string_view s(ln.text);
    if (first && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    s = Trim(s);
    ln.kind = LineKind::Other;
    ln.name.clear();
    ln.value.clear();
    if (s.empty() || s.front() == ';') return;
    if (s.front() == '[') {
        s.remove_prefix(1);
        ln.kind = LineKind::Section;
        ln.name = Trim(s.substr(0, s.find(']')));
        return;
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) return;
    std::string_view key = Trim(s.substr(0, eq));
    if (key.empty()) return;
    ln.kind = LineKind::Key;
    ln.name = key;
    ln.value = Trim(s.substr(eq + 1));
}

bool IsEntry(const Line& ln) {
    std::string_view t = Trim(ln.text);
    return !t.empty() && t.front() != ';';
}

struct Profile {
    std::vector<Line> lines;

    // Index of the first section header with this name, or -1.
    int FindSection(std::string_view name) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Section && SameName(lines[i].name, name)) return static_cast<int>(i);
        }
        return -1;
    }
    // One past the last line of the section whose header is at `header`.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
        return i;
    }
    int FindKey(size_t header, std::string_view key) const {
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) return static_cast<int>(i);
        }
        return -1;
    }
    std::string Text() const {
        std::string out;
        for (const Line& ln : lines) out += ln.text + ln.eol;
        return out;
    }
    // New lines get the file's own line end.
    std::string NewEol() const {
        for (const Line& ln : lines) {
            if (!ln.eol.empty()) return ln.eol;
        }
        return "\n";
    }
    void Insert(size_t at, std::string text) {
        std::string eol = NewEol();
        if (at > 0 && lines[at - 1].eol.empty()) lines[at - 1].eol = eol;
        Line ln;
        ln.text = std::move(text);
        ln.eol = eol;
        Classify(ln, at == 0);
        lines.insert(lines.begin() + static_cast<long>(at), std::move(ln));
    }
    void Erase(size_t from, size_t to) {
        lines.erase(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to));
    }
};

// Reads the whole file; false with errno set when it cannot be read.
bool ReadAll(const std::string& path, std::string& data) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    size_t want = (fstat(fd, &st) == 0 && st.st_size > 0) ? static_cast<size_t>(st.st_size) + 1 : 4096;
    size_t have = 0;
    for (;;) {
        if (data.size() < have + 1) data.resize(std::max(want, 2 * data.size()));
        ssize_t n = read(fd, data.data() + have, data.size() - have);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        have += static_cast<size_t>(n);
    }
    close(fd);
    data.resize(have);
    return true;
}

void Parse(const std::string& data, Profile& p) {
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        Line ln;
        if (nl == std::string::npos) {
            ln.text = data.substr(pos);
            pos = data.size();
        } else {
            size_t end = nl;
            if (end > pos && data[end - 1] == '\r') --end;
            ln.text = data.substr(pos, end - pos);
            ln.eol = data.substr(end, nl + 1 - end);
            pos = nl + 1;
        }
        Classify(ln, p.lines.empty());
        p.lines.push_back(std::move(ln));
    }
}

// The profile functions run one at a time. The last file read or written stays
// parsed: while the file's bytes are unchanged, a reader of many keys parses it once.
std::mutex g_mutex;
struct {
    bool valid = false;
    std::string path;
    std::string data;
    Profile profile;
} g_cache;

void Remember(const std::string& path, std::string data, Profile profile) {
    g_cache.valid = true;
    g_cache.path = path;
    g_cache.data = std::move(data);
    g_cache.profile = std::move(profile);
}

// The profile at `path`, empty when there is no such file; null when the file
// exists but cannot be read. Called with g_mutex held.
const Profile* Open(const std::string& path) {
    static const Profile empty;
    std::string data;
    if (!ReadAll(path, data)) return (errno == ENOENT || errno == ENOTDIR) ? &empty : nullptr;
    if (g_cache.valid && g_cache.path == path && g_cache.data == data) return &g_cache.profile;
    Profile p;
    Parse(data, p);
    Remember(path, std::move(data), std::move(p));
    return &g_cache.profile;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Store(std::string path, const std::string& data) {
    // Replace what a symbolic link points to, not the link.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return false;
        path = real;
        std::free(real);
    }
    std::vector<char> tmp(path.begin(), path.end());
    for (char c : std::string_view(".XXXXXX")) tmp.push_back(c);
    tmp.push_back('\0');
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    mode_t mode = (stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(tmp.data(), path.c_str()) == 0;
    if (!ok) unlink(tmp.data());
    return ok;
}

// Strips one pair of matching quotes around a value.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

DWORD CopyString(std::string_view s, LPSTR out, DWORD size) {
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Each name followed by a NUL, then one more NUL; a list that does not fit is
// cut inside its last string and ends in two NULs.
DWORD CopyList(const std::vector<std::string_view>& names, LPSTR out, DWORD size) {
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    size_t at = 0;
    for (std::string_view s : names) {
        if (at + s.size() + 2 > size) {
            if (at < size - 2) std::memcpy(out + at, s.data(), size - 2 - at);
            out[size - 2] = '\0';
            out[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(out + at, s.data(), s.size());
        at += s.size();
        out[at++] = '\0';
    }
    out[at] = '\0';
    if (at == 0) out[1] = '\0';
    return static_cast<DWORD>(at);
}

bool HasLineBreak(LPCSTR s) { return s && std::strpbrk(s, "\r\n"); }

// A leading decimal integer with an optional sign; no digits read as 0.
int ParseInt(std::string_view s) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (s[i] - '0');
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                               LPCSTR file) {
    if (!out || size == 0) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string path;
    static const Profile none;
    const Profile* found = sysapi::MapPath(file, path) ? Open(path) : nullptr;
    const Profile& p = found ? *found : none;
    std::vector<std::string_view> names;
    if (!section) {
        for (const Line& ln : p.lines) {
            if (ln.kind != LineKind::Section) continue;
            bool seen = false;
            for (std::string_view n : names) seen = seen || SameName(n, ln.name);
            if (!seen) names.push_back(ln.name);
        }
        return CopyList(names, out, size);
    }
    int header = p.FindSection(section);
    if (!key) {
        if (header >= 0) {
            for (size_t i = header + 1, end = p.SectionEnd(header); i < end; ++i) {
                if (p.lines[i].kind == LineKind::Key) names.push_back(p.lines[i].name);
            }
        }
        return CopyList(names, out, size);
    }
    int at = header >= 0 ? p.FindKey(header, key) : -1;
    if (at >= 0) return CopyString(Unquote(p.lines[at].value), out, size);
    std::string_view d = def ? def : "";
    while (!d.empty() && IsBlank(d.back())) d.remove_suffix(1);
    return CopyString(d, out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string path;
    const Profile* found = (section && key && sysapi::MapPath(file, path)) ? Open(path) : nullptr;
    if (!found) return static_cast<UINT>(def);
    const Profile& p = *found;
    int header = p.FindSection(section);
    int at = header >= 0 ? p.FindKey(header, key) : -1;
    if (at < 0) return static_cast<UINT>(def);
    std::string_view v = Unquote(p.lines[at].value);
    return static_cast<UINT>(v.empty() ? def : ParseInt(v));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    // A line break or a separator inside a name would change the file's structure.
    if (!section || std::strchr(section, ']') || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || (key && std::strchr(key, '='))) {
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string path;
    const Profile* found = sysapi::MapPath(file, path) ? Open(path) : nullptr;
    if (!found) return FALSE;
    // The edit works on the cached copy, which is dropped until the file is stored.
    Profile p;
    if (found == &g_cache.profile) p = std::move(g_cache.profile);
    const bool was_cached = found == &g_cache.profile;
    g_cache.valid = false;
    bool changed = false;
    int header = p.FindSection(section);
    if (!key) {
        for (; header >= 0; header = p.FindSection(section), changed = true) p.Erase(header, p.SectionEnd(header));
    } else if (!value) {
        for (size_t i = 0; i < p.lines.size(); ++i) {
            if (p.lines[i].kind != LineKind::Section || !SameName(p.lines[i].name, section)) continue;
            for (int at; (at = p.FindKey(i, key)) >= 0; changed = true) p.Erase(at, at + 1);
        }
    } else {
        std::string entry = std::string(key) + "=" + value;
        changed = true;
        if (header < 0) {
            p.Insert(p.lines.size(), "[" + std::string(section) + "]");
            p.Insert(p.lines.size(), entry);
        } else if (int at = p.FindKey(header, key); at < 0) {
            // After the section's last entry, before trailing blank lines and comments.
            size_t last = header;
            for (size_t i = header + 1, end = p.SectionEnd(header); i < end; ++i) {
                if (IsEntry(p.lines[i])) last = i;
            }
            p.Insert(last + 1, entry);
        } else if (p.lines[at].text != entry) {
            p.lines[at].text = entry;
            Classify(p.lines[at], at == 0);
        } else {
            changed = false;
        }
    }
    if (!changed) {
        if (was_cached) {
            g_cache.profile = std::move(p);
            g_cache.valid = true;
        }
        return TRUE;
    }
    std::string text = p.Text();
    if (!Store(path, text)) return FALSE;
    Remember(path, std::move(text), std::move(p));
    return TRUE;
}
