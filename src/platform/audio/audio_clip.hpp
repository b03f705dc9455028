#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace eng {

// A sound in memory: 16-bit signed PCM, interleaved when stereo. Clips are shared
// (std::shared_ptr<const AudioClip>) and never change once made.
class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);
    // A mono clip of `frames` frames whose samples are made by `make` the first time they are
    // asked for: a silent device (a headless run) needs only the clip's length, so no sound is
    // worked out that nobody will hear. `make` gives `frames` samples.
    using Synthesis = std::function<std::vector<std::int16_t>()>;
    AudioClip(std::string name, int sampleRate, std::size_t frames, Synthesis make);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return m_name; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::size_t frames() const { return m_frames; }
    double length() const { return double(frames()) / double(m_sampleRate); }
    const std::vector<std::int16_t>& samples() const;

    // PCM WAV, 8 or 16 bits, mono or stereo. Null, with the reason in `error`, for anything
    // else or a broken file.
    static std::shared_ptr<AudioClip> fromWav(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string* error = nullptr);
    // Reads a WAV file; a missing or broken one is logged and gives null.
    static std::shared_ptr<AudioClip> loadWav(const std::string& path, std::string name);
    // The same without the log line: null with the reason in `error`.
    static std::shared_ptr<AudioClip> readWav(const std::string& path, std::string name, std::string* error);

    // The clip as a 16-bit PCM WAV file (for tools and tests).
    std::vector<std::uint8_t> toWav() const;

  private:
    std::string m_name;
    int m_sampleRate;
    int m_channels;
    std::size_t m_frames;
    mutable Synthesis m_make;  // until the samples are made
    mutable std::once_flag m_made;
    mutable std::vector<std::int16_t> m_samples;
};

}  // namespace eng
