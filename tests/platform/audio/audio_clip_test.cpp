/*
 * Checks how AudioClip reads and writes WAV data. Small files are put together byte by byte from a
 * description whose defaults are valid, so a test changes just the detail it is about and hands
 * the bytes to fromWav(). Good input is judged by the decoded samples, bad input by an empty
 * result and a fragment of the reason given. The last test goes through real files in a temporary
 * directory and reads the captured log instead.
 */
#include "platform/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/core/log.hpp"
#include "support/world.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first whatever the machine's own byte order, as WAV requires: 16 becomes
// 10 00 00 00 in hex.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// Copies exactly four characters and no terminator, so shorter names need padding, as in "fmt "
// with its space.
void tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(t[i]));
}

// The defaults describe a valid mono 16-bit file of two samples. Tests lean on that: whatever goes
// wrong must come from the field they changed.
struct WavSpec {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    // Added to the correct block size, so any value but 0 makes the header contradict itself.
    int blockAlignDelta = 0;
    // Two little-endian samples: 0x0010 is 16 and 0xFFF0 is -16.
    Bytes data = {0x10, 0x00, 0xF0, 0xFF};
    bool withFormat = true;
    bool withData = true;
    // 0 means the true size is written, so this field cannot ask for a declared size of 0.
    std::uint32_t dataSizeOverride = 0;
    // Copied in as it stands: the test has to supply the chunk's tag, size and any padding itself.
    Bytes extraChunkBeforeData;  // raw chunk bytes
};

Bytes wav(const WavSpec& s) {
    Bytes b;
    tag(b, "RIFF");
    put32(b, 0);  // readers must not trust this
    tag(b, "WAVE");
    if (s.withFormat) {
        tag(b, "fmt ");
        put32(b, 16);
        put16(b, s.format);
        put16(b, s.channels);
        put32(b, s.rate);
        // Bytes per second: 22050 * 1 * 16 / 8 = 44100 with the defaults.
        put32(b, s.rate * s.channels * s.bits / 8);
        // Bytes per frame over all channels: 2 for 16-bit mono, 4 for 16-bit stereo.
        put16(b, std::uint16_t(s.channels * s.bits / 8 + s.blockAlignDelta));
        put16(b, s.bits);
    }
    b.insert(b.end(), s.extraChunkBeforeData.begin(), s.extraChunkBeforeData.end());
    if (s.withData) {
        tag(b, "data");
        // Data of odd length gets no padding byte after it; the chunk is the last in the file.
        put32(b, s.dataSizeOverride ? s.dataSizeOverride : std::uint32_t(s.data.size()));
        b.insert(b.end(), s.data.begin(), s.data.end());
    }
    return b;
}

TEST(AudioClip, WavRoundTripsMonoAndStereo) {
    for (int channels : {1, 2}) {
        // Both ends of the 16-bit range are included to catch clipping or a lost sign. Eight
        // samples make 8 mono frames or 4 stereo ones.
        std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 7, -7, 12345};
        eng::AudioClip original("tone", 44100, channels, samples);
        auto back = eng::AudioClip::fromWav(original.toWav(), "tone");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->channels(), channels);
        EXPECT_EQ(back->sampleRate(), 44100);
        EXPECT_EQ(back->samples(), samples);
        EXPECT_EQ(back->frames(), samples.size() / std::size_t(channels));
        EXPECT_DOUBLE_EQ(back->length(), double(back->frames()) / 44100.0);
    }
}

TEST(AudioClip, EightBitSamplesAreCentredAndWidened) {
    WavSpec s;
    s.bits = 8;
    s.data = {0, 128, 255, 64};
    auto clip = eng::AudioClip::fromWav(wav(s), "eight");
    ASSERT_TRUE(clip);
    // Eight-bit WAV samples are unsigned with silence at 128, so each becomes (value - 128) * 256:
    // 255 gives 127 * 256 = 32512 and 64 gives -16384. The top value therefore stays short of
    // 32767.
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{-32768, 0, 32512, -16384}));
}

TEST(AudioClip, SixteenBitSamplesAreLittleEndianSigned) {
    auto clip = eng::AudioClip::fromWav(wav({}), "sixteen");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{16, -16}));
}

TEST(AudioClip, BrokenOrUnsupportedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Starts from a fresh valid description for every case, so changes cannot leak from one case
    // to the next.
    auto with = [](auto change) {
        WavSpec s;
        change(s);
        return wav(s);
    };
    Bytes notRiff = wav({});
    // Only the first four bytes change, so the tag alone must be enough to refuse the file.
    std::memcpy(notRiff.data(), "RIFX", 4);
    // Reasons are fragments of the message, not its full wording. The text case is 13 bytes long,
    // more than the 12 of a RIFF WAVE header, so it has to fail on its tags and not on its length.
    // Half a sample counts as none and gets the same reason as empty data.
    const Case cases[] = {
        {"empty", {}, "not a RIFF WAVE"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF WAVE"},
        {"big-endian RIFX", notRiff, "not a RIFF WAVE"},
        {"no format", with([](WavSpec& s) { s.withFormat = false; }), "no format chunk"},
        {"IEEE float", with([](WavSpec& s) { s.format = 3; }), "not PCM"},
        {"ADPCM", with([](WavSpec& s) { s.format = 2; }), "not PCM"},
        {"24-bit", with([](WavSpec& s) {
             s.bits = 24;
             // Three bytes are one whole 24-bit sample, which leaves the bit depth as the only
             // thing to object to.
             s.data = {1, 2, 3};
         }),
         "8-bit and 16-bit"},
        {"surround", with([](WavSpec& s) { s.channels = 6; }), "mono and stereo"},
        {"no channels", with([](WavSpec& s) { s.channels = 0; }), "mono and stereo"},
        {"zero rate", with([](WavSpec& s) { s.rate = 0; }), "sample rate"},
        {"bad block size", with([](WavSpec& s) { s.blockAlignDelta = 3; }), "block size"},
        {"no data", with([](WavSpec& s) { s.withData = false; }), "no data chunk"},
        {"empty data", with([](WavSpec& s) { s.data.clear(); }), "no samples"},
        {"half a sample", with([](WavSpec& s) { s.data = {1}; }), "no samples"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(eng::AudioClip::fromWav(c.bytes, "x", &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // A format chunk cut short at the end of the file.
    Bytes cut = wav({});
    // Keeps the 12-byte RIFF header, the 8-byte chunk header and 10 of the 16 format bytes the
    // chunk still declares.
    cut.resize(12 + 8 + 10);
    std::string error;
    EXPECT_FALSE(eng::AudioClip::fromWav(cut, "x", &error));
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
}

TEST(AudioClip, ToleratesWhatRealFilesDo) {
    // An odd-sized chunk before the data is padded to an even size.
    WavSpec padded;
    // The declared size is 3 and leaves out the padding zero. A reader that skipped only 3 bytes
    // would look for the data tag one byte too early.
    padded.extraChunkBeforeData = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    auto clip = eng::AudioClip::fromWav(wav(padded), "padded");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{16, -16}));

    // A data size larger than the file (a cut download, a streaming writer): take what is there.
    WavSpec cut;
    // Added to a 32-bit offset this size would wrap round, so it must be cut to the bytes that
    // remain.
    cut.dataSizeOverride = 0xFFFFFFFFu;
    // Five bytes hold two whole samples; the odd byte at the end is dropped.
    cut.data = {1, 0, 2, 0, 3};
    clip = eng::AudioClip::fromWav(wav(cut), "cut");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{1, 2}));

    // Stereo with an odd number of samples drops the half frame.
    WavSpec stereo;
    stereo.channels = 2;
    stereo.data = {1, 0, 2, 0, 3, 0};
    clip = eng::AudioClip::fromWav(wav(stereo), "stereo");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 1u);
}

TEST(AudioClip, ExtensibleFormatWithPcmIsAccepted) {
    Bytes b;
    tag(b, "RIFF");
    put32(b, 0);
    tag(b, "WAVE");
    tag(b, "fmt ");
    // 40 bytes: the 16 basic ones, 2 for the extension size and the 22 of the extension.
    put32(b, 40);
    // The extensible format tag. It says nothing about the coding itself, which is read from the
    // sub-format further down.
    put16(b, 0xFFFE);
    put16(b, 1);
    put32(b, 8000);
    put32(b, 16000);
    put16(b, 2);
    put16(b, 16);
    put16(b, 22);  // extension size
    put16(b, 16);  // valid bits
    put32(b, 4);   // channel mask
    put16(b, 1);   // sub-format: PCM, then the rest of the GUID
    // The registered PCM GUID is not all zeros here, so this file passes only if the reader goes
    // by the first two bytes of the sub-format.
    for (int i = 0; i < 14; ++i)
        b.push_back(0);
    tag(b, "data");
    put32(b, 2);
    put16(b, 0x1234);
    auto clip = eng::AudioClip::fromWav(b, "ext");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), (std::vector<std::int16_t>{0x1234}));
}

TEST(AudioClip, LoadingAMissingOrBrokenFileIsLoggedAndGivesNothing) {
    test::TempDir dir;
    {
        // Captured inside its own block, so the messages of one case cannot satisfy the checks of
        // another.
        eng::LogCapture log;
        EXPECT_FALSE(eng::AudioClip::loadWav(dir.file("absent.wav"), "absent"));
        EXPECT_TRUE(log.contains("absent.wav: sound file missing; it will not play"));
    }
    {
        dir.write("broken.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
        eng::LogCapture log;
        EXPECT_FALSE(eng::AudioClip::loadWav(dir.file("broken.wav"), "broken"));
        EXPECT_TRUE(log.contains("broken.wav: broken sound file (not a RIFF WAVE file); it will not play"));
        EXPECT_EQ(log.count(eng::LogLevel::Error), 1);
    }
    {
        eng::AudioClip clip("ok", 22050, 1, {1, 2, 3});
        const auto bytes = clip.toWav();
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before loadWav() opens it.
        std::ofstream(dir.file("ok.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto loaded = eng::AudioClip::loadWav(dir.file("ok.wav"), "ok");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->name(), "ok");
        EXPECT_EQ(loaded->samples(), clip.samples());
    }
}

}  // namespace
