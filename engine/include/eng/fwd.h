// fwd.h — the engine's classes, declared only: for headers that hold pointers to them.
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
}  // namespace eng
