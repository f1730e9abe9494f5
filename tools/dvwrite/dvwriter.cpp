/*
 * Builds numbered data files made of items, with a table of linked objects as the first item.
 * ParseDescription reads the text form into a Database through AddItem, AddObject and Link. Build
 * then has BuildTable serialise the objects, puts that table ahead of the other items and passes
 * them all to WriteContainer, which lays out the file. Object indices count from 0, while the
 * numbers of added items count from 1 because the table is item 0. The functions that can refuse
 * their input return false with a message in error.
 */
#include "tools/dvwrite/dvwriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/platform/le.h"
#include "engine/platform/strings.h"

namespace dvw {

namespace {

// Appends w in little-endian order. The address is taken after the resize, which may move the
// bytes.
void put32(std::vector<uint8_t>& v, uint32_t w) {
    size_t at = v.size();
    v.resize(at + 4);
    LE_Put32(&v[at], w);
}

// Rounds the size up to a multiple of 8 with zero bytes: 13 becomes 16, and 16 stays 16.
void pad8(std::vector<uint8_t>& v) { v.resize((v.size() + 7) & ~size_t{7}, 0); }

}  // namespace

// The file is a head of five words, one 8-byte record per item, then the item bytes, each padded
// to 8. With 3 items the first item's bytes start at 20 + 3 * 8 = 44. When an item is refused, out
// is left holding a partial file.
bool WriteContainer(uint32_t file_number, const std::vector<Item>& items, std::vector<uint8_t>& out,
                    std::string& error) {
    if (file_number < 1 || file_number > DL_MAX_FILE_NUMBER) {
        error = "file number must be 1 to 4095";
        return false;
    }
    if (items.empty() || items.size() > DL_MAX_ITEMS) {
        error = "a file holds 1 to 1048574 items";
        return false;
    }
    out.clear();
    put32(out, 0);
    put32(out, file_number);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(items.size()));
    put32(out, 0);
    // Collected apart because all the records come before the first item's bytes.
    std::vector<uint8_t> body;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        // Must round as pad8 does, since the record has to give the length that is really written.
        size_t stored = (it.bytes.size() + 7) & ~size_t{7};
        // Type 0 records no memory size, and a negative memory_size stands for the stored size: 13
        // bytes of another type with -1 give 16.
        int64_t memory = it.type == 0 ? 0 : (it.memory_size < 0 ? int64_t(stored) : it.memory_size);
        if (stored > DVI_SIZE_MASK || memory > DVI_SIZE_MASK) {
            error = "item " + std::to_string(i) + " is larger than 2 MB";
            return false;
        }
        DvFileItem rec = DV_MakeItem(static_cast<uint32_t>(stored), it.method, it.type, static_cast<uint32_t>(memory),
                                     it.alone ? 1 : 0, it.mem_flags);
        put32(out, rec.stored);
        put32(out, rec.memory);
        body.insert(body.end(), it.bytes.begin(), it.bytes.end());
        pad8(body);
    }
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

// The size after the push is the item's number in the finished file, counted from 1 as Build puts
// the table at 0.
int32_t Database::AddItem(Item item) {
    items_.push_back(std::move(item));
    return static_cast<int32_t>(items_.size());
}

// The two link lists grow with objects_, so one index serves all three vectors.
int32_t Database::AddObject(Object object) {
    objects_.push_back(std::move(object));
    parents_.emplace_back();
    children_.emplace_back();
    return static_cast<int32_t>(objects_.size() - 1);
}

// Records the link at both ends, in the order of the calls, which is the order BuildTable writes.
// Both indices must come from AddObject; at() throws on one out of range.
void Database::Link(int32_t parent, int32_t child) {
    children_.at(parent).push_back(child);
    parents_.at(child).push_back(parent);
}

// Writes the head, a 28-byte record per object, the name list and then the link runs. The objects
// are checked before out is touched, so a refusal leaves it unchanged.
bool Database::BuildTable(std::vector<uint8_t>& out, std::string& error) const {
    const uint32_t n = static_cast<uint32_t>(objects_.size());
    // Named objects grouped by class, then in the engine's name order.
    std::vector<int32_t> named;
    for (uint32_t i = 0; i < n; ++i) {
        const Object& o = objects_[i];
        if (o.class_id > DV_MAX_CLASS) {
            error = "object " + std::to_string(i) + ": class ids run to 29";
            return false;
        }
        // Item 0, the table itself, is accepted, and the highest number allowed is items_.size()
        // because items count from 1.
        if (o.data_item >= 0 && size_t(o.data_item) > items_.size()) {
            error = "object " + std::to_string(i) + ": no item " + std::to_string(o.data_item);
            return false;
        }
        if (o.name.empty()) continue;
        if (o.class_id == 0) {
            error = "object " + std::to_string(i) + ": a named object needs a class id of 1 or more";
            return false;
        }
        named.push_back(static_cast<int32_t>(i));
    }
    // Brings equal classes, and equal names within a class, next to each other; the loop below
    // needs this to count classes and find duplicates by looking one entry back.
    std::stable_sort(named.begin(), named.end(), [&](int32_t a, int32_t b) {
        const Object& x = objects_[a];
        const Object& y = objects_[b];
        if (x.class_id != y.class_id) return x.class_id < y.class_id;
        return STR_ICmp(x.name.c_str(), y.name.c_str()) < 0;
    });
    // Counts the distinct classes among the named objects: classes 3, 3, 5 give 2.
    uint32_t ranges = 0;
    for (size_t k = 0; k < named.size(); ++k) {
        const Object& o = objects_[named[k]];
        if (k == 0 || objects_[named[k - 1]].class_id != o.class_id) {
            ++ranges;
        } else if (STR_ICmp(objects_[named[k - 1]].name.c_str(), o.name.c_str()) == 0) {
            error = "two objects of class " + std::to_string(o.class_id) + " are named \"" + o.name + "\"";
            return false;
        }
    }

    // Sized for all the records at once and zeroed, so that names and links can be appended while
    // the records are filled in by position.
    out.assign(DV_TABLE_HEAD + size_t{28} * n, 0);
    LE_Put16(&out[0], DV_VERSION);
    LE_Put32(&out[4], n);
    put32(out, 0);  // skip
    if (named.empty()) {
        // A single 0 stands for no names; otherwise a 1 is followed by the name count, the class
        // count and the entries.
        put32(out, 0);
    } else {
        put32(out, 1);
        put32(out, static_cast<uint32_t>(named.size()));
        put32(out, ranges);
        for (int32_t idx : named) {
            const std::string& name = objects_[idx].name;
            put32(out, static_cast<uint32_t>(idx));
            put32(out, 0);
            size_t at = out.size();
            // The zero fill supplies the padding after the name.
            out.resize(at + DV_NamePadded(static_cast<uint32_t>(name.size())), 0);
            std::memcpy(&out[at], name.data(), name.size());
        }
    }
    // Link runs after the names.
    auto run = [&](const std::vector<int32_t>& targets) -> uint32_t {
        // 0 can mean "no links" because a real run starts after the head and the records and so
        // never lies at offset 0.
        if (targets.empty()) return 0;
        uint32_t at = static_cast<uint32_t>(out.size());
        for (size_t k = 0; k < targets.size(); ++k) {
            put32(out, static_cast<uint32_t>(targets[k]));
            put32(out, 0);
            // Only the last link of a run lacks DV_LINK_MORE, which marks the end: three targets
            // get MORE, MORE, 0.
            put32(out, k + 1 < targets.size() ? DV_LINK_MORE : 0);
        }
        return at;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const Object& o = objects_[i];
        uint8_t* rec = &out[DV_TABLE_HEAD + size_t{28} * i];
        LE_Put16(rec, o.class_id);
        // A negative class_info asks for the default of the class.
        LE_Put16(rec + 2, static_cast<uint16_t>(o.class_info < 0 ? DV_DefaultClassInfo(o.class_id) : o.class_info));
        uint32_t p = run(parents_[i]);
        uint32_t c = run(children_[i]);
        rec = &out[DV_TABLE_HEAD + size_t{28} * i];  // the runs may have moved the bytes
        LE_Put32(rec + 4, p);
        LE_Put32(rec + 8, c);
        uint32_t handle = 0, size = 0;
        if (o.data_item >= 0) {
            handle = Handle(o.data_item);
            // An object whose data is the table gets size 0, as the table is still being built.
            // For other items the size is the byte count before padding, and the - 1 turns the
            // item number into an index.
            size = o.data_item == 0 ? 0 : static_cast<uint32_t>(items_[o.data_item - 1].bytes.size());
        }
        // A size given for the object replaces the one taken from its item.
        if (o.size >= 0) size = static_cast<uint32_t>(o.size);
        // Bytes 16 to 19 and 24 to 27 of the record keep the zeros from the assign above.
        LE_Put32(rec + 12, handle);
        LE_Put32(rec + 20, size);
    }
    return true;
}

bool Database::Build(std::vector<uint8_t>& out, std::string& error) const {
    // Slot 0 is reserved for the table, so the items that follow land on the numbers AddItem
    // returned.
    std::vector<Item> all(1);
    if (!BuildTable(all[0].bytes, error)) return false;
    all.insert(all.end(), items_.begin(), items_.end());
    return WriteContainer(file_number_, all, out, error);
}

// Description reader.

namespace {

// ok turns false when a quoted text has no closing quote.
struct Tokens {
    std::vector<std::string> words;
    bool ok = true;
};

// Splits at blanks, tabs and CR, and ends the line at a '#' outside quotes. Quoted text keeps one
// leading quote, so that "12" in quotes can be told from the number 12.
Tokens split(const std::string& line) {
    Tokens t;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string s;
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash makes the next character literal, so \" puts a quote in the text and
                // \n gives just the letter n.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                s += line[i++];
            }
            if (i >= line.size()) t.ok = false;
            ++i;
            t.words.push_back("\"" + s);  // a leading quote marks quoted text
        } else {
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
            t.words.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return t;
}

// Base 0 accepts prefixes: "0x10" is 16 and "010" is 8. Quoted text is refused, and v is left
// alone on failure.
bool number(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
    if (s.empty() || s[0] == '"') return false;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long x = std::strtoll(s.c_str(), &end, 0);
    if (errno || *end || x < lo || x > hi) return false;
    v = x;
    return true;
}

std::string text_of(const std::string& word) { return word[0] == '"' ? word.substr(1) : word; }

// One item being read: its bytes, labels and the words to fill in at its end.
struct ItemBuild {
    std::string label;
    Item item;
    std::map<std::string, uint32_t> labels;
    // A four-byte gap at offset at, filled when the item ends so that a label may come after its
    // use.
    struct Patch {
        size_t at;
        std::string a, b;  // offset of a (b empty), or offset of b minus offset of a
        int line;
    };
    std::vector<Patch> patches;
    // SIZE_MAX means no open record; 0 would not do, as a record may start at the item's first
    // byte.
    size_t rec_start = SIZE_MAX;
};

}  // namespace

// Reads line by line; while pending holds an item, lines belong to it until "end". Objects and
// links are only noted on the way and are resolved after the last line, so they may name things
// defined further down. Finished items go into db at once, so a later failure leaves them there.
bool ParseDescription(const std::string& text, Database& db, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    std::map<std::string, int32_t> items, objects;
    std::vector<ItemBuild> pending;  // at most one open item
    struct PendingObject {
        Object o;
        std::string data;
        int line;
    };
    std::vector<PendingObject> objs;
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<int> link_lines;
    bool file_seen = false;

    // Takes lineno by reference; the checks after the loop set it back to the noted line before
    // they call this.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineno) + ": " + what;
        return false;
    };

    while (std::getline(in, line)) {
        ++lineno;
        Tokens t = split(line);
        if (!t.ok) return fail("unterminated text");
        if (t.words.empty()) continue;
        const std::vector<std::string>& w = t.words;
        const std::string& cmd = w[0];
        int64_t v;

        if (!pending.empty()) {
            ItemBuild& ib = pending.back();
            std::vector<uint8_t>& b = ib.item.bytes;
            if (cmd == "end") {
                if (ib.rec_start != SIZE_MAX) return fail("record not ended");
                for (const auto& p : ib.patches) {
                    auto a = ib.labels.find(p.a);
                    if (a == ib.labels.end()) return fail("no label " + p.a);
                    // With label a at 8 and label b at 20, "offset a" stores 8 and "span a b"
                    // stores 12.
                    uint32_t value = a->second;
                    if (!p.b.empty()) {
                        auto e = ib.labels.find(p.b);
                        if (e == ib.labels.end()) return fail("no label " + p.b);
                        // Keeps the unsigned subtraction below from wrapping.
                        if (e->second < a->second) return fail("label " + p.b + " comes before " + p.a);
                        value = e->second - a->second;
                    }
                    LE_Put32(&b[p.at], value);
                }
                // ib refers into pending, so the item is moved out before pending is cleared.
                items[ib.label] = db.AddItem(std::move(ib.item));
                pending.clear();
                continue;
            }
            struct Width {
                const char* name;
                int bytes;
                int64_t lo, hi;
            };
            static const Width widths[] = {{"u8", 1, 0, 0xFF},       {"u16", 2, 0, 0xFFFF},
                                           {"u32", 4, 0, 0xFFFFFFFF}, {"i32", 4, INT32_MIN, INT32_MAX}};
            const Width* width = nullptr;
            for (const Width& wd : widths) {
                if (cmd == wd.name) width = &wd;
            }
            if (width) {
                for (size_t k = 1; k < w.size(); ++k) {
                    if (!number(w[k], width->lo, width->hi, v)) return fail("bad " + cmd + " value " + w[k]);
                    size_t at = b.size();
                    b.resize(at + width->bytes);
                    // Writes the low byte first. The unsigned cast gives a negative i32 its two's
                    // complement bytes: -2 becomes FE FF FF FF.
                    for (int j = 0; j < width->bytes; ++j) b[at + j] = static_cast<uint8_t>(uint64_t(v) >> (8 * j));
                }
            } else if (cmd == "f32") {
                for (size_t k = 1; k < w.size(); ++k) {
                    char* end = nullptr;
                    float f = std::strtof(w[k].c_str(), &end);
                    // The test for a finite value also refuses "inf", "nan" and numbers too large
                    // for a float.
                    if (w[k][0] == '"' || *end || !std::isfinite(f)) return fail("bad f32 value " + w[k]);
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    put32(b, bits);
                }
            } else if (cmd == "text" && w.size() == 2 && w[1][0] == '"') {
                std::string s = text_of(w[1]);
                b.insert(b.end(), s.begin(), s.end());
                b.push_back(0);
            } else if (cmd == "zero" && w.size() == 2 && number(w[1], 0, DVI_SIZE_MASK, v)) {
                b.resize(b.size() + size_t(v), 0);
            } else if (cmd == "align" && w.size() == 2 && number(w[1], 1, 4096, v)) {
                // Rounds up by division, so the step need not be a power of two: 10 bytes aligned
                // to 4 give 13 / 4 * 4 = 12. The offset counts from the start of the item.
                b.resize((b.size() + size_t(v) - 1) / size_t(v) * size_t(v), 0);
            } else if (cmd == "label" && w.size() == 2) {
                // A label marks the offset of the next byte to be added. emplace leaves an
                // existing label as it is and reports it through second.
                if (!ib.labels.emplace(w[1], static_cast<uint32_t>(b.size())).second) return fail("label twice: " + w[1]);
            } else if (cmd == "offset" && w.size() == 2) {
                // The offset is taken before put32 appends the gap it refers to.
                ib.patches.push_back({b.size(), w[1], "", lineno});
                put32(b, 0);
            } else if (cmd == "span" && w.size() == 3) {
                ib.patches.push_back({b.size(), w[1], w[2], lineno});
                put32(b, 0);
            } else if (cmd == "rec" && (w.size() == 2 || w.size() == 3)) {
                int64_t id, flags = 0;
                if (ib.rec_start != SIZE_MAX) return fail("records do not nest");
                if (!number(w[1], 0, 0x7FFF, id) || (w.size() == 3 && !number(w[2], 0, 0xFFFF, flags)))
                    return fail("rec takes an id of 0 to 32767 and 16 flag bits");
                ib.rec_start = b.size();
                // The id fills the low half and the flags the high half: id 5 with flags 2 gives
                // 0x20005. The zero word after it holds the place of the length.
                put32(b, static_cast<uint32_t>(id | flags << 16));
                put32(b, 0);
            } else if (cmd == "endrec" && w.size() == 1) {
                if (ib.rec_start == SIZE_MAX) return fail("endrec without rec");
                // The length leaves out the 8-byte record head: a record begun at 16 and ended at
                // 36 gets 12.
                LE_Put32(&b[ib.rec_start + 4], static_cast<uint32_t>(b.size() - ib.rec_start - 8));
                ib.rec_start = SIZE_MAX;
            } else {
                return fail("unknown item line: " + line);
            }
            if (b.size() > DVI_SIZE_MASK) return fail("item larger than 2 MB");
            continue;
        }

        if (cmd == "file" && w.size() == 2) {
            if (file_seen) return fail("file given twice");
            if (!number(w[1], 1, DL_MAX_FILE_NUMBER, v)) return fail("file number must be 1 to 4095");
            db.SetFileNumber(static_cast<uint32_t>(v));
            file_seen = true;
        } else if (cmd == "item" && w.size() >= 2) {
            if (items.count(w[1])) return fail("item twice: " + w[1]);
            ItemBuild ib;
            ib.label = w[1];
            for (size_t k = 2; k < w.size(); ++k) {
                const std::string& opt = w[k];
                if (opt == "alone") {
                    ib.item.alone = true;
                    continue;
                }
                if (k + 1 >= w.size()) return fail("option " + opt + " needs a value");
                // Steps k past the value, so the loop goes on with the next option. A known option
                // with a value out of range falls through to the same error as an unknown one.
                const std::string& val = w[++k];
                if (opt == "type" && number(val, 0, 255, v)) ib.item.type = uint32_t(v);
                else if (opt == "heap" && number(val, 0, 255, v)) ib.item.mem_flags = uint32_t(v);
                else if (opt == "method" && number(val, 0, 7, v)) ib.item.method = uint32_t(v);
                else if (opt == "memsize" && number(val, 0, DVI_SIZE_MASK, v)) ib.item.memory_size = v;
                else return fail("bad item option " + opt + " " + val);
            }
            // From the next line on, lines are read as item contents.
            pending.push_back(std::move(ib));
        } else if (cmd == "object" && w.size() >= 3) {
            if (objects.count(w[1])) return fail("object twice: " + w[1]);
            PendingObject po;
            po.line = lineno;
            // The label is also the name unless an option changes it. Options act in order, so a
            // "name" after "anon" names the object again.
            po.o.name = w[1];
            if (!number(w[2], 0, DV_MAX_CLASS, v)) return fail("class id must be 0 to 29");
            po.o.class_id = uint16_t(v);
            for (size_t k = 3; k < w.size(); ++k) {
                const std::string& opt = w[k];
                if (opt == "anon") {
                    po.o.name.clear();
                    continue;
                }
                if (k + 1 >= w.size()) return fail("option " + opt + " needs a value");
                const std::string& val = w[++k];
                if (opt == "name") po.o.name = text_of(val);
                else if (opt == "info" && number(val, 0, 0xFFFF, v)) po.o.class_info = int32_t(v);
                else if (opt == "size" && number(val, 0, 0xFFFFFFFF, v)) po.o.size = v;
                else if (opt == "data") po.data = val;
                else return fail("bad object option " + opt + " " + val);
            }
            // This index is also the one AddObject returns later, because objs is added in the
            // same order; that holds only if db had no objects before.
            objects[w[1]] = static_cast<int32_t>(objs.size());
            objs.push_back(std::move(po));
        } else if (cmd == "child" && w.size() == 3) {
            // Kept as labels, with the line number at the same index in link_lines for later
            // messages.
            links.emplace_back(w[1], w[2]);
            link_lines.push_back(lineno);
        } else {
            return fail("unknown line: " + line);
        }
    }
    if (!pending.empty()) return fail("item " + pending.back().label + " not ended");
    if (!file_seen) return fail("no file number");
    // Every object is added before the first Link call, which needs both ends to exist.
    for (PendingObject& po : objs) {
        if (!po.data.empty()) {
            auto it = items.find(po.data);
            if (it == items.end()) {
                lineno = po.line;
                return fail("no item " + po.data);
            }
            po.o.data_item = it->second;
        }
        db.AddObject(po.o);
    }
    for (size_t k = 0; k < links.size(); ++k) {
        auto p = objects.find(links[k].first);
        auto c = objects.find(links[k].second);
        lineno = link_lines[k];
        if (p == objects.end()) return fail("no object " + links[k].first);
        if (c == objects.end()) return fail("no object " + links[k].second);
        db.Link(p->second, c->second);
    }
    return true;
}

}  // namespace dvw
