/*
 * Turns one InputEvent into exactly one call, chosen by its kind. Nothing is kept or converted
 * here, and only touches use the id and the point.
 */
#include "loop/deliver.h"

#include "eng/application.h"
#include "eng/director.h"
#include "host.h"

void deliverToGame(eng::Application& app, const InputEvent& e) {
    eng::Director* d = eng::Director::get();
    switch (e.kind) {
        case InputEvent::Kind::Down: d->queueTouchDown(e.id, e.design); break;
        case InputEvent::Kind::Move: d->queueTouchMove(e.id, e.design); break;
        case InputEvent::Kind::Up: d->queueTouchUp(e.id, e.design); break;
        case InputEvent::Kind::Key: d->queueKeyReleased(e.key); break;
        // The call takes no arguments: the event's kind alone says that a reward is due.
        case InputEvent::Kind::Reward: callCppMethod(); break;
        case InputEvent::Kind::Background: app.didEnterBackground(); break;
        case InputEvent::Kind::Foreground: app.willEnterForeground(); break;
    }
}
