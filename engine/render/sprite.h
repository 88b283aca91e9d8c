#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sky {

class Log;

/// A sprite by name: an image of the asset folder and its size in world units
/// (pixels / 128). Cheap to copy; an empty sprite draws nothing.
class Sprite {
 public:
  struct Info {
    std::string name;
    int pixelWidth = 0, pixelHeight = 0;
    Vec2 worldSize;                  // pixels / kPixelsPerUnit
    SDL_Texture* texture = nullptr;  // made by the library for its renderer
  };
  Sprite() = default;
  explicit Sprite(std::shared_ptr<Info> info) : info_(std::move(info)) {}

  /// False for the empty sprite.
  explicit operator bool() const { return info_ != nullptr; }
  /// The same image of the same library.
  bool operator==(const Sprite& o) const { return info_ == o.info_; }
  /// The sprite's name; "" for an empty sprite.
  const std::string& name() const;
  /// What the driver shows for a sprite field: its name.
  std::string describeName() const { return info_ ? info_->name : std::string(); }
  /// Size in world units; zero for an empty sprite.
  Vec2 worldSize() const { return info_ ? info_->worldSize : Vec2{}; }
  /// Size and texture details; nullptr for an empty sprite.
  const Info* info() const { return info_.get(); }

  static constexpr float kPixelsPerUnit = 128.0f;

 private:
  std::shared_ptr<Info> info_;
};

/// Loads sprites by name from `<asset dir>/sprites/<name>.png` and keeps their textures.
/// A missing file gives an empty sprite and one warning line, never a crash.
///
/// Textures belong to a renderer: release them (setRenderer(nullptr), releaseRenderer()) before
/// that renderer is destroyed. The render system does this for the renderers it uses.
class SpriteLibrary {
 public:
  SpriteLibrary(std::string assetDir, Log& log);
  ~SpriteLibrary();
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  /// The sprite of that name (loaded on first use). Sizes are known with no renderer at all.
  Sprite get(std::string_view name);
  /// Textures are made for this renderer (null: sizes only, nothing drawable). The textures made
  /// for the previous renderer are destroyed, so call this while that renderer still exists.
  void setRenderer(SDL_Renderer* renderer);
  /// The current renderer; nullptr when none.
  SDL_Renderer* renderer() const { return renderer_; }
  /// The sprite's texture for the current renderer, made on first use; nullptr when none.
  SDL_Texture* texture(const Sprite& sprite);
  /// The sprite's texture for any renderer (a screenshot's software renderer, say); the current
  /// renderer's when `renderer` is it. nullptr for an empty sprite or one of another library.
  SDL_Texture* texture(const Sprite& sprite, SDL_Renderer* renderer);
  /// Destroys the textures made for a renderer other than the current one; call before destroying it.
  void releaseRenderer(SDL_Renderer* renderer);
  /// Smooth (linear) or crisp (nearest) scaling for every texture, present and future.
  void setLinearFiltering(bool on);
  /// Whether textures scale smoothly.
  bool linearFiltering() const { return linear_; }
  /// The folder holding sprites/.
  const std::string& assetDir() const { return assetDir_; }

 private:
  SDL_Texture* makeTexture(const Sprite::Info& info, SDL_Renderer* renderer);

  std::string assetDir_;
  Log& log_;
  SDL_Renderer* renderer_ = nullptr;
  bool linear_ = true;
  std::unordered_map<std::string, std::shared_ptr<Sprite::Info>> cache_;  // null: missing, warned once
  std::unordered_map<const Sprite::Info*, SDL_Surface*> surfaces_;        // kept to make more textures
  std::unordered_map<SDL_Renderer*, std::unordered_map<const Sprite::Info*, SDL_Texture*>> others_;
};

/// The asset folder: SKYHOP_ASSET_DIR from the environment, else the one the build made.
std::string defaultAssetDir();

}  // namespace sky
