// menu.cpp — Menu and ImageMenuItem.
//
// Notes
//   The menu's listener swallows what it claims, so a full-screen item under a popup keeps every
//   missed touch away from the screen beneath. Hits go through the item's inverse world
//   transform: an item under a zero scale has none and is never hit.
#include <algorithm>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/menu.h"
#include "eng/sprite.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// MenuItem
//------------------------------------------------------------------------------------------------
void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (or its popup); keep it alive until it returns.
    retain();
    Callback cb = callback_;
    cb(this);
    release();
}

//------------------------------------------------------------------------------------------------
// ImageMenuItem
//------------------------------------------------------------------------------------------------
ImageMenuItem* ImageMenuItem::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback callback) {
    ImageMenuItem* item = new ImageMenuItem();
    if (!item->init()) {
        item->release();
        return nullptr;
    }
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The pictures are the item's own drawing, so its opacity must reach them (a dimming item
    // at opacity 150 is see-through, not black).
    item->setCascadeOpacityEnabled(true);
    item->normalFile_ = normalImage;
    item->normal_ = Sprite::create(normalImage);
    item->normal_->setAnchorPoint(Vec2(0, 0));
    item->addChild(item->normal_);
    if (!selectedImage.empty()) {
        item->selectedSprite_ = Sprite::create(selectedImage);
        item->selectedSprite_->setAnchorPoint(Vec2(0, 0));
        item->selectedSprite_->setVisible(false);
        item->addChild(item->selectedSprite_);
    }
    item->setContentSize(item->normal_->getContentSize());
    item->setCallback(std::move(callback));
    item->autorelease();
    return item;
}

void ImageMenuItem::selected() {
    MenuItem::selected();
    if (selectedSprite_) {
        normal_->setVisible(false);
        selectedSprite_->setVisible(true);
    }
}

void ImageMenuItem::unselected() {
    MenuItem::unselected();
    if (selectedSprite_) {
        normal_->setVisible(true);
        selectedSprite_->setVisible(false);
    }
}

//------------------------------------------------------------------------------------------------
// Menu
//------------------------------------------------------------------------------------------------
// The touch side of a menu (friend of Menu).
class MenuTouchHandler {
public:
    static bool began(Menu* m, Touch* t) {
        if (!m->enabled_) return false;
        for (const Node* n = m; n; n = n->getParent())
            if (!n->isVisible()) return false;
        MenuItem* item = m->itemForTouch(t->getLocation());
        if (!item) return false;
        m->tracked_ = item;
        item->selected();
        return true;
    }

    static void moved(Menu* m, Touch* t) {
        if (!isChild(m, m->tracked_)) {
            m->tracked_ = nullptr;
            return;
        }
        MenuItem* item = m->itemForTouch(t->getLocation());
        if (item == m->tracked_) return;
        m->tracked_->unselected();
        m->tracked_ = item;
        if (item) item->selected();
    }

    static void ended(Menu* m, Touch* t) {
        MenuItem* item = m->tracked_;
        m->tracked_ = nullptr;
        if (!isChild(m, item)) return;
        item->unselected();
        if (m->itemForTouch(t->getLocation()) != item) return;
        m->retain();
        item->activate();
        m->release();
    }

private:
    static bool isChild(const Menu* m, const MenuItem* item) {
        if (!item) return false;
        const auto& kids = m->getChildren();
        return std::find(kids.begin(), kids.end(), item) != kids.end();
    }
};

Menu* Menu::create() {
    Menu* m = new Menu();
    if (!m->init()) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    Menu* m = create();
    if (!m) return nullptr;
    for (MenuItem* item : items)
        if (item) m->addItem(item);
    return m;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    const Size s = getContentSize();
    setPosition(s.width / 2, s.height / 2);
    Director* d = Director::get();
    if (!d) return true;
    TouchListener l;
    l.swallowTouches = true;
    l.onBegan = [this](Touch* t) { return MenuTouchHandler::began(this, t); };
    l.onMoved = [this](Touch* t) { MenuTouchHandler::moved(this, t); };
    l.onEnded = [this](Touch* t) { MenuTouchHandler::ended(this, t); };
    d->getEventDispatcher()->addTouchListener(std::move(l), this);
    return true;
}

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
    const auto& kids = getChildren();
    // Topmost item first: the one drawn last wins an overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const std::optional<Vec2> local = item->convertToNodeSpace(worldPoint);
        if (local && item->getTouchRect().containsPoint(*local)) return item;
    }
    return nullptr;
}

}  // namespace eng
