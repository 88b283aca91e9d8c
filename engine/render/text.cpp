/*
 * Draws a text through a texture that is kept between frames. draw() builds a key from what shapes
 * the pixels and renders again only when the key or the target renderer changes. paint() then
 * aligns the texture in the rect and applies alpha.
 */
#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/render/ui_font.h"
#include "engine/render/ui_paint.h"

namespace sky {

namespace {
int wrapAlign(HAlign a) {
  switch (a) {
    case HAlign::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case HAlign::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    default:
      return TTF_WRAPPED_ALIGN_CENTER;
  }
}

float alignedX(HAlign a, const UiRect& r, float w) {
  switch (a) {
    case HAlign::Left:
      return r.min.x;
    case HAlign::Right:
      return r.max.x - w;
    default:
      return r.center().x - w * 0.5f;
  }
}

float alignedY(VAlign a, const UiRect& r, float h) {
  switch (a) {
    case VAlign::Top:
      // y grows upward here, so the top edge is max.y.
      return r.max.y - h;
    case VAlign::Bottom:
      return r.min.y;
    default:
      return r.center().y - h * 0.5f;
  }
}
}  // namespace

Text::~Text() { release(); }

void Text::release(Raster& raster) {
  // SDL frees a renderer's textures with it; only a texture whose renderer lives is ours to free.
  if (raster.texture && raster.alive && *raster.alive) SDL_DestroyTexture(raster.texture);
  // Clearing the raster makes a second release harmless.
  raster = {};
}

Text::Key Text::keyFor(const UiRect& rect, float scale) const {
  Key k;
  k.text = text;
  const float px = (std::isfinite(fontSize) ? fontSize : kBodySize) * scale;
  // The size is in whole pixels, so tiny scale changes can share a raster. A non-finite scale
  // gives 0, which draws nothing.
  k.pixels = std::isfinite(px) ? int(std::lround(std::clamp(px, 0.0f, 4096.0f))) : 0;
  k.r = color.r8();
  k.g = color.g8();
  k.b = color.b8();  // alpha is applied when drawing, so a fade costs no raster
  const float w = rect.width();
  k.wrapWidth = wrap && std::isfinite(w) ? int(std::lround(std::clamp(w, 0.0f, 1e6f))) : 0;
  k.hAlign = hAlign;
  return k;
}

Text::Raster Text::rasterise(const Key& key, SDL_Renderer* renderer, FontCache& fonts) {
  Raster r;
  if (key.text.empty() || key.pixels <= 0 || !renderer) return r;
  TTF_Font* font = fonts.get(key.pixels);
  if (!font) return r;
  // Alignment is state on the font, which comes from a shared cache, so it is set before each
  // render.
  TTF_SetFontWrappedAlign(font, wrapAlign(key.hAlign));
  // Opaque on purpose: paint() applies the text's alpha.
  const SDL_Color fg{key.r, key.g, key.b, 255};
  // A wrap width of 0 breaks only at newlines.
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), fg, Uint32(key.wrapWidth));
  if (!surface) return r;
  r.texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (r.texture) {
    r.width = surface->w;
    r.height = surface->h;
    SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
  }
  // The texture holds its own copy of the pixels, so the surface can go.
  SDL_FreeSurface(surface);
  return r;
}

void Text::paint(const Raster& raster, UiPainter& painter, const UiRect& rect) const {
  if (!raster.texture) return;
  const float w = float(raster.width), h = float(raster.height);
  // Whole pixels keep the glyphs sharp: a 50 wide text centred in 0..101 would start at 25.5 and
  // is moved to 26.
  const float x = std::round(alignedX(hAlign, rect, w));
  const float y = std::round(alignedY(vAlign, rect, h));
  painter.texture(raster.texture, {{x, y}, {x + w, y + h}}, color.a);
}

void Text::draw(const TextTarget& target, FontCache& fonts, UiPainter& painter, const UiRect& rect,
                float scale) {
  Key key = keyFor(rect, scale);
  if (!target.alive) {  // a one-off renderer: draw through a texture that dies with this call
    Raster once = rasterise(key, target.renderer, fonts);
    paint(once, painter, rect);
    if (once.texture) SDL_DestroyTexture(once.texture);
    return;
  }
  // The alive flag also identifies the renderer: a different flag means the texture belongs to
  // another one.
  const bool current = hasKey_ && key == key_ && raster_.alive == target.alive && *target.alive;
  if (!current) {
    release();
    raster_ = rasterise(key, target.renderer, fonts);
    // rasterise() returns a raster without a flag, and release() destroys the texture only if the
    // flag is set.
    raster_.alive = target.alive;
    if (raster_.texture) ++rasterCount_;
    key_ = std::move(key);
    // Set even when no texture came out, so empty text or a missing font is not tried again each
    // frame.
    hasKey_ = true;
  }
  paint(raster_, painter, rect);
}

}  // namespace sky
