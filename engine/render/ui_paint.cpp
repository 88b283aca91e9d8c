#include "engine/render/ui_paint.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
// Border widths that would overlap share the room they have, in proportion.
void fitBorders(float room, float& a, float& b) {
  a = std::max(a, 0.0f);
  b = std::max(b, 0.0f);
  if (a + b > room && a + b > 0) {
    const float k = std::max(room, 0.0f) / (a + b);
    a *= k;
    b *= k;
  }
}

// A texel edge as a texture coordinate that multiplies back to at least that texel: SDL's software
// path turns coordinates into whole texels by truncation, and 1 - 10/30 would land on texel 19.
float texelEdge(float texel, float size) {
  texel = std::clamp(texel, 0.0f, size);
  float u = texel / size;
  while (u * size < texel) u = std::nextafter(u, 2.0f);
  return u;
}

// Borders that fill the rect leave rounding a pixel of middle with no texels of its own: SDL would
// draw that as a flat white line, so it stretches the texel at the seam instead.
void atLeastATexel(float& lo, float& hi, float size) {
  if (hi - lo >= 1 / size) return;
  const float c = (lo + hi) * 0.5f;
  lo = std::max(0.0f, c - 0.5f / size);
  hi = std::min(1.0f, c + 0.5f / size);
}

bool finiteRect(const UiRect& r) {
  return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) && std::isfinite(r.max.y);
}
}  // namespace

void UiPainter::slice(const ImageQuad& q, std::vector<Piece>& out) {
  const float x0 = std::round(q.rect.min.x), x3 = std::round(q.rect.max.x);
  const float y0 = std::round(q.rect.min.y), y3 = std::round(q.rect.max.y);
  if (!q.texture || !q.border.any() || q.textureWidth <= 0 || q.textureHeight <= 0) {
    out.push_back({x0, y0, x3, y3, 0, 1, 1, 0});
    return;
  }
  const float k = std::isfinite(q.borderScale) ? std::max(q.borderScale, 0.0f) : 1.0f;
  float l = q.border.left * k, r = q.border.right * k, b = q.border.bottom * k, t = q.border.top * k;
  fitBorders(x3 - x0, l, r);
  fitBorders(y3 - y0, b, t);
  const float tw = float(q.textureWidth), th = float(q.textureHeight);
  const float xs[4] = {x0, std::round(x0 + l), std::round(x3 - r), x3};
  const float ys[4] = {y0, std::round(y0 + b), std::round(y3 - t), y3};
  const float us[4] = {0, texelEdge(q.border.left, tw), texelEdge(tw - q.border.right, tw), 1};
  // v runs down the texture while y runs up the screen.
  const float vs[4] = {1, texelEdge(th - q.border.bottom, th), texelEdge(q.border.top, th), 0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (!(xs[i + 1] > xs[i] && ys[j + 1] > ys[j])) continue;
      Piece p{xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]};
      atLeastATexel(p.u0, p.u1, tw);
      atLeastATexel(p.v1, p.v0, th);
      out.push_back(p);
    }
}

void UiPainter::cut(std::vector<Piece>& pieces, float xCut) {
  std::erase_if(pieces, [&](const Piece& p) { return p.x0 >= xCut; });
  for (auto& p : pieces) {
    if (p.x1 <= xCut) continue;
    const float t = (xCut - p.x0) / (p.x1 - p.x0);
    p.u1 = p.u0 + t * (p.u1 - p.u0);
    p.x1 = xCut;
  }
}

void UiPainter::image(const ImageQuad& q) {
  if (!renderer_ || !finiteRect(q.rect) || q.rect.empty()) return;
  const float fill = std::isfinite(q.fillAmount) ? std::clamp(q.fillAmount, 0.0f, 1.0f) : 1.0f;
  if (fill <= 0) return;
  pieces_.clear();
  const float x0 = std::round(q.rect.min.x), x1 = std::round(q.rect.max.x);
  const float xFill = std::round(x0 + fill * (x1 - x0));
  if (q.texture && q.border.any()) {
    // A sliced image is made to be resized: a partial fill shortens it and keeps its rounded ends.
    ImageQuad shorter = q;
    shorter.rect.max.x = xFill;
    slice(shorter, pieces_);
  } else {
    slice(q, pieces_);
    if (fill < 1) cut(pieces_, xFill);
  }
  submit(pieces_, q.texture, q.color);
}

void UiPainter::texture(SDL_Texture* texture, const UiRect& rect, float alpha) {
  if (!renderer_ || !texture || !finiteRect(rect) || rect.empty()) return;
  pieces_.clear();
  pieces_.push_back({std::round(rect.min.x), std::round(rect.min.y), std::round(rect.max.x),
                     std::round(rect.max.y), 0, 1, 1, 0});
  submit(pieces_, texture, Color{1, 1, 1, alpha});
}

void UiPainter::submit(const std::vector<Piece>& pieces, SDL_Texture* texture, const Color& color) {
  if (pieces.empty()) return;
  const SDL_Color c{color.r8(), color.g8(), color.b8(), color.a8()};
  if (c.a == 0) return;
  std::vector<SDL_Vertex>& vertices = vertices_;
  std::vector<int>& indices = indices_;
  vertices.clear();
  indices.clear();
  const float h = float(screenHeight_);
  for (const Piece& p : pieces) {
    const int base = int(vertices.size());
    vertices.push_back({{p.x0, h - p.y1}, c, {p.u0, p.v1}});  // top left
    vertices.push_back({{p.x1, h - p.y1}, c, {p.u1, p.v1}});  // top right
    vertices.push_back({{p.x1, h - p.y0}, c, {p.u1, p.v0}});  // bottom right
    vertices.push_back({{p.x0, h - p.y0}, c, {p.u0, p.v0}});  // bottom left
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, texture, vertices.data(), int(vertices.size()), indices.data(),
                     int(indices.size()));
}

}  // namespace sky
