#pragma once
#include <map>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace sky {

class Log;

/// The interface font (DejaVu Sans Bold) opened at each pixel size texts ask for.
/// The file: SKYHOP_FONT from the environment when set, else the Debian font folder, else what
/// fontconfig matches. When none opens, one warning is logged and texts draw nothing.
class FontCache {
 public:
  static constexpr int kMinPixels = 4;
  static constexpr int kMaxPixels = 512;

  /// Opens nothing yet: the file is looked for at the first get().
  explicit FontCache(Log& log);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  /// The font at an em size of `pixels` (clamped to [kMinPixels, kMaxPixels]); nullptr when there is
  /// no usable font file.
  TTF_Font* get(int pixels);
  /// False once the font file was found missing or unreadable.
  bool available();
  /// The file in use ("" when none).
  const std::string& path();

  /// Where the font file should be: the override, the standard file, or fontconfig's match.
  static std::string locate();

 private:
  bool open();

  Log& log_;
  bool ttfReady_ = false;
  bool tried_ = false;
  std::string path_;
  std::map<int, TTF_Font*> sizes_;
};

}  // namespace sky
