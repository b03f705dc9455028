// Character moves, ray casts and sphere overlaps in a level of 2,000 boxes, and the same
// moves through Bullet's own btKinematicCharacterController on the same boxes, so the two
// controllers can be compared from one run.
//
//   build-*/bench/bench_physics_controller --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using eng::Vec3;

constexpr int kBoxes = 2000;
constexpr float kStep = 0.02f;
constexpr float kRadius = 0.4f, kHeight = 1.8f, kStepOffset = 0.35f;

struct BoxSpec {
    Vec3 centre, size;
    float yawDegrees;
};

// A 200 x 200 m walled ground of 10 m tiles (every tile edge a seam) and, on it, walls, low
// steps, pillars and crates at random places and angles; a fixed seed keeps runs equal.
std::vector<BoxSpec> level() {
    std::vector<BoxSpec> boxes;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 20; ++z)
            boxes.push_back({{-95.f + 10.f * x, -0.5f, -95.f + 10.f * z}, {10, 1, 10}, 0});
    // Border walls keep the run inside.
    boxes.push_back({{0, 2, -100.5f}, {202, 4, 1}, 0});
    boxes.push_back({{0, 2, 100.5f}, {202, 4, 1}, 0});
    boxes.push_back({{-100.5f, 2, 0}, {1, 4, 202}, 0});
    boxes.push_back({{100.5f, 2, 0}, {1, 4, 202}, 0});
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-95.f, 95.f), yaw(0.f, 180.f), unit(0.f, 1.f);
    while (int(boxes.size()) < kBoxes) {
        const float kind = unit(rng);
        Vec3 size;
        if (kind < 0.4f)
            size = {0.3f + unit(rng) * 0.5f, 1.f + unit(rng) * 3.f, 2.f + unit(rng) * 6.f};  // wall
        else if (kind < 0.7f)
            size = {1.f + unit(rng) * 2.f, 0.1f + unit(rng) * 0.25f, 1.f + unit(rng) * 2.f};  // step
        else if (kind < 0.85f)
            size = {0.5f, 3.f + unit(rng) * 3.f, 0.5f};  // pillar
        else
            size = Vec3(0.6f + unit(rng) * 1.2f);  // crate
        boxes.push_back({{pos(rng), size.y * 0.5f, pos(rng)}, size, yaw(rng)});
    }
    return boxes;
}

// The run: 10 m/s along a wide circle through the boxes, sliding along whatever is in the way.
Vec3 walkDelta(int i) {
    const float a = float(i) * 0.005f;
    return Vec3(std::cos(a), 0.f, std::sin(a)) * (10.f * kStep);
}

struct OurLevel {
    eng::Engine engine{{.memoryPrefs = true}};
    eng::CharacterController* cc = nullptr;
    float fall = 0.f;
    int step = 0;

    OurLevel() {
        for (const BoxSpec& b : level()) {
            auto& o = engine.scene().createObject("Box");
            o.transform().setPosition(b.centre);
            o.transform().setEulerAngles(Vec3(0, b.yawDegrees, 0));
            o.addComponent<eng::BoxCollider>().size = b.size;
        }
        auto& player = engine.scene().createObject("Player");
        player.transform().setPosition(Vec3(-40, 0.05f, 0));
        cc = &player.addComponent<eng::CharacterController>();
        cc->height = kHeight;
        cc->radius = kRadius;
        cc->center = Vec3(0, kHeight * 0.5f, 0);
        cc->stepOffset = kStepOffset;
        engine.frame(kStep);
    }
    void move() {
        fall = cc->isGrounded() ? -0.05f : fall - 9.81f * kStep * kStep;
        cc->move(walkDelta(step++) + Vec3(0, fall, 0));
    }
};

struct BulletLevel {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCapsuleShape capsule{kRadius, kHeight - 2 * kRadius};
    btPairCachingGhostObject ghost;
    std::unique_ptr<btKinematicCharacterController> controller;
    int step = 0;

    BulletLevel() {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setForceUpdateAllAabbs(false);
        for (const BoxSpec& b : level()) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            btQuaternion q(btVector3(0, 1, 0), b.yawDegrees * eng::kDeg2Rad);
            o->setWorldTransform(btTransform(q, btVector3(b.centre.x, b.centre.y, b.centre.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->setActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            objects.push_back(std::move(o));
        }
        ghost.setCollisionShape(&capsule);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        controller = std::make_unique<btKinematicCharacterController>(&ghost, &capsule, kStepOffset,
                                                                      btVector3(0, 1, 0));
        controller->setGravity(btVector3(0, -9.81f, 0));
        controller->setMaxSlope(45.f * eng::kDeg2Rad);
        // The controller turns its ghost from its own default Z up to the Y up it is given; placed
        // before, the ghost would lie on its side. Placed after, the capsule stands upright (its
        // axis is Y, like ours).
        ghost.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(-40, 0.05f + kHeight * 0.5f, 0)));
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        world.computeOverlappingPairs();
    }
    ~BulletLevel() {
        world.removeCollisionObject(&ghost);
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
    // What one character step costs in Bullet: the controller's update, plus the broadphase
    // pair upkeep its ghost object relies on (a dynamics world does that every step anyway).
    void move(bool withPairUpkeep) {
        const Vec3 d = walkDelta(step++);
        controller->setWalkDirection(btVector3(d.x, d.y, d.z));
        controller->updateAction(&world, kStep);
        if (withPairUpkeep) world.computeOverlappingPairs();
    }
    Vec3 position() {
        const btVector3 p = ghost.getWorldTransform().getOrigin();
        return {p.x(), p.y(), p.z()};
    }
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

template <class F>
double timeUs(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ControllerMove(benchmark::State& state) {
    OurLevel ours;
    std::vector<double> us;
    for (auto _ : state)
        us.push_back(timeUs([&] { ours.move(); }));
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_ControllerMove)->Iterations(20000);

void BM_BulletKinematicMove(benchmark::State& state) {
    BulletLevel bullet;
    std::vector<double> us;
    const bool upkeep = state.range(0) != 0;
    for (auto _ : state)
        us.push_back(timeUs([&] { bullet.move(upkeep); }));
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
}
BENCHMARK(BM_BulletKinematicMove)->Arg(0)->Arg(1)->ArgName("pairUpkeep")->Iterations(20000);

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

// Metres walked along the ground in one step, and whether that was under half the asked move.
struct Walked {
    double metres = 0;
    int nearlyStopped = 0;
    void add(Vec3 from, Vec3 to) {
        const double m = std::hypot(double(to.x - from.x), double(to.z - from.z));
        metres += m;
        nearlyStopped += m < 0.5 * 10.0 * kStep;
    }
};

// Whether Bullet's capsule (its centre given) is more than 1 cm inside a box: its controller
// lets it squeeze through gaps narrower than itself and into the corners where boxes meet.
// Ours must be on a layer of its own so the query sees the boxes only.
bool bulletInsideABox(eng::PhysicsWorld& physics, Vec3 centre) {
    const eng::LayerMask boxesOnly = ~(1u << 30) & ~(1u << 2);
    for (float h : {0.f, 0.3f})
        if (physics.checkSphere(centre + Vec3(0, h, 0), kRadius - 0.01f, boxesOnly)) return true;
    return false;
}

// Both controllers take the same moves in turn, so the ratio comes from one run: the cost per
// step (median and p99) and per metre walked along the ground, and how far each got. Bullet's
// metres are also counted without the steps it starts or ends inside a box (bullet_m_outside).
void BM_SideBySide(benchmark::State& state) {
    OurLevel ours;
    BulletLevel bullet;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    ours.cc->gameObject().layer = 30;
    const btVector3 axis = bullet.ghost.getWorldTransform().getBasis().getColumn(1);
    if (axis.y() < 0.999f) {
        state.SkipWithError("Bullet's capsule is not upright");
        return;
    }
    std::vector<double> a, b, c;
    Walked oursWalk, bulletWalk, bulletOutside;
    int bulletInside = 0;
    bool wasInside = false;
    for (auto _ : state) {
        const Vec3 o0 = ours.cc->transform().position(), b0 = bullet.position();
        a.push_back(timeUs([&] { ours.move(); }));
        b.push_back(timeUs([&] { bullet.move(false); }));
        c.push_back(b.back() + timeUs([&] { bullet.world.computeOverlappingPairs(); }));
        oursWalk.add(o0, ours.cc->transform().position());
        const Vec3 b1 = bullet.position();
        bulletWalk.add(b0, b1);
        const bool inside = bulletInsideABox(physics, b1);
        if (!inside && !wasInside) bulletOutside.add(b0, b1);
        bulletInside += inside;
        wasInside = inside;
    }
    state.counters["ours_p50_us"] = percentile(a, 0.5);
    state.counters["ours_p99_us"] = percentile(a, 0.99);
    state.counters["bullet_p50_us"] = percentile(b, 0.5);
    state.counters["bullet_p99_us"] = percentile(b, 0.99);
    state.counters["ratio_p50"] = percentile(a, 0.5) / percentile(b, 0.5);
    state.counters["ratio_p99"] = percentile(a, 0.99) / percentile(b, 0.99);
    state.counters["ratio_p50_vs_upkeep"] = percentile(a, 0.5) / percentile(c, 0.5);
    state.counters["ours_m"] = oursWalk.metres;
    state.counters["bullet_m"] = bulletWalk.metres;
    state.counters["ours_us_per_m"] = sum(a) / std::max(oursWalk.metres, 1e-9);
    state.counters["bullet_us_per_m"] = sum(b) / std::max(bulletWalk.metres, 1e-9);
    state.counters["ours_stopped"] = double(oursWalk.nearlyStopped) / double(a.size());
    state.counters["bullet_stopped"] = double(bulletWalk.nearlyStopped) / double(b.size());
    state.counters["bullet_m_outside"] = bulletOutside.metres;
    state.counters["bullet_inside_box"] = double(bulletInside) / double(b.size());
}
BENCHMARK(BM_SideBySide)->Iterations(20000);

// The same comparison without the long circle's chaos: once the two take different gaps they
// meet different boxes, so here both start 400 short runs of 100 steps from the same free
// places and headings. Also counts the steps on which Bullet's capsule is more than 1 cm
// inside a box (ours keeps its skin off everything), and Bullet's metres without them.
void BM_SideBySideSameStarts(benchmark::State& state) {
    OurLevel ours;
    BulletLevel bullet;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    ours.cc->gameObject().layer = 30;
    const eng::LayerMask boxesOnly = ~(1u << 30) & ~(1u << 2);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> place(-90.f, 90.f), heading(0.f, 6.2832f);
    std::vector<double> a, b;
    Walked oursWalk, bulletWalk, bulletOutside;
    int bulletInside = 0;
    for (auto _ : state) {
        a.clear();
        b.clear();
        oursWalk = bulletWalk = bulletOutside = Walked{};
        bulletInside = 0;
        for (int run = 0; run < 400;) {
            const Vec3 start(place(rng), 0.05f, place(rng));
            const float first = heading(rng);
            ours.cc->transform().setPosition(Vec3(0, -100, 0));
            bool free = true;
            for (float h : {0.45f, 0.95f, 1.45f})
                if (physics.checkSphere(start + Vec3(0, h, 0), 0.45f, boxesOnly)) free = false;
            if (!free) continue;
            ++run;
            ours.cc->transform().setPosition(start);
            ours.fall = 0;
            const btVector3 centre(start.x, start.y + kHeight * 0.5f, start.z);
            bullet.ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
            bullet.controller->reset(&bullet.world);
            bullet.controller->warp(centre);
            bullet.world.computeOverlappingPairs();
            bool wasInside = false;
            for (int i = 0; i < 100; ++i) {
                const float angle = first + float(i) * 0.005f;
                const Vec3 d = Vec3(std::cos(angle), 0.f, std::sin(angle)) * (10.f * kStep);
                const Vec3 o0 = ours.cc->transform().position(), b0 = bullet.position();
                a.push_back(timeUs([&] {
                    ours.fall = ours.cc->isGrounded() ? -0.05f : ours.fall - 9.81f * kStep * kStep;
                    ours.cc->move(d + Vec3(0, ours.fall, 0));
                }));
                b.push_back(timeUs([&] {
                    bullet.controller->setWalkDirection(btVector3(d.x, 0, d.z));
                    bullet.controller->updateAction(&bullet.world, kStep);
                }));
                bullet.world.computeOverlappingPairs();
                oursWalk.add(o0, ours.cc->transform().position());
                const Vec3 b1 = bullet.position();
                bulletWalk.add(b0, b1);
                const bool inside = bulletInsideABox(physics, b1);
                if (!inside && !wasInside) bulletOutside.add(b0, b1);
                bulletInside += inside;
                wasInside = inside;
            }
        }
    }
    state.counters["ours_m"] = oursWalk.metres;
    state.counters["bullet_m"] = bulletWalk.metres;
    state.counters["ours_p50_us"] = percentile(a, 0.5);
    state.counters["ours_p99_us"] = percentile(a, 0.99);
    state.counters["bullet_p50_us"] = percentile(b, 0.5);
    state.counters["bullet_p99_us"] = percentile(b, 0.99);
    state.counters["ours_stopped"] = double(oursWalk.nearlyStopped) / double(a.size());
    state.counters["bullet_stopped"] = double(bulletWalk.nearlyStopped) / double(b.size());
    state.counters["bullet_inside_box"] = double(bulletInside) / double(b.size());
    state.counters["bullet_m_outside"] = bulletOutside.metres;
}
BENCHMARK(BM_SideBySideSameStarts)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Probes {
    std::vector<Vec3> origins, directions;
    Probes() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-90.f, 90.f), unit(-1.f, 1.f), height(0.2f, 3.f);
        for (int i = 0; i < 4096; ++i) {
            origins.push_back({pos(rng), height(rng), pos(rng)});
            directions.push_back(eng::normalized(Vec3(unit(rng), unit(rng) * 0.3f, unit(rng))));
        }
    }
};

void BM_Raycast(benchmark::State& state) {
    OurLevel ours;
    Probes p;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    const float length = float(state.range(0));
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto hit = physics.raycast(p.origins[i % 4096], p.directions[i % 4096], length);
        hits += bool(hit);
        ++i;
        benchmark::DoNotOptimize(hit.distance);
    }
    state.counters["hit_rate"] = double(hits) / double(i);
}
BENCHMARK(BM_Raycast)->Arg(1)->Arg(10)->Arg(50)->ArgName("metres");

void BM_BulletRayTest(benchmark::State& state) {
    BulletLevel bullet;
    Probes p;
    const float length = float(state.range(0));
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Vec3 o = p.origins[i % 4096], d = p.directions[i % 4096] * length;
        btVector3 from(o.x, o.y, o.z), to(o.x + d.x, o.y + d.y, o.z + d.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        bullet.world.rayTest(from, to, cb);
        hits += cb.hasHit();
        ++i;
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
    state.counters["hit_rate"] = double(hits) / double(i);
}
BENCHMARK(BM_BulletRayTest)->Arg(1)->Arg(10)->Arg(50)->ArgName("metres");

void BM_CheckSphere(benchmark::State& state) {
    OurLevel ours;
    Probes p;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    const float radius = float(state.range(0)) * 0.1f;
    std::size_t i = 0, hits = 0;
    for (auto _ : state)
        hits += physics.checkSphere(p.origins[i++ % 4096], radius);
    state.counters["hit_rate"] = double(hits) / double(i);
}
BENCHMARK(BM_CheckSphere)->Arg(5)->Arg(15)->ArgName("radius_dm");

void BM_OverlapSphere(benchmark::State& state) {
    OurLevel ours;
    Probes p;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    std::size_t i = 0, found = 0;
    for (auto _ : state)
        found += physics.overlapSphere(p.origins[i++ % 4096], 3.f).size();
    state.counters["colliders"] = double(found) / double(i);
}
BENCHMARK(BM_OverlapSphere);

void BM_SphereCast(benchmark::State& state) {
    OurLevel ours;
    Probes p;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto hit = physics.sphereCast(p.origins[i % 4096], 0.4f, p.directions[i % 4096], 10.f);
        ++i;
        benchmark::DoNotOptimize(hit.distance);
    }
}
BENCHMARK(BM_SphereCast);

// The world's own part of a fixed step in the full level: following 2,000 colliders and
// the trigger pass (the player is the one collider that enters triggers).
void BM_WorldFixedStep(benchmark::State& state) {
    OurLevel ours;
    auto& physics = ours.engine.service<eng::PhysicsWorld>();
    for (auto _ : state) {
        ours.move();
        physics.fixedStep();
    }
}
BENCHMARK(BM_WorldFixedStep);

// A whole engine frame of the level with the player moving in it.
void BM_PhysicsStep(benchmark::State& state) {
    OurLevel ours;
    for (auto _ : state) {
        ours.move();
        ours.engine.frame(kStep);
    }
}
BENCHMARK(BM_PhysicsStep);

}  // namespace

BENCHMARK_MAIN();
