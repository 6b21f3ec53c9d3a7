// sdl_audio.h — eng::AudioBackend on SDL2_mixer.
//
// Implements
//   [x] background music: MP3 (and whatever SDL2_mixer decodes), looping or once, pause, resume,
//       volume 0..1 applied at once; the last music file stays loaded, so playing it again does
//       not decode it again
//   [x] effects: MP3 and WAV decoded once per file and kept (Mix_Chunk) while the screen that
//       played them or the next one runs, or while they play; played once or looping on a free
//       channel (more channels are opened when all are busy, up to 256), stopped one by one or
//       all at once; the effects volume applies at once, also to effects already playing
//   [x] the app in the background: music and effects hold, and go on where they were
//   [x] memory short: every decoded effect not playing goes
//   [x] no audio device (CI, a server): the default driver fails to open, so SDL's "dummy" driver
//       is opened instead and logged once; files are still decoded and every call works
//   [x] muted: the dummy driver straight away
// Lacks
//   [ ] per-effect pitch, pan and gain (the interface has none)
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "eng/backend.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace eng::sdl {

class SdlAudio : public AudioBackend {
public:
    // Opens the audio device (the dummy driver when muted or when no device can be opened).
    explicit SdlAudio(bool mute = false);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void playMusic(const std::string& path, bool loop) override;
    void resumeMusic() override;
    void pauseMusic() override;
    void setMusicVolume(float v) override;
    uint32_t playEffect(const std::string& path, bool loop) override;
    void stopEffect(uint32_t id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    // Effects neither the screen just left nor the new one played, and not playing now, go:
    // the spa stage's running water held 1 MB through the rest of the game.
    void screenChanged() override;
    // Music and every channel hold, and go on where they were.
    void setPaused(bool paused) override;
    void releaseIdleEffects() override;

    // True when a device (real or dummy) is open.
    bool isOpen() const { return open_; }
    // SDL's audio driver in use ("pulseaudio", "alsa", "dummy", ...), "" when none.
    const std::string& driverName() const { return driver_; }
    bool usesDummyDriver() const { return driver_ == "dummy"; }

    // What the mixer reports now, for the program's status line and for tests.
    bool isMusicPlaying() const;
    bool isMusicPaused() const;
    // True while setPaused(true) holds music and effects.
    bool isPaused() const { return paused_; }
    // Mixer volumes as 0..1 (what SDL2_mixer applies, in its 128 steps).
    float mixerMusicVolume() const;
    float effectVolume(uint32_t id) const;
    bool isEffectPlaying(uint32_t id) const;
    int playingEffects() const;
    size_t cachedEffects() const { return chunks_.size(); }

private:
    bool openDevice(const char* driver);
    Mix_Chunk* chunkFor(const std::string& path);
    // Frees the effects not playing now that last played on a screen before `screen`.
    void freeEffectsPlayedBefore(uint64_t screen);
    int channelOf(uint32_t id) const;

    bool open_ = false;
    std::string driver_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::string musicBytes_;  // the music's file, which the mixer streams from while it plays
    struct Effect {
        Mix_Chunk* chunk = nullptr;
        uint64_t playedOn = 0;  // the screen (screen_) it last played on
    };
    std::map<std::string, Effect> chunks_;
    uint64_t screen_ = 0;  // screen changes so far
    std::set<std::string> failedMusic_;
    std::set<std::string> failedEffects_;
    std::vector<uint32_t> channelOwner_;  // effect id last started on each channel
    uint32_t nextId_ = 1;
    bool paused_ = false;
    bool pausedMusic_ = false;  // the music was playing when setPaused(true) held it
    int musicVolume_ = 128;
    int effectsVolume_ = 128;
};

}  // namespace eng::sdl
