/*
 * Tests sound playback at three levels: the silent device that only keeps time and records, the
 * Audio service on top of it, and the lookup of clips by name. The device is ticked by hand, while
 * the service is moved on by running frames of a test world. Plays made through the service end up
 * in the device's record and in the engine's trace, which is where the tests look. Clip lookup
 * prefers a sound file in the assets directory and falls back to a synthesised sound.
 */
#include "platform/audio/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/sound_synth.hpp"
#include "platform/core/log.hpp"
#include "support/world.hpp"

namespace {

std::shared_ptr<const eng::AudioClip> clipOf(double seconds, const char* name = "test") {
    // At 1000 Hz a sample lasts a millisecond, so 0.5 s is 500 samples. Their values are zero
    // because only the length matters here.
    return std::make_shared<eng::AudioClip>(name, 1000, 1,
                                            std::vector<std::int16_t>(std::size_t(seconds * 1000), 0));
}

TEST(SilentAudioDevice, KeepsTimeForEachVoiceAtItsPitch) {
    eng::SilentAudioDevice device;
    const auto half = clipOf(0.5);
    // The braces hold volume, pitch and loop, in that order.
    const eng::VoiceId normal = device.play(half, {1, 1, false});
    const eng::VoiceId fast = device.play(half, {1, 2, false});
    const eng::VoiceId held = device.play(half, {1, 0, false});
    const eng::VoiceId looped = device.play(half, {1, 1, true});
    // Half a second at pitch 2 lasts 0.25 s, so the checks sit just before and just after that, at
    // 0.24 s and 0.26 s.
    device.tick(0.24);
    EXPECT_TRUE(device.isPlaying(fast));
    device.tick(0.02);
    EXPECT_FALSE(device.isPlaying(fast));
    EXPECT_TRUE(device.isPlaying(normal));
    // Brings the total to 0.51 s, just past the end of the sound at normal pitch.
    device.tick(0.25);
    EXPECT_FALSE(device.isPlaying(normal));
    device.tick(100);
    EXPECT_TRUE(device.isPlaying(held));  // pitch 0 holds the sound where it is
    EXPECT_TRUE(device.isPlaying(looped));
    // The held voice has not moved at all, so it still needs its full 0.5 s from here.
    device.update(held, {1, 1, false});
    device.tick(0.6);
    EXPECT_FALSE(device.isPlaying(held));
    device.stop(looped);
    EXPECT_FALSE(device.isPlaying(looped));
    EXPECT_EQ(device.activeVoices(), 0u);
    EXPECT_EQ(device.play(nullptr, {}), eng::kNoVoice);
    // Four voices were started; the null clip left no entry.
    EXPECT_EQ(device.plays().size(), 4u);
}

class AudioTest : public ::testing::Test {
  protected:
    test::World world;
    eng::Audio& audio = world.engine().service<eng::Audio>();
};

TEST_F(AudioTest, HeadlessEnginesUseTheSilentRecorder) {
    ASSERT_NE(audio.silentDevice(), nullptr);
    EXPECT_TRUE(audio.device().silent());
}

TEST_F(AudioTest, MasterVolumeIsClampedAndReachesTheDevice) {
    struct Case {
        float set, expected;
    };
    // The order matters. NaN skips the reset below and so meets the 1 left by the case before it,
    // and 0.25 comes last because the check on the new device expects it.
    const Case cases[] = {{0.5f, 0.5f}, {0.f, 0.f}, {1.f, 1.f},    {-0.2f, 0.f},
                          {3.f, 1.f},   {NAN, 1.f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        // Starting from full volume shows up a call that was ignored: it would leave 1 where 0.5
        // or 0 is expected.
        if (!std::isnan(c.set)) audio.setMasterVolume(1.f);
        audio.setMasterVolume(c.set);
        EXPECT_FLOAT_EQ(audio.masterVolume(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(audio.silentDevice()->masterVolume(), c.expected) << c.set;
    }
    // A new device gets the current volume.
    audio.useSilentDevice();
    EXPECT_FLOAT_EQ(audio.silentDevice()->masterVolume(), 0.25f);
}

TEST_F(AudioTest, PlaysAreRecordedWithTheEngineTime) {
    // Moves the engine clock well away from zero, so a play stamped with no time would be noticed.
    world.frames(30);
    auto clip = audio.clip("ui_click");
    ASSERT_TRUE(clip);
    audio.setMasterVolume(0.5f);
    audio.play(clip, {0.8f, 1.25f, false}, "Button", true);
    const auto& plays = audio.silentDevice()->plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "ui_click");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.25f);
    // The master volume is recorded beside the voice's own 0.8, not multiplied into it.
    EXPECT_FLOAT_EQ(plays[0].masterVolume, 0.5f);
    EXPECT_NEAR(plays[0].time, world.engine().time().time(), 1e-9);
    EXPECT_GT(plays[0].time, 0.4);
}

TEST_F(AudioTest, VoicesRunOutInRealTimeAndGoStaleOnADeviceChange) {
    const auto voice = audio.play(clipOf(0.1), {}, "x", false);
    EXPECT_TRUE(audio.isPlaying(voice));
    world.frames(3);
    EXPECT_TRUE(audio.isPlaying(voice));
    // Real time, not scaled: a paused game's menu sounds still finish.
    world.engine().time().setPaused(true);
    // Three frames fit within the 0.1 s clip, seven do not. The last four run while the game is
    // paused, so only real time can have ended the sound.
    world.frames(4);
    EXPECT_FALSE(audio.isPlaying(voice));

    // A looped sound does not run out by itself, so its end below can only come from the change of
    // device.
    const auto looped = audio.play(clipOf(0.1), {1, 1, true}, "x", false);
    audio.useSilentDevice();
    // Started on the new device to show that the old voice's id is not mistaken for this one,
    // neither when asked about nor when stopped.
    const auto fresh = audio.play(clipOf(1), {}, "x", false);
    EXPECT_FALSE(audio.isPlaying(looped));
    EXPECT_TRUE(audio.isPlaying(fresh));
    audio.stop(looped);  // harmless: belongs to the old device
    EXPECT_TRUE(audio.isPlaying(fresh));
}

TEST_F(AudioTest, EverySoundPlayedIsATraceLine) {
    std::vector<std::string> lines;
    world.engine().trace().addListener([&](const std::string& line) { lines.push_back(line); });
    audio.play(audio.clip("jump_1"), {0.5f, 1.5f, false}, "Player", true);
    audio.play(nullptr, {}, "Player", true);  // nothing to play: no line
    ASSERT_EQ(lines.size(), 1u);
    // The line is matched by fragments, so the order of its fields is left open.
    EXPECT_NE(lines[0].find("\"sound\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"clip\":\"jump_1\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"object\":\"Player\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"pitch\":1.5"), std::string::npos) << lines[0];
}

TEST(AudioClips, FilesOverrideSynthesisAndBadOnesAreLoggedOnce) {
    // Declared before the world, so the directory is removed only after the engine that reads from
    // it is gone.
    test::TempDir assets;
    std::filesystem::create_directories(assets.file("sounds"));
    // Three samples that are easy to tell from a synthesised sound, which shows whether the file
    // was used.
    const eng::AudioClip own("own", 8000, 1, {5, 6, 7});
    const auto bytes = own.toWav();
    for (const char* name : {"sounds/jump_1.wav", "sounds/custom.wav"})
        std::ofstream(assets.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // This name also has a built-in sound to fall back on; broken_only does not, so the same kind
    // of damage ends in no clip at all.
    assets.write("sounds/dash_1.wav", "not a wav at all");
    assets.write("sounds/broken_only.wav", "RIFF");

    test::World world(eng::EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    auto& audio = world.engine().service<eng::Audio>();
    // Created after the world, so messages from the engine's start are not among the lines counted
    // below.
    eng::LogCapture log;

    auto jump = audio.clip("jump_1");  // a file of that name wins over the synthesised one
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->samples(), own.samples());
    EXPECT_EQ(jump->name(), "jump_1");
    // A name may carry its extension and still finds the file.
    auto custom = audio.clip("custom.wav");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->samples(), own.samples());

    auto dash = audio.clip("dash_1");  // broken file: logged, and the built-in sound plays
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->samples(), eng::synthesizeSound("dash_1")->samples());
    EXPECT_TRUE(log.contains("dash_1.wav: broken sound file (not a RIFF WAVE file); the built-in sound"));

    EXPECT_FALSE(audio.clip("broken_only"));
    EXPECT_TRUE(log.contains("broken_only.wav: broken sound file (not a RIFF WAVE file); it will not play"));
    EXPECT_FALSE(audio.clip("no_such_sound"));
    // Asked twice on purpose: the second miss must stay quiet, or a sound wanted every frame would
    // flood the log.
    EXPECT_FALSE(audio.clip("no_such_sound"));
    int mentions = 0;
    for (const auto& l : log.lines())
        mentions += l.message.find("no_such_sound") != std::string::npos;
    EXPECT_EQ(mentions, 1);

    const int before = int(log.lines().size());
    EXPECT_FALSE(audio.clip(""));
    EXPECT_EQ(int(log.lines().size()), before);

    // Same name, same clip object (so a device uploads it once).
    EXPECT_EQ(audio.clip("pickup_chime"), audio.clip("pickup_chime"));
    // The name has already been looked up, so this also shows that an added clip replaces one
    // handed out before.
    audio.addClip(std::make_shared<eng::AudioClip>("pickup_chime", 8000, 1, std::vector<std::int16_t>{1}));
    EXPECT_EQ(audio.clip("pickup_chime")->frames(), 1u);
}

}  // namespace
