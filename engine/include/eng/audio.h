// audio.h — music and sound effects, by resource name.
//
// Volumes apply at once, also to sounds already playing.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

class Audio {
public:
    static Audio* get();
    void playMusic(const std::string& file, bool loop = true);
    void resumeMusic();
    void pauseMusic();
    void setMusicVolume(float v);
    float getMusicVolume() const { return musicVolume_; }
    uint32_t playEffect(const std::string& file, bool loop = false);
    void stopEffect(uint32_t id);
    void stopAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }
    // Music and effects hold where they are (the app went to the background), and go on.
    void pauseAll();
    void resumeAll();

private:
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace eng
