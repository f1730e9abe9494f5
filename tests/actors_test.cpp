// The actor list: creation, the role globals and slots, removal, and the saved
// form of the render record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/atom.h"
#include "onfield/actors.h"
#include "onfield/sequence.h"
#include "tests/support/actor_fixture.h"

namespace {

using Actors = testenv::ActorTest;

// Exercises the life of an actor: creation with its motion, render and sequence records, linking
// into the global list, lookup of the global for its role, and removal singly or all together. The
// list, the role globals and the slot arrays are shared state that can hold the same pointer
// several times, so the tests check that none keeps an actor that has gone. Free memory is
// compared to tell freeing from forgetting. The last two tests cover the plain linked list and the
// render record's byte layout.
void Nothing(Actor*) {}

// Follows only the next links, so prev and the tail pointer need checks of their own.
std::vector<Actor*> ListForward() {
    std::vector<Actor*> out;
    for (Actor* a = actor_list.head; a; a = a->next) out.push_back(a);
    return out;
}

TEST_F(Actors, AddActorFillsTheRecordsAndAppends) {
    Actor* first = add_actor(ROLE_BALL, 14, Nothing);
    first->motion->y = 99;  // the next actor starts from its own zeroed records
    Actor* second = add_actor(ROLE_BATTER, 16, nullptr);
    EXPECT_EQ(actor_count, 2);
    EXPECT_EQ(ListForward(), (std::vector<Actor*>{first, second}));
    EXPECT_EQ(actor_list.tail, second);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(first->prev, nullptr);

    EXPECT_EQ(first->update, &Nothing);
    EXPECT_EQ(first->motion->role, ROLE_BALL);
    EXPECT_EQ(first->motion->action, 14);
    EXPECT_EQ(second->motion->y, 0);
    EXPECT_EQ(second->motion->mirror, 0);
    EXPECT_EQ(second->render->frame, ROLE_BATTER);  // the role code, low byte
    EXPECT_EQ(second->render->render_kind, RENDER_WORLD);
    EXPECT_EQ(second->render->visible, 1);
    EXPECT_EQ(second->render->buffer, nullptr);
    EXPECT_EQ(second->sequence->animation, ANIM_NONE);
    // The world size depends on the role given to add_actor: 4 wide for the ball, 72 high for the
    // batter.
    EXPECT_FLOAT_EQ(first->render->world_w, 4);
    EXPECT_FLOAT_EQ(second->render->world_h, 72);
}

TEST_F(Actors, WorldSizesByRole) {
    struct Case {
        int role;
        float w, h;
    };
    const Case cases[] = {{1, 24, 72}, {9, 24, 72}, {10, 4, 4},   {11, 24, 72}, {12, 6, 6},  {13, 72, 24},
                          {14, 72, 24}, {15, 6, 6},  {23, 144, 48}, {24, 28, 15}, {29, 24, 72}, {32, 24, 72},
                          {35, 24, 72}, {36, 24, 72}, {38, 6, 6},  {39, 4, 4},   {40, 12, 12}, {44, 12, 12}};
    // The size table is indexed by the role code itself, without subtracting 1.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(role_world_size[c.role].w, c.w) << c.role;
        EXPECT_FLOAT_EQ(role_world_size[c.role].h, c.h) << c.role;
    }
}

TEST_F(Actors, RoleTableNamesTheGlobals) {
    // Role codes run from 1 to 44. Outside them the lookup gives null, so an unchecked code must
    // be tested before its global is used.
    EXPECT_EQ(actor_role(0), nullptr);
    EXPECT_EQ(actor_role(45), nullptr);
    EXPECT_EQ(actor_role(1)->global, &catcher_actor);
    EXPECT_EQ(actor_role(3)->global, &infielder_actors[0]);
    EXPECT_EQ(actor_role(9)->global, &outfielder_actors[2]);
    EXPECT_EQ(actor_role(23)->global, &banner_slots[0]);
    EXPECT_EQ(actor_role(28)->global, &marker_slots[0]);
    EXPECT_EQ(actor_role(29)->global, &runner_slots[0]);
    EXPECT_EQ(actor_role(35)->global, &umpire_actors[3]);
    EXPECT_EQ(actor_role(38)->global, &help_overlay_slots[0]);
    // Every role has a global of its own.
    for (int i = 0; i < ACTOR_ROLES; ++i)
        for (int j = i + 1; j < ACTOR_ROLES; ++j) EXPECT_NE(actor_role_table[i].global, actor_role_table[j].global);
}

TEST_F(Actors, RemovedActorLeavesItsSlotsEmpty) {
    Actor* keep = add_actor(ROLE_RUNNER, 100, nullptr);
    Actor* gone = add_actor(ROLE_RUNNER, 100, nullptr);
    runner_slots[0] = keep;
    // One actor goes into all four slot arrays, whatever its role, because remove_actor has to
    // clear it from each of them. The other runner shows that foreign entries survive.
    runner_slots[2] = gone;
    banner_slots[1] = gone;
    marker_slots[4] = gone;
    help_overlay_slots[3] = gone;
    remove_actor(gone);
    EXPECT_EQ(runner_slots[0], keep);
    EXPECT_EQ(runner_slots[2], nullptr);
    EXPECT_EQ(banner_slots[1], nullptr);
    EXPECT_EQ(marker_slots[4], nullptr);
    EXPECT_EQ(help_overlay_slots[3], nullptr);
    EXPECT_EQ(actor_count, 1);
    EXPECT_EQ(keep->next, nullptr);  // unlinked from its neighbour
}

TEST_F(Actors, DestroyFreesEverythingAndForgetsEveryGlobal) {
    // Taken before the first allocation, so equality at the end means that the actors and their
    // records were all given back.
    const size_t free_before = MEM_GetFree(0);
    for (int role = 1; role <= ACTOR_ROLES; ++role) *actor_role(role)->global = add_actor(role, 0, nullptr);
    // The ball now stands in four slots besides its own global, yet it must be freed just once.
    runner_slots[3] = banner_slots[2] = marker_slots[1] = help_overlay_slots[1] = ball_actor;
    EXPECT_EQ(actor_count, ACTOR_ROLES);
    destroy_actors();
    EXPECT_EQ(actor_count, 0);
    EXPECT_EQ(actor_list.head, nullptr);
    EXPECT_EQ(actor_list.tail, nullptr);
    for (const ActorRoleEntry& e : actor_role_table) EXPECT_EQ(*e.global, nullptr);
    for (Actor* a : runner_slots) EXPECT_EQ(a, nullptr);
    for (Actor* a : banner_slots) EXPECT_EQ(a, nullptr);
    for (Actor* a : marker_slots) EXPECT_EQ(a, nullptr);
    for (Actor* a : help_overlay_slots) EXPECT_EQ(a, nullptr);
    EXPECT_EQ(MEM_GetFree(0), free_before);
}

TEST_F(Actors, ResetForgetsWithoutFreeing) {
    Actor* a = add_actor(ROLE_BALL, 0, nullptr);
    ball_actor = a;
    const size_t free_after_add = MEM_GetFree(0);
    reset_actors();
    EXPECT_EQ(actor_list.head, nullptr);
    EXPECT_EQ(actor_count, 0);
    EXPECT_EQ(ball_actor, nullptr);
    EXPECT_EQ(MEM_GetFree(0), free_after_add);
    // The caller that forgot the list gives the blocks back itself.
    MEM_Free(a->motion);
    MEM_Free(a->render);
    MEM_Free(a->sequence);
    // The actor goes last, since the three calls before it read their pointers from it.
    MEM_Free(a);
}

TEST_F(Actors, ShowAndHideIgnoreMissingRecords) {
    show_actor(nullptr);
    hide_actor(nullptr);
    // All its record pointers are null, so the call passes only if the render record is tested
    // before use.
    Actor bare{};
    show_actor(&bare);
    Actor* a = add_actor(ROLE_BANNER, 100, nullptr);
    hide_actor(a);
    EXPECT_EQ(a->render->visible, 0);
    show_actor(a);
    EXPECT_EQ(a->render->visible, 1);
}

TEST_F(Actors, AddActorOutOfMemoryIsFatal) {
    // This style runs the statement in a freshly started child process, so using up the heap there
    // leaves the other tests' memory alone. Large blocks are taken first, then 16-byte ones to
    // fill the gaps, until even a small request fails.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            while (MEM_Alloc(64 * 1024, 0)) {
            }
            while (MEM_Alloc(16, 0)) {
            }
            add_actor(ROLE_BALL, 0, nullptr);
        },
        ::testing::ExitedWithCode(255), "MEM_Alloc failed in add_actor");
}

TEST_F(Actors, AtomListLinksAtTheTail) {
    Atom* head = nullptr;
    Atom* tail = nullptr;
    Atom* a = my_AddAtom(&head, &tail, 40);
    EXPECT_EQ(head, a);
    EXPECT_EQ(tail, a);
    Atom* b = my_AddAtom(&head, &tail, sizeof(Atom));
    Atom* c = my_AddAtom(&head, &tail, sizeof(Atom));
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->prev, b);
    EXPECT_EQ(tail, c);
    // remove_atom is given neither head nor tail, so it can mend only the neighbours' links. A
    // caller that removes an end must move its own pointer, or it keeps one to an atom no longer
    // in the list.
    remove_atom(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    remove_atom(c);  // the last: the caller keeps its own tail
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(tail, c);
    remove_atom(a);
}

TEST_F(Actors, RenderRecordSavesInItsDiskLayout) {
    ActorRender r{};
    r.world_x = 1.5f;
    r.frame_w = 31;
    r.world_h = 72;
    r.screen_y1 = -3.25f;
    uint8_t pixels[4];
    r.buffer = r.decoded = r.picture = pixels;
    r.buffer_size = 0x12345678;
    r.picture_w = 0xBEEF;
    r.shown_h = 7;
    r.sprite_set = 29;
    r.decoded_set = 0xFF;
    r.frame = 115;
    r.decoded_frame = 0xFF;
    r.facing = 5;
    r.visible = 1;
    r.render_kind = 9;
    r.shared_buffer = 1;
    r.byte121[2] = 0xAA;

    uint8_t disk[ACTOR_RENDER_DISK_SIZE];
    // The filler makes any byte the writer skips stand out; the pointer area, for one, must really
    // be written with zeroes.
    std::memset(disk, 0xCC, sizeof disk);
    actor_render_to_disk(r, disk);
    float f;
    std::memcpy(&f, disk + 0, 4);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_EQ(disk[20], 31);
    std::memcpy(&f, disk + 36, 4);
    EXPECT_FLOAT_EQ(f, 72);
    std::memcpy(&f, disk + 76, 4);
    EXPECT_FLOAT_EQ(f, -3.25f);
    // Three pointers take 4 bytes each on disk, 88 to 99, whatever their size in memory. Addresses
    // mean nothing after a reload, so they are stored as zero.
    for (int i = 88; i < 100; ++i) EXPECT_EQ(disk[i], 0) << i;  // the pointers
    // The low byte comes first: 0x12345678 starts with 0x78 at 100 and ends with 0x12 at 103.
    EXPECT_EQ(disk[100], 0x78);
    EXPECT_EQ(disk[103], 0x12);
    EXPECT_EQ(disk[104], 0xEF);
    EXPECT_EQ(disk[110], 7);
    EXPECT_EQ(disk[112], 29);
    // The frame number only happens to equal its offset.
    EXPECT_EQ(disk[115], 115);
    EXPECT_EQ(disk[117], 5);
    EXPECT_EQ(disk[119], 9);
    EXPECT_EQ(disk[120], 1);
    EXPECT_EQ(disk[123], 0xAA);

    ActorRender back;
    // A field the reader forgets keeps 0x55 and fails the bytewise comparison below.
    std::memset(&back, 0x55, sizeof back);
    actor_render_from_disk(disk, &back);
    EXPECT_EQ(back.buffer, nullptr);
    EXPECT_EQ(back.decoded, nullptr);
    EXPECT_EQ(back.picture, nullptr);
    // Pointers do not survive saving, so the original's are cleared before the two records are
    // compared.
    r.buffer = r.decoded = r.picture = nullptr;
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

}  // namespace
