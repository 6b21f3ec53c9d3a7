// The desktop host's cards on their own: what each shows, which touches it takes, what its
// buttons do and when its time is up, on whole 1/60 s frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards_support.h"
#include "design_size.h"

namespace cards_test {
namespace {

class Cards : public ::testing::Test {
protected:
    eng::testing::Harness h;  // the engine the cards' nodes live in
    HostCards cards;
};

TEST_F(Cards, RewardedVideoCountsDownAndGrantsOnItsLastFrame) {
    int granted = 0;
    cards.showRewardedVideo([&granted] { ++granted; });
    EXPECT_TRUE(cards.isModal());
    EXPECT_TRUE(shows(cards, "5"));
    frames(cards, 60);
    EXPECT_TRUE(shows(cards, "4")) << "one second in";
    frames(cards, 239);
    EXPECT_TRUE(shows(cards, "1"));
    EXPECT_EQ(granted, 0) << "a frame before the end";
    frames(cards, 1);
    EXPECT_EQ(granted, 1) << "five seconds are 300 frames";
    EXPECT_FALSE(cards.isModal());
    EXPECT_FALSE(shows(cards, "Skip"));
    frames(cards, 600);
    EXPECT_EQ(granted, 1);
}

TEST_F(Cards, SkippingTheVideoGrantsNothing) {
    int granted = 0;
    cards.showRewardedVideo([&granted] { ++granted; });
    frames(cards, 120);
    press(cards, "Skip");
    EXPECT_FALSE(cards.isModal());
    frames(cards, 600);
    EXPECT_EQ(granted, 0);
}

// Each modal card: the button that closes it, and whether closing says yes.
struct CloseCase {
    const char* name;
    void (*show)(HostCards&, int* yes);
    const char* button;
    int yes;
};
const CloseCase kCloses[] = {
    {"advert", [](HostCards& c, int*) { c.showAdvert("Advertisement"); }, "Close", 0},
    {"question, yes", [](HostCards& c, int* yes) { c.showQuestion("Quit the game?", [yes] { ++*yes; }); }, "Yes", 1},
    {"question, no", [](HostCards& c, int* yes) { c.showQuestion("Quit the game?", [yes] { ++*yes; }); }, "No", 0},
    {"video", [](HostCards& c, int* yes) { c.showRewardedVideo([yes] { ++*yes; }); }, "Skip", 0},
};

TEST_F(Cards, EachCardClosesByItsButtonAndTakesEveryTouchWhileUp) {
    for (const CloseCase& c : kCloses) {
        SCOPED_TRACE(c.name);
        int yes = 0;
        c.show(cards, &yes);
        ASSERT_TRUE(cards.isModal());
        // Anywhere on the screen, the card takes the touch; off its buttons nothing happens.
        for (HostCards::Phase phase : {HostCards::Phase::Down, HostCards::Phase::Move, HostCards::Phase::Up})
            EXPECT_TRUE(cards.handleTouch(phase, {20, 20}));
        EXPECT_TRUE(cards.isModal());
        press(cards, c.button);
        EXPECT_FALSE(cards.isModal());
        EXPECT_EQ(yes, c.yes);
        EXPECT_FALSE(cards.handleTouch(HostCards::Phase::Down, {20, 20})) << "closed, it takes nothing";
    }
}

TEST_F(Cards, AButtonIsPressedOnlyByATouchThatGoesDownAndUpOnIt) {
    int yes = 0;
    cards.showQuestion("Quit the game?", [&yes] { ++yes; });
    const eng::Vec2 yesAt = buttonAt(cards, "Yes"), noAt = buttonAt(cards, "No");
    // Down on yes, slid off and up on no: neither.
    cards.handleTouch(HostCards::Phase::Down, yesAt);
    cards.handleTouch(HostCards::Phase::Move, noAt);
    cards.handleTouch(HostCards::Phase::Up, noAt);
    EXPECT_TRUE(cards.isModal());
    // Down elsewhere, up on yes: neither.
    cards.handleTouch(HostCards::Phase::Down, {20, 20});
    cards.handleTouch(HostCards::Phase::Up, yesAt);
    EXPECT_TRUE(cards.isModal());
    EXPECT_EQ(yes, 0);
    press(cards, "Yes");
    EXPECT_EQ(yes, 1);
}

TEST_F(Cards, ANewCardReplacesTheOneUp) {
    int granted = 0;
    cards.showRewardedVideo([&granted] { ++granted; });
    cards.showAdvert("Advertisement");
    EXPECT_FALSE(shows(cards, "Skip"));
    frames(cards, 600);
    EXPECT_EQ(granted, 0) << "the video it replaced never ends";
    press(cards, "Close");
    EXPECT_FALSE(cards.isModal());
}

TEST_F(Cards, NotesTakeNoTouchAndFadeAfterTheirTime) {
    cards.showNote("first");
    cards.showNote("second");
    EXPECT_FALSE(shows(cards, "first")) << "a new note replaces the last";
    EXPECT_TRUE(shows(cards, "second"));
    EXPECT_FALSE(cards.isModal());
    EXPECT_FALSE(cards.handleTouch(HostCards::Phase::Down, {384, 152}));
    frames(cards, 149);
    EXPECT_TRUE(shows(cards, "second"));
    frames(cards, 1);
    EXPECT_FALSE(shows(cards, "second")) << "2.5 s are 150 frames";
}

// A note stays a second and one more for every 15 letters, 2.5 s at least and 8 s at most.
TEST_F(Cards, NotesStayLongEnoughToRead) {
    std::string letters30;
    for (int i = 0; i < 30; ++i) letters30 += "é";  // 60 bytes, 30 letters
    const struct {
        std::string text;
        int frames;
    } kNotes[] = {{"second", 150},
                  {"Picture saved to ~/Pictures/moonlit_style_show-20270105-013000.png", 324},  // 66 letters
                  {letters30, 180},
                  {std::string(300, 'a'), 480}};
    for (const auto& n : kNotes) {
        SCOPED_TRACE(n.text);
        HostCards fresh;
        fresh.showNote(n.text);
        frames(fresh, n.frames - 1);
        EXPECT_FALSE(fresh.root()->getChildren().empty()) << "up for " << n.frames - 1 << " frames";
        frames(fresh, 1);
        EXPECT_TRUE(fresh.root()->getChildren().empty()) << "gone after " << n.frames;
    }
}

// A note names a file whole, in a face with lower case and underscores, on as many lines as it
// needs inside its strip: a long one breaks after a folder's '/', never inside a name.
TEST_F(Cards, ANoteShowsAFileNameWholeOnLinesInsideItsStrip) {
    cards.showNote("Picture saved to ~/Pictures/moonlit_style_show-20270105-013000.png");
    eng::Node* note = cards.root()->getChildren().at(0);
    const eng::Rect strip = note->getChildren().at(0)->getBoundingBox();
    EXPECT_TRUE(shows(cards, "Picture saved to ~/Pictures/"));
    EXPECT_TRUE(shows(cards, "moonlit_style_show-20270105-013000.png"));
    float below = strip.maxY();
    for (size_t i = 1; i < note->getChildren().size(); ++i) {
        auto* line = dynamic_cast<eng::Label*>(note->getChildren()[i]);
        ASSERT_NE(line, nullptr);
        SCOPED_TRACE(line->getString());
        EXPECT_EQ(line->getFontFile(), "fonts/Comic Neue Bold.otf");
        const eng::Rect box = line->getBoundingBox();
        EXPECT_GE(box.minX(), strip.minX());
        EXPECT_LE(box.maxX(), strip.maxX());
        EXPECT_GE(box.minY(), strip.minY());
        EXPECT_LE(box.maxY(), below + 0.01f) << "each line below the one before, inside the strip";
        below = box.minY();
    }
    EXPECT_EQ(note->getChildren().size(), 3u) << "two lines";
}

TEST(NoteLines, BreakAtSpacesOrAfterAFoldersSlash) {
    const auto tenEach = [](const std::string& line) { return 10.0f * static_cast<float>(line.size()); };
    using Lines = std::vector<std::string>;
    const struct {
        const char* text;
        float width;
        Lines lines;
    } kCases[] = {
        {"Nothing to share yet", 400, {"Nothing to share yet"}},
        {"Picture saved to ~/Pictures/moonlit_style_show-1.png", 300, {"Picture saved to ~/Pictures/", "moonlit_style_show-1.png"}},
        {"Saved to /media/card/photos/2027/moonlit_style_show-1.png", 250,
         {"Saved to /media/card/", "photos/2027/", "moonlit_style_show-1.png"}},
        {"a_name_with_nowhere_to_break.png", 100, {"a_name_with_nowhere_to_break.png"}},
        {"one two", 30, {"one", "two"}},
        {"", 100, {""}},
    };
    for (const auto& c : kCases) EXPECT_EQ(wrapLines(c.text, c.width, tenEach), c.lines) << c.text;
}

// The keys of each card, as a desktop dialog's: the back key (Escape, Backspace) is "no" or
// "close", Enter the default button; the video has none, and plays on to its reward.
struct KeyCase {
    const char* name;
    void (*show)(HostCards&, int* yes);
    HostCards::Key key;
    bool closes;
    int yes;  // after the key and ten seconds
};
void advert(HostCards& c, int*) { c.showAdvert("Advertisement"); }
void question(HostCards& c, int* yes) { c.showQuestion("Quit the game?", [yes] { ++*yes; }); }
void video(HostCards& c, int* yes) { c.showRewardedVideo([yes] { ++*yes; }); }
const KeyCase kKeyCases[] = {
    {"advert, back", advert, HostCards::Key::Back, true, 0},
    {"advert, enter", advert, HostCards::Key::Enter, true, 0},
    {"question, back", question, HostCards::Key::Back, true, 0},
    {"question, enter", question, HostCards::Key::Enter, true, 1},
    {"video, back", video, HostCards::Key::Back, true, 0},
    {"video, enter", video, HostCards::Key::Enter, false, 1},
};

TEST_F(Cards, TheBackKeySaysNoAndEnterPressesTheDefaultButton) {
    EXPECT_FALSE(cards.handleKey(HostCards::Key::Back)) << "no card up: not the cards' key";
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        int yes = 0;
        c.show(cards, &yes);
        EXPECT_TRUE(cards.handleKey(c.key)) << "a card up takes every key";
        EXPECT_EQ(cards.isModal(), !c.closes);
        frames(cards, 600);
        EXPECT_EQ(yes, c.yes);
        EXPECT_FALSE(cards.isModal());
    }
}

// The banner fills the strip the squeeze leaves at the bottom of the design space, and only a
// squeeze a banner can mean shows one.
TEST_F(Cards, BannerFillsTheStripTheSqueezeLeaves) {
    const struct {
        float factor;
        bool shown;
    } kFactors[] = {{0.9f, true}, {0.5f, true}, {1.0f, false}, {0.0f, false}, {1.2f, false}, {-0.5f, false}};
    for (const auto& c : kFactors) {
        SCOPED_TRACE(c.factor);
        HostCards fresh;
        fresh.showBanner(c.factor);
        EXPECT_EQ(shows(fresh, "Your banner advertisement"), c.shown);
        if (!c.shown) continue;
        const eng::Rect strip = fresh.root()->getChildren().at(0)->getChildren().at(0)->getBoundingBox();
        EXPECT_FLOAT_EQ(strip.size.width, kDesignWidth);
        EXPECT_FLOAT_EQ(strip.size.height, kDesignHeight * (1.0f - c.factor));
        EXPECT_FLOAT_EQ(strip.origin.y, 0.0f);
    }
}

}  // namespace
}  // namespace cards_test
