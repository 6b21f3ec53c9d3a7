// The live window's input between the host's cards and the game: a touch belongs to whoever was
// in front when it went down, to its end; a key while a card is up is the card's; the app's
// background and foreground always go to the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards_support.h"
#include "loop/game_input.h"
#include "loop/touch_router.h"
#include "tools/recorder.h"

namespace cards_test {
namespace {

using K = InputEvent::Kind;

class Router : public ::testing::Test {
protected:
    // Everything queued for the game so far, as script commands (finger ids kept apart).
    std::vector<std::string> game() {
        while (input.queued() > 0) input.beforeFrame();
        return given;
    }
    void touch(K kind, eng::Vec2 at, int finger = 0) { router.route({kind, at, 0, finger}); }

    eng::testing::Harness h;
    HostCards cards;
    std::vector<std::string> given;
    GameInput input{[this](const InputEvent& e) { given.push_back(std::to_string(e.id) + " " + Recorder::command(e)); },
                    nullptr};
    TouchRouter router{input, &cards};
};

TEST_F(Router, WithoutACardEveryInputIsTheGames) {
    touch(K::Down, {100, 200});
    touch(K::Move, {110, 210});
    touch(K::Up, {120, 220});
    router.route({K::Key, {}, 6});
    router.route({K::Background, {}});
    router.route({K::Foreground, {}});
    EXPECT_EQ(game(), (std::vector<std::string>{"0 down 100 200", "0 move 110 210", "0 up 120 220", "0 key back",
                                                "0 background", "0 foreground"}));
}

TEST_F(Router, ACardUpTakesTheTouchesThatBeginOnItAndTheKeys) {
    int yes = 0;
    cards.showQuestion("Quit the game?", [&yes] { ++yes; });
    const eng::Vec2 at = buttonAt(cards, "Yes");
    touch(K::Down, at);
    touch(K::Up, at);
    EXPECT_EQ(yes, 1) << "the card's button was pressed";
    cards.showQuestion("Quit the game?", [&yes] { ++yes; });
    router.route({K::Key, {}, 4});  // not one the card answers, and not the game's either
    EXPECT_TRUE(cards.isModal());
    router.route({K::Key, {}, 6});  // the back key: no
    EXPECT_FALSE(cards.isModal());
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(game().empty());
    router.route({K::Key, {}, 6});  // the card gone, the game's again
    EXPECT_EQ(game(), std::vector<std::string>{"0 key back"});
}

TEST_F(Router, ATouchTheGameBeganStaysTheGamesWhenACardComesUp) {
    touch(K::Down, {100, 200});
    cards.showAdvert("Advertisement");
    const eng::Vec2 close = buttonAt(cards, "Close");
    touch(K::Move, close);
    touch(K::Up, close);
    EXPECT_TRUE(cards.isModal()) << "the game's touch pressed nothing on the card";
    const std::vector<std::string> given = game();
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[0], "0 down 100 200");
    EXPECT_EQ(given[2], "0 " + Recorder::command({K::Up, close}));
}

TEST_F(Router, TheGameNeverSeesTheEndOfATouchACardBegan) {
    cards.showAdvert("Advertisement");
    const eng::Vec2 close = buttonAt(cards, "Close");
    touch(K::Down, close);
    touch(K::Move, close);
    touch(K::Up, close);  // closes the card
    EXPECT_FALSE(cards.isModal());
    touch(K::Move, {300, 300});  // stray moves and ups of that finger
    touch(K::Up, {300, 300});
    touch(K::Down, {10, 20});  // a new touch, the card gone: the game's
    touch(K::Up, {10, 20});
    EXPECT_EQ(game(), (std::vector<std::string>{"0 down 10 20", "0 up 10 20"}));
}

TEST_F(Router, FingersAreOwnedOneByOne) {
    touch(K::Down, {100, 200}, 0);  // the game's
    cards.showAdvert("Advertisement");
    touch(K::Down, {300, 300}, 1);  // the card's
    touch(K::Up, {300, 300}, 1);
    touch(K::Up, {100, 200}, 0);
    EXPECT_EQ(game(), (std::vector<std::string>{"0 down 100 200", "0 up 100 200"}));
}

TEST_F(Router, MovesAndUpsWithoutTheirDownAreDropped) {
    touch(K::Move, {100, 200});
    touch(K::Up, {100, 200});
    EXPECT_TRUE(game().empty());
}

TEST(RouterWithoutCards, EveryTouchIsTheGames) {
    std::vector<InputEvent> given;
    GameInput input([&given](const InputEvent& e) { given.push_back(e); }, nullptr);
    TouchRouter router(input, nullptr);
    router.route({K::Down, {1, 2}});
    router.route({K::Up, {1, 2}});
    while (input.queued() > 0) input.beforeFrame();
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[1].kind, K::Up);
}

}  // namespace
}  // namespace cards_test
