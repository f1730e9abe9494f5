// Probes and pointer steps of the roster, moves and slot screens' flows: the
// nodes by type or label, their centres, and clicks with the mouse.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/controller_sides.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/park_chooser.h"
#include "league/match_stats.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace bookflow {

// The n-th (from 0) node of the type on the screen.
inline MenuNode* NodeOfType(uint16_t type, int n = 0) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == type && n-- == 0) return m;
    return nullptr;
}
inline int CentreX(uint16_t type) {
    const MenuNode* n = NodeOfType(type);
    return n ? (n->left + n->right) / 2 : -1;
}
inline int CentreY(uint16_t type) {
    const MenuNode* n = NodeOfType(type);
    return n ? (n->top + n->bottom) / 2 : -1;
}
inline MenuNode* ButtonCalled(const char* text) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->text && std::strcmp(m->decl->text, text) == 0) return m;
    return nullptr;
}

// The mouse's left button at the node's centre, down or up.
inline screenflow::Step Button(const std::string& what, uint16_t type, bool down) {
    return screenflow::Do(what, [type, down] {
        sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, down, CentreX(type), CentreY(type));
    });
}
// A click on a node: the pointer over its centre, the button down, held a few frames, then up.
inline std::vector<screenflow::Step> ClickOn(const std::string& what, std::function<MenuNode*()> node) {
    using namespace screenflow;
    // The button goes up where it went down, whatever the screen shows by then.
    auto at = std::make_shared<std::pair<int, int>>(-1, -1);
    return {Pause(what + ": the screen settles", 4),
            Check(what + ": on the screen", [node] { return node() != nullptr; }),
            Do(what, [node, at] {
                const MenuNode* n = node();
                *at = {(n->left + n->right) / 2, (n->top + n->bottom) / 2};
                sysapi_test::InjectMouseMove(main_window, at->first, at->second);
            }),
            Pause(what + ": over it", 2),
            Do(what + ": down", [at] {
                sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, true, at->first, at->second);
            }),
            Pause(what + ": held", 12),
            Do(what + ": up", [at] {
                sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, false, at->first, at->second);
            })};
}
inline std::vector<screenflow::Step> Click(const std::string& what, uint16_t type) {
    return ClickOn(what, [type] { return NodeOfType(type); });
}
// The marks of a match roster: -1 when a player of the batting order lacks
// his line-up mark, else how many players are marked.
inline int BattingOrderMarks(const TeamGameRecord& r) {
    int marked = 0;
    for (uint16_t id : r.roster) {
        if ((id & 0x3FF) == 0x3FF) continue;
        bool bats = false;
        for (int e = 0; e < 9; ++e) bats |= (r.lineup.id[e] & 0x3FF) == (id & 0x3FF);
        if (bats && !(id & 0x8000)) return -1;
        marked += (id & 0x8000) != 0;
    }
    return marked;
}

// The steps appended to a script.
inline void Append(std::vector<screenflow::Step>& script, std::vector<screenflow::Step> more) {
    for (screenflow::Step& s : more) script.push_back(std::move(s));
}

// Club 2 against club 17: the park chooser's DONE, then player one's icon
// moved right on the controller sides.
inline std::vector<screenflow::Step> ToSidesPlayerOneRight() {
    using namespace screenflow;
    constexpr int ENTER = 40, RIGHT = 79;  // scancodes
    return {
        Do("club 2 against club 17: the park chooser", [] {
            game_options.team1 = 2;
            game_options.team2 = 17;
            game_options.park_team = 2;
            show_menu(menu_park_exhibition, 0, 0);
        }),
        WaitFor("CHOOSE PARK on DONE", [] { return OnScreen(menu_park_exhibition) && HotIs("DONE"); }, 60),
        Key("DONE", ENTER),
        WaitFor("the controller sides", [] { return OnScreen(menu_controller_sides) && sides.entry == 1; }, 30),
        Key("player one's icon right", RIGHT),
        WaitFor("at the right", [] { return sides.icons[0].state == ICON_RIGHT; }, 30),
    };
}

}  // namespace bookflow
