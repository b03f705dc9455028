/*
 * Runs the OpenAL audio device on a backend that needs no sound card and checks voices from play
 * to stop, the sharing of a limited set of sources, and two devices open side by side. The
 * remaining tests go through the engine's Audio service: one expects a real device from an engine
 * that is not headless, the other installs a fake output that reports itself lost and expects the
 * service to swap it out during the next frame. A voice id is only asked about on the device or
 * service that returned it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/sound_synth.hpp"
#include "platform/core/log.hpp"
#include "support/world.hpp"

namespace {

// The build machines have no sound card; OpenAL Soft's null backend is a real device that
// mixes into nothing, which is what CI uses.
class OpenAlTest : public ::testing::Test {
  protected:
    // The last argument 0 keeps a value already set in the environment, so these tests can still
    // be run on another driver. OpenAL Soft reads the variable when it initialises, which is why
    // it is set before a test body opens a device.
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 0); }
};

TEST_F(OpenAlTest, PlaysStopsAndReclaimsVoices) {
    std::string error;
    auto device = eng::openOpenAlDevice(&error);
    ASSERT_TRUE(device) << error;
    EXPECT_FALSE(device->silent());
    EXPECT_NE(device->name().find("OpenAL"), std::string_view::npos);
    device->setMasterVolume(0.5f);

    std::shared_ptr<const eng::AudioClip> clip = eng::synthesizeSound("death");
    // The third value is the loop flag. A looping voice cannot run out by itself, so the isPlaying
    // checks do not depend on the clip's length.
    const eng::VoiceId voice = device->play(clip, {1, 1, true});
    ASSERT_NE(voice, eng::kNoVoice);
    EXPECT_TRUE(device->isPlaying(voice));
    device->update(voice, {0.2f, 0.f, true});  // pitch 0 must not be refused
    device->tick(0.016);
    EXPECT_TRUE(device->isPlaying(voice));
    device->stop(voice);
    EXPECT_FALSE(device->isPlaying(voice));

    // More sounds than sources: the oldest one-off sound makes way, loops keep playing.
    const eng::VoiceId loop = device->play(clip, {1, 1, true});
    std::vector<eng::VoiceId> shots;
    // No tick runs between these plays, so a source has to be taken back inside play itself.
    for (int i = 0; i < 40; ++i)
        shots.push_back(device->play(clip, {1, 1, false}));
    for (auto v : shots)
        EXPECT_NE(v, eng::kNoVoice);
    EXPECT_TRUE(device->isPlaying(loop));
    EXPECT_FALSE(device->isPlaying(shots.front()));
    EXPECT_TRUE(device->isPlaying(shots.back()));
    EXPECT_EQ(device->play(nullptr, {}), eng::kNoVoice);
}

TEST_F(OpenAlTest, TheAudioServiceOpensItWhenNotHeadless) {
    test::World world(eng::EngineOptions{.memoryPrefs = true, .headless = false});
    auto& audio = world.engine().service<eng::Audio>();
    // Null means the service did not settle for its silent device. Fixtures that dereference this
    // pointer count on a World built with default options.
    EXPECT_EQ(audio.silentDevice(), nullptr);
    EXPECT_FALSE(audio.device().silent());
    const auto voice = audio.play(audio.clip("jump_1"), {}, "Player", true);
    EXPECT_TRUE(audio.isPlaying(voice));
    world.frames(2);
}

}  // namespace

namespace {

TEST_F(OpenAlTest, TwoDevicesInOneProcessKeepTheirOwnSounds) {
    auto first = eng::openOpenAlDevice();
    ASSERT_TRUE(first);
    std::shared_ptr<const eng::AudioClip> clip = eng::synthesizeSound("death");
    const eng::VoiceId voice = first->play(clip, {1, 1, true});
    ASSERT_NE(voice, eng::kNoVoice);
    auto second = eng::openOpenAlDevice();  // makes its own context current
    ASSERT_TRUE(second);
    // OpenAL calls act on the current context, which now belongs to the second device. The first
    // must select its own again before it queries or stops a voice, or it would address the other
    // device's sources.
    EXPECT_TRUE(first->isPlaying(voice));
    const eng::VoiceId other = second->play(clip, {1, 1, true});
    first->stop(voice);
    EXPECT_FALSE(first->isPlaying(voice));
    EXPECT_TRUE(second->isPlaying(other));
}

// An output that goes away while the game runs.
class UnpluggedDevice final : public eng::AudioDevice {
  public:
    std::string_view name() const override { return "USB headset"; }
    bool lost() const override { return true; }
    eng::VoiceId play(std::shared_ptr<const eng::AudioClip>, const eng::VoiceParams&) override { return 1; }
    void update(eng::VoiceId, const eng::VoiceParams&) override {}
    void stop(eng::VoiceId) override {}
    // Claims that whatever it is asked about is playing, so a voice can only end through the
    // replacement of the device.
    bool isPlaying(eng::VoiceId) const override { return true; }
    void setMasterVolume(float) override {}
    void tick(double) override {}
};

TEST_F(OpenAlTest, ALostOutputIsReplacedAtTheNextFrame) {
    test::World world;
    auto& audio = world.engine().service<eng::Audio>();
    // Set before the swap, so the last check shows that the volume outlives the device it was set
    // on.
    audio.setMasterVolume(0.3f);
    audio.useDevice(std::make_unique<UnpluggedDevice>());
    const auto voice = audio.play(audio.clip("jump_1"), {}, "Player", true);
    EXPECT_TRUE(audio.isPlaying(voice));
    eng::LogCapture log;
    world.frames(1);
    EXPECT_TRUE(log.contains("USB headset was disconnected"));
    EXPECT_NE(audio.device().name(), "USB headset");
    EXPECT_FALSE(audio.isPlaying(voice));
    EXPECT_FLOAT_EQ(audio.masterVolume(), 0.3f);
}

}  // namespace
