/*
 * Keeps one row for each listed room, matched by room name. start subscribes to the network
 * service and then calls Refresh, so rooms already known show at once. rebuild updates or creates
 * rows, marks them with Updated, removes the unmarked ones and places the rest.
 */
#include "netgame/room_layout_group.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/rect_transform.hpp"

using namespace eng;

void RoomLayoutGroup::fields(Fields& f) {
    f("roomList", roomList);
    f("rowHeight", rowHeight);
}

void RoomLayoutGroup::methods(Methods& m) {
    m("Refresh", &RoomLayoutGroup::Refresh);
}

void RoomLayoutGroup::start() {
    m_subscription = engine().service<net::NetworkService>().subscribe(*this);
    Refresh();
}

void RoomLayoutGroup::onDestroy() {
    m_subscription.reset();
}

void RoomLayoutGroup::Refresh() {
    rebuild(engine().service<net::NetworkService>().client().roomList());
}

void RoomLayoutGroup::rebuild(const std::vector<net::RoomInfo>& rooms) {
    // Handles whose row has been destroyed go first, since the loops below use them without a
    // test.
    std::erase_if(_roomListingButtons, [](const Handle<RoomListing>& h) { return !h; });
    std::size_t shown = 0;
    for (const net::RoomInfo& room : rooms) {
        RoomListing* entry = nullptr;
        for (auto& h : _roomListingButtons)
            if (h->RoomName == room.name) {
                entry = h.get();
                break;
            }
        if (!entry) {
            // This filters new rows only; an existing row stays when its room fills up. At 4 of 4
            // players a room gets no new row, while a maxPlayers of 0 means no limit.
            if (!room.isVisible || (room.maxPlayers > 0 && room.playerCount >= room.maxPlayers)) continue;
            GameObject* tmpl = roomList.get();
            if (!tmpl) continue;
            if (shown >= kMaxEntries) {
                if (!m_warnedFull)
                    Log::warn("netgame", std::to_string(rooms.size()) + " rooms listed; the first " +
                                             std::to_string(kMaxEntries) + " are shown");
                m_warnedFull = true;
                continue;
            }
            GameObject& copy = scene().instantiate(*tmpl, {}, {}, &transform());
            copy.setActive(true);
            entry = copy.getComponent<RoomListing>();
            if (!entry) {
                // A template without a RoomListing is of no use as a row, so its copy is removed
                // at once.
                scene().destroy(copy);
                continue;
            }
            _roomListingButtons.emplace_back(entry);
        }
        const auto map = room.customProperties.find("Map");
        entry->SetRoomNameText(room.name, map == room.customProperties.end() ? "" : map->second.asString(),
                               room.playerCount, room.maxPlayers);
        entry->Updated = true;
        ++shown;
        if (room.locked) entry->SetRoomPasswored();
    }
    // A row left unmarked has no room in the list any more; its object and its handle go together.
    std::erase_if(_roomListingButtons, [this](const Handle<RoomListing>& h) {
        if (h->Updated) return false;
        scene().destroy(h->gameObject());
        return true;
    });
    // Rows stack down from the top of the list, in creation order.
    float y = 0.f;
    // Clears the mark for the next rebuild. With a rowHeight of 60 the rows sit at 0, -60 and
    // -120.
    for (auto& h : _roomListingButtons) {
        h->Updated = false;
        if (auto* r = h->getComponent<RectTransform>()) r->anchoredPosition.y = y;
        y -= rowHeight;
    }
}
