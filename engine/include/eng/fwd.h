// fwd.h — the engine's classes, declared only: for headers that hold pointers to them; and the
// one small enum a game header names in its own declarations.
#pragma once

namespace eng {
class Action;
class Application;
class ColorLayer;
class Director;
class EventDispatcher;
class ImageMenuItem;
class Label;
class Layer;
class Menu;
class MenuItem;
class Node;
class ParticleSystem;
class RenderTarget;
class Scene;
class Settings;
class Sprite;
class Texture;
class Touch;

// Whether TextureCache::loadAhead keeps the pictures kept for the way back (see there).
enum class WayBack { Drop, Keep };

}  // namespace eng
