/*
 * Keeps a copy of the player, even when there is no label to fill.
 */
#include "netgame/player_listing.hpp"

#include "netgame/plain_text.hpp"

void PlayerListing::ApplyPlayer(const eng::net::Player& networkPlayer) {
    player = networkPlayer;
    if (eng::Label* l = playerName.get()) l->setText(plainText(player.nickName, kMaxNameCharacters));
}
