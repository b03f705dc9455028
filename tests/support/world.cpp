/*
 * Helpers that give a test its own engine, stepped by frames, fixed steps or seconds, and its own
 * temporary folder. Each lives as long as the object that owns it.
 */
#include "support/world.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace test {

World::World() : World(eng::EngineOptions{.memoryPrefs = true}) {}

World::World(eng::EngineOptions options) : m_engine(std::make_unique<eng::Engine>(std::move(options))) {}

eng::GameObject& World::object(std::string name, eng::Vec3 position, eng::Transform* parent) {
    auto& o = scene().createObject(std::move(name), parent);
    o.transform().setPosition(position);
    return o;
}

void World::frames(int n) {
    m_engine->runFrames(n, 1.0 / 60.0);
}
void World::steps(int n) {
    m_engine->runFrames(n, eng::Time::kFixedDeltaTime);
}
void World::seconds(double s) {
    m_engine->runSeconds(s, 1.0 / 60.0);
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name is already taken, so another random one is
    // tried; other failures throw and end the loop.
    for (;;) {
        auto candidate = base / ("parkour-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
    // Binary mode writes the text byte for byte, without line ending changes. An existing file is
    // replaced.
    std::ofstream out(file(name), std::ios::binary);
    out << text;
}

}  // namespace test
