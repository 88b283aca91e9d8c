#include "engine/render/quad_batch.h"

#include <cmath>

namespace sky {

namespace {
constexpr float kFar = 1e6f;  // pixels
}  // namespace

void QuadBatch::begin(SDL_Renderer* renderer, const View& view, bool snap) {
  renderer_ = renderer;
  snap_ = snap;
  view_ = view;
  texture_ = nullptr;
  vertices_.clear();
  indices_.clear();
  quads_ = 0;
}

void QuadBatch::add(SDL_Texture* texture, const Vec2 worldCorners[4], Color color) {
  Vec2 pixels[4];
  for (int i = 0; i < 4; ++i) {
    pixels[i] = view_.worldToPixel(worldCorners[i]);
    if (snap_) pixels[i] = {std::round(pixels[i].x), std::round(pixels[i].y)};
    // A runaway scale must not reach the rasteriser.
    if (!(std::fabs(pixels[i].x) < kFar) || !(std::fabs(pixels[i].y) < kFar)) return;
  }
  if (texture != texture_) flush();
  texture_ = texture;
  const SDL_Color c{color.r8(), color.g8(), color.b8(), color.a8()};
  static constexpr SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const int base = int(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back({{pixels[i].x, pixels[i].y}, c, kUv[i]});
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
  ++quads_;
}

void QuadBatch::flush() {
  if (!indices_.empty() && renderer_)
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
  vertices_.clear();
  indices_.clear();
}

}  // namespace sky
