#include "engine/render/quad_batch.h"

#include <cmath>
#include <utility>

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
  static constexpr SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  add(texture, worldCorners, color, kUv);
}

void QuadBatch::add(SDL_Texture* texture, const Vec2 worldCorners[4], Color color, const SDL_FPoint uv[4]) {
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
  // A mirrored image is sent with its corners left to right and top to bottom all the same (the
  // texture coordinates swapped instead): SDL's software renderer then copies it as a rectangle
  // like any other, rather than as two triangles a pixel off here and there.
  int order[4] = {0, 1, 2, 3};
  if (pixels[1].x < pixels[0].x) {
    std::swap(order[0], order[1]);
    std::swap(order[2], order[3]);
  }
  if (pixels[order[3]].y < pixels[order[0]].y) {
    std::swap(order[0], order[3]);
    std::swap(order[1], order[2]);
  }
  const int base = int(vertices_.size());
  for (int i : order) vertices_.push_back({{pixels[i].x, pixels[i].y}, c, uv[i]});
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
