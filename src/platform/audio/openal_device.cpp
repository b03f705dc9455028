/*
 * Plays clips through OpenAL, either to an output device or into memory through the loopback
 * extension. A clip is uploaded once into a buffer that later plays share, while sources come from
 * a pool of at most kMaxSources and are reused. play() joins a buffer to a source and gives the
 * pair a voice id; update(), stop() and isPlaying() find the source by that id, and tick() gives
 * back the sources whose sound has ended. Calls that touch OpenAL's sources, buffers or listener
 * first make this device's context current, since those calls act on the current context.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/audio/audio_device.hpp"
#include "platform/core/log.hpp"

namespace eng {

namespace {

// Enough for every footstep, slide and chime at once; past it the oldest one-off sound
// gives way.
constexpr std::size_t kMaxSources = 32;

// Takes ownership of the device and context it is given and releases both when destroyed. `render`
// is set just for a loopback device.
class OpenAlDevice final : public AudioDevice {
  public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render = nullptr)
        : m_device(device), m_context(context), m_render(render) {
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        m_name = std::string("OpenAL: ") + (name ? name : "default");
        m_canTellDisconnect = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    }

    ~OpenAlDevice() override {
        alcMakeContextCurrent(m_context);
        for (auto& [id, v] : m_voices)
            alSourceStop(v.source);
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        for (ALuint s : m_sources)
            alDeleteSources(1, &s);
        for (auto& [clip, b] : m_buffers)
            alDeleteBuffers(1, &b.buffer);
        // The context is released before it is destroyed, and the device is closed last because
        // the context belongs to it.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    std::string_view name() const override { return m_name; }

    bool lost() const override {
        // Without the extension a disconnect cannot be detected, so the device reports itself as
        // present.
        if (!m_canTellDisconnect) return false;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(m_device, ALC_CONNECTED, 1, &connected);
        return connected == ALC_FALSE;
    }

    VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override {
        makeCurrent();
        if (!clip || clip->samples().empty()) return kNoVoice;
        const ALuint buffer = bufferFor(clip);
        if (!buffer) return kNoVoice;
        const ALuint source = freeSource();
        if (!source) return kNoVoice;
        alSourcei(source, AL_BUFFER, ALint(buffer));
        apply(source, params);
        alSourcePlay(source);
        // freeSource() starts with tick(0), which clears older errors, so an error seen here comes
        // from setting up this sound and not from an earlier call.
        if (alGetError() != AL_NO_ERROR) {
            Log::warn("audio", "OpenAL could not play " + clip->name());
            // The source has no entry in m_voices, so it stays in the pool as free; only the
            // buffer has to be detached.
            alSourcei(source, AL_BUFFER, 0);
            return kNoVoice;
        }
        const VoiceId id = m_next++;
        m_voices[id] = {source, params.loop};
        return id;
    }

    void update(VoiceId voice, const VoiceParams& params) override {
        makeCurrent();
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        apply(it->second.source, params);
        // Kept beside the source because freeSource() must know which voices are loops when it
        // picks one to cut off.
        it->second.loop = params.loop;
    }

    void stop(VoiceId voice) override {
        makeCurrent();
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        alSourceStop(it->second.source);
        alSourcei(it->second.source, AL_BUFFER, 0);
        m_voices.erase(it);
    }

    bool isPlaying(VoiceId voice) const override {
        makeCurrent();
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        // A sound that ran out answers false here even before tick() removes its entry.
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    void setMasterVolume(float volume) override {
        makeCurrent();
        alListenerf(AL_GAIN, volume);
    }

    void setListener(const ListenerPose& l) override {
        makeCurrent();
        // Directions are flipped as well as the position: the default forward (0, 0, 1) becomes
        // (0, 0, -1), which is straight ahead in OpenAL.
        const Vec3 p = toOpenAl(l.position), f = toOpenAl(l.forward), u = toOpenAl(l.up);
        alListener3f(AL_POSITION, p.x, p.y, p.z);
        const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    bool renderMix(std::int16_t* out, int frames) override {
        // A device opened on a real output has no render function and answers false, leaving `out`
        // untouched.
        if (!m_render || frames <= 0) return false;
        makeCurrent();
        m_render(m_device, out, frames);
        return true;
    }

    void tick(double) override {
        makeCurrent();
        for (auto it = m_voices.begin(); it != m_voices.end();) {
            ALint state = AL_STOPPED;
            alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
            // A source that ran to its end reports AL_STOPPED. Detaching its buffer and erasing
            // the voice makes the source free again; a looping source does not reach this state by
            // itself.
            if (state == AL_STOPPED) {
                alSourcei(it->second.source, AL_BUFFER, 0);
                it = m_voices.erase(it);
            } else {
                ++it;
            }
        }
        // Reads and drops a pending error, so that the next check does not blame an unrelated call
        // for it.
        alGetError();
    }

  private:
    struct Voice {
        ALuint source = 0;
        bool loop = false;
    };
    struct Buffer {
        ALuint buffer = 0;
        std::shared_ptr<const AudioClip> clip;  // kept alive while its buffer exists
    };

    // OpenAL's current context is global to the process; another engine in the same process
    // (tests, a tool) may have made its own current.
    void makeCurrent() const {
        if (alcGetCurrentContext() != m_context) alcMakeContextCurrent(m_context);
    }

    // Our world has z forward with x to the right; OpenAL's has z toward the listener, so z
    // flips on the way in (otherwise left and right would swap).
    static Vec3 toOpenAl(Vec3 v) { return {v.x, v.y, -v.z}; }

    static void apply(ALuint source, const VoiceParams& p) {
        // Sources are reused, so both branches set position, relativity and rolloff; otherwise an
        // interface sound could inherit the place of the footstep that used the source before it.
        if (p.spatial) {
            const Vec3 at = toOpenAl(p.position);
            alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(source, AL_POSITION, at.x, at.y, at.z);
            // OpenAL's reference distance is where the gain is 1. With minDistance 1, rolloff 1
            // and a listener 4 metres away, the gain is 1 / (1 + 3) = 0.25.
            alSourcef(source, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 1e-3f));
            alSourcef(source, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
            alSourcef(source, AL_ROLLOFF_FACTOR, std::max(p.rolloff, 0.f));
        } else {
            // Relative to the listener at offset zero, with no rolloff, the sound moves with the
            // listener and does not fade.
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
        }
        alSourcef(source, AL_GAIN, std::max(0.f, p.volume));
        // OpenAL Soft takes 0 but plain OpenAL 1.1 does not; a tiny pitch holds the sound just as well.
        alSourcef(source, AL_PITCH, std::max(1e-4f, p.pitch));
        alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    }

    // Uploads a clip on its first use and returns the same buffer afterwards; 0 means OpenAL
    // refused it. The cache is keyed by the clip's address, which is sound because the entry also
    // holds the clip: its address cannot pass to another clip while the entry exists. Entries stay
    // until the device is destroyed.
    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = m_buffers.find(clip.get());
        if (it != m_buffers.end()) return it->second.buffer;
        ALuint buffer = 0;
        // Clears any earlier error, so the check below judges this upload alone.
        alGetError();
        alGenBuffers(1, &buffer);
        // OpenAL places mono buffers in the world but plays stereo ones without 3D placement, so a
        // spatial sound needs a mono clip.
        const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        // The size is in bytes, two for each sample: 1000 stereo frames are 2000 samples and 4000
        // bytes.
        alBufferData(buffer, format, clip->samples().data(), ALsizei(clip->samples().size() * 2),
                     ALsizei(clip->sampleRate()));
        if (alGetError() != AL_NO_ERROR) {
            Log::warn("audio", "OpenAL rejected the sound " + clip->name());
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        m_buffers[clip.get()] = {buffer, clip};
        return buffer;
    }

    // Finds a source in three steps: an idle one from the pool, then a new one while the pool has
    // room, then one taken from a running sound. The caller gets a source that no voice refers to.
    ALuint freeSource() {
        // Reclaims sounds that ended since the last frame, so a running one is not cut off while a
        // finished one still holds a source.
        tick(0);
        for (ALuint s : m_sources)
            if (std::none_of(m_voices.begin(), m_voices.end(),
                             [&](const auto& v) { return v.second.source == s; }))
                return s;
        if (m_sources.size() < kMaxSources) {
            ALuint s = 0;
            alGenSources(1, &s);
            // If OpenAL has no more sources to give before the pool reaches its limit, the search
            // goes on to taking over a running one.
            if (alGetError() == AL_NO_ERROR) {
                m_sources.push_back(s);
                return s;
            }
        }
        // All busy: the oldest sound that is not a loop makes way.
        for (auto it = m_voices.begin(); it != m_voices.end(); ++it)
            if (!it->second.loop) {
                const ALuint s = it->second.source;
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
                m_voices.erase(it);
                return s;
            }
        // Every voice is a loop, and loops are not cut off, so the new sound is not played.
        return 0;
    }

    ALCdevice* m_device;
    ALCcontext* m_context;
    LPALCRENDERSAMPLESSOFT m_render = nullptr;
    std::string m_name;
    bool m_canTellDisconnect = false;
    // The pool: grows on demand and shrinks only in the destructor.
    std::vector<ALuint> m_sources;
    std::map<VoiceId, Voice> m_voices;
    std::map<const AudioClip*, Buffer> m_buffers;
    // Starts at 1 because 0 is kNoVoice. Ids count up and m_voices is sorted by them, so walking
    // the map from its start meets the oldest sound first.
    VoiceId m_next = 1;
};

}  // namespace

// Opens a device that renders when renderMix() asks for it. Each failure returns null with its
// reason in `error`, after releasing what was opened up to then.
std::unique_ptr<AudioDevice> openOpenAlLoopbackDevice(int sampleRate, std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<AudioDevice> {
        if (error) *error = why;
        return nullptr;
    };
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return fail("no OpenAL loopback here");
    // Extension functions are fetched by name at run time, so both pointers are checked before
    // use.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return fail("OpenAL's loopback functions are missing");
    ALCdevice* device = open(nullptr);
    if (!device) return fail("no OpenAL loopback device opens");
    // Pairs of key and value, closed by a 0. Stereo and short match the interleaved 16-bit samples
    // renderMix() hands out, and HRTF is turned off so that no headphone filtering colours the
    // mix.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return fail("OpenAL loopback device opened but no context could be made");
    }
    // The distance model belongs to the current context, so it is set after the context is made
    // current.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::make_unique<OpenAlDevice>(device, context, render);
}

std::unique_ptr<AudioDevice> openOpenAlDevice(std::string* error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "no OpenAL output device opens";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // A context that was created but could not be made current still has to be destroyed
        // before its device is closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "OpenAL device opened but no context could be made";
        return nullptr;
    }
    // The same fade as distanceGain(): inverse distance, clamped to each source's range.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::make_unique<OpenAlDevice>(device, context);
}

}  // namespace eng
