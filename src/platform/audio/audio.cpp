/*
 * Routes sound to one replaceable output device and keeps a library of clips by name. Callers look
 * up a clip, play it and hold the returned voice for later updates and stops. The voice carries
 * the generation of the device it started on, and each device change raises that number, so old
 * voices no longer reach the new device. Volume and listener are kept here as well and handed to
 * each new device. beginFrame replaces a lost device before it ticks the one in use.
 */
#include "platform/audio/audio.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/sound_synth.hpp"
#include "platform/core/log.hpp"

namespace eng {

namespace {
constexpr std::string_view kChannel = "audio";
}

Audio::Audio(Engine& engine) : m_engine(engine) {
    const char* choice = std::getenv("PARKOUR_AUDIO");
    const std::string_view wanted = choice ? choice : "";
    // The variable wins over headless: "openal" tries for a real output even then, while an unset
    // or unknown value leaves the choice to the headless option.
    if (wanted == "silent" || (wanted != "openal" && engine.options().headless))
        useSilentDevice();
    else
        openOutputDevice();
}

Audio::~Audio() = default;

SilentAudioDevice* Audio::silentDevice() {
    return dynamic_cast<SilentAudioDevice*>(m_device.get());
}

void Audio::useDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) {
        useSilentDevice();
        return;
    }
    m_device = std::move(device);
    // Ids from the old device could coincide with ids of the new one; the new generation makes the
    // voices holding them stale.
    ++m_generation;
    m_device->setMasterVolume(m_masterVolume);
    m_device->setListener(m_listener);
}

void Audio::useSilentDevice() {
    useDevice(std::make_unique<SilentAudioDevice>([this] { return m_engine.time().time(); }));
}

bool Audio::openOutputDevice() {
    std::string error;
    auto device = openOpenAlDevice(&error);
    if (!device) {
        Log::info(kChannel, error + "; sound goes to the silent device");
        useSilentDevice();
        return false;
    }
    Log::info(kChannel, "sound output: " + std::string(device->name()));
    useDevice(std::move(device));
    return true;
}

void Audio::setMasterVolume(float volume) {
    // An infinite or NaN volume is ignored and the last good one stays.
    if (!std::isfinite(volume)) return;
    m_masterVolume = clamp01(volume);
    m_device->setMasterVolume(m_masterVolume);
}

void Audio::setListener(const ListenerPose& listener) {
    m_listener = listener;
    m_device->setListener(listener);
}

std::shared_ptr<const AudioClip> Audio::clip(std::string_view name) {
    if (name.empty()) return nullptr;
    // The key is the name as asked for, so "jump" and "jump.wav" are separate entries though both
    // look for jump.wav. A hit may be null, for a name that was missing before.
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second;

    std::shared_ptr<const AudioClip> found;
    const std::string base(name.ends_with(".wav") ? name.substr(0, name.size() - 4) : name);
    const std::string path = m_engine.assetPath("sounds/" + base + ".wav");
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string error;
        found = AudioClip::readWav(path, std::string(name), &error);
        if (!found) {
            auto builtIn = synthesizeSound(base);
            Log::error(kChannel, path + ": " + error +
                                     (builtIn ? "; the built-in sound of that name plays instead"
                                              : "; it will not play"));
            found = std::move(builtIn);
        }
    } else {
        found = synthesizeSound(base);
        if (!found)
            Log::warn(kChannel, "no sound named \"" + std::string(name) + "\" (no " + path +
                                    " and no built-in sound of that name); it will not play");
    }
    // Remembered even when missing, so the log says it once.
    m_clips.emplace(std::string(name), found);
    return found;
}

void Audio::addClip(std::shared_ptr<const AudioClip> clip) {
    if (!clip) return;
    // This also replaces a remembered miss. Whoever still holds the former clip keeps it alive.
    m_clips[clip->name()] = std::move(clip);
}

Audio::Voice Audio::play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                         std::string_view by, bool oneShot) {
    if (!clip) return {};
    // Traced before the device is asked, so the event is written whatever voice the device
    // returns.
    if (m_engine.trace().enabled())
        m_engine.trace().event("sound", {{"clip", clip->name()},
                                         {"object", std::string(by)},
                                         {"pitch", double(params.pitch)},
                                         {"volume", double(params.volume)},
                                         {"loop", params.loop},
                                         {"oneShot", oneShot},
                                         {"spatial", params.spatial}});
    return {m_device->play(clip, params), m_generation};
}

void Audio::update(Voice voice, const VoiceParams& params) {
    if (voice.generation == m_generation) m_device->update(voice.id, params);
}

void Audio::stop(Voice voice) {
    if (voice.generation == m_generation) m_device->stop(voice.id);
}

bool Audio::isPlaying(Voice voice) const {
    // kNoVoice needs its own test, since play pairs whatever id the device returns with the
    // current generation.
    return voice.id != kNoVoice && voice.generation == m_generation && m_device->isPlaying(voice.id);
}

void Audio::beginFrame() {
    if (m_device->lost()) {
        // Sounds already playing are gone with the device; new ones go to the new default
        // output, or to the silent device.
        Log::warn(kChannel, std::string(m_device->name()) + " was disconnected");
        // Whether or not an output opens, a device is in place afterwards, so the tick below goes
        // to the replacement.
        openOutputDevice();
    }
    m_device->tick(m_engine.time().unscaledDeltaTime());
}

}  // namespace eng
