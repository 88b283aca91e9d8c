#pragma once
#include <memory>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/screen.h"
#include "engine/render/text.h"
#include "engine/render/ui_font.h"
#include "engine/render/ui_layout.h"
#include "engine/render/ui_pointer.h"

struct SDL_Renderer;

namespace sky {

class Engine;
class RenderSystem;
class SpriteLibrary;
class UiPainter;

/// The interface service: lays out every active canvas, routes touches to its buttons and sliders
/// right after input is read (phase 1), and draws the canvases after the world through the render
/// system's overlay pass. Add it after the render system:
///   engine.addSystem(std::make_unique<UiSystem>(engine));
/// (added before it, it joins the render system at the next scene load or frame).
class UiSystem : public System {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// Lays out, then hit-tests touches; a touch held by the interface is consumed from the input.
  void beginFrame(Engine& engine) override;
  /// Held touches are let go with the scene they pressed.
  void sceneUnloading(Engine& engine) override;
  /// Joins a render system added after this one, so a screenshot right after a load shows the interface.
  void sceneLoaded(Engine& engine) override;

  /// Lays out and draws every canvas to `renderer` with the render system's sprites and screen
  /// (the overlay pass calls it; `renderer` may be a screenshot's one-off renderer).
  void drawCanvases(SDL_Renderer* renderer);
  /// The same without a render system: `sprites` gives the images' textures (nullptr: only
  /// flat-colour images draw). Call rendererLost() before destroying a renderer drawn with here.
  void drawCanvases(SDL_Renderer* renderer, SpriteLibrary* sprites, const Screen& screen);
  /// Forgets the texts' textures of the current renderer (SDL frees them with it).
  void rendererLost();

  /// The screen the interface lays out on: the render system's, else the one set here.
  const Screen& screen() const;
  /// For engines without a render system (input tests, headless tools).
  void setScreen(const Screen& screen) { screen_ = screen; }

  /// The interface font at each size.
  FontCache& fonts() { return fonts_; }
  /// The objects of the last layout, in draw order; good until objects are destroyed.
  const std::vector<UiNode>& nodes() const { return nodes_; }
  /// Layouts run so far (a frame lays out only when something changed); tests read it.
  int layouts() const { return layouts_; }
  /// Who holds which touch.
  UiPointer& pointer() { return pointer_; }

 private:
  void connect();
  /// Lays out again only when something it depends on changed (layoutFingerprint()).
  void layOut(const Screen& screen);
  TextTarget targetFor(SDL_Renderer* renderer, bool oneOff);
  void paintAll(SDL_Renderer* renderer, SpriteLibrary* sprites, const Screen& screen,
                const TextTarget& target);
  void drawNode(const UiNode& node, SpriteLibrary* sprites, const TextTarget& target, UiPainter& painter);

  Engine& engine_;
  RenderSystem* render_ = nullptr;  // the overlay hook lives as long as the render system
  Screen screen_;
  // Texts' textures are kept for one renderer at a time; the generation tells a remade one.
  std::shared_ptr<bool> alive_;
  SDL_Renderer* aliveRenderer_ = nullptr;
  uint32_t aliveGeneration_ = 0;
  FontCache fonts_;
  UiPointer pointer_;
  std::vector<UiNode> nodes_;
  bool laidOut_ = false;
  int layouts_ = 0;
  uint64_t layoutChanges_ = 0;  // the scene's shape at the last layout
  uint64_t layoutKey_ = 0;      // the fingerprint right after the last layout
};

}  // namespace sky
