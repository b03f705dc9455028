// Sounds placed in the world: heard from where their object is, fading with the distance to
// the listener on the camera, left and right the way the listener faces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/scene/game_object.hpp"
#include "support/world.hpp"

namespace {

using eng::Vec3;

class SpatialTest : public ::testing::Test {
  protected:
    test::World world;
    eng::Audio& audio = world.engine().service<eng::Audio>();
    eng::SilentAudioDevice& device = *audio.silentDevice();
    eng::GameObject& ears = world.object("Camera", {0, 1.7f, 0});

    void SetUp() override { ears.addComponent<eng::AudioListener>(); }

    eng::AudioSource& speaker(Vec3 at, bool spatial) {
        auto& s = world.object("Runner", at).addComponent<eng::AudioSource>();
        s.playOnAwake = false;
        s.spatial = spatial;
        s.minDistance = 1.f;
        s.rolloff = 1.f;
        return s;
    }
    float lastGain() const { return device.plays().back().gain; }
};

TEST_F(SpatialTest, PlacedSoundsFadeWithDistanceAndUnplacedOnesDoNot) {
    // Inverse distance, clamped: full within minDistance, min/(min + rolloff (d - min)) past it.
    struct Case {
        float distance;
        bool spatial;
        float gain;
    };
    for (const Case c : {Case{0.5f, true, 1.f}, Case{1.f, true, 1.f}, Case{4.f, true, 0.25f},
                         Case{10.f, true, 0.1f}, Case{100.f, true, 1.f / 60.f}, Case{10.f, false, 1.f}}) {
        auto& s = speaker(Vec3(0, 1.7f, c.distance), c.spatial);
        world.frames(1);
        s.playOneShot("jump_1");
        EXPECT_NEAR(lastGain(), c.gain, 1e-4f) << c.distance << " m, spatial " << c.spatial;
        EXPECT_EQ(device.plays().back().spatial, c.spatial);
    }
    // The master volume comes on top.
    audio.setMasterVolume(0.5f);
    speaker(Vec3(0, 1.7f, 4.f), true).playOneShot("jump_1");
    EXPECT_NEAR(lastGain(), 0.125f, 1e-4f);
}

TEST_F(SpatialTest, ASoundFollowsItsMovingSourceAndTheListenerFollowsTheCamera) {
    auto& s = speaker(Vec3(0, 1.7f, 2.f), true);
    s.clip = "slide_start";
    s.play();
    const eng::VoiceId voice = device.plays().back().voice;
    EXPECT_NEAR(device.voiceGain(voice), 0.5f, 1e-4f);
    s.transform().setPosition(Vec3(0, 1.7f, 8.f));
    world.frames(1);
    EXPECT_NEAR(device.voicePosition(voice).z, 8.f, 1e-5f);
    EXPECT_NEAR(device.voiceGain(voice), 0.125f, 1e-4f);
    // The listener walks up to the sound.
    ears.transform().setPosition(Vec3(0, 1.7f, 7.f));
    world.frames(1);
    EXPECT_NEAR(device.listener().position.z, 7.f, 1e-5f);
    EXPECT_NEAR(device.voiceGain(voice), 1.f, 1e-4f);
}

// OpenAL's own mixing, rendered into memory: the fade and the sides are what a player hears.
class OpenAlMixTest : public ::testing::Test {
  protected:
    static constexpr int kRate = 22050;
    std::unique_ptr<eng::AudioDevice> device;
    std::shared_ptr<const eng::AudioClip> tone;

    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::string error;
        device = eng::openOpenAlLoopbackDevice(kRate, &error);
        if (!device) GTEST_SKIP() << error;
        std::vector<std::int16_t> samples(kRate);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::int16_t(12000 * std::sin(2.0 * 3.14159265 * 440.0 * double(i) / kRate));
        tone = std::make_shared<eng::AudioClip>("tone", kRate, 1, std::move(samples));
        device->setListener({Vec3(0.f), Vec3(0, 0, 1), Vec3(0, 1, 0)});
    }

    // Root mean square of the left and right channels of a sound placed at `at`.
    std::pair<double, double> loudness(Vec3 at) {
        eng::VoiceParams p;
        p.loop = true;
        p.spatial = true;
        p.position = at;
        const eng::VoiceId v = device->play(tone, p);
        std::vector<std::int16_t> mix(2 * 4096);
        device->renderMix(mix.data(), 4096);  // let the mixer settle on the new source
        device->renderMix(mix.data(), 4096);
        device->stop(v);
        double l = 0, r = 0;
        for (std::size_t i = 0; i < mix.size(); i += 2) {
            l += double(mix[i]) * mix[i];
            r += double(mix[i + 1]) * mix[i + 1];
        }
        return {std::sqrt(l / 4096), std::sqrt(r / 4096)};
    }
};

TEST_F(OpenAlMixTest, FarSoundsAreQuieterAndSidesAreWhereTheListenerFaces) {
    const auto near = loudness(Vec3(0, 0, 2));
    const auto far = loudness(Vec3(0, 0, 8));
    ASSERT_GT(near.first + near.second, 100.0) << "the tone is heard at all";
    // 1/(1 + 1) against 1/(1 + 7): a quarter as loud.
    EXPECT_NEAR((far.first + far.second) / (near.first + near.second), 0.25, 0.03);
    const auto right = loudness(Vec3(3, 0, 0));
    EXPECT_GT(right.second, 2.0 * right.first) << "a sound on the right is heard on the right";
    const auto left = loudness(Vec3(-3, 0, 0));
    EXPECT_GT(left.first, 2.0 * left.second);
    // Turned round to face -z, the listener hears the +x sound on its left.
    device->setListener({Vec3(0.f), Vec3(0, 0, -1), Vec3(0, 1, 0)});
    const auto turned = loudness(Vec3(3, 0, 0));
    EXPECT_GT(turned.first, 2.0 * turned.second);
}

}  // namespace
