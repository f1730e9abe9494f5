// The object database: names, classes, links, run-time objects, damaged files.
#include <fstream>
#include <sstream>

#include "engine/platform/dv.h"
#include "engine/platform/le.h"
#include "engine/platform/trec.h"
#include "tests/dvfixtures/dv_fixture.h"

namespace {

// Adds the object database to the data-file fixture. The base is set up first and taken down last,
// so databases are closed while the base is still in place.
class DvTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ASSERT_EQ(KvInitialize(), 1);
    }
    void TearDown() override {
        DV_ShutDown();
        DataFileTest::TearDown();
    }

    // data is an item index as AddItem returns it; the default of -1 names no item. The first
    // added item is number 1, because item 0 holds the object table.
    static dvw::Object Named(const std::string& name, uint16_t cls, int32_t data = -1) {
        dvw::Object o;
        o.name = name;
        o.class_id = cls;
        o.data_item = data;
        return o;
    }
};

// Walks the names of one class through the iterator. A class without names gives null at the first
// call and so an empty list.
std::vector<std::string> class_names(DvDatabase* db, uint32_t cls) {
    std::vector<std::string> out;
    DvClassIter it;
    for (const char* n = DV_FirstInClass(db, cls, &it); n; n = DV_NextInClass(&it)) out.push_back(n);
    return out;
}

// Collects the children in link order, so tests can compare whole lists and not just counts.
std::vector<DvObject*> children(DvObject* o) {
    std::vector<DvObject*> out;
    DvChildIter it;
    for (DvObject* c = DV_FirstChild(o, &it); c; c = DV_NextChild(&it)) out.push_back(c);
    return out;
}

TEST_F(DvTest, TheSampleCubeOpensWithItsTreeAndData) {
    std::ifstream in(QM_DATA_DIR "/models/test_cube.dvdesc");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    dvw::Database desc;
    std::string err;
    ASSERT_TRUE(dvw::ParseDescription(text.str(), desc, err)) << err;
    WriteDatabase("sgmesh_cube", desc);

    DvDatabase* db = DV_Open("sgmesh_cube");
    ASSERT_NE(db, nullptr);
    // The base handle is the description's file number, 7, with item index 0.
    EXPECT_EQ(db->file->base, DL_MakeHandle(7, 0));
    DvObject* cube = DV_FindByName(db, "CUBE", 1);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(DV_DatabaseOf(cube), db);
    EXPECT_EQ(DV_GetData(cube), nullptr);
    // An object without data still carries its file number, with every index bit set in place of
    // an item.
    EXPECT_EQ(cube->data_handle, DL_MakeHandle(7, DL_INDEX_MASK));
    auto top = children(cube);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0], DV_FindByName(db, "cube_state", 3));
    // The class info is a different number from the class: 3 gives 1 here, and below 16 gives 5
    // and 6 gives 3.
    EXPECT_EQ(DV_GetClassInfo(top[0]), 1u);
    auto inner = children(top[0]);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(DV_GetClass(inner[0]), 16u);  // in the order the description links them
    EXPECT_EQ(DV_GetClass(inner[1]), 6u);
    EXPECT_EQ(DV_GetClassInfo(inner[0]), 5u);
    EXPECT_EQ(DV_GetClassInfo(inner[1]), 3u);
    // Links can be followed both ways: the child's parent entry leads back to the object it was
    // listed under.
    EXPECT_EQ(inner[0]->parents->object, top[0]);

    // Geometry: one part of 8 vertices and 12 triangles, offsets from the record's start.
    const uint8_t* geom = static_cast<const uint8_t*>(DV_GetData(inner[1]));
    ASSERT_NE(geom, nullptr);
    EXPECT_EQ(LE_Get32(geom + 4), 1u);
    // Offsets inside a part also count from the start of the record, not from the part. A part
    // holds the vertex count, vertex offset, triangle count and triangle offset, four bytes each.
    const uint8_t* part = geom + LE_Get32(geom + 8);
    EXPECT_EQ(LE_Get32(part), 8u);
    EXPECT_EQ(LE_Get32(part + 8), 12u);
    // The 12 triangles of 8 bytes must end exactly where the record does.
    EXPECT_EQ(LE_Get32(part + 12) + 12 * 8, inner[1]->size);
    // Vertices are 32 bytes apart, so the eighth begins at 7 * 32.
    EXPECT_EQ(LE_GetF32(geom + LE_Get32(part + 4) + 32 * 7), 1.0f);  // last vertex's x

    // Bounding box: a tagged record list at byte 4 whose record 1 holds the corners.
    TaggedRecordList box;
    ASSERT_TRUE(TREC_View(&box, DV_GetData(inner[0]), inner[0]->size, 4));
    const uint8_t* corners = TREC_Find(1, &box);
    ASSERT_NE(corners, nullptr);
    EXPECT_EQ(LE_GetF32(corners), -1.0f);
    // The corners are six floats in a row, so byte 20 is the last coordinate of the second corner.
    EXPECT_EQ(LE_GetF32(corners + 20), 1.0f);
    EXPECT_EQ(class_names(db, 1), std::vector<std::string>{"cube"});
    DV_Close(db);
}

TEST_F(DvTest, NamesAreFoundCaseInsensitivelyWithinTheirClass) {
    // Classes of 1, 2, 3 and 7 names; the writer sorts them.
    dvw::Database d(12);
    // The sizes take a name search through a single entry, an even count and odd counts, with
    // names given out of order.
    const std::vector<std::pair<uint16_t, std::vector<std::string>>> classes = {
        {2, {"solo"}},
        {3, {"pair_b", "pair_a"}},
        {4, {"m", "c", "x"}},
        {9, {"g", "b", "f", "a", "e", "d", "c"}},
    };
    for (const auto& [cls, names] : classes) {
        for (const std::string& n : names) d.AddObject(Named(n, cls));
    }
    // The same name in another class, differing only in case, has to remain a separate object.
    d.AddObject(Named("SOLO", 5));
    WriteDatabase("names", d);
    DvDatabase* db = DV_Open("names");
    ASSERT_NE(db, nullptr);
    for (const auto& [cls, names] : classes) {
        for (const std::string& n : names) {
            DvObject* o = DV_FindByName(db, n.c_str(), cls);
            ASSERT_NE(o, nullptr) << n;
            EXPECT_EQ(DV_GetClass(o), cls);
            std::string upper = n;
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(DV_FindByName(db, upper.c_str(), cls), o) << upper;
        }
        // The three misses aim at different places in a sorted list: "bb" falls among the single
        // letters, the empty name sorts before everything and "zz" after everything.
        EXPECT_EQ(DV_FindByName(db, "bb", cls), nullptr);
        EXPECT_EQ(DV_FindByName(db, "", cls), nullptr);
        EXPECT_EQ(DV_FindByName(db, "zz", cls), nullptr);
    }
    EXPECT_EQ(DV_GetClass(DV_FindByName(db, "solo", 5)), 5u);
    EXPECT_EQ(DV_FindByName(db, "solo", 6), nullptr);
    // "m" exists, but only in class 4; a search must not run on into the names of another class.
    EXPECT_EQ(DV_FindByName(db, "m", 9), nullptr);
    // Added as g, b, f, a, e, d, c and listed sorted, so the iterator follows the stored name
    // order and not the order of creation.
    EXPECT_EQ(class_names(db, 9), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(class_names(db, 3), (std::vector<std::string>{"pair_a", "pair_b"}));
    EXPECT_TRUE(class_names(db, 1).empty());
    DV_Close(db);
}

TEST_F(DvTest, ADatabaseWithoutNamesOpens) {
    dvw::Database d(13);
    dvw::Object anon;
    anon.class_id = 1;
    d.AddObject(anon);
    WriteDatabase("anon", d);
    DvDatabase* db = DV_Open("anon");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->object_count, 1u);
    EXPECT_EQ(db->name_count, 0u);
    EXPECT_EQ(DV_FindByName(db, "anything", 1), nullptr);
    // Listing a class goes through the names, so an unnamed object of class 1 does not appear
    // although it is counted.
    EXPECT_TRUE(class_names(db, 1).empty());
    DV_Close(db);
}

TEST_F(DvTest, RunTimeChildrenAndLinks) {
    dvw::Database d(14);
    int32_t item = d.AddItem(Filled(8, 5));
    int32_t p = d.AddObject(Named("p", 1, item));
    int32_t q = d.AddObject(Named("q", 1));
    d.Link(p, q);
    WriteDatabase("links", d);
    DvDatabase* db = DV_Open("links");
    ASSERT_NE(db, nullptr);
    DvObject* po = DV_FindByName(db, "p", 1);
    DvObject* qo = DV_FindByName(db, "q", 1);
    ASSERT_TRUE(po && qo);
    EXPECT_EQ(static_cast<uint8_t*>(DV_GetData(po))[0], 5);
    EXPECT_EQ(po->size, 8u);

    DvObject* n = DV_NewChild(po, 0, 7);
    ASSERT_NE(n, nullptr);
    // A new child goes to the front, ahead of the link that came from the file.
    EXPECT_EQ(children(po), (std::vector<DvObject*>{n, qo}));
    EXPECT_EQ(DV_GetClassInfo(n), 2u);
    // The child takes over the parent's data handle, yet DV_GetData gives null for it, so the
    // handle alone does not show that an object has data.
    EXPECT_EQ(n->data_handle, po->data_handle);
    EXPECT_EQ(DV_GetData(n), nullptr);
    EXPECT_EQ(DV_DatabaseOf(n), db);
    // An unknown class is accepted at run time and has class info 0. This child stays linked,
    // which is why two remain after the unlink below.
    EXPECT_EQ(DV_GetClassInfo(DV_NewChild(po, 0, 30)), 0u);

    DV_SetUser(n, reinterpret_cast<uintptr_t>(&d));  // the user word holds a pointer
    EXPECT_EQ(DV_GetUser(n), reinterpret_cast<uintptr_t>(&d));

    // Hundreds of links outgrow the first batch of the link pool.
    for (int i = 0; i < 300; ++i) ASSERT_NE(DV_NewChild(qo, 0, 1), nullptr);
    EXPECT_EQ(children(qo).size(), 300u);

    EXPECT_EQ(DV_Unlink(po, qo), 1);
    // The link is already gone, so the second call reports 0 and changes nothing.
    EXPECT_EQ(DV_Unlink(po, qo), 0);
    EXPECT_EQ(qo->parents, nullptr);
    EXPECT_EQ(children(po).size(), 2u);
    // The first argument is the parent. The old child now becomes the parent of its former parent,
    // and the new link goes ahead of the 300 others.
    EXPECT_EQ(DV_Link(qo, po), 1);
    EXPECT_EQ(po->parents->object, qo);
    EXPECT_EQ(children(qo).front(), po);
    EXPECT_EQ(DV_Link(nullptr, po), 0);
    EXPECT_EQ(DV_NewChild(nullptr, 0, 1), nullptr);
    DV_Close(db);
}

TEST_F(DvTest, OpeningTwiceIsRefusedAndTheNameIsCopied) {
    dvw::Database d(15);
    d.AddObject(Named("root", 1));
    WriteDatabase("twice", d);
    char name[] = "twice";
    DvDatabase* db = DV_Open(name);
    ASSERT_NE(db, nullptr);
    // Overwrites the caller's text to show that the database keeps its own copy of the name.
    name[0] = 'X';
    EXPECT_STREQ(db->name, "twice");
    EXPECT_EQ(DV_Open("twice"), nullptr);
    EXPECT_EQ(DV_Open("TWICE"), nullptr);
    // The two refused opens, one of them in capitals, must leave no extra reference, or the later
    // close would not release the file.
    EXPECT_EQ(db->file->refs, 1u);
    EXPECT_NE(DV_FindByName(db, "root", 1), nullptr);
    DV_Close(db);
    db = DV_Open("twice");
    ASSERT_NE(db, nullptr);
    DV_Close(db);
    EXPECT_EQ(DV_Open(std::string(85, 'n').c_str()), nullptr);
    EXPECT_EQ(DV_Close(nullptr), 1);
}

TEST_F(DvTest, ShutDownClosesEveryOpenDatabase) {
    for (const char* name : {"first", "second"}) {
        // Both files are loaded together, so each needs its own file number.
        dvw::Database d(name[0] == 'f' ? 21 : 22);
        d.AddObject(Named("root", 1));
        WriteDatabase(name, d);
    }
    DvDatabase* a = DV_Open("first");
    DvDatabase* b = DV_Open("second");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Copied before the shutdown, since a and its file may not be read afterwards.
    const DlHandle base = a->file->base;
    EXPECT_EQ(DL_FindFile(base), a->file);
    DV_ShutDown();
    EXPECT_EQ(DL_FindFile(base), nullptr) << "the loaded file was released";
    // The shutdown also ends the module, so it is started again before the next open.
    ASSERT_EQ(KvInitialize(), 1);
    a = DV_Open("first");
    ASSERT_NE(a, nullptr) << "nothing is left open to refuse a new open";
    DV_Close(a);
}

TEST_F(DvTest, DataHandlesMayNameOtherLoadedFilesOnly) {
    dvw::Database shared(20);
    shared.AddItem(Filled(16, 0x42));
    shared.AddObject(Named("s", 1, 1));
    WriteDatabase("shared", shared);

    dvw::Database user(21);
    int32_t o = user.AddObject(Named("u", 1));
    WriteDatabase("user", user);
    std::vector<uint8_t> bytes;
    std::string err;
    ASSERT_TRUE(user.Build(bytes, err));
    // Point the object's data at item 1 of file 20 with a size of 16.
    const size_t obj = 20 + 8 * 1 + DV_TABLE_HEAD + 28 * size_t(o);
    LE_Put32(&bytes[obj + 12], DL_MakeHandle(20, 1));
    LE_Put32(&bytes[obj + 20], 16);
    Write("user.dv", bytes);

    EXPECT_EQ(DV_Open("user"), nullptr);  // file 20 is not loaded
    // The same file opens once file 20 is loaded, so handles to other files are resolved while
    // opening and the order of the opens matters.
    DvDatabase* s = DV_Open("shared");
    ASSERT_NE(s, nullptr);
    DvDatabase* u = DV_Open("user");
    ASSERT_NE(u, nullptr);
    // Byte 15 is the last of the 16, so the whole item in the other file can be reached.
    EXPECT_EQ(static_cast<uint8_t*>(DV_GetData(DV_FindByName(u, "u", 1)))[15], 0x42);
    // Closed first, because its object points into the data of the shared file.
    DV_Close(u);
    DV_Close(s);
}

TEST_F(DvTest, DamagedDatabasesGiveNullAndLeaveNothing) {
    // Item 0 at byte 36: objects a (class 1, data item 1) and b (class 2), a -> b.
    dvw::Database d(30);
    int32_t item = d.AddItem(Filled(8, 1));
    int32_t a = d.AddObject(Named("a", 1, item));
    int32_t b = d.AddObject(Named("b", 2));
    d.Link(a, b);
    std::vector<uint8_t> good;
    std::string err;
    ASSERT_TRUE(d.Build(good, err)) << err;
    // With two item entries the object table starts at byte 36, so the records of a and b start at
    // 44 and 72 and the name section at 104.
    const size_t t0 = 20 + 8 * 2;
    const size_t oa = t0 + 8, ob = oa + 28;
    const size_t names = ob + 28 + 4;  // presence word
    // A record stores the place of its child run as an offset from the start of the table, not of
    // the file.
    const size_t run = t0 + LE_Get32(&good[oa + 8]);  // a's child run
    const uint32_t t0_size = LE_Get32(&good[20]) & DVI_SIZE_MASK;
    // Each patch is made on a fresh copy, so a case carries just the damage it names.
    auto with32 = [&](size_t at, uint32_t v) {
        auto x = good;
        LE_Put32(&x[at], v);
        return x;
    };
    auto with16 = [&](size_t at, uint16_t v) {
        auto x = good;
        LE_Put16(&x[at], v);
        return x;
    };
    std::vector<uint8_t> no_nul = good;  // without links, a's name runs to the end of item 0
    // With both link offsets cleared, the filler below cannot be refused as bad links; only the
    // missing end of the name is left to find.
    LE_Put32(&no_nul[oa + 8], 0);
    LE_Put32(&no_nul[ob + 4], 0);
    // Starts at the first letter of a's name, after the 12-byte section head and 8 bytes of
    // record, and leaves no zero up to the end of the item.
    for (size_t i = names + 12 + 8; i < t0 + t0_size; ++i) no_nul[i] = 'x';

    // Several values lie just past a limit: objects and items are both numbered 0 and 1, so 2 is
    // refused, and the data item holds 8 bytes, so a size of 9 is.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"file number 0", with32(4, 0)},
        {"file number 4096", with32(4, 4096)},
        {"version 2", with16(t0, 2)},
        {"object count past the item", with32(t0 + 4, 0x10000)},
        {"class id 30", with16(oa, 30)},
        {"child run past the item", with32(oa + 8, t0_size - 8)},
        {"link to object 2", with32(run, 2)},
        {"link next word 7", with32(run + 8, 7)},
        {"data in a file not loaded", with32(oa + 12, DL_MakeHandle(99, 1))},
        {"data item past the count", with32(oa + 12, DL_MakeHandle(30, 2))},
        {"data size past the item", with32(oa + 20, 9)},
        {"skip past the item", with32(ob + 28, 0x1000)},
        {"name count past the item", with32(names + 4, 1000)},
        {"range count wrong", with32(names + 8, 1)},
        {"name of object 2", with32(names + 12, 2)},
        {"name without its end", no_nul},
        {"named object of class 0", with16(oa, 0)},
        {"item 0 a gap", with32(20, DV_MakeItem(t0_size, 0, 0, t0_size, 0, 0).stored)},
        {"data in a gap item", with32(28, DV_MakeItem(8, 0, 0, 8, 0, 0).stored)},
    };
    for (const Case& c : cases) {
        Write("bad.dv", c.bytes);
        // Measured after the file is written, so only what the failed open leaves behind can
        // change it.
        const size_t free_before = MEM_GetFree(0);
        EXPECT_EQ(DV_Open("bad"), nullptr) << c.what;
        EXPECT_EQ(DL_FindFile(DL_MakeHandle(30, 0)), nullptr) << c.what;
        EXPECT_EQ(MEM_GetFree(0), free_before) << c.what;
    }
    // The unpatched bytes open, which shows that the refusals came from the patches and not from
    // the test's own file.
    Write("good.dv", good);
    DvDatabase* db = DV_Open("good");
    ASSERT_NE(db, nullptr);
    DV_Close(db);
    EXPECT_EQ(DV_Open("missing"), nullptr);
}

TEST_F(DvTest, NamesOutOfOrderOrAClassInTwoRunsAreDamaged) {
    // Objects x and y of class 1 and z of class 2: records x, y, z.
    dvw::Database d(31);
    d.AddObject(Named("x", 1));
    d.AddObject(Named("y", 1));
    d.AddObject(Named("z", 2));
    std::vector<uint8_t> good;
    std::string err;
    ASSERT_TRUE(d.Build(good, err)) << err;
    const size_t t0 = 20 + 8;
    // 28 + 8 + 84 + 4 puts the names at byte 124, and the records of x and y at 136 and 148.
    const size_t names = t0 + 8 + 28 * 3 + 4;
    const size_t rec0 = names + 12, rec1 = rec0 + 12;  // 8 + a padded one-letter name
    ASSERT_EQ(good[rec0 + 8], 'x');
    ASSERT_EQ(good[rec1 + 8], 'y');
    auto swapped = good;
    // Only the letters change places, so the records are still well formed but read y, x within
    // one class.
    std::swap(swapped[rec0 + 8], swapped[rec1 + 8]);
    // The range count is raised to 3 to match the three runs; otherwise the file would be refused
    // for its count and not for the class that appears twice.
    auto split = good;  // y becomes class 2 and z class 1: runs 1, 2, 1
    LE_Put16(&split[t0 + 8 + 28], 2);
    LE_Put16(&split[t0 + 8 + 56], 1);
    LE_Put32(&split[names + 8], 3);
    for (const auto& bytes : {swapped, split}) {
        Write("order.dv", bytes);
        EXPECT_EQ(DV_Open("order"), nullptr);
    }
    Write("order.dv", good);
    DvDatabase* db = DV_Open("order");
    ASSERT_NE(db, nullptr);
    DV_Close(db);
}

}  // namespace
