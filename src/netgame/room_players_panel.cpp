/*
 * Mirrors the current room's players into a pool of cloned rows. Refresh does the whole job from a
 * fresh copy of the player list, reusing rows and adding or destroying only the difference, while
 * update merely toggles the panel's visibility.
 */
#include "netgame/room_players_panel.hpp"

#include <algorithm>

#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/rect_transform.hpp"

using namespace eng;

namespace {
constexpr Color kLocalColour{1.f, 0.56f, 0.12f, 1.f};
constexpr Color kOtherColour{1.f, 1.f, 1.f, 1.f};
}  // namespace

void RoomPlayersPanel::fields(Fields& f) {
    f("panel", panel);
    f("menu", menu);
    f("row", row);
    f("count", count);
    f("rowHeight", rowHeight);
}

void RoomPlayersPanel::methods(Methods& m) {
    m("Refresh", &RoomPlayersPanel::Refresh);
}

void RoomPlayersPanel::start() {
    m_subscription = engine().service<net::NetworkService>().subscribe(*this);
    Refresh();
}

void RoomPlayersPanel::onDestroy() {
    m_subscription.reset();
}

void RoomPlayersPanel::update() {
    GameObject* p = panel.get();
    if (!p) return;
    const GameObject* m = menu.get();
    const bool show = (m && m->activeInHierarchy()) || engine().service<Input>().getKey(Key::Tab);
    // Set only on a change, not every frame.
    if (p->activeSelf() != show) p->setActive(show);
}

void RoomPlayersPanel::Refresh() {
    const net::Room* room = engine().service<net::NetworkService>().client().currentRoom();
    // A copy, so sorting leaves the room's own list alone; outside a room it is empty and the
    // count reads "0".
    std::vector<net::Player> players = room ? room->players : std::vector<net::Player>{};
    std::stable_sort(players.begin(), players.end(), [](const net::Player& a, const net::Player& b) {
        return a.actorNumber < b.actorNumber;
    });
    if (Label* c = count.get()) {
        std::string text = std::to_string(players.size());
        if (room && room->maxPlayers > 0) text += " / " + std::to_string(room->maxPlayers);
        c->setText(text);
    }
    // With 14 players and a limit of 16, 12 rows are kept while the count reads "14 / 16".
    const std::size_t wanted = std::min(players.size(), kMaxRows);
    // Dead handles go first, because the loops below dereference each remaining one.
    std::erase_if(rows, [](const Handle<PlayerListing>& h) { return !h; });
    while (rows.size() > wanted) {
        scene().destroy(rows.back()->gameObject());
        rows.pop_back();
    }
    GameObject* tmpl = row.get();
    while (rows.size() < wanted && tmpl) {
        GameObject& copy = scene().instantiate(*tmpl, {}, {}, tmpl->transform().parent());
        auto* listing = copy.getComponent<PlayerListing>();
        // Without a PlayerListing the clone is useless, and retrying would fail the same way
        // forever.
        if (!listing) {
            scene().destroy(copy);
            break;
        }
        copy.setActive(true);
        rows.emplace_back(listing);
    }
    float y = 0.f;
    // There are never more rows than players here, so players[i] stays in range even when the
    // template is missing.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        PlayerListing& r = *rows[i];
        r.ApplyPlayer(players[i]);
        if (Label* l = r.playerName.get()) l->setColor(players[i].isLocal ? kLocalColour : kOtherColour);
        if (auto* rt = r.getComponent<RectTransform>()) rt->anchoredPosition.y = y;
        // Rows stack downwards: 0, -44, -88 at the default height.
        y -= rowHeight;
    }
}
