#pragma once

#include <memory>
#include <string>

#include "platform/scene/engine.hpp"

namespace test {

// A small headless world for behaviour tests: an engine with in-memory preferences, frames of
// a fixed length, and helpers to build objects.
class World {
  public:
    World();
    explicit World(eng::EngineOptions options);

    eng::Engine& engine() { return *m_engine; }
    eng::Scene& scene() { return m_engine->scene(); }
    eng::GameObject& object(std::string name, eng::Vec3 position = {}, eng::Transform* parent = nullptr);

    // Frames of 1/60 s (about 0.83 fixed steps each); steps(n) runs frames of exactly one fixed step.
    void frames(int n);
    void steps(int n);
    void seconds(double s);

  private:
    std::unique_ptr<eng::Engine> m_engine;
};

// A temporary folder removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::string& text) const;

  private:
    std::string m_path;
};

}  // namespace test
