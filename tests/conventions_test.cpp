// Tag lists, lists, strings and the monochrome page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/lists.h"
#include "engine/platform/memory.h"
#include "engine/platform/mono.h"
#include "engine/platform/strings.h"
#include "engine/platform/tags.h"
#include "sysapi/mono_page.h"

namespace {

// Flattens a tag list into the tags met and, for a tag that carries data, its first data word.
// With read_data false the data is left for the iterator to step over.
std::vector<TagWord> walk(const TagWord* list, uint32_t* tags_read = nullptr, bool read_data = true) {
    TagIterator it;
    TAG_Start(&it, list);
    std::vector<TagWord> out;
    while (TAG_Next(&it)) {
        out.push_back(TAG_Current(&it));
        if (read_data && TAG_DataCount(TAG_Current(&it)) > 0) out.push_back(TAG_Data(&it));
    }
    if (tags_read) *tags_read = it.tags_read;
    return out;
}

TEST(TagList, EmptyListYieldsNothingAndCountsTheEnd) {
    // The end marker is itself counted as a tag read, so an empty list reports 1.
    const TagWord list[] = {0};
    uint32_t read = 0;
    EXPECT_TRUE(walk(list, &read).empty());
    EXPECT_EQ(read, 1u);
}

TEST(TagList, LinksEmptyAndNullAreWalkedThrough) {
    const TagWord empty[] = {0};
    // The top byte of a tag gives its number of data words: 0x1000002 owns the 77, while 5 has a
    // zero top byte and is a tag of its own.
    const TagWord inner[] = {0x1000002, 77, 5, 0};
    // The empty list and the null link add nothing, and after the inner list ends the walk resumes
    // behind the link, at 9.
    const TagWord list[] = {7, TAG_LINK, TAG_Ptr(empty), TAG_LINK, 0, TAG_LINK, TAG_Ptr(inner), 9, 0};
    EXPECT_EQ(walk(list), (std::vector<TagWord>{7, 0x1000002, 77, 5, 9}));
}

TEST(TagList, UnreadDataIsSkippedWhole) {
    // 0x2000001 skips two words and 0x1000003 skips one, so the 4 is read as a tag.
    const TagWord list[] = {0x2000001, 1, 2, 0x1000003, 3, 4, 0};
    // Data words are not read by the caller: both tags must still come out.
    EXPECT_EQ(walk(list, nullptr, false), (std::vector<TagWord>{0x2000001, 0x1000003, 4}));
}

TEST(TagList, NinthNestedLinkEndsTheWalk) {
    // lists[i] = {i+100, LINK, lists[i+1], 0}; the ninth link is not followed.
    std::vector<std::vector<TagWord>> lists(10);
    // Built from the last list back to the first, because each list stores the address of the next
    // one's words, which must already be in place.
    for (int i = 9; i >= 0; --i) {
        lists[i] = {TagWord(100 + i), TAG_LINK, i < 9 ? TAG_Ptr(lists[i + 1].data()) : 0, 0};
    }
    auto got = walk(lists[0].data());
    // The first list and eight followed links give the tags 100 to 108. The link in the ninth list
    // ends the whole walk.
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got.back(), 108u);
}

TEST(TagList, DataPastTheTagsCountReadsZero) {
    const TagWord list[] = {0x1000001, 42, 0};
    TagIterator it;
    TAG_Start(&it, list);
    ASSERT_TRUE(TAG_Next(&it));
    EXPECT_EQ(TAG_Data(&it), 42u);
    // Reading beyond the tag's single data word yields 0 without consuming the end marker, so the
    // next TAG_Next still finds the end.
    EXPECT_EQ(TAG_Data(&it), 0u);
    EXPECT_FALSE(TAG_Next(&it));
    EXPECT_EQ(TAG_Data(&it), 0u);
}

// The node must stay the first member, because ids() casts a ListNode pointer straight to a
// PriNode.
struct PriNode {
    ListNode node;
    int id;
};

// Starts after the head, which is a bare ListNode with no id to read.
std::vector<int> ids(ListNode* head) {
    std::vector<int> out;
    for (ListNode* n = LST_Next(head); n; n = LST_Next(n)) out.push_back(reinterpret_cast<PriNode*>(n)->id);
    return out;
}

TEST(List, PriorityInsertionIsDescendingUnsignedNewestFirst) {
    ListNode head;
    LST_InitList(&head);
    EXPECT_EQ(LST_Count(&head), 0u);
    PriNode n[6];
    // 0xFFFFFF9C would be -100 as a signed number; compared unsigned it is the largest here and
    // goes to the front.
    const uint32_t pri[] = {9, 5, 5, 1, 5, 0xFFFFFF9C};
    for (int i = 0; i < 6; ++i) {
        LST_InitNode(&n[i].node);
        n[i].node.pri = pri[i];
        n[i].id = i;
    }
    // After these four the order is 0, 2, 1, 3, since node 2 goes before node 1 of equal priority.
    // Node 4 then goes before node 2, and node 5 before all.
    for (int i = 0; i < 4; ++i) LST_InsertByPriority(&head, &n[i].node);
    LST_InsertByPriority(&head, &n[4].node);  // before the older 5s
    LST_InsertByPriority(&head, &n[5].node);  // "negative" is huge unsigned
    EXPECT_EQ(ids(&head), (std::vector<int>{5, 0, 4, 2, 1, 3}));
    EXPECT_EQ(LST_Count(&head), 6u);
    EXPECT_EQ(LST_Next(&n[3].node), nullptr);
}

TEST(List, RemoveSelfLinksAndIsRepeatable) {
    ListNode head;
    LST_InitList(&head);
    PriNode a{}, b{};
    LST_InitNode(&a.node);
    LST_InitNode(&b.node);
    // Inserting before the head appends at the tail and inserting after it puts a node in front,
    // which suggests a ring closed through the head.
    LST_InsertBefore(&head, &a.node);
    LST_InsertAfter(&head, &b.node);  // front
    b.id = 1;
    EXPECT_EQ(ids(&head), (std::vector<int>{1, 0}));
    LST_Remove(&b.node);
    // The first removal links the node to itself, so a second one touches no neighbour and the
    // list keeps its other node.
    LST_Remove(&b.node);
    EXPECT_FALSE(LST_IsLinked(&b.node));
    EXPECT_EQ(ids(&head), (std::vector<int>{0}));
    ListNode* it = nullptr;
    EXPECT_EQ(LST_IterFirst(&head, &it), &a.node);
    EXPECT_EQ(LST_IterNext(&it), nullptr);
    EXPECT_EQ(LST_IterNext(&it), nullptr);
}

TEST(List, DataNodesOwnTheirBlocksAndGiveEverythingBack) {
    alignas(16) static uint8_t area[4096];
    // The all-zero entry ends the region table. The option tag 0x1000500 has a top byte of 1, so
    // it takes one data word, the table's address.
    MemRegionSpec regions[] = {{1, reinterpret_cast<uintptr_t>(area), sizeof area}, {0, 0, 0}};
    const TagWord opts[] = {0x1000500, TAG_Ptr(regions), 0};
    ASSERT_EQ(MEM_SetUp(opts), ENG_OK);
    const size_t all = MEM_GetFree(0);

    ListNode head;
    LST_InitList(&head);
    ListDataNode* a = LST_AddDataNode(&head, 100, 1);
    ListDataNode* b = LST_AddDataNode(&head, 40, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->size, 100u);
    ASSERT_NE(a->block, nullptr);
    // The block may be larger than the request, while size keeps the 100 that was asked for.
    EXPECT_GE(MEM_BlockSize(a->block), 100u);
    EXPECT_EQ(LST_Next(&head), &a->node);  // appended at the tail
    EXPECT_EQ(LST_Next(&a->node), &b->node);

    // No room for the block: the new node is unlinked and freed again.
    const size_t before = MEM_GetFree(0);
    // 8192 bytes can never fit the 4096-byte area, so this always takes the failure path; equal
    // free memory afterwards shows that the node was given back too.
    EXPECT_EQ(LST_AddDataNode(&head, 8192, 1), nullptr);
    EXPECT_EQ(LST_Count(&head), 2u);
    EXPECT_EQ(MEM_GetFree(0), before);

    // This node is on no list, so LST_FreeDataNodes would not reach it and it has to be freed by
    // itself.
    ListDataNode* c = LST_NewDataNode(1);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(LST_IsLinked(&c->node));
    EXPECT_EQ(c->block, nullptr);
    EXPECT_EQ(LST_AllocData(c, 8192, 1), nullptr);
    EXPECT_EQ(c->size, 8192u);  // kept even when the block cannot be had
    LST_FreeDataNode(c);

    LST_FreeDataNodes(&head);
    EXPECT_TRUE(LST_IsEmpty(&head));
    // The same free total as before the first node proves that nodes and blocks all went back.
    EXPECT_EQ(MEM_GetFree(0), all);
    MEM_ShutDown();
}

TEST(Strings, CaseFoldingAndSignedCharacters) {
    struct Case {
        const char *a, *b;
        int sign;
    };
    const Case cases[] = {
        {"stadium", "STADIUM", 0}, {"abc", "abcd", -1}, {"b", "a", 1},
        {"\x80", "A", -1},  // 128 and above sort before 'A'
        {"[", "a", -1},     // only A..Z fold: '[' (91) stays below 'a'
    };
    for (const Case& c : cases) {
        int r = STR_ICmp(c.a, c.b);
        // Only the sign of the result is compared, reduced to -1, 0 or 1, so the size of the
        // difference does not matter.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // A limit of 3 stops before the X and the y; a limit of 4 reaches them.
    EXPECT_EQ(STR_NICmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(STR_NICmp("abcX", "ABCy", 4), 0);
    EXPECT_EQ(STR_Len("four"), 4u);
}

// The page holds 160 bytes a row, a character byte and an attribute byte for each cell. Trailing
// blanks are dropped, so a cleared row reads as an empty string.
std::string row(int r) {
    const uint8_t* page = sysapi::MonoTextPage();
    std::string s;
    for (int c = 0; c < MONO_COLS; ++c) s += char(page[r * 160 + c * 2]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(Mono, WrapScrollAndFormFeed) {
    MONO_Clear();
    int col, r;
    // Filling the 80th column wraps at once: the cursor is at the start of row 1 before another
    // character is printed.
    MONO_Print(std::string(80, 'x').c_str());
    MONO_GetCursor(&col, &r);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sysapi::MonoTextPage()[1], 15);

    // The a lands on row 1 and the form feed clears it and returns to the top. The carriage return
    // erases nothing, so J replaces only the h of hello.
    MONO_Print("a\fhello\rJ");
    EXPECT_EQ(row(0), "Jello");
    EXPECT_EQ(row(1), "");

    MONO_Clear();
    // Rows 0 to 23 get their own numbers and the cursor ends on row 24. After the scroll row 0
    // shows 1, the text last has moved up to row 23 and row 24 is blank.
    for (int i = 0; i < 24; ++i) MONO_Print((std::to_string(i) + "\n").c_str());
    MONO_Print("last");
    MONO_Print("\n");  // line feed on row 24 scrolls once
    MONO_GetCursor(&col, &r);
    EXPECT_EQ(r, 24);
    EXPECT_EQ(row(0), "1");
    EXPECT_EQ(row(23), "last");
    EXPECT_EQ(row(24), "");
    MONO_Print("");
    EXPECT_EQ(MONO_SetUpOnce(nullptr), 0u);
    MONO_ShutDownOnce();
}

}  // namespace
