/*
 * Builds an archive in memory: header, directory, then the members' data. WadReadFolder collects
 * the files; WadPackImage hashes their names to keys, sorts by key, places the data and writes
 * everything out. Placement depends on the directory's size, and a packed directory's size depends
 * on the offsets, so packing places the data twice. The members must outlive the packing, since
 * the placement list points at them.
 */
#include "tools/wadpack/wadpacker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/le.h"
#include "engine/platform/wad.h"

namespace {

struct Placed {
    const WadMember* member;
    uint32_t key;
    uint64_t offset;  // byte offset of the member's data (its size word with size_in_data)
};

// Fields most significant bit first over 32-bit words.
class BitWriter {
public:
    // Rounds up to whole words, all zero, because Put sets bits and clears none.
    explicit BitWriter(uint64_t bits) : words_((bits + 31) / 32, 0) {}
    void Put(uint32_t value, uint32_t width) {
        // Put(5, 3) on a new writer sets bits 31 and 29, making the first word 0xA0000000. A field
        // may run across two words, and a width of 0 writes nothing.
        for (uint32_t i = width; i-- > 0; ++bit_) {
            if ((value >> i) & 1) words_[bit_ / 32] |= 1u << (31 - bit_ % 32);
        }
    }
    const std::vector<uint32_t>& words() const { return words_; }

private:
    std::vector<uint32_t> words_;
    uint64_t bit_ = 0;
};

// The bits needed to hold v, from 1 to 32: 0 gives 1, 255 gives 8 and 256 gives 9.
uint32_t BitsFor(uint64_t v) {
    uint32_t n = 1;
    while (n < 32 && (v >> n) != 0) ++n;
    return n;
}

// Rounds up to a multiple of unit: 21 with a unit of 8 gives 24. The unit must not be 0.
uint64_t AlignUp(uint64_t v, uint32_t unit) { return (v + unit - 1) / unit * unit; }

// Places the data after a directory of `dir_size` bytes; returns the end of the archive.
uint64_t Place(std::vector<Placed>& placed, uint64_t dir_size, const WadPackOptions& o) {
    uint64_t at = sizeof(WadHeaderRaw) + dir_size;
    for (Placed& p : placed) {
        p.offset = AlignUp(at, o.unit);
        at = p.offset + (o.size_in_data ? 4 : 0) + p.member->data.size();
    }
    return at;
}

}  // namespace

bool WadPackImage(const std::vector<WadMember>& members, const WadPackOptions& o, std::vector<uint8_t>& image,
                  std::string& error) {
    if (o.key_bits < 1 || o.key_bits > 32 || o.unit < 1) {
        error = "key bits must be 1 to 32 and the unit at least 1";
        return false;
    }
    // 8 key bits give 0xFF. The range test above keeps the shift below 32, beyond which it would
    // be undefined.
    const uint32_t mask = 0xFFFFFFFFu >> (32 - o.key_bits);
    std::vector<Placed> placed;
    for (const WadMember& m : members) {
        if (!WAD_PathUsable(m.name.c_str())) {
            error = "cannot be opened in an archive: " + m.name;
            return false;
        }
        placed.push_back(Placed{&m, WAD_HashPath(m.name.c_str()) & mask, 0});
    }
    // Entries go into the directory in key order, and the sort makes equal keys neighbours, so
    // comparing adjacent pairs finds every collision.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.key < b.key; });
    for (size_t i = 1; i < placed.size(); ++i) {
        if (placed[i].key == placed[i - 1].key) {
            error = "key collision: " + placed[i - 1].member->name + " and " + placed[i].member->name;
            return false;
        }
    }
    const uint64_t n = placed.size();
    // With the size in the data, a packed entry has no size field at all; a plain entry keeps its
    // own in either case.
    const uint32_t size_bits = o.size_in_data ? 0 : 32;
    uint32_t offset_bits = 32;
    uint32_t entry_bits = WAD_PLAIN_ENTRY_BITS;
    uint64_t dir_size = n * WAD_PLAIN_ENTRY_SIZE;
    uint64_t end = Place(placed, dir_size, o);
    if (o.packed) {
        // Offsets only shrink with a smaller directory, so the width found first still holds.
        offset_bits = BitsFor(end / o.unit);
        entry_bits = o.key_bits + offset_bits + size_bits;
        // Rounds up to whole 32-bit words: 3 entries of 50 bits are 150 bits, so 5 words or 20
        // bytes.
        dir_size = (n * entry_bits + 31) / 32 * 4;
        // The directory has a new size, so the first offsets no longer hold.
        end = Place(placed, dir_size, o);
    }
    // This limit also lets the offsets and sizes below be cast to 32 bits without loss.
    if (end > 0x7FFFFFFF) {
        error = "archive larger than 2 GB";
        return false;
    }

    BitWriter dir(dir_size * 8);
    for (const Placed& p : placed) {
        // Exact, since Place put each member on a multiple of the unit.
        const uint32_t field = static_cast<uint32_t>(p.offset / o.unit);
        const uint32_t size = static_cast<uint32_t>(p.member->data.size());
        if (o.packed) {
            dir.Put(p.key, o.key_bits);
            dir.Put(field, offset_bits);
            dir.Put(size, size_bits);
        } else {
            dir.Put(p.key, 32);
            dir.Put(field, 32);
            dir.Put(size, 32);
        }
    }

    // The zero fill also supplies the padding between aligned members.
    image.assign(end, 0);
    const WadHeader h{0x31444157u /* "WAD1" */, static_cast<uint32_t>(n), static_cast<uint32_t>(sizeof(WadHeaderRaw)),
                      static_cast<uint32_t>(dir_size), entry_bits, o.unit, o.size_in_data ? 1u : 0u, o.key_bits,
                      offset_bits};
    WAD_StoreHeader(h, reinterpret_cast<WadHeaderRaw*>(image.data()));
    for (size_t i = 0; i < dir.words().size(); ++i) LE_Put32(&image[sizeof(WadHeaderRaw) + 4 * i], dir.words()[i]);
    for (const Placed& p : placed) {
        uint64_t at = p.offset;
        if (o.size_in_data) {
            LE_Put32(&image[at], static_cast<uint32_t>(p.member->data.size()));
            at += 4;
        }
        std::copy(p.member->data.begin(), p.member->data.end(), image.begin() + static_cast<ptrdiff_t>(at));
    }
    return true;
}

bool WadReadFolder(const std::string& folder, std::vector<WadMember>& members, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec) {
        error = "cannot read " + folder + ": " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            error = ec.message();
            return false;
        }
        // Subfolders are walked but get no member of their own, so an empty one leaves no trace.
        if (!it->is_regular_file()) continue;
        std::string name = fs::relative(it->path(), folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        std::ifstream in(it->path(), std::ios::binary);
        members.push_back(WadMember{name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
    }
    // Directory iteration has no fixed order; sorting gives the same list on each run.
    std::sort(members.begin(), members.end(), [](const WadMember& a, const WadMember& b) { return a.name < b.name; });
    return true;
}
