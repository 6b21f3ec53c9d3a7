// cards_support.h — the desktop host's cards as a player meets them: read by their texts, pressed
// where their buttons are drawn, and run on fixed 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "eng/label.h"
#include "eng/node.h"
#include "harness.h"
#include "host/host_cards.h"

namespace cards_test {

// The label under `node` showing `text`, or null.
inline eng::Label* findLabel(eng::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<eng::Label*>(node); label && label->getString() == text) return label;
    for (eng::Node* child : node->getChildren())
        if (eng::Label* found = findLabel(child, text)) return found;
    return nullptr;
}

// True while the cards show `text` somewhere.
inline bool shows(const HostCards& cards, const std::string& text) { return findLabel(cards.root(), text); }

// Where the button labelled `text` is drawn, in design points (the cards lie over the design space).
inline eng::Vec2 buttonAt(const HostCards& cards, const std::string& text) {
    eng::Label* label = findLabel(cards.root(), text);
    EXPECT_NE(label, nullptr) << "no button " << text;
    if (!label) return {-1000, -1000};
    return label->getParent()->convertToWorldSpace(label->getPosition());
}

// A finger down and up on the button labelled `text`.
inline void press(HostCards& cards, const std::string& text) {
    const eng::Vec2 at = buttonAt(cards, text);
    cards.handleTouch(HostCards::Phase::Down, at);
    cards.handleTouch(HostCards::Phase::Up, at);
}

// The cards' time in whole game frames, as the live loop gives it.
inline void frames(HostCards& cards, int n) {
    for (int i = 0; i < n; ++i) cards.update(eng::testing::Harness::kFrame);
}

}  // namespace cards_test
