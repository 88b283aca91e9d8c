/*
 * Turns sprite names into images and keeps each one in two stages. The decoded pixels stay in
 * memory as surfaces for the library's lifetime, and textures are made from them when a renderer
 * first asks. The current renderer's texture sits in the Info shared by the sprite's copies, while
 * textures of other renderers sit in a map per renderer. Textures must be released before their
 * renderer goes; the surfaces outlast it and let texture() make new ones.
 */
#include "engine/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "engine/platform/log.h"

#ifndef SKY_DEFAULT_ASSET_DIR
#define SKY_DEFAULT_ASSET_DIR "assets"
#endif

namespace sky {

const std::string& Sprite::name() const {
  // Static, so the reference returned for an empty sprite stays valid after the call.
  static const std::string kNone;
  return info_ ? info_->name : kNone;
}

std::string defaultAssetDir() {
  const char* env = std::getenv("SKYHOP_ASSET_DIR");
  // A variable that is set but empty counts as unset.
  return env && *env ? std::string(env) : std::string(SKY_DEFAULT_ASSET_DIR);
}

SpriteLibrary::SpriteLibrary(std::string assetDir, Log& log) : assetDir_(std::move(assetDir)), log_(log) {}

SpriteLibrary::~SpriteLibrary() {
  // Sprites held elsewhere can keep an Info alive after the library, so its texture pointer is
  // reset here as well as destroyed.
  setRenderer(nullptr);
  while (!others_.empty()) releaseRenderer(others_.begin()->first);
  for (auto& [info, surface] : surfaces_) SDL_FreeSurface(surface);
}

namespace {

// Names come from content code; one that climbs out of the sprite folder is a mistake.
bool saneName(std::string_view name) {
  // ".." is refused anywhere, even in "a..b", while a subfolder such as "icons/star" passes.
  return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/';
}

}  // namespace

Sprite SpriteLibrary::get(std::string_view name) {
  std::string key(name);
  // A null entry is a name that failed before: it gives an empty sprite without trying the disk
  // again.
  if (auto it = cache_.find(key); it != cache_.end()) return Sprite(it->second);
  cache_[key] = nullptr;  // warn once, whatever happens below
  if (!saneName(name)) {
    log_.warning("sprite name '" + key + "' is not a file name under sprites/");
    return {};
  }
  const std::string path = assetDir_ + "/sprites/" + key + ".png";
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // One pixel format for every sprite keeps blending the same whatever the file held.
  SDL_Surface* surface = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  SDL_FreeSurface(loaded);
  if (!surface) {
    log_.warning("sprite '" + key + "' could not be loaded from " + path + ": " + SDL_GetError());
    return {};
  }
  auto info = std::make_shared<Sprite::Info>();
  info->name = key;
  info->pixelWidth = surface->w;
  info->pixelHeight = surface->h;
  // An image of 256 by 64 pixels measures 2 by 0.5 units.
  info->worldSize = {surface->w / Sprite::kPixelsPerUnit, surface->h / Sprite::kPixelsPerUnit};
  // The Info's address can serve as a key because cache_ holds the Info and never drops it.
  surfaces_[info.get()] = surface;
  cache_[key] = info;
  return Sprite(info);
}

SDL_Texture* SpriteLibrary::makeTexture(const Sprite::Info& info, SDL_Renderer* renderer) {
  auto it = surfaces_.find(&info);
  if (it == surfaces_.end() || !renderer) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, it->second);
  if (!texture) {
    log_.warning("sprite '" + info.name + "': no texture: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return texture;
}

void SpriteLibrary::setRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  for (auto& [name, info] : cache_)
    if (info && info->texture) {
      SDL_DestroyTexture(info->texture);
      info->texture = nullptr;
    }
  renderer_ = renderer;
  releaseRenderer(renderer);  // textures it had as a secondary renderer would be orphans now
}

SDL_Texture* SpriteLibrary::texture(const Sprite& sprite) { return texture(sprite, renderer_); }

SDL_Texture* SpriteLibrary::texture(const Sprite& sprite, SDL_Renderer* renderer) {
  // The texture slot is a cache inside the shared Info, so filling it serves every copy of the
  // sprite.
  auto* info = const_cast<Sprite::Info*>(sprite.info());
  if (!info || !renderer) return nullptr;
  if (renderer == renderer_) {
    if (!info->texture) info->texture = makeTexture(*info, renderer);
    return info->texture;
  }
  // The first use creates a null slot, and a failed attempt leaves it null, so the next call tries
  // again.
  SDL_Texture*& slot = others_[renderer][info];
  if (!slot) slot = makeTexture(*info, renderer);
  return slot;
}

void SpriteLibrary::releaseRenderer(SDL_Renderer* renderer) {
  auto it = others_.find(renderer);
  if (it == others_.end()) return;
  for (auto& [info, texture] : it->second)
    if (texture) SDL_DestroyTexture(texture);
  // The entry must go too: a later renderer may get the same address and would find destroyed
  // textures under it.
  others_.erase(it);
}

void SpriteLibrary::setLinearFiltering(bool on) {
  if (on == linear_) return;
  linear_ = on;
  const SDL_ScaleMode mode = on ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  for (auto& [name, info] : cache_)
    if (info && info->texture) SDL_SetTextureScaleMode(info->texture, mode);
  for (auto& [renderer, textures] : others_)
    for (auto& [info, texture] : textures)
      if (texture) SDL_SetTextureScaleMode(texture, mode);
}

}  // namespace sky
