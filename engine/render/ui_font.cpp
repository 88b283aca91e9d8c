/*
 * Finds one font file on first need and keeps it open at each pixel size asked for. get(),
 * available() and path() all go through open(), which tries once and remembers the outcome. The
 * fonts belong to the cache and close with it, so callers only borrow the pointers.
 */
#include "engine/render/ui_font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/log.h"

namespace sky {

namespace {
constexpr const char* kStandardFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool isFile(const std::string& path) {
  std::error_code ec;
  // With an error_code, a path that cannot be examined counts as no file instead of throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// fontconfig knows where the font lives when the distribution moved it.
std::string askFontconfig() {
#if defined(__unix__)
  FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans:style=Bold' 2>/dev/null", "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  // fc-match names its nearest font when there is no exact match, so the file may be of another
  // family.
  return isFile(out) ? out : "";
#else
  return "";
#endif
}
}  // namespace

FontCache::FontCache(Log& log) : log_(log) {}

FontCache::~FontCache() {
  // Fonts have to be closed before TTF_Quit() shuts down the library under them.
  for (auto& [size, font] : sizes_) TTF_CloseFont(font);
  if (ttfReady_) TTF_Quit();
}

std::string FontCache::locate() {
  if (const char* env = std::getenv("SKYHOP_FONT"); env && *env) return env;  // honoured even if wrong
  if (isFile(kStandardFile)) return kStandardFile;
  return askFontconfig();
}

bool FontCache::open() {
  // path_ is set only after the probe opened, so it doubles as the success flag. A failure lasts
  // for the cache's lifetime.
  if (tried_) return !path_.empty();
  tried_ = true;
  if (TTF_Init() != 0) {
    log_.warning(std::string("text: the font library failed to start (") + TTF_GetError() +
                 "); texts draw nothing");
    return false;
  }
  ttfReady_ = true;
  const std::string file = locate();
  TTF_Font* probe = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), 48);
  if (!probe) {
    log_.warning("text: no usable font file (" +
                 (file.empty() ? std::string("DejaVu Sans Bold not found") : file) +
                 "); texts draw nothing. Install fonts-dejavu-core or set SKYHOP_FONT.");
    return false;
  }
  sizes_[48] = probe;
  path_ = file;
  return true;
}

TTF_Font* FontCache::get(int pixels) {
  if (!open()) return nullptr;
  // Clamping before the lookup lets requests for 600 and 1000 share the entry for 512.
  pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
  if (auto it = sizes_.find(pixels); it != sizes_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path_.c_str(), pixels);
  if (font) sizes_[pixels] = font;
  return font;
}

bool FontCache::available() { return open(); }

const std::string& FontCache::path() {
  open();
  return path_;
}

}  // namespace sky
