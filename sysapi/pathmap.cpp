#include "sysapi/pathmap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace sysapi {

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// The real spelling of `name` inside folder `dir`: the exact name when it exists,
// else the smallest (by byte order) entry that matches without regard to case.
bool FindEntry(const std::string& dir, const std::string& name, std::string& found) {
    struct stat st;
    std::string exact = dir + name;
    if (lstat(exact.c_str(), &st) == 0) {
        found = name;
        return true;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d)) {
        if (EqualNoCase(e->d_name, name) && (!any || std::strcmp(e->d_name, found.c_str()) < 0)) {
            found = e->d_name;
            any = true;
        }
    }
    closedir(d);
    return any;
}

}  // namespace

bool MapPath(const char* name, std::string& out) {
    out.clear();
    if (!name || !*name) return false;
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // `dir` is the folder that the next component is looked up in, as a prefix
    // ending in '/' (empty for the current folder).
    std::string dir;
    bool matching = true;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string comp = path.substr(pos, end - pos);
        if (matching && !comp.empty() && comp != "." && comp != "..") {
            std::string real;
            if (FindEntry(dir, comp, real)) {
                comp = real;
            } else {
                matching = false;
            }
        }
        out += comp;
        if (end < path.size()) out += '/';
        dir = out;
        pos = end + 1;
    }
    return true;
}

}  // namespace sysapi
