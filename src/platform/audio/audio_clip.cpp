/*
 * Holds 16-bit mono or stereo samples and converts them from and to WAV bytes. A clip is built
 * either from ready samples or from a function that makes them on first use, with its length given
 * beforehand. loadWav logs what readWav reports, and readWav reads the file and leaves the parsing
 * to fromWav, which walks the chunks first and checks the format before converting samples. toWav
 * writes a clip as plain PCM with one format and one data chunk.
 */
#include "platform/audio/audio_clip.hpp"

#include <cassert>
#include <fstream>
#include <iterator>

#include "platform/core/log.hpp"

namespace eng {

namespace {

// Built byte by byte, low byte first, so the host's byte order does not matter. Each byte is
// widened before its shift: as an int, a top byte of 0x80 or more would run into the sign bit.
std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t read16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// Where asserts are compiled out, bad arguments are replaced: a rate of 0 becomes 1 and 3 channels
// become 1, so the divisor below is 1 or 2.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : m_name(std::move(name)),
      m_sampleRate(sampleRate > 0 ? sampleRate : 1),
      m_channels(channels == 2 ? 2 : 1),
      m_samples(std::move(samples)) {
    assert(sampleRate > 0 && (channels == 1 || channels == 2));
    // A stray half frame would read past the end in the device.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<std::size_t>(m_channels));
    m_frames = m_samples.size() / static_cast<std::size_t>(m_channels);
}

// Nothing is made here; frames must be the number of samples that make will return. Such a clip is
// mono, so frames and samples are the same count.
AudioClip::AudioClip(std::string name, int sampleRate, std::size_t frames, Synthesis make)
    : m_name(std::move(name)),
      m_sampleRate(sampleRate > 0 ? sampleRate : 1),
      m_channels(1),
      m_frames(frames),
      m_make(std::move(make)) {
    assert(sampleRate > 0);
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    // Several threads may ask first at once: one runs the synthesis and the others wait for it. A
    // clip built from samples has no function and keeps what it has.
    std::call_once(m_made, [this] {
        if (!m_make) return;
        m_samples = m_make();
        assert(m_samples.size() == m_frames);
        m_samples.resize(m_frames);  // the length told before holds whatever happens
        // Frees whatever the function had captured, as it will not run again.
        m_make = nullptr;
    });
    return m_samples;
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() < 12 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + 8, 4) != "WAVE")
        return fail("not a RIFF WAVE file");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id(reinterpret_cast<const char*>(bytes.data()) + at, 4);
        const std::size_t size = read32(bytes.data() + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (id == "fmt ") {
            if (size < 16 || available < 16) return fail("format chunk too short");
            const std::uint8_t* f = bytes.data() + body;
            format = read16(f);
            channels = read16(f + 2);
            rate = read32(f + 4);
            blockAlign = read16(f + 12);
            bits = read16(f + 14);
            if (format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format code.
                if (size < 40 || available < 40) return fail("extensible format chunk too short");
                format = read16(f + 24);
            }
            haveFormat = true;
        } else if (id == "data") {
            data = bytes.data() + body;
            // Streaming writers leave the size unknown (0xFFFFFFFF) and cut files are short:
            // take what is there.
            dataSize = size > available ? available : size;
            // The walk ends at the data, so a format chunk has to come before it.
            break;
        }
        // Tested first so that the sum below cannot wrap around on a huge size. A body of 5 bytes
        // moves the walk on by 6.
        if (size > available) break;
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFormat) return fail("no format chunk");
    if (format != kFormatPcm) return fail("not PCM (compressed WAV is not supported)");
    if (channels != 1 && channels != 2) return fail("only mono and stereo are supported");
    if (bits != 8 && bits != 16) return fail("only 8-bit and 16-bit samples are supported");
    if (rate < 1000 || rate > 384000) return fail("implausible sample rate");
    // The block is one frame in bytes: 16-bit stereo must give 4.
    if (blockAlign != channels * bits / 8) return fail("block size does not match the format");
    if (!data) return fail("no data chunk");

    // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    // The checks above have ruled out a division by zero.
    const std::size_t count = dataSize / (bits / 8) / channels * channels;
    if (count == 0) return fail("no samples");
    std::vector<std::int16_t> samples(count);
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] =
            bits == 8 ? std::int16_t((int(data[i]) - 128) * 256) : std::int16_t(read16(data + 2 * i));
    return std::make_shared<AudioClip>(std::move(name), int(rate), int(channels), std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::readWav(const std::string& path, std::string name, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "sound file missing";
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string why;
    auto clip = fromWav(bytes, std::move(name), &why);
    if (!clip && error) *error = "broken sound file (" + why + ")";
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::string& path, std::string name) {
    std::string error;
    auto clip = readWav(path, std::move(name), &error);
    if (!clip) Log::error("audio", path + ": " + error + "; it will not play");
    return clip;
}

std::vector<std::uint8_t> AudioClip::toWav() const {
    std::vector<std::uint8_t> out;
    const std::vector<std::int16_t>& pcm = samples();
    const auto dataBytes = std::uint32_t(pcm.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, then come the samples.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, std::uint16_t(m_channels));
    put32(out, std::uint32_t(m_sampleRate));
    // Bytes a second: 44100 Hz stereo gives 176400.
    put32(out, std::uint32_t(m_sampleRate * m_channels * 2));
    put16(out, std::uint16_t(m_channels * 2));
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (auto s : pcm)
        put16(out, std::uint16_t(s));
    return out;
}

}  // namespace eng
