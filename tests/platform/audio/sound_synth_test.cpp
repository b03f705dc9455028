/*
 * Checks the sounds that are synthesised from a name: listed names must give mono clips within
 * bounds of length and loudness, the names the game needs must be listed, and the same name must
 * give the same samples. The first test walks the list itself, so a newly listed sound is covered
 * at once, while the second notices a name that was dropped.
 */
#include "platform/audio/sound_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

int peak(const eng::AudioClip& c) {
    int top = 0;
    // At int width the lowest 16-bit sample, -32768, still has a magnitude. A clip without samples
    // gives 0.
    for (auto s : c.samples())
        top = std::max(top, std::abs(int(s)));
    return top;
}

TEST(SoundSynth, EveryNamedSoundIsAudibleShortAndEndsQuietly) {
    const auto& names = eng::synthesizedSoundNames();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        auto clip = eng::synthesizeSound(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->channels(), 1) << name;
        EXPECT_EQ(clip->sampleRate(), eng::kSynthSampleRate) << name;
        EXPECT_GT(clip->length(), 0.03) << name;
        EXPECT_LT(clip->length(), 1.5) << name;
        // Loud enough to hear, never clipped flat, and no click at the cut.
        EXPECT_GT(peak(*clip), 32767 * 0.3) << name;
        // 32767 * 0.9 is 29490.3, so with the extra 1 for rounding the highest peak accepted is
        // 29491.
        EXPECT_LE(peak(*clip), 32767 * 0.9 + 1) << name;
        EXPECT_LT(std::abs(int(clip->samples().back())), 200) << name;
    }
}

TEST(SoundSynth, TheGamesSoundsAreAllThere) {
    const auto& names = eng::synthesizedSoundNames();
    for (const char* needed : {"footstep_concrete_1",
                               "footstep_metal_3",
                               "footstep_wood_2",
                               "wallrun_step_1",
                               "jump_1",
                               "jump_2",
                               "double_jump",
                               "wall_jump",
                               "land_1",
                               "land_hard",
                               "fall_impact",
                               "slide_start",
                               "slide_stop",
                               "dash_1",
                               "dash_2",
                               "wall_hang_start",
                               "ledge_grab",
                               "ledge_climb",
                               "ui_click",
                               "pickup_chime",
                               "death"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
}

TEST(SoundSynth, SameNameSameSoundAndVariantsDiffer) {
    auto a = eng::synthesizeSound("footstep_concrete_1");
    auto b = eng::synthesizeSound("footstep_concrete_1");
    auto c = eng::synthesizeSound("footstep_concrete_2");
    ASSERT_TRUE(a && b && c);
    // Compares sample data rather than pointers, so it holds whether or not clips are shared.
    EXPECT_EQ(a->samples(), b->samples());
    EXPECT_NE(a->samples(), c->samples());
    EXPECT_NE(eng::synthesizeSound("dash_1")->samples(), eng::synthesizeSound("dash_2")->samples());
}

TEST(SoundSynth, UnknownNamesGiveNothing) {
    // Shaped like a valid footstep name, so the surface has to be checked too, not just the
    // prefix.
    EXPECT_FALSE(eng::synthesizeSound("footstep_lava_1"));
    EXPECT_FALSE(eng::synthesizeSound(""));
}

}  // namespace
