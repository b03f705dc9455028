/*
 * Exercises the AudioSource component inside a test world whose audio service records sounds
 * instead of playing them. A test adds a source to an object, sets its public fields, plays or
 * stops it, and lets frames pass where time matters. Results are read from two places: the
 * source's own isPlaying(), and the silent device, which lists plays in order and counts the
 * voices still active.
 */
#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/registry.hpp"
#include "support/world.hpp"

namespace {

class AudioSourceTest : public ::testing::Test {
  protected:
    test::World world;
    // Taken from the world's engine, so world has to stay declared first.
    eng::Audio& audio = world.engine().service<eng::Audio>();
    const std::vector<eng::SilentAudioDevice::Play>& plays() { return audio.silentDevice()->plays(); }

    eng::AudioSource& source(const char* clip, bool playOnAwake = false) {
        auto& obj = world.object("Speaker");
        auto& s = obj.addComponent<eng::AudioSource>();
        s.clip = clip;
        // Sources play on awake unless told otherwise, as the first test relies on. Turning it off
        // here leaves only the plays a test asks for in the record.
        s.playOnAwake = playOnAwake;
        return s;
    }
};

TEST_F(AudioSourceTest, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
    auto& obj = world.object("Ambience");
    // Inactive while the source is added, so its clip is set before it is first enabled.
    obj.setActive(false);
    auto& s = obj.addComponent<eng::AudioSource>();
    s.clip = "checkpoint";
    EXPECT_TRUE(plays().empty());
    obj.setActive(true);
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].clip, "checkpoint");
    EXPECT_TRUE(s.isPlaying());
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    // Enabling again is a new play with a record of its own, not a resumed one.
    s.setEnabled(true);
    EXPECT_EQ(plays().size(), 2u);
}

TEST_F(AudioSourceTest, PlayRestartsTheMainSoundAndOneShotsPlayOnTop) {
    auto& s = source("slide_start");
    s.play();
    s.play();
    EXPECT_EQ(audio.silentDevice()->activeVoices(), 1u);  // restarted, not doubled
    s.pitch = 1.3f;
    s.volume = 0.5f;
    s.playOneShot("jump_1", 0.5f);
    s.playOneShot("jump_2");
    EXPECT_EQ(audio.silentDevice()->activeVoices(), 3u);
    // Two restarts of the main sound, then the two one-shots at indices 2 and 3. One-shots take
    // the source's pitch and multiply its volume by their own scale: 0.5 * 0.5 = 0.25, and 0.5
    // where no scale is given.
    ASSERT_EQ(plays().size(), 4u);
    EXPECT_EQ(plays()[2].clip, "jump_1");
    EXPECT_FLOAT_EQ(plays()[2].pitch, 1.3f);
    EXPECT_FLOAT_EQ(plays()[2].volume, 0.25f);
    EXPECT_FLOAT_EQ(plays()[3].volume, 0.5f);
    // Ends the one-shots along with the main sound, as the count of 0 voices shows.
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.silentDevice()->activeVoices(), 0u);
}

TEST_F(AudioSourceTest, SoundsEndOnTheirOwnAndWithTheirObject) {
    auto& s = source("ui_click");
    s.play();
    EXPECT_TRUE(s.isPlaying());
    world.frames(10);  // the click is 60 ms
    EXPECT_FALSE(s.isPlaying());

    s.loop = true;
    s.play();
    world.frames(120);
    EXPECT_TRUE(s.isPlaying());
    world.scene().destroy(s.gameObject());
    // The count is taken a frame after destroy(), which gives the removal time to be carried out.
    world.frames(1);
    EXPECT_EQ(audio.silentDevice()->activeVoices(), 0u);
}

TEST_F(AudioSourceTest, ChangedFieldsReachThePlayingSoundOnceAFrame) {
    auto& s = source("death");
    s.play();
    s.pitch = 0.f;  // the game pausing sets pitch = time scale = 0
    // At normal pitch 80 frames are enough to finish this sound, as the end of the test shows.
    // Still playing after 120 means the field written directly did reach the voice.
    world.frames(120);
    EXPECT_TRUE(s.isPlaying());  // held, not finished
    s.setPitch(1.f);
    world.frames(80);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, MissingClipsAreLoggedAndPlayNothing) {
    eng::LogCapture log;
    auto& s = source("no_such_sound");
    s.play();
    s.playOneShot("also_missing");
    // A null clip passed as an object must be as harmless as a name that is not found.
    s.playOneShot(std::shared_ptr<const eng::AudioClip>());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(plays().empty());
    EXPECT_TRUE(log.contains("no_such_sound"));
    EXPECT_TRUE(log.contains("also_missing"));

    auto& silent = source("");
    silent.playOnAwake = true;
    silent.play();
    EXPECT_TRUE(plays().empty());
}

TEST_F(AudioSourceTest, MuteAndVolumeAreApplied) {
    auto& s = source("pickup_chime");
    s.mute = true;
    s.play();
    s.volume = 3.f;  // clamped
    s.mute = false;
    s.playOneShot("ui_click");
    // Entries keep the volume from the moment of the play: the first stays 0 although mute is
    // lifted later, and a muted play is still recorded.
    ASSERT_EQ(plays().size(), 2u);
    EXPECT_FLOAT_EQ(plays()[0].volume, 0.f);
    EXPECT_FLOAT_EQ(plays()[1].volume, 1.f);
}

TEST_F(AudioSourceTest, ClipsMadeInCodeCanBeSet) {
    auto& s = source("");
    // 800 samples at 8000 Hz last 0.1 s. The source takes over the clip's name, which the next
    // line checks.
    s.setClip(std::make_shared<eng::AudioClip>("beep", 8000, 1, std::vector<std::int16_t>(800, 100)));
    EXPECT_EQ(s.clip, "beep");
    s.play();
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].clip, "beep");
}

TEST_F(AudioSourceTest, SceneDataCanCreateAndDriveIt) {
    EXPECT_TRUE(eng::ComponentRegistry::instance().has("AudioSource"));
    auto& obj = world.object("Trigger");
    auto* c = obj.addComponent("AudioSource");
    ASSERT_NE(c, nullptr);
    // Adding by type name gives back a general component pointer, so the cast also proves that the
    // right type was made.
    auto* s = dynamic_cast<eng::AudioSource*>(c);
    ASSERT_NE(s, nullptr);
    s->clip = "pickup_chime";
    ASSERT_TRUE(eng::invokeMethod(obj, "AudioSource.Play", {}));
    EXPECT_TRUE(s->isPlaying());
    ASSERT_TRUE(eng::invokeMethod(obj, "AudioSource.Stop", {}));
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
