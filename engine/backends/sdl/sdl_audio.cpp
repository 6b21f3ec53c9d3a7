// sdl_audio.cpp — eng::AudioBackend on SDL2_mixer (see sdl_audio.h).
#include "sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "eng/files.h"
#include "eng/log.h"

namespace eng::sdl {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// Plays one music track and many short effects through SDL2_mixer. The constructor opens a device,
// falling back to the dummy driver, and the other calls do nothing useful unless open_ was set
// there. Music is streamed from bytes the object keeps, while effects are decoded whole into a
// cache keyed by path and stamped with the screen that last played them. A started effect gets an
// id, stored in channelOwner_ under its mixer channel, and later calls find the channel by
// searching for that id. That vector must stay as long as the mixer's channel list.
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;
// SDL's dummy driver sleeps a whole buffer at a time, and closing it waits for that sleep: with
// a short buffer a muted run (headless) does not spend its last 25-50 ms waiting to stop.
constexpr int kDummyChunkSize = 128;
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 256;

// 0..1 (anything else clamped, NaN silent) to SDL2_mixer's 0..128.
int toMixerVolume(float v) {
    // Written as a negated test so that NaN, for which each comparison is false, lands here too.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return MIX_MAX_VOLUME;
    // Rounds to the nearest step: 0.5 gives 64, while 0.003 gives 0.384 and so 0.
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Device
//------------------------------------------------------------------------------------------------

SdlAudio::SdlAudio(bool mute) {
    std::string reason;
    if (!mute) {
        // The text is copied at once because the dummy attempt below can replace SDL's current
        // error.
        if (!openDevice(nullptr)) reason = SDL_GetError();
    }
    if (!open_) {
        if (openDevice("dummy")) {
            // Said once per run: every later start would only repeat it.
            static bool told = false;
            if (!mute && !told) {
                logTag("sdl", "no audio device (%s); using SDL's dummy audio driver, sounds are "
                       "decoded but not heard", reason.c_str());
                told = true;
            }
        } else {
            logTag("sdl", "cannot open any audio driver: %s", SDL_GetError());
        }
    }
    if (open_) {
        Mix_AllocateChannels(kFirstChannels);
        channelOwner_.assign(kFirstChannels, 0);
        // Volumes are kept in mixer units even while nothing is open, so they can be applied as
        // soon as a device is.
        Mix_Volume(-1, effectsVolume_);
        Mix_VolumeMusic(musicVolume_);
    }
}

SdlAudio::~SdlAudio() {
    // A failed openDevice has already undone its own steps, so there is nothing to close.
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Music and chunks are freed while the mixer is still open. musicBytes_ is a member and
    // outlives this body, so the stream never loses its source early.
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, effect] : chunks_) Mix_FreeChunk(effect.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::openDevice(const char* driver) {
    // A named driver must win over the environment, which named the one that just failed.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The override is needed only during the init call; resetting it keeps the forced driver from
    // sticking to later audio starts.
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) return false;
    Mix_Init(MIX_INIT_MP3);
    const bool dummy = driver && std::string(driver) == "dummy";
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, dummy ? kDummyChunkSize : kChunkSize) != 0) {
        // Closing down may change the error, so the reason is saved first and put back for the
        // constructor to log.
        const std::string reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", reason.c_str());
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    open_ = true;
    return true;
}

//------------------------------------------------------------------------------------------------
// Music
//------------------------------------------------------------------------------------------------

void SdlAudio::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    // The same path again skips loading and goes straight to Mix_PlayMusic, which starts the track
    // over.
    if (!music_ || musicPath_ != path) {
        // This must precede readResource, which refills musicBytes_, the buffer the old track is
        // still streaming from.
        if (music_) Mix_FreeMusic(music_);  // halts it first
        music_ = nullptr;
        // The mixer streams music from its bytes while it plays, so they stay with it.
        std::string why;
        if (readResource(path, &musicBytes_, &why)) {
            SDL_RWops* rw = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
            music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
            if (!music_) why = Mix_GetError();
        }
        // Left empty after a failure, so the next request for this path tries the file again.
        musicPath_ = music_ ? path : "";
        if (!music_) {
            musicBytes_.clear();
            // insert reports true only for a new path, so a missing track is logged once however
            // often it is asked for.
            if (failedMusic_.insert(path).second) {
                logTag("sdl", "cannot load music %s: %s", path.c_str(), why.c_str());
            }
            return;
        }
    }
    // SDL2_mixer counts "once" as 1; -1 loops until stopped.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        logTag("sdl", "cannot play music %s: %s", path.c_str(), Mix_GetError());
    }
    Mix_VolumeMusic(musicVolume_);
}

void SdlAudio::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlAudio::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudio::setMusicVolume(float v) {
    musicVolume_ = toMixerVolume(v);
    if (open_) Mix_VolumeMusic(musicVolume_);
}

// The mixer counts paused music as playing, so both states have to be asked to tell the two apart.
bool SdlAudio::isMusicPlaying() const { return open_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

bool SdlAudio::isMusicPaused() const { return open_ && Mix_PlayingMusic() && Mix_PausedMusic(); }

float SdlAudio::mixerMusicVolume() const {
    // A volume of -1 only queries the mixer and changes nothing.
    return open_ ? static_cast<float>(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME : 0.0f;
}

//------------------------------------------------------------------------------------------------
// Effects
//------------------------------------------------------------------------------------------------

Mix_Chunk* SdlAudio::chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) {
        // Each use renews the stamp, which keeps an effect that is still wanted in the cache
        // across screen changes.
        it->second.playedOn = screen_;
        return it->second.chunk;
    }
    // Unlike music, an effect that failed once is not tried again during this object's life.
    if (failedEffects_.count(path)) return nullptr;
    // MP3 and WAV alike: SDL2_mixer decodes the whole file into memory once.
    std::string bytes, why;
    Mix_Chunk* chunk = nullptr;
    if (readResource(path, &bytes, &why)) {
        // A local buffer is enough here because decoding finishes before the call returns; the
        // final 1 makes the mixer free the reader.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) why = Mix_GetError();
    }
    if (!chunk) {
        logTag("sdl", "cannot load sound %s: %s", path.c_str(), why.c_str());
        failedEffects_.insert(path);
        return nullptr;
    }
    chunks_[path] = Effect{chunk, screen_};
    return chunk;
}

void SdlAudio::screenChanged() {
    ++screen_;
    // An effect last played on screen 3 survives the change to 4, where the limit is 3, and goes
    // at the change to 5, where the limit is 4, unless it is playing.
    freeEffectsPlayedBefore(screen_ - 1);
}

// No real stamp reaches the largest value, so only the playing test decides what stays.
void SdlAudio::releaseIdleEffects() { freeEffectsPlayedBefore(UINT64_MAX); }

void SdlAudio::freeEffectsPlayedBefore(uint64_t screen) {
    // Freeing a chunk would halt the channels playing it.
    std::set<const Mix_Chunk*> playing;
    for (size_t c = 0; open_ && c < channelOwner_.size(); ++c) {
        const int channel = static_cast<int>(c);
        // Mix_GetChunk can still name a chunk that has finished, so it is asked only for active
        // channels. Paused channels count as active, so effects held by setPaused are kept.
        if (Mix_Playing(channel)) playing.insert(Mix_GetChunk(channel));
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.playedOn < screen && !playing.count(it->second.chunk)) {
            Mix_FreeChunk(it->second.chunk);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlAudio::setPaused(bool paused) {
    // Ignoring a repeated request matters: a second pause would find the music already paused and
    // clear pausedMusic_, and it would then not resume.
    if (!open_ || paused == paused_) return;
    paused_ = paused;
    // Music the game paused itself stays paused when the app comes back.
    if (paused) {
        pausedMusic_ = Mix_PlayingMusic() && !Mix_PausedMusic();
        if (pausedMusic_) Mix_PauseMusic();
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
        if (pausedMusic_) Mix_ResumeMusic();
        pausedMusic_ = false;
    }
}

uint32_t SdlAudio::playEffect(const std::string& path, bool loop) {
    if (!open_) return 0;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return 0;
    // The last argument counts repeats, unlike the one for music: 0 plays once and -1 loops
    // without end.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(channelOwner_.size()) < kMaxChannels) {
        // Every channel is busy: open more rather than drop the sound.
        const int more = static_cast<int>(channelOwner_.size()) * 2;
        Mix_AllocateChannels(more);
        channelOwner_.resize(static_cast<size_t>(more), 0);
        // Channels just added start at full volume, so the effects volume is applied again across
        // them.
        Mix_Volume(-1, effectsVolume_);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(channelOwner_.size())) return 0;
    Mix_Volume(channel, effectsVolume_);
    const uint32_t id = nextId_++;
    // 0 means "no effect" to callers and marks a free entry in channelOwner_, so the counter skips
    // it when it wraps.
    if (nextId_ == 0) nextId_ = 1;
    // Overwrites the id of the effect that used this channel before, so a stale id no longer finds
    // a channel and cannot stop the newcomer.
    channelOwner_[static_cast<size_t>(channel)] = id;
    return id;
}

// Gives -1 for 0, for an id whose channel was reused or stopped, and while no device is open,
// since the vector is then empty. Callers therefore need no check of open_.
int SdlAudio::channelOf(uint32_t id) const {
    if (id == 0) return -1;
    for (size_t i = 0; i < channelOwner_.size(); ++i) {
        if (channelOwner_[i] == id) return static_cast<int>(i);
    }
    return -1;
}

void SdlAudio::stopEffect(uint32_t id) {
    const int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelOwner_[static_cast<size_t>(channel)] = 0;
}

void SdlAudio::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // Clears the ids but keeps the length, which has to match the mixer's channel count.
    channelOwner_.assign(channelOwner_.size(), 0);
}

void SdlAudio::setEffectsVolume(float v) {
    effectsVolume_ = toMixerVolume(v);
    if (open_) Mix_Volume(-1, effectsVolume_);
}

float SdlAudio::effectVolume(uint32_t id) const {
    const int channel = channelOf(id);
    return channel < 0 ? 0.0f : static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

bool SdlAudio::isEffectPlaying(uint32_t id) const {
    const int channel = channelOf(id);
    // An effect that ended by itself keeps its id on the channel, so finding the channel is not
    // enough and the mixer is asked as well.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

int SdlAudio::playingEffects() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace eng::sdl
