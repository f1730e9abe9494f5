// The archive driver over archives made by the packer, and the CRC-32 it keys them by.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/crc32.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/le.h"
#include "engine/platform/wad.h"
#include "tests/support/io_env.h"
#include "tools/wadpack/wadpacker.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The order matters: later tests take members[0] (5000 bytes), members[1] (100 bytes) and
// members[4] (9000 bytes) by index. The one-byte and zero-byte members cover the smallest sizes,
// and Rev032 covers a name packed with a capital letter.
std::vector<WadMember> SampleMembers() {
    return {
        {"pix\\qkmow.pcx", ioenv::Pattern(5000, 1)},
        {"demos\\demo1.tpe", ioenv::Pattern(100, 2)},
        {"sbin\\Rev032\\bullpen.ble", ioenv::Pattern(1, 3)},
        {"empty", {}},
        {"snd\\sfx0001.fad", ioenv::Pattern(9000, 4)},
    };
}

// A packing failure is reported with the packer's message but doesn't stop the caller, which goes
// on with whatever image was left. The returned vector belongs to the caller, so a test may edit
// it before mounting.
std::vector<uint8_t> Pack(const std::vector<WadMember>& members, const WadPackOptions& o) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(WadPackImage(members, o, image, error)) << error;
    return image;
}

// Reads the header from the first bytes without checking the length, so the image must hold at
// least sizeof(WadHeaderRaw) bytes.
WadHeader HeaderOf(const std::vector<uint8_t>& image) {
    return WAD_ParseHeader(*reinterpret_cast<const WadHeaderRaw*>(image.data()));
}

// Overwrites the first bytes in place and doesn't grow the image, so the same minimum length
// applies. With HeaderOf it lets a test decode the header, change a field and store it back.
void PutHeader(std::vector<uint8_t>& image, const WadHeader& h) {
    WAD_StoreHeader(h, reinterpret_cast<WadHeaderRaw*>(image.data()));
}

// Gives a second spelling that must still find the member: pix\qkmow.pcx becomes PIX/QKMOW.PCX.
// Letters a to z drop by 32 and backslashes turn into slashes; other bytes stay as they are.
std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == '\\') c = '/';
    }
    return s;
}

std::vector<uint8_t> ReadAll(IoHandle* h) {
    // The 16 spare bytes make a read that runs past the member's end show up as a longer result,
    // which a buffer of exactly file_size would hide.
    std::vector<uint8_t> out(static_cast<size_t>(h->file_size) + 16);
    const int32_t n = IO_Read(h, out.data(), static_cast<int32_t>(out.size()));
    // A failed read gives an empty vector, which then differs from the expected bytes unless the
    // member is empty too.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

TEST(Crc32, MatchesTheReferenceValues) {
    // Expected values from Python's binascii.crc32.
    struct Row {
        std::string bytes;
        uint32_t crc;
    } rows[] = {
        {"", 0x00000000},
        {"a", 0xe8b7be43},
        {"123456789", 0xcbf43926},
        {"pix\\qkmow.pcx", 0xd1c80fd6},
        {"demos\\demo1.tpe", 0xd7ea5205},
        {"sbin\\rev032\\bullpen.ble", 0xf5152eb4},
        {"saves\\season.dir", 0xd13dc0a3},
        {"snd\\sfx0001.fad", 0x0fd61f5a},
        {"\x80\x81\x82\x83\x84\x85\x86\x87", 0x2686152d},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(WAD_Crc32(r.bytes.data(), r.bytes.size()), r.crc) << r.bytes;
        // In two parts through the running register.
        const size_t half = r.bytes.size() / 2;
        // The register is carried from one call to the next and finished once. For 123456789 the
        // parts are 4 and 5 bytes; for a one-byte string the first part is empty and must leave
        // the register as it was.
        uint32_t reg = CRC32_Update(CRC32_INIT, r.bytes.data(), half);
        reg = CRC32_Update(reg, r.bytes.data() + half, r.bytes.size() - half);
        EXPECT_EQ(CRC32_Final(reg), r.crc);
    }
}

TEST(WadHash, NormalisesSeparatorsAndCaseOnly) {
    EXPECT_EQ(WAD_HashPath("pix\\qkmow.pcx"), 0xd1c80fd6u);
    EXPECT_EQ(WAD_HashPath("PIX/QKMOW.PCX"), 0xd1c80fd6u);
    EXPECT_EQ(WAD_HashPath("Sbin/REV032\\Bullpen.BLE"), 0xf5152eb4u);
    const char high[] = "\x80\xC1Z";  // bytes of 128 and above keep their value
    // 0xC1 is the letter A with the top bit set, so a case fold that ignored that bit would change
    // it. The Z after it is plain ASCII and does become z. The length of 3 leaves out the
    // terminating zero.
    const char folded[] = "\x80\xC1z";
    EXPECT_EQ(WAD_HashPath(high), WAD_Crc32(folded, 3));
    // A leading separator of either kind, or a colon anywhere, makes a name unusable. The hash
    // answers 0 for these, and WAD_PathUsable is what tells such a refusal from a key that happens
    // to be 0.
    for (const char* bad : {"\\pix", "/pix", "a:b", "pix\\c:"}) {
        EXPECT_EQ(WAD_HashPath(bad), 0u) << bad;
        EXPECT_FALSE(WAD_PathUsable(bad)) << bad;
    }
}

// Gives each test two devices: PC: on a temporary host folder, and WAD: for the archive driver,
// which reads its archive as a file on PC:. Mount may be called again within a test, and the new
// image takes the place of the old one. gtest runs TearDown before the members are destroyed, so
// the devices stop while the folder still exists.
class Archives : public ::testing::Test {
protected:
    void SetUp() override {
        ioenv::Start();
        root_ = dir_.path() + "/";
        ioenv::MountHost("PC:", root_.c_str(), 2);
        wad_ = IO_InstallDriver(WAD_Driver);
        // The assertions here are fatal: after a failure gtest skips the test body but still runs
        // TearDown.
        ASSERT_NE(wad_, nullptr);
        ASSERT_EQ(IO_CreateDevice("WAD:", nullptr), ENG_OK);
        ASSERT_EQ(IO_SetPriority("WAD:", 1), ENG_OK);
    }
    void TearDown() override { ioenv::Stop(); }

    // Goes through a real file on PC: rather than handing the driver memory. The result is
    // returned unchecked because some tests expect the mount to fail.
    EngineResult Mount(const std::vector<uint8_t>& image, bool async = false) {
        ioenv::WriteFile(dir_ / "game.wad", image);
        // The archive is named in capitals while the file is written as game.wad, so the mount
        // also depends on PC: finding files whatever their case. The ignored tag sits between the
        // name and the async choice, so the driver has to step over it to reach the latter.
        const TagWord tags[] = {WAD_TAG_ARCHIVE, TAG_Ptr("PC:GAME.WAD"), WAD_TAG_IGNORED, 5,
                                async ? WAD_TAG_ASYNC : WAD_TAG_IGNORED, 0, TAG_END};
        return IO_Mount("WAD:", wad_, tags);
    }

    ioenv::TempDir dir_;
    // As a member it keeps the pointer handed to PC: as its root valid until the test ends.
    std::string root_;
    IoDriverInstance* wad_ = nullptr;
};

TEST_F(Archives, MembersOpenInEveryLayout) {
    const std::vector<WadMember> members = SampleMembers();
    struct Row {
        const char* what;
        // The values are, in order: packed entries, key bits, offset unit, and whether the size is
        // stored with the data.
        WadPackOptions o;
    } rows[] = {
        {"plain", {false, 32, 1, false}},
        {"plain, unit 16, size in data", {false, 32, 16, true}},
        {"packed, 20-bit keys", {true, 20, 1, false}},
        {"packed, 16-bit keys, size in data", {true, 16, 1, true}},
        {"packed, 7-bit keys, unit 4", {true, 7, 4, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<uint8_t> image = Pack(members, r.o);
        if (r.o.packed) {
            // At a width of 45 bits, for example, the second entry would begin at bit 45, inside
            // the second word. A width that is a multiple of 32 would leave the bit reader's word
            // crossing untested.
            EXPECT_NE(HeaderOf(image).entry_bits % 32, 0u);  // entries straddle words
        }
        ASSERT_EQ(Mount(image), ENG_OK);
        for (const WadMember& m : members) {
            for (const std::string& name : {"WAD:" + m.name, "WAD:" + Upper(m.name)}) {
                IoHandle* h = IO_Open(name.c_str(), 0x21);
                ASSERT_NE(h, nullptr) << name;
                // The empty member must open too, with size 0 and nothing to read, rather than be
                // taken for a missing one.
                EXPECT_EQ(h->file_size, static_cast<int32_t>(m.data.size())) << name;
                EXPECT_EQ(ReadAll(h), m.data) << name;
                EXPECT_EQ(IO_Write(h, "x", 1), -1);  // read-only
                IO_Close(h);
            }
        }
        // Lookup goes by key, and 7-bit keys have just 128 values, so an absent name can in
        // principle share a key with a member. A name used here must not do so in any of the
        // layouts.
        EXPECT_EQ(IO_Open("WAD:pix\\absent.pcx", 0x21), nullptr);
        IoHandle* h = IO_Open("demos\\demo1.tpe", 0x21);  // not on PC:, found on the archive
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->device, IO_FindDevice("WAD:"));
        IO_Close(h);
    }
}

TEST_F(Archives, KeysAndSizesAsStored) {
    // Key bits 16: the key is the low 16 bits of the CRC.
    std::vector<uint8_t> image = Pack({{"pix\\qkmow.pcx", ioenv::Pattern(100)}}, {false, 16, 1, true});
    const WadHeader h = HeaderOf(image);
    ASSERT_EQ(h.count, 1u);
    // In the unpacked layout the key and the offset are whole words, the offset 4 bytes after the
    // key. The key expected here is 0x0fd6.
    EXPECT_EQ(LE_Get32(&image[h.dir_offset]), 0xd1c80fd6u & 0xFFFF);
    // Size in data: the member's first word is its size and its bytes follow.
    const uint32_t at = LE_Get32(&image[h.dir_offset + 4]) * h.offset_unit;
    EXPECT_EQ(LE_Get32(&image[at]), 100u);
    ASSERT_EQ(Mount(image), ENG_OK);
    IoHandle* f = IO_Open("WAD:pix/qkmow.pcx", 0x21);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->file_size, 100);
    uint8_t first = 0;
    ASSERT_EQ(IO_Read(f, &first, 1), 1);
    // The byte at `at` belongs to the size word, so a driver that forgot to skip it would return
    // 100, the low byte of the size, instead of the first data byte.
    EXPECT_EQ(first, image[at + 4]);
    IO_Close(f);
}

TEST_F(Archives, SeeksClampToTheMember) {
    ASSERT_EQ(Mount(Pack(SampleMembers(), {})), ENG_OK);
    IoHandle* h = IO_Open("WAD:demos\\demo1.tpe", 0x21);
    ASSERT_NE(h, nullptr);
    struct Row {
        int32_t offset, whence, expect;
    } rows[] = {{-5, IO_SEEK_SET, 0}, {150, IO_SEEK_SET, 100}, {-3, IO_SEEK_END, 97},
                {2, IO_SEEK_CUR, 99}, {10, IO_SEEK_END, 100}, {40, IO_SEEK_SET, 40}};
    // The rows run in order on one handle, and the relative one depends on the row before it: -3
    // from the end of 100 gives 97, and 2 more gives 99. The last row leaves the position at 40
    // for the read below.
    for (const Row& r : rows) EXPECT_EQ(IO_Seek(h, r.offset, r.whence), r.expect) << r.offset << "/" << r.whence;
    uint8_t buf[100];
    // From 40 there are 60 bytes left, so the request for 100 is cut short instead of running into
    // the next member.
    EXPECT_EQ(IO_Read(h, buf, 100), 60);
    const std::vector<uint8_t> data = ioenv::Pattern(100, 2);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 60), std::vector<uint8_t>(data.begin() + 40, data.end()));
    EXPECT_EQ(IO_Read(h, buf, 100), 0);
    IO_Close(h);
}

TEST_F(Archives, MalformedArchivesDoNotMount) {
    const std::vector<uint8_t> plain = Pack(SampleMembers(), {});
    const std::vector<uint8_t> packed = Pack(SampleMembers(), {true, 20, 1, false});
    const std::vector<uint8_t> sized = Pack(SampleMembers(), {false, 32, 1, true});
    using Edit = void (*)(std::vector<uint8_t>&, WadHeader&);
    // Each edit breaks one rule by a small margin where it can: dropping the last byte leaves the
    // final member one byte short, and an offset of size - 2 leaves 2 bytes for a 4-byte size
    // word. The narrow entry leaves 31 bits after the key and the offset, one fewer than a whole
    // word.
    struct Row {
        const char* what;
        const std::vector<uint8_t>* base;
        // The lambdas capture nothing, so they convert to this plain function pointer. An edit
        // changes the raw bytes, the decoded header, or both.
        Edit edit;
    } rows[] = {
        {"key bits 0", &plain, [](auto&, WadHeader& h) { h.key_bits = 0; }},
        {"key bits 33", &plain, [](auto&, WadHeader& h) { h.key_bits = 33; }},
        {"offset bits 33", &packed, [](auto&, WadHeader& h) { h.offset_bits = 33; }},
        {"entries narrower than their fields", &packed,
         [](auto&, WadHeader& h) { h.entry_bits = h.key_bits + h.offset_bits + 31; }},
        {"no entry bits", &packed, [](auto&, WadHeader& h) { h.entry_bits = 0; }},
        {"one entry more than the directory holds", &plain, [](auto&, WadHeader& h) { ++h.count; }},
        {"huge count", &packed, [](auto&, WadHeader& h) { h.count = 0xFFFFFFFF; }},
        {"directory past the end", &plain, [](auto& b, WadHeader& h) { h.dir_offset = static_cast<uint32_t>(b.size()); }},
        {"huge directory", &plain, [](auto&, WadHeader& h) { h.dir_size = 0xFFFFFFF0; }},
        {"member data past the end", &plain, [](auto& b, WadHeader&) { b.pop_back(); }},
        {"size word past the end", &sized,
         [](auto& b, WadHeader& h) { LE_Put32(&b[h.dir_offset + 4], static_cast<uint32_t>(b.size() - 2)); }},
        {"offset overflowing 32 bits", &plain, [](auto& b, WadHeader& h) {
             // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits and would then look like an
             // offset inside the file. The product has to be checked in a wider type or before
             // multiplying.
             h.offset_unit = 0x10000;
             LE_Put32(&b[h.dir_offset + 4], 0x10000);
         }},
        {"short header", &plain, [](auto& b, WadHeader&) { b.resize(20); }},
        {"short directory", &plain, [](auto& b, WadHeader&) { b.resize(40); }},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> image = *r.base;
        // Decoded before the edit, while the copy still has its full length; an edit may cut the
        // image down to 20 bytes.
        WadHeader h = HeaderOf(image);
        r.edit(image, h);
        // An image cut below the header size is left alone, since storing the header would write
        // past the end of the vector.
        if (image.size() >= sizeof(WadHeaderRaw)) PutHeader(image, h);
        EXPECT_EQ(Mount(image), ENG_ERR_FAILED) << r.what;
        EXPECT_EQ(IO_FindDevice("WAD:")->instance, nullptr) << r.what;
        EXPECT_EQ(IO_FindDevice("PC:")->open_files, 0u) << r.what;  // the archive was closed again
    }
    // The unedited images do mount, so the failures above come from the edits, and a refused mount
    // leaves the device usable.
    for (const auto* good : {&plain, &packed, &sized}) EXPECT_EQ(Mount(*good), ENG_OK);
    // Without an archive tag there is no file to open, so the mount fails.
    const TagWord no_name[] = {WAD_TAG_ASYNC, TAG_END};
    EXPECT_EQ(IO_Mount("WAD:", wad_, no_name), ENG_ERR_FAILED);
}

TEST_F(Archives, NamesThatCannotBeMembersFailToOpen) {
    std::vector<uint8_t> image = Pack({{"a", Bytes("first")}, {"b", Bytes("second")}}, {});
    const WadHeader h = HeaderOf(image);
    LE_Put32(&image[h.dir_offset], 0);  // the lowest key becomes 0, where such names used to hash
    ASSERT_EQ(Mount(image), ENG_OK);
    // These names hash to 0 and the directory now holds an entry with key 0, so a lookup by key
    // alone would find it. They have to be refused before the search.
    for (const char* name : {"WAD:\\a", "WAD:/a", "WAD:a:b", "WAD:c:\\x"}) EXPECT_EQ(IO_Open(name, 0x21), nullptr) << name;

    // A zero directory offset is a valid empty archive: the mount succeeds and opens fail, unlike
    // an offset past the end, which fails the mount.
    WadHeader none = h;
    none.dir_offset = 0;  // no directory: no files
    PutHeader(image, none);
    ASSERT_EQ(Mount(image), ENG_OK);
    EXPECT_EQ(IO_Open("WAD:b", 0x21), nullptr);
}

TEST_F(Archives, BackgroundReadsGoThroughTheArchiveHandle) {
    const std::vector<WadMember> members = SampleMembers();
    for (bool async_archive : {true, false}) {
        SCOPED_TRACE(async_archive ? "archive opened for background reads" : "archive reads at once");
        ASSERT_EQ(Mount(Pack(members, {true, 20, 1, false}), async_archive), ENG_OK);
        // The handles that these tests arm for background reads are opened with 0x121 instead of
        // 0x21.
        IoHandle* h = IO_Open("WAD:snd\\sfx0001.fad", 0x121);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(IO_Seek(h, 1000, IO_SEEK_SET), 1000);
        std::vector<uint8_t> buf(8000);
        // Arming covers one read, so it's repeated before each background read; an unarmed read
        // returns its bytes directly.
        ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
        const int32_t r = IO_Read(h, buf.data(), 8000);
        // The read may still be running or may have finished already, depending on timing and on
        // how the archive was opened. Both are accepted, and IO_WaitAsync must give 8000 either
        // way.
        EXPECT_TRUE(r == IO_ASYNC_BUSY || r == 8000) << r;
        EXPECT_EQ(IO_WaitAsync(h), 8000);
        EXPECT_EQ(h->position, 9000);
        EXPECT_EQ(buf, std::vector<uint8_t>(members[4].data.begin() + 1000, members[4].data.end()));
        EXPECT_EQ(IO_AsyncPending(), 0);
        // At the end of the member the background read has nothing to do.
        ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
        IO_Read(h, buf.data(), 100);
        EXPECT_EQ(IO_WaitAsync(h), 0);
        IO_Close(h);
    }
}

TEST_F(Archives, CloseOrCancelWaitsForTheArchiveReadAndForgetsTheFile) {
    const std::vector<WadMember> members = SampleMembers();
    ASSERT_EQ(Mount(Pack(members, {}), true), ENG_OK);
    const std::vector<uint8_t>& data = members[4].data;

    // Closing while the read runs.
    auto* buf = new uint8_t[9000];
    IoHandle* h = IO_Open("WAD:snd\\sfx0001.fad", 0x121);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    IO_Read(h, buf, 9000);
    IO_Close(h);
    EXPECT_EQ(IO_AsyncPending(), 0);
    delete[] buf;
    // The pooled handle is not written when the archive read is collected later.
    IoHandle* again = IO_Open("WAD:pix\\qkmow.pcx", 0x121);
    ASSERT_NE(again, nullptr);
    std::vector<uint8_t> small(10);
    EXPECT_EQ(IO_Read(again, small.data(), 10), 10);
    // A late completion meant for the closed file would show up here as a state other than idle or
    // a result other than 0.
    EXPECT_EQ(again->async_state, IOA_IDLE);
    EXPECT_EQ(IO_AsyncResultWord(again), 0);
    IO_Close(again);

    // Cancelling: the read settles as failed, and the file reads on from where it was.
    h = IO_Open("WAD:snd\\sfx0001.fad", 0x121);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(IO_Seek(h, 500, IO_SEEK_SET), 500);
    std::vector<uint8_t> big(8000);
    ASSERT_EQ(IO_ArmAsync(h), ENG_OK);
    const int32_t r = IO_Read(h, big.data(), 8000);
    IO_CancelAsync(h);
    EXPECT_EQ(h->async_state, IOA_IDLE);
    EXPECT_EQ(IO_AsyncPending(), 0);
    // If the read had already finished there was nothing to cancel, and the position would have
    // moved to 8500. The checks for a failed result and an unmoved position therefore hold just
    // for the busy case.
    if (r == IO_ASYNC_BUSY) {
        EXPECT_EQ(IO_AsyncResult(h), -1);
        EXPECT_EQ(h->position, 500);
    }
    // Brings both outcomes to the same position before the plain read.
    ASSERT_EQ(IO_Seek(h, 500, IO_SEEK_SET), 500);
    ASSERT_EQ(IO_Read(h, small.data(), 10), 10);
    EXPECT_EQ(small, std::vector<uint8_t>(data.begin() + 500, data.begin() + 510));
    IO_Close(h);
}

TEST_F(Archives, MembersReadInTheBackgroundTogetherGetTheirOwnBytes) {
    const std::vector<WadMember> members = SampleMembers();
    for (bool sized : {false, true}) {
        SCOPED_TRACE(sized ? "sizes in the data" : "sizes in the directory");
        ASSERT_EQ(Mount(Pack(members, {false, 32, 1, sized}), true), ENG_OK);
        IoHandle* pix = IO_Open("WAD:pix\\qkmow.pcx", 0x121);
        IoHandle* sfx = IO_Open("WAD:snd\\sfx0001.fad", 0x121);
        ASSERT_NE(pix, nullptr);
        ASSERT_NE(sfx, nullptr);
        std::vector<uint8_t> a(5000), b(9000);
        ASSERT_EQ(IO_ArmAsync(pix), ENG_OK);
        // Reads 2000 of the 5000 bytes, so that the later read of 3000 can show this handle kept
        // its own position while others used the archive.
        IO_Read(pix, a.data(), 2000);
        // The second member's read and open come while the first one's may still run.
        ASSERT_EQ(IO_ArmAsync(sfx), ENG_OK);
        IO_Read(sfx, b.data(), 9000);
        // With the sizes in the data, this open has to read a size word from the same archive. It
        // must not disturb where the running reads take their bytes from.
        IoHandle* demo = IO_Open("WAD:demos\\demo1.tpe", 0x21);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(demo->file_size, 100);
        // Waited for in the reverse of the order they were started, so each wait must return its
        // own handle's count.
        EXPECT_EQ(IO_WaitAsync(sfx), 9000);
        EXPECT_EQ(IO_WaitAsync(pix), 2000);
        EXPECT_EQ(IO_Read(pix, a.data() + 2000, 3000), 3000);  // on from where its read ended
        EXPECT_EQ(a, members[0].data);
        EXPECT_EQ(b, members[4].data);
        EXPECT_EQ(ReadAll(demo), members[1].data);
        IO_Close(demo);
        IO_Close(sfx);
        IO_Close(pix);
    }
}

TEST_F(Archives, ShutDownRemovesArchivesBeforeTheDevicesTheyReadFrom) {
    // "PC:" comes first in the device list here, and its files include the archive.
    ASSERT_EQ(Mount(Pack(SampleMembers(), {})), ENG_OK);
    // Left open on purpose, so that the shut-down has both a member and its archive to close.
    ASSERT_NE(IO_Open("WAD:empty", 0x21), nullptr);
    ioenv::Stop();  // the archive handle is closed once, by the archive's unmount
    EXPECT_EQ(WAD_Driver->flags & IODF_INSTALLED, 0u);
    // TearDown stops the system again, so it has to be running when the test ends.
    ioenv::Start();
}

// Needs no devices, because the packer works on members in memory.
TEST(WadPacker, RefusesCollisionsAndUnusableNames) {
    std::vector<uint8_t> image;
    std::string error;
    // One key bit cannot tell three names apart.
    EXPECT_FALSE(WadPackImage({{"a", {}}, {"b", {}}, {"c", {}}}, {true, 1, 1, false}, image, error));
    EXPECT_NE(error.find("key collision"), std::string::npos) << error;
    // Names that differ only in case have one key.
    EXPECT_FALSE(WadPackImage({{"PIX\\A.PCX", {}}, {"pix/a.pcx", {}}}, {}, image, error));
    // The refusal must name the offending member, so that a user packing many files can find it.
    EXPECT_FALSE(WadPackImage({{"a:b", {}}}, {}, image, error));
    EXPECT_NE(error.find("a:b"), std::string::npos);
}

TEST_F(Archives, PackedFolderMountsWithItsPaths) {
    ioenv::WriteText(dir_ / "src/Pix/One.pcx", "one");
    ioenv::WriteText(dir_ / "src/top.txt", "top");
    std::vector<WadMember> members;
    std::string error;
    ASSERT_TRUE(WadReadFolder(dir_ / "src", members, error)) << error;
    ASSERT_EQ(members.size(), 2u);
    // Names are relative to the folder, joined with backslashes and kept in their original case;
    // the open below uses another case and still finds the member.
    EXPECT_EQ(members[0].name, "Pix\\One.pcx");
    ASSERT_EQ(Mount(Pack(members, {true, 32, 1, true})), ENG_OK);
    IoHandle* h = IO_Open("WAD:pix\\one.PCX", 0x21);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h), Bytes("one"));
    IO_Close(h);
}

TEST_F(Archives, RemountingTheDeviceAnArchiveReadsThroughUnmountsTheArchiveFirst) {
    const std::vector<WadMember> members = SampleMembers();
    ASSERT_EQ(Mount(Pack(members, {})), ENG_OK);
    ASSERT_NE(IO_Open("WAD:demos\\demo1.tpe", 0x21), nullptr);  // closed by the unmount below
    IoDevice* wad = IO_FindDevice("WAD:");
    IoDevice* pc = IO_FindDevice("PC:");
    // `through` is the handle on PC: that the archive reads from. It's what links the two devices,
    // and the remount below has to follow it.
    ASSERT_NE(wad->through, nullptr);
    EXPECT_EQ(wad->through->device, pc);

    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root_.c_str()), TAG_END};
    ASSERT_EQ(IO_Mount("PC:", pc->instance, tags), ENG_OK);
    EXPECT_EQ(wad->instance, nullptr);
    EXPECT_EQ(wad->through, nullptr);
    // Both counts drop to 0: the member's handle on WAD: and the archive's own handle on PC: are
    // closed.
    EXPECT_EQ(wad->open_files, 0u);
    EXPECT_EQ(pc->open_files, 0u);
    EXPECT_EQ(IO_Open("WAD:demos\\demo1.tpe", 0x21), nullptr);

    // The handle record the archive had goes to the next file, which reads its own bytes.
    ioenv::WriteText(dir_ / "other.txt", "other");
    // Stays open to the end of the test, so that it's counted below.
    IoHandle* other = IO_Open("PC:other.txt", 0x21);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ReadAll(other), Bytes("other"));

    // The archive mounts again, and the shut-down closes each handle once.
    ASSERT_EQ(Mount(Pack(members, {})), ENG_OK);
    IoHandle* demo = IO_Open("WAD:demos\\demo1.tpe", 0x21);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(ReadAll(demo), members[1].data);
    // The two are other.txt and the archive itself; `demo` is a file of WAD: and isn't counted
    // here.
    EXPECT_EQ(pc->open_files, 2u);
}

}  // namespace
