// host_cards.h — cards the desktop host shows over the game, outside the game's scene graph.
//
// A card dims the game and takes every touch and key while it is up: the simulated rewarded
// video (a 5 s countdown, then it grants; a skip button that grants nothing), an advertisement
// with a close button, a yes/no question. As in a desktop dialog, the back key (Escape,
// Backspace) answers no or closes it and Enter presses its default button, drawn with a ring.
// Notes fade by themselves without taking input, after time enough to read them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/math.h"
#include "host/host_show.h"

namespace eng {
class Node;
class Layer;
class Label;
class ColorLayer;
}  // namespace eng

class HostCards : public HostShow {
public:
    HostCards();
    ~HostCards() override;
    HostCards(const HostCards&) = delete;
    HostCards& operator=(const HostCards&) = delete;

    static constexpr double kVideoSeconds = 5.0;
    // How long a note stays: long enough to read it (a second, and one more per 15 letters),
    // never shorter than kShortestNote nor longer than kLongestNote.
    static constexpr double kShortestNote = 2.5, kLongestNote = 8.0;
    static double noteSeconds(const std::string& text);

    // A rewarded video: onWatched runs when the countdown ends; skipping grants nothing.
    void showRewardedVideo(std::function<void()> onWatched) override;
    void showAdvert(const std::string& title) override;
    void showQuestion(const std::string& text, std::function<void()> onYes) override;
    void showNote(const std::string& text) override;
    // A simulated banner advertisement filling the strip a squeeze of `factor` leaves at the bottom.
    void showBanner(float factor);

    // True while a card (not a note) is up: the game gets no touches then.
    bool isModal() const { return modal_ != Modal::None; }
    // Advances countdowns and note fading by dt seconds. The live loop hands it one fixed 1/60 s
    // frame for every frame it shows, whatever the game's speed, not the time that passed.
    void update(double dt);
    enum class Phase { Down, Move, Up };
    // A touch in design coordinates. True when the cards took it (every touch while a card is
    // up); a button is pressed by a touch that goes down and up on it.
    bool handleTouch(Phase phase, eng::Vec2 design);
    // A key while a card is up. Back is its "no" or "close" (the video is skipped, granting
    // nothing); Enter presses its default button (yes, close; the video has none and plays on).
    // True when a card took it: while one is up, no key is the game's.
    enum class Key { Back, Enter };
    bool handleKey(Key key);
    // What the program draws over the game.
    eng::Node* root() const;

private:
    enum class Modal { None, Video, Advert, Question };
    // The key that presses a button besides a touch: Enter (the default button), the back key,
    // or both (a card's only way out).
    enum class Keys { Enter, Back, Both };
    struct Button {
        eng::Rect box;  // design coordinates
        std::function<void()> onPress;
        Keys keys;
    };
    void clearCard();
    void buildCard(const std::string& title, const std::string& body);
    void addButton(const std::string& text, eng::Vec2 center, Keys keys, std::function<void()> onPress);
    void press(size_t button);

    eng::Layer* root_ = nullptr;
    eng::Node* card_ = nullptr;
    eng::Label* countdown_ = nullptr;
    eng::Node* note_ = nullptr;  // the note strip, faded out as a whole
    Modal modal_ = Modal::None;
    double videoLeft_ = 0;
    double noteLeft_ = 0;
    std::function<void()> onWatched_;
    std::vector<Button> buttons_;
    int pressed_ = -1;
};

// `text` broken into lines no wider than `width` by `widthOf`: at spaces (dropped there), or
// after a '/' in a long path. A piece with no place to break stays whole on a line of its own.
std::vector<std::string> wrapLines(const std::string& text, float width,
                                   const std::function<float(const std::string&)>& widthOf);
