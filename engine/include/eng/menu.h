// menu.h — Menu and ImageMenuItem.
//
// Notes
//   A menu is a swallowing touch listener ordered by scene-graph priority: a touch that begins on
//   one of its enabled, visible items is claimed and swallowed; the item shows its selected image
//   while held, and its callback runs (with the item as sender) when that touch ends inside the
//   item. A disabled or invisible menu, or one under an invisible ancestor, claims nothing; a menu
//   under a zero scale (non-invertible transform) is hit by nothing.
//   The menu itself is a full-window node positioned at (384, 512) by default with anchor
//   (0.5, 0.5) ignored; items are placed relative to the menu's origin.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "eng/node.h"

namespace eng {

class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;

    const char* kind() const override { return "MenuItem"; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    // Runs the callback with this item as sender.
    virtual void activate();
    // The touchable rectangle in this item's own space (its content rectangle).
    Rect getTouchRect() const { return Rect(0, 0, getContentSize().width, getContentSize().height); }

protected:
    MenuItem() = default;

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Shows the normal picture, or the selected one while held. Content size is the normal picture's.
class ImageMenuItem : public MenuItem {
public:
    static ImageMenuItem* create(const std::string& normalImage, const std::string& selectedImage,
                                 Callback callback);
    std::string dumpName() const override { return normalFile_; }
    void selected() override;
    void unselected() override;
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedSprite_; }

protected:
    ImageMenuItem() = default;

private:
    Sprite* normal_ = nullptr;
    Sprite* selectedSprite_ = nullptr;
    std::string normalFile_;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    const char* kind() const override { return "Menu"; }
    std::string dumpName() const override { return "-"; }
    bool init() override;

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The enabled, visible item under a world point, or null.
    MenuItem* itemForTouch(Vec2 worldPoint) const;

private:
    Menu() = default;
    bool enabled_ = true;
    MenuItem* tracked_ = nullptr;
    friend class MenuTouchHandler;
};

}  // namespace eng
