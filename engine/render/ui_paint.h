#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/color.h"
#include "engine/render/rect_transform.h"

namespace sky {

/// The 9-slice border of a sprite, in the sprite's pixels: corners keep their size, edges stretch
/// one way, the middle both ways.
struct SliceBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  /// Whether any side is sliced.
  bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

/// How one image is drawn: where, with what, and how much of it.
struct ImageQuad {
  UiRect rect;                     // screen pixels, origin bottom left
  SDL_Texture* texture = nullptr;  // nullptr: a flat colour
  int textureWidth = 0, textureHeight = 0;
  Color color;
  SliceBorder border;     // sprite pixels
  float borderScale = 1;  // screen pixels per sprite pixel of the border
  float fillAmount = 1;   // horizontal, from the left: crops a plain sprite, shortens a sliced one
};

/// Draws interface quads with SDL: screen rects are flipped to SDL's top-left origin, edges are
/// rounded to whole pixels so touching rects tile without seams, colours are clamped and given per
/// vertex (SDL_RenderGeometry ignores texture modulation).
class UiPainter {
 public:
  /// Draws to `renderer`, whose output is `screenHeight` pixels tall (for the flip).
  UiPainter(SDL_Renderer* renderer, int screenHeight) : renderer_(renderer), screenHeight_(screenHeight) {}

  /// A sprite (stretched or 9-sliced) or a flat colour, filled up to its fill amount.
  void image(const ImageQuad& quad);
  /// A texture at its rect, untinted (texts are rasterised in their colour).
  void texture(SDL_Texture* texture, const UiRect& rect, float alpha = 1);

 private:
  struct Piece {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen pixels, origin bottom left
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v down
  };
  static void slice(const ImageQuad& q, std::vector<Piece>& out);
  static void cut(std::vector<Piece>& pieces, float xCut);
  void submit(const std::vector<Piece>& pieces, SDL_Texture* texture, const Color& color);

  SDL_Renderer* renderer_ = nullptr;
  int screenHeight_ = 0;
  std::vector<Piece> pieces_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace sky
