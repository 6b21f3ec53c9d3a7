#include "loop/touch_router.h"

#include "eng/input.h"
#include "host/host_cards.h"

void TouchRouter::route(const InputEvent& e) {
    using K = InputEvent::Kind;
    if (e.kind == K::Key && cards_ && cards_->isModal()) {
        // Answered by the card, as a dialog takes its keys: not one more request of the game's.
        if (e.key == eng::kKeyBack) cards_->handleKey(HostCards::Key::Back);
        return;
    }
    if (e.kind != K::Down && e.kind != K::Move && e.kind != K::Up) {
        input_.queue(e);
        return;
    }
    if (e.kind == K::Down) owners_[e.id] = cards_ && cards_->isModal() ? Owner::Cards : Owner::Game;
    const auto it = owners_.find(e.id);
    if (it == owners_.end()) return;  // a move or up without its down
    const Owner owner = it->second;
    if (e.kind == K::Up) owners_.erase(it);
    if (owner == Owner::Game) {
        input_.queue(e);
        return;
    }
    const HostCards::Phase phase = e.kind == K::Down   ? HostCards::Phase::Down
                                   : e.kind == K::Move ? HostCards::Phase::Move
                                                       : HostCards::Phase::Up;
    cards_->handleTouch(phase, e.design);
}
