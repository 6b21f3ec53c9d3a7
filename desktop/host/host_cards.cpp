/*
 * Builds the cards, notes and banner as nodes under one layer and turns touches, keys and elapsed
 * time into their callbacks. A show call goes through buildCard, which first clears any card still
 * up, then sets modal_ and adds its buttons to buttons_. Touches and keys both look a button up
 * there and end in press; update runs the video's countdown and the note's timer. While modal_ is
 * set, input is swallowed whether or not it hits a button. A note is kept apart from the card, so
 * clearing one leaves the other alone.
 */
#include "host/host_cards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/label.h"
#include "eng/math.h"
#include "eng/node.h"

#include "design_size.h"

namespace {

const char* const kFont = "fonts/Marker Felt.ttf";
// Notes name files and folders: a face with lower case and underscores (the cards' has neither).
const char* const kNoteFont = "fonts/Comic Neue Bold.otf";
constexpr float kNoteSize = 24;
// Alpha 170 of 255 leaves the game visible behind the card, at about a third of its strength.
constexpr eng::Color4B kDim{20, 10, 30, 170};
constexpr eng::Color4B kCard{255, 240, 248, 255};
constexpr eng::Color4B kButton{214, 76, 150, 255};
constexpr eng::Color3B kInk{70, 30, 80};
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color4B kDefaultRing{90, 20, 70, 255};
constexpr eng::Color4B kNoteStrip{40, 20, 60, 200};
// Cards lie over the game's design space; the centre is the card's.
constexpr float kCentreX = kDesignWidth / 2, kCentreY = kDesignHeight / 2;
constexpr float kCardW = 560, kCardH = 420;
constexpr float kButtonW = 200, kButtonH = 70;
// 300 frames of 1/60 s add up to a hair under 5 s; without this the video would end a frame late.
constexpr double kTimeSlack = 1e-9;
constexpr float kRingWidth = 5;
// Notes stand in a strip low on the screen, above where a banner would be, one line tall or as
// many as the note wraps into, growing upwards from its bottom edge.
constexpr float kNoteW = 700, kNoteBottom = 120, kNotePadding = 16;
constexpr double kNoteLettersASecond = 15;

// The anchor is the label's middle, so `at` is where the text is centred, whatever its length.
eng::Label* makeLabel(const std::string& text, float size, eng::Color3B color, eng::Vec2 at,
                      const char* font = kFont) {
    eng::Label* l = eng::Label::create(text, font, size);
    l->setColor(color);
    l->setAnchorPoint({0.5f, 0.5f});
    l->setPosition(at);
    return l;
}

// Letters of a UTF-8 text (bytes that start a character).
size_t letters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// With one unit per letter and width 12, "Saved to ~/Pictures/x.png" gives "Saved to ~/",
// "Pictures/" and "x.png".
std::vector<std::string> wrapLines(const std::string& text, float width,
                                   const std::function<float(const std::string&)>& widthOf) {
    // Pieces end after a space or a '/', the places a line may break.
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        piece += c;
        // clear() matters after the move: a moved-from string may hold anything until it is reset.
        if (c == ' ' || c == '/') pieces.push_back(std::move(piece)), piece.clear();
    }
    if (!piece.empty()) pieces.push_back(piece);
    auto trimmed = [](std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    };
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& p : pieces) {
        // The width is measured without the trailing space, so a space at the line's end never
        // forces a break. An empty line takes its piece unmeasured; that is how an overlong piece
        // gets a line of its own with no blank one before it.
        if (!line.empty() && widthOf(trimmed(line + p)) > width) {
            lines.push_back(trimmed(line));
            line.clear();
        }
        line += p;
    }
    // Empty or all-space text still yields one empty line, so callers get at least one.
    if (!trimmed(line).empty() || lines.empty()) lines.push_back(trimmed(line));
    return lines;
}

double HostCards::noteSeconds(const std::string& text) {
    // 15 letters come to 2 s and are raised to 2.5; 45 give 4 s; from 105 on it stays at 8.
    // Letters are counted, not bytes, so accented text gets no extra time.
    const double reading = 1.0 + static_cast<double>(letters(text)) / kNoteLettersASecond;
    return std::clamp(reading, kShortestNote, kLongestNote);
}

HostCards::HostCards() {
    root_ = eng::Layer::create();
    // Paired with the release in the destructor: the layer belongs to this object, not to a parent
    // node.
    root_->retain();
}

HostCards::~HostCards() {
    root_->removeAllChildren();
    root_->release();
}

eng::Node* HostCards::root() const { return root_; }

// Puts all card state back to "no card". countdown_ lies inside card_, so it must be forgotten
// together with it. Emptying buttons_ also destroys the stored callbacks, one of which may be what
// led here; press guards against that. Dropping onWatched_ uncalled is what makes a skipped video
// grant nothing.
void HostCards::clearCard() {
    if (card_) {
        card_->removeFromParent();
        card_ = nullptr;
    }
    countdown_ = nullptr;
    buttons_.clear();
    pressed_ = -1;
    modal_ = Modal::None;
    onWatched_ = nullptr;
}

void HostCards::buildCard(const std::string& title, const std::string& body) {
    // Only one card is up at a time. Since this resets modal_ and onWatched_, callers set them
    // after buildCard, not before.
    clearCard();
    card_ = eng::Node::create();
    // Order 10 puts cards over the banner (5) and under notes (20), so a note stays readable while
    // a card is up.
    root_->addChild(card_, 10);
    card_->addChild(eng::ColorLayer::create(kDim, kDesignWidth, kDesignHeight));
    eng::ColorLayer* panel = eng::ColorLayer::create(kCard, kCardW, kCardH);
    panel->setPosition(kCentreX - kCardW / 2, kCentreY - kCardH / 2);
    card_->addChild(panel);
    card_->addChild(makeLabel(title, 40, kInk, {kCentreX, kCentreY + kCardH / 2 - 60}));
    if (!body.empty()) card_->addChild(makeLabel(body, 28, kInk, {kCentreX, kCentreY + 18}));
}

// Needs a card from buildCard, as the nodes go into card_. `center` is the button's middle in
// design coordinates.
void HostCards::addButton(const std::string& text, eng::Vec2 center, Keys keys, std::function<void()> onPress) {
    if (keys != Keys::Back) {
        // The ring says which button Enter presses.
        eng::ColorLayer* ring =
            eng::ColorLayer::create(kDefaultRing, kButtonW + 2 * kRingWidth, kButtonH + 2 * kRingWidth);
        // The ring is a larger rectangle added before the button, which covers all but a 5-unit
        // edge of it.
        ring->setPosition(center.x - kButtonW / 2 - kRingWidth, center.y - kButtonH / 2 - kRingWidth);
        card_->addChild(ring);
    }
    eng::ColorLayer* b = eng::ColorLayer::create(kButton, kButtonW, kButtonH);
    b->setPosition(center.x - kButtonW / 2, center.y - kButtonH / 2);
    card_->addChild(b);
    card_->addChild(makeLabel(text, 30, kWhite, center));
    // The touch box repeats the drawn rectangle's numbers; change both together. The position in
    // buttons_ is the index that pressed_ and press use.
    buttons_.push_back({eng::Rect(center.x - kButtonW / 2, center.y - kButtonH / 2, kButtonW, kButtonH),
                        std::move(onPress), keys});
}

void HostCards::showRewardedVideo(std::function<void()> onWatched) {
    buildCard("Sponsored video", "Watch to the end to unlock");
    modal_ = Modal::Video;
    videoLeft_ = kVideoSeconds;
    onWatched_ = std::move(onWatched);
    // Only the first text, matching kVideoSeconds; update rewrites it as the time runs down.
    countdown_ = makeLabel("5", 64, kInk, {kCentreX, kCentreY - 72});
    card_->addChild(countdown_);
    // Watching is the point: Enter does not skip it.
    addButton("Skip", {kCentreX, kCentreY - 152}, Keys::Back, [this] { clearCard(); });
}

void HostCards::showAdvert(const std::string& title) {
    buildCard(title, "An advertisement would show here");
    modal_ = Modal::Advert;
    addButton("Close", {kCentreX, kCentreY - 132}, Keys::Both, [this] { clearCard(); });
}

void HostCards::showQuestion(const std::string& text, std::function<void()> onYes) {
    buildCard(text, "");
    modal_ = Modal::Question;
    addButton("Yes", {kCentreX - 110, kCentreY - 92}, Keys::Enter, [this, onYes] {
        // The card goes first, so that onYes may put up a card of its own without having it
        // cleared here.
        clearCard();
        if (onYes) onYes();
    });
    addButton("No", {kCentreX + 110, kCentreY - 92}, Keys::Back, [this] { clearCard(); });
}

void HostCards::showNote(const std::string& text) {
    if (note_) note_->removeFromParent();
    // Wrapped to the strip, each line whole and centred: a path is broken after one of its '/'.
    const float room = kNoteW - 2 * kNotePadding;
    // Measured with labels made in the same font and size as the drawn ones, so the breaks fit
    // what is shown.
    const std::vector<std::string> lines = wrapLines(text, room, [](const std::string& line) {
        return eng::Label::create(line, kNoteFont, kNoteSize)->getContentSize().width;
    });
    std::vector<eng::Label*> labels;
    float lineHeight = 0;
    for (const std::string& line : lines) {
        labels.push_back(makeLabel(line, kNoteSize, kWhite, {}, kNoteFont));
        lineHeight = std::max(lineHeight, labels.back()->getContentSize().height);
    }
    const float height = lineHeight * static_cast<float>(lines.size()) + kNotePadding;
    eng::Node* holder = eng::Node::create();
    eng::ColorLayer* strip = eng::ColorLayer::create(kNoteStrip, kNoteW, height);
    strip->setPosition(kCentreX - kNoteW / 2, kNoteBottom);
    holder->addChild(strip);
    for (size_t i = 0; i < labels.size(); ++i) {
        eng::Label* label = labels[i];
        label->setPosition({kCentreX, kNoteBottom + height - kNotePadding / 2 - lineHeight * (static_cast<float>(i) + 0.5f)});
        // Only a piece with nowhere to break is wider than the strip: smaller, but whole.
        if (const float width = label->getContentSize().width; width > room) label->setScale(room / width);
        holder->addChild(label);
    }
    root_->addChild(holder, 20);
    note_ = holder;
    // A new note replaces the old one and starts its own full time; notes do not queue.
    noteLeft_ = noteSeconds(text);
}

void HostCards::showBanner(float factor) {
    // Written as a negated range so that NaN is refused too, along with 1 (no strip left over) and
    // 0 or less. A factor of 0.9 gives a banner a tenth of the design height.
    if (!(factor > 0.0f && factor < 1.0f)) return;
    const float height = kDesignHeight * (1.0f - factor);
    eng::Node* banner = eng::Node::create();
    banner->addChild(eng::ColorLayer::create({60, 30, 90, 255}, kDesignWidth, height));
    eng::ColorLayer* inner = eng::ColorLayer::create({214, 76, 150, 255}, kDesignWidth - 8, height - 8);
    inner->setPosition(4, 4);
    banner->addChild(inner);
    banner->addChild(makeLabel("Your banner advertisement", std::fmin(32.0f, height * 0.45f), kWhite,
                               {kCentreX, height / 2}));
    root_->addChild(banner, 5);
}

void HostCards::update(double dt) {
    if (modal_ == Modal::Video) {
        videoLeft_ -= dt;
        if (videoLeft_ <= kTimeSlack) {
            // Taken out before clearCard, which would drop it, and run after, so that the reward's
            // code finds no card up and may show one.
            auto grant = std::move(onWatched_);
            clearCard();
            if (grant) grant();
        } else if (countdown_) {
            // Rounded up, so 4.2 s left reads 5 and the count never shows 0. The slack keeps a sum
            // a hair above 4 from still reading 5.
            countdown_->setString(std::to_string(static_cast<int>(std::ceil(videoLeft_ - kTimeSlack))));
        }
    }
    // Runs whether or not a card is up: a card does not hold a note's time.
    if (note_) {
        noteLeft_ -= dt;
        if (noteLeft_ <= kTimeSlack) {
            note_->removeFromParent();
            note_ = nullptr;
        }
    }
}

bool HostCards::handleTouch(Phase phase, eng::Vec2 p) {
    if (!isModal()) return false;
    auto hit = [&]() {
        for (size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i].box.containsPoint(p)) return static_cast<int>(i);
        return -1;
    };
    // Down only remembers the button. Going down on Yes and up on No presses neither, and a touch
    // that began before the card came up presses nothing when it ends.
    if (phase == Phase::Down) pressed_ = hit();
    if (phase == Phase::Up) {
        const int i = hit();
        if (i >= 0 && i == pressed_) press(static_cast<size_t>(i));
        pressed_ = -1;
    }
    return true;
}

bool HostCards::handleKey(Key key) {
    if (!isModal()) return false;
    const Keys wanted = key == Key::Enter ? Keys::Enter : Keys::Back;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // For the video, Enter matches no button: nothing is pressed, yet the key is still taken.
        if (buttons_[i].keys == wanted || buttons_[i].keys == Keys::Both) {
            press(i);
            // The loop must stop here, since the press may have emptied or refilled buttons_.
            break;
        }
    }
    return true;
}

void HostCards::press(size_t button) {
    // A copy, not a reference: the callback's captures have to outlive the button they came from.
    auto fn = buttons_[button].onPress;  // may clear the card, and the buttons with it
    pressed_ = -1;
    fn();
}
