#include "host/host_cards.h"

#include <cmath>
#include <cstdio>

#include "eng/label.h"
#include "eng/math.h"
#include "eng/node.h"

#include "design_size.h"

namespace {

const char* const kFont = "fonts/Marker Felt.ttf";
constexpr eng::Color4B kDim{20, 10, 30, 170};
constexpr eng::Color4B kCard{255, 240, 248, 255};
constexpr eng::Color4B kButton{214, 76, 150, 255};
constexpr eng::Color3B kInk{70, 30, 80};
constexpr eng::Color3B kWhite{255, 255, 255};
// Cards lie over the game's design space; the centre is the card's.
constexpr float kCentreX = kDesignWidth / 2, kCentreY = kDesignHeight / 2;
constexpr float kCardW = 560, kCardH = 420;
constexpr float kButtonW = 200, kButtonH = 70;
// 300 frames of 1/60 s add up to a hair under 5 s; without this the video would end a frame late.
constexpr double kTimeSlack = 1e-9;
// Notes stand in a strip low on the screen, above where a banner would be.
constexpr float kNoteW = 700, kNoteH = 64, kNoteY = 152;

eng::Label* makeLabel(const std::string& text, float size, eng::Color3B color, eng::Vec2 at) {
    eng::Label* l = eng::Label::create(text, kFont, size);
    l->setColor(color);
    l->setAnchorPoint({0.5f, 0.5f});
    l->setPosition(at);
    return l;
}

}  // namespace

HostCards::HostCards() {
    root_ = eng::Layer::create();
    root_->retain();
}

HostCards::~HostCards() {
    root_->removeAllChildren();
    root_->release();
}

eng::Node* HostCards::root() const { return root_; }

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
    clearCard();
    card_ = eng::Node::create();
    root_->addChild(card_, 10);
    card_->addChild(eng::ColorLayer::create(kDim, kDesignWidth, kDesignHeight));
    eng::ColorLayer* panel = eng::ColorLayer::create(kCard, kCardW, kCardH);
    panel->setPosition(kCentreX - kCardW / 2, kCentreY - kCardH / 2);
    card_->addChild(panel);
    card_->addChild(makeLabel(title, 40, kInk, {kCentreX, kCentreY + kCardH / 2 - 60}));
    if (!body.empty()) card_->addChild(makeLabel(body, 28, kInk, {kCentreX, kCentreY + 18}));
}

void HostCards::addButton(const std::string& text, eng::Vec2 center, std::function<void()> onPress) {
    eng::ColorLayer* b = eng::ColorLayer::create(kButton, kButtonW, kButtonH);
    b->setPosition(center.x - kButtonW / 2, center.y - kButtonH / 2);
    card_->addChild(b);
    card_->addChild(makeLabel(text, 30, kWhite, center));
    buttons_.push_back({eng::Rect(center.x - kButtonW / 2, center.y - kButtonH / 2, kButtonW, kButtonH),
                        std::move(onPress)});
}

void HostCards::showRewardedVideo(std::function<void()> onWatched) {
    buildCard("Sponsored video", "Watch to the end to unlock");
    modal_ = Modal::Video;
    videoLeft_ = kVideoSeconds;
    onWatched_ = std::move(onWatched);
    countdown_ = makeLabel("5", 64, kInk, {kCentreX, kCentreY - 72});
    card_->addChild(countdown_);
    addButton("Skip", {kCentreX, kCentreY - 152}, [this] { clearCard(); });
}

void HostCards::showAdvert(const std::string& title) {
    buildCard(title, "An advertisement would show here");
    modal_ = Modal::Advert;
    addButton("Close", {kCentreX, kCentreY - 132}, [this] { clearCard(); });
}

void HostCards::showQuestion(const std::string& text, std::function<void()> onYes) {
    buildCard(text, "");
    modal_ = Modal::Question;
    addButton("Yes", {kCentreX - 110, kCentreY - 92}, [this, onYes] {
        clearCard();
        if (onYes) onYes();
    });
    addButton("No", {kCentreX + 110, kCentreY - 92}, [this] { clearCard(); });
}

void HostCards::showNote(const std::string& text) {
    if (note_) note_->removeFromParent();
    eng::Node* holder = eng::Node::create();
    eng::ColorLayer* strip = eng::ColorLayer::create({40, 20, 60, 200}, kNoteW, kNoteH);
    strip->setPosition(kCentreX - kNoteW / 2, kNoteY - kNoteH / 2);
    holder->addChild(strip);
    // A long note (a path, a reason) is made smaller to fit the strip, not cut at both ends.
    eng::Label* label = makeLabel(text, 26, kWhite, {kCentreX, kNoteY});
    const float room = kNoteW - 2 * 16;
    if (const float width = label->getContentSize().width; width > room) label->setScale(room / width);
    holder->addChild(label);
    root_->addChild(holder, 20);
    note_ = holder;
    noteLeft_ = kNoteSeconds;
}

void HostCards::showBanner(float factor) {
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
            auto grant = std::move(onWatched_);
            clearCard();
            if (grant) grant();
        } else if (countdown_) {
            countdown_->setString(std::to_string(static_cast<int>(std::ceil(videoLeft_ - kTimeSlack))));
        }
    }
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
    if (phase == Phase::Down) pressed_ = hit();
    if (phase == Phase::Up) {
        const int i = hit();
        if (i >= 0 && i == pressed_) {
            auto fn = buttons_[static_cast<size_t>(i)].onPress;  // may clear the card
            pressed_ = -1;
            fn();
        } else {
            pressed_ = -1;
        }
    }
    return true;
}
