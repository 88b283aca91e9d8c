#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/color.h"
#include "engine/render/view.h"

namespace sky {

/// Gathers textured quads and sends each run of quads sharing a texture as one SDL_RenderGeometry
/// call. Colour goes per vertex because SDL_RenderGeometry ignores texture colour modulation.
class QuadBatch {
 public:
  /// Starts collecting for a renderer and a view. With `snap`, corners land on whole pixels: SDL's
  /// software renderer draws axis-aligned quads as rectangles whose float edges it truncates, so a
  /// quad a hair narrower than its texture would lose a column.
  void begin(SDL_Renderer* renderer, const View& view, bool snap);
  /// A quad from world corners (top left, top right, bottom right, bottom left of the image).
  /// A null texture draws a plain colour.
  void add(SDL_Texture* texture, const Vec2 worldCorners[4], Color color);
  /// The same with the texture coordinates of each corner (0..1 across the texture).
  void add(SDL_Texture* texture, const Vec2 worldCorners[4], Color color, const SDL_FPoint uv[4]);
  /// Sends what is gathered.
  void flush();
  /// Quads sent since begin().
  int quads() const { return quads_; }

 private:
  SDL_Renderer* renderer_ = nullptr;
  View view_;
  bool snap_ = false;
  SDL_Texture* texture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int quads_ = 0;
};

}  // namespace sky
