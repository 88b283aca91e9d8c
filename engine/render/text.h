#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/rect_transform.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sky {

class FontCache;
class UiPainter;

/// The renderer texts rasterise for. `alive` is shared by every texture kept for that renderer and
/// set to false once SDL has destroyed them with it (a new offscreen renderer, the end of the
/// interface system). Without it the renderer is a one-off (a screenshot's): nothing is kept.
struct TextTarget {
  SDL_Renderer* renderer = nullptr;
  std::shared_ptr<bool> alive;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

/// An interface text in its rect, in DejaVu Sans Bold. The texture is rasterised again only when
/// what it shows changes: the content, the pixel size (font size × canvas scale), the colour, the
/// wrapping width or the line alignment; setting the same value every frame costs nothing.
class Text final : public Component {
  SKY_COMPONENT(Text)
 public:
  /// Sizes from the interface guide, in reference pixels.
  static constexpr float kBodySize = 48;
  static constexpr float kTitleSize = 96;

  SKY_FIELD(std::string, text);                               // UTF-8; '\n' breaks lines
  float fontSize = kBodySize;                                 // reference pixels (em size)
  SKY_FIELD(Color, color) = Color::rgb255(0x1d, 0x24, 0x40);  // dark text on light panels
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
  bool wrap = true;  // break lines at the rect's width

  ~Text() override;
  /// How many times the texture was made; tests and benchmarks read it.
  int rasterCount() const { return rasterCount_; }
  /// Pixel size of the last raster (0 before the first, or when it drew nothing).
  int rasterWidth() const { return raster_.width; }
  /// See rasterWidth().
  int rasterHeight() const { return raster_.height; }

  /// Makes the texture if what it shows changed, then draws it aligned in `rect`.
  void draw(const TextTarget& target, FontCache& fonts, UiPainter& painter, const UiRect& rect, float scale);

  /// The texture goes with the object.
  void onDetached() override { release(); }

 private:
  struct Key {
    std::string text;
    int pixels = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    int wrapWidth = 0;
    HAlign hAlign = HAlign::Center;
    bool operator==(const Key&) const = default;
  };
  struct Raster {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::shared_ptr<bool> alive;  // of the renderer it was made for
  };
  Key keyFor(const UiRect& rect, float scale) const;
  static Raster rasterise(const Key& key, SDL_Renderer* renderer, FontCache& fonts);
  static void release(Raster& raster);
  void release() { release(raster_); }
  void paint(const Raster& raster, UiPainter& painter, const UiRect& rect) const;

  Key key_;
  bool hasKey_ = false;
  Raster raster_;
  int rasterCount_ = 0;
};

}  // namespace sky
