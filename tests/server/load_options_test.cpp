#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/load_options.hpp"

using server::parseLoadOptions;

namespace {

std::optional<server::LoadOptions> parse(std::vector<std::string_view> args, std::string* error = nullptr) {
    std::string e;
    auto o = parseLoadOptions(args, e);
    if (error) *error = e;
    return o;
}

}  // namespace

TEST(LoadOptions, EveryOptionIsReadAndTheRestKeepTheirDefaults) {
    auto o = parse({"--clients", "5000", "--ramp-seconds", "2.5", "--server", "/bin/server", "--server-cpu",
                    "3", "--port", "6000", "--host", "10.99.0.1"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->host, "10.99.0.1");
    EXPECT_EQ(o->clients, 5000);
    EXPECT_DOUBLE_EQ(o->rampSeconds, 2.5);
    EXPECT_EQ(o->serverPath, "/bin/server");
    EXPECT_EQ(o->serverCpu, 3);
    EXPECT_EQ(o->port, 6000);
    EXPECT_EQ(o->roomSize, 5);
    EXPECT_EQ(o->rate, 20);
    EXPECT_EQ(o->nodes, 1);
    EXPECT_FALSE(o->help);
    auto c = parse({"--nodes", "3", "--redis", "127.0.0.1:6379", "--server", "/bin/server"});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->nodes, 3);
    EXPECT_EQ(c->redis, "127.0.0.1:6379");
    EXPECT_FALSE(c->redirects);
    auto r = parse({"--nodes", "2", "--redirects", "--clients", "10"});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->redirects);
    EXPECT_EQ(r->clients, 10);  // a flag takes no value: the next option is read as one

    auto d = parse({});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->clients, 1000);
    EXPECT_EQ(d->rampSeconds, 0);
    EXPECT_EQ(d->serverCpu, -1);
    EXPECT_EQ(d->host, "127.0.0.1");
}

TEST(LoadOptions, HelpListsEveryOption) {
    auto o = parse({"--help"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->help);
    const std::string help(server::loadOptionsHelp());
    for (const char* name : {"--clients", "--room-size", "--rate", "--seconds", "--ramp-seconds", "--threads",
                             "--port", "--server", "--server-cpu", "--nodes", "--redis", "--kill-node-after",
                             "--redirects", "--host", "--help"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(LoadOptions, WhatCannotBeMeantIsRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string_view> args;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {{"--clinets", "10"}, "--clinets"},                   // a typo is not silently the default
        {{"--clients"}, "--clients"},                         // a value missing at the end
        {{"--clients", "many"}, "--clients"},                 // not a number
        {{"--clients", "10x"}, "--clients"},                  // trailing text
        {{"--clients", "0"}, "--clients"},                    // nobody to simulate
        {{"--room-size", "300"}, "--room-size"},              // more than a room holds
        {{"--port", "70000"}, "--port"},                      // past the port range
        {{"--host", ""}, "--host"},                           // nowhere
        {{"--ramp-seconds", "-1"}, "--ramp-seconds"},         // time runs one way
        {{"--rate", "20", "5"}, "5"},                         // a stray value
        {{"--nodes", "3", "--server", "/bin/s"}, "--redis"},  // started nodes that share nothing
        {{"--nodes", "3", "--port", "65534"}, "--nodes"},     // nodes past the last port
        {{"--redirects"}, "--redirects"},                     // one node has nowhere to send a player
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}
