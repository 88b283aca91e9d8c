#include "engine/render/ui_system.h"

#include "engine/core/engine.h"
#include "engine/render/button.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/render/ui_paint.h"

namespace sky {

namespace {
template <class T>
T* enabledOn(const GameObject& o) {
  T* c = o.get<T>();
  return c && c->enabled() ? c : nullptr;
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Screen y runs up here, so lowering subtracts: a bottom edge at 100 shifted by 6 lands at 94.
UiRect shifted(const UiRect& r, float down) { return {{r.min.x, r.min.y - down}, {r.max.x, r.max.y - down}}; }
}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine), fonts_(engine.log()) { connect(); }

UiSystem::~UiSystem() {
  // The overlay hook stays: systems die with their engine, the render system maybe first. The
  // texts' textures die with their renderer.
  rendererLost();
}

void UiSystem::connect() {
  // Called from several entry points; this return keeps the overlay from being added twice, which
  // would paint the interface twice.
  if (render_) return;
  render_ = engine_.system<RenderSystem>();
  if (render_) render_->addOverlay([this](SDL_Renderer* renderer) { drawCanvases(renderer); });
}

const Screen& UiSystem::screen() const {
  if (render_) return render_->screen();
  if (const RenderSystem* r = engine_.system<RenderSystem>()) return r->screen();
  return screen_;
}

void UiSystem::beginFrame(Engine& engine) {
  connect();
  layOut(screen());
  pointer_.update(engine.input(), nodes_);
}

// A changed scene may have taken laid-out objects with it: their nodes are read only while its
// shape is as it was. The fingerprint is taken after the layout: sliders move their parts in it,
// and a layout that changed nothing must not call for another.
void UiSystem::layOut(const Screen& screen) {
  const World& world = engine_.world();
  if (laidOut_ && world.changes() == layoutChanges_ && layoutFingerprint(world, screen, nodes_) == layoutKey_)
    return;
  layoutCanvases(world, screen, nodes_);
  ++layouts_;
  layoutChanges_ = world.changes();
  layoutKey_ = layoutFingerprint(world, screen, nodes_);
  laidOut_ = true;
}

void UiSystem::sceneUnloading(Engine&) {
  pointer_.reset();
  nodes_.clear();
  laidOut_ = false;
}

void UiSystem::sceneLoaded(Engine& engine) {
  connect();
  // A panel shown later must not grow the layout's list in the middle of play.
  nodes_.reserve(interfaceObjects(engine.world()));
}

void UiSystem::rendererLost() {
  // Targets already handed out share this bool, so it must turn false before the pointer is
  // dropped; a reset alone would leave them reading true.
  if (alive_) *alive_ = false;
  alive_.reset();
  aliveRenderer_ = nullptr;
}

TextTarget UiSystem::targetFor(SDL_Renderer* renderer, bool oneOff) {
  // A one-off renderer gets no flag, and the kept renderer's flag stays true, so a screenshot does
  // not invalidate its textures.
  if (oneOff) return {renderer, nullptr};
  const uint32_t generation = render_ ? render_->rendererGeneration() : 0;
  // The address alone is not enough, since a new renderer may be allocated where the old one was.
  if (!alive_ || renderer != aliveRenderer_ || generation != aliveGeneration_) {
    rendererLost();
    alive_ = std::make_shared<bool>(true);
    aliveRenderer_ = renderer;
    aliveGeneration_ = generation;
  }
  return {renderer, alive_};
}

void UiSystem::drawCanvases(SDL_Renderer* renderer) {
  connect();
  if (!render_) return;
  const bool oneOff = renderer != render_->sdl();
  paintAll(renderer, &render_->sprites(), render_->screen(), targetFor(renderer, oneOff));
}

void UiSystem::drawCanvases(SDL_Renderer* renderer, SpriteLibrary* sprites, const Screen& screen) {
  paintAll(renderer, sprites, screen, targetFor(renderer, false));
}

void UiSystem::paintAll(SDL_Renderer* renderer, SpriteLibrary* sprites, const Screen& screen,
                        const TextTarget& target) {
  layOut(screen);
  if (!renderer) return;
  UiPainter painter(renderer, screen.height);
  for (const UiNode& node : nodes_) drawNode(node, sprites, target, painter);
}

void UiSystem::drawNode(const UiNode& node, SpriteLibrary* sprites, const TextTarget& target,
                        UiPainter& painter) {
  const GameObject& o = *node.object;
  // Only the drawing sinks; node.rect stays put, so the area touches hit does not move under the
  // finger.
  const UiRect rect = shifted(node.rect, node.pressShift);
  if (Image* img = enabledOn<Image>(o)) {
    const Button* button = enabledOn<Button>(o);
    const Sprite& sprite =
        button && button->pressed() && button->pressedSprite ? button->pressedSprite : img->sprite;
    ImageQuad q;
    q.rect = img->fitted(rect);
    if (sprite && sprites) {
      q.texture = sprites->texture(sprite, target.renderer);
      q.textureWidth = sprite.info()->pixelWidth;
      q.textureHeight = sprite.info()->pixelHeight;
    }
    q.color = button ? times(img->color, button->stateColor()) : img->color;
    q.border = img->border;
    // With a border scale of 2 on a canvas at 1.5, each sprite pixel of border covers 3 screen
    // pixels.
    q.borderScale = img->borderScale * node.scale;
    q.fillAmount = img->fillAmount;
    if (!sprite || q.texture) painter.image(q);  // a sprite without a texture draws nothing
  }
  if (Text* text = enabledOn<Text>(o)) text->draw(target, fonts_, painter, rect, node.scale);
}

}  // namespace sky
