/*
 * Seals a password on the client's side and checks who can open it. Each side derives its keys
 * from its own pair and the other's public key, so keys made from a third pair fail on the same
 * bytes.
 */
#include <gtest/gtest.h>

#include "platform/net/session_keys.hpp"

namespace net = eng::net;

TEST(SessionKeys, WhatTheClientSealsOnlyItsServerOpens) {
    const net::KeyPair client, server, stranger;
    auto atClient = net::SessionKeys::forClient(client, server.publicKey());
    auto atServer = net::SessionKeys::forServer(server, client.publicKey());
    auto elsewhere = net::SessionKeys::forServer(stranger, client.publicKey());
    ASSERT_TRUE(atClient && atServer && elsewhere);

    const auto sealed = atClient->seal("hunter2");
    // The password has 7 bytes; sealing adds a fixed overhead.
    EXPECT_EQ(sealed.size(), 7 + net::kSealOverhead);
    EXPECT_EQ(atServer->open(sealed), "hunter2");
    EXPECT_NE(atClient->seal("hunter2"), sealed) << "a fresh nonce each time";
    EXPECT_FALSE(elsewhere->open(sealed)) << "a server the client did not greet";
    auto changed = sealed;
    // One flipped bit has to make opening fail rather than return altered text.
    changed.back() ^= 1;
    EXPECT_FALSE(atServer->open(changed));
    EXPECT_FALSE(atServer->open(net::Bytes(10, 0))) << "shorter than a seal";
    EXPECT_TRUE(atClient->seal("").empty()) << "no password stays no password";
    // Empty input opens to an empty string, not to a failure, matching how an empty password is
    // sealed.
    EXPECT_EQ(atServer->open({}), "");
    EXPECT_FALSE(net::SessionKeys::forClient(client, net::Bytes(5, 1))) << "not a key";
}
