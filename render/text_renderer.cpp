#include "render/text_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "base/heap_count.hpp"

namespace render {

namespace {
constexpr size_t kMaxCached = 512;
constexpr size_t kMaxEllipses = 256;
constexpr int kMaxPixelSize = 400;

int StyleIndex(bool bold, bool italic) { return (bold ? 1 : 0) | (italic ? 2 : 0); }
}  // namespace

size_t TextRenderer::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<std::string>()(k.text);
  h ^= std::hash<int>()(k.size * 131 + k.style * 7 + k.align) + 0x9e3779b9 + (h << 6) + (h >> 2);
  h ^= std::hash<int>()(k.wrap) + 0x9e3779b9 + (h << 6) + (h >> 2);
  return h;
}

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (ready_) TTF_Quit();
}

std::string TextRenderer::FindFontFile(const std::string& fileName) {
  std::stringstream dirs(GALLOPRA_FONT_DIRS);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::path(dir) / fileName;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

bool TextRenderer::Init(std::string* error) {
  if (ready_) return true;
  regularPath_ = FindFontFile("DejaVuSans.ttf");
  if (regularPath_.empty()) {
    if (error) *error = "DejaVu Sans not found (install fonts-dejavu-core)";
    return false;
  }
  boldPath_ = FindFontFile("DejaVuSans-Bold.ttf");
  italicPath_ = FindFontFile("DejaVuSans-Oblique.ttf");
  boldItalicPath_ = FindFontFile("DejaVuSans-BoldOblique.ttf");
  if (TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
    return false;
  }
  ready_ = true;
  return true;
}

TTF_Font* TextRenderer::Font(int pixelSize, bool bold, bool italic) {
  pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
  int style = StyleIndex(bold, italic);
  auto key = std::make_tuple(pixelSize, style);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string* path = &regularPath_;
  int synthetic = TTF_STYLE_NORMAL;
  // Use the real bold and oblique faces when installed, SDL_ttf's synthetic styles otherwise.
  if (bold && italic) {
    if (!boldItalicPath_.empty()) path = &boldItalicPath_;
    else synthetic = TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
  } else if (bold) {
    if (!boldPath_.empty()) path = &boldPath_;
    else synthetic = TTF_STYLE_BOLD;
  } else if (italic) {
    if (!italicPath_.empty()) path = &italicPath_;
    else synthetic = TTF_STYLE_ITALIC;
  }
  TTF_Font* f = TTF_OpenFont(path->c_str(), pixelSize);
  if (!f) return nullptr;
  TTF_SetFontStyle(f, synthetic);
  fonts_[key] = f;
  return f;
}

int TextRenderer::LineHeight(int pixelSize, bool bold, bool italic) {
  TTF_Font* f = ready_ ? Font(pixelSize, bold, italic) : nullptr;
  return f ? TTF_FontLineSkip(f) : pixelSize;
}

int TextRenderer::MeasureWidth(std::string_view utf8, int pixelSize, bool bold, bool italic) {
  TTF_Font* f = ready_ ? Font(pixelSize, bold, italic) : nullptr;
  if (!f || utf8.empty()) return 0;
  measure_.assign(utf8.data(), utf8.size());  // a kept buffer: no allocation per caret drawn
  int w = 0, h = 0;
  base::HeapCount::Aside sdl;  // SDL_ttf's shaping buffers are its own
  if (TTF_SizeUTF8(f, measure_.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::string_view TextRenderer::Ellipsize(std::string_view utf8, int pixelSize, bool bold, bool italic, int maxWidth) {
  probe_.text.assign(utf8.data(), utf8.size());
  probe_.size = pixelSize;
  probe_.style = StyleIndex(bold, italic);
  probe_.wrap = maxWidth;
  probe_.align = 0;
  if (auto it = ellipses_.find(probe_); it != ellipses_.end()) return it->second;
  if (ellipses_.size() >= kMaxEllipses) ellipses_.clear();
  std::string& answer = ellipses_[probe_];
  answer.assign(EllipsizeNow(utf8, pixelSize, bold, italic, maxWidth));
  return answer;
}

std::string_view TextRenderer::EllipsizeNow(std::string_view utf8, int pixelSize, bool bold, bool italic,
                                            int maxWidth) {
  if (utf8.find('\n') == std::string_view::npos && MeasureWidth(utf8, pixelSize, bold, italic) <= maxWidth) return utf8;
  static constexpr std::string_view kEllipsis = "\u2026";
  // Character boundaries of the first line, then the longest start that fits with the ellipsis
  // (binary search: the width grows with every character).
  std::string_view line = utf8.substr(0, utf8.find('\n'));
  std::vector<size_t>& ends = ellipsisEnds_;  // kept: a steady frame allocates nothing
  ends.clear();
  for (size_t i = 1; i <= line.size(); ++i)
    if (i == line.size() || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ends.push_back(i);
  size_t lo = 0, hi = ends.size();  // how many characters fit: lo fits, hi + 1 does not
  auto fits = [&](size_t count) {
    ellipsized_.assign(line.substr(0, count ? ends[count - 1] : 0));
    ellipsized_ += kEllipsis;
    return MeasureWidth(ellipsized_, pixelSize, bold, italic) <= maxWidth;
  };
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  ellipsized_.assign(line.substr(0, lo ? ends[lo - 1] : 0));
  // A trailing space before the ellipsis reads as a gap.
  while (!ellipsized_.empty() && ellipsized_.back() == ' ') ellipsized_.pop_back();
  ellipsized_ += kEllipsis;
  return ellipsized_;
}

TextRenderer::Layout TextRenderer::Render(std::string_view utf8, int pixelSize, bool bold, bool italic, int wrapWidth,
                                          TextAlign align) {
  if (!ready_ || utf8.empty()) return {};
  pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
  // Reuse one key object for lookups: a steady frame allocates nothing here.
  probe_.text.assign(utf8.data(), utf8.size());
  probe_.size = pixelSize;
  probe_.style = StyleIndex(bold, italic);
  probe_.wrap = std::max(0, wrapWidth);
  probe_.align = static_cast<int>(align);
  if (auto it = cache_.find(probe_); it != cache_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    it->second.lastUsed = frame_;
    return {&it->second.picture, it->second.id};
  }
  TTF_Font* f = Font(pixelSize, bold, italic);
  if (!f) return {};
  TTF_SetFontWrappedAlign(f, align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                             : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                         : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* c = nullptr;
  {
    base::HeapCount::Aside sdl;  // SDL_ttf's glyphs and SDL's surfaces are theirs; the picture below is ours
    // Wrapped rendering also breaks at '\n'; a wrap length of 0 breaks only there.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, probe_.text.c_str(), white, static_cast<Uint32>(probe_.wrap));
    if (!s) return {};
    c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
  }
  if (!c) return {};
  ++renders_;
  // The least recently drawn picture gives its place (its list and map nodes, and its pixel
  // storage) to the new one when the cache is full, or when it was not drawn since the frame
  // before last (a label's previous text): a label that changes allocates nothing once warm.
  auto at = cache_.end();
  if (!lru_.empty()) {
    auto last = cache_.find(lru_.back());
    if (cache_.size() >= kMaxCached || last->second.lastUsed + 1 < frame_) {
      auto node = cache_.extract(last);
      node.key() = probe_;
      lru_.splice(lru_.begin(), lru_, std::prev(lru_.end()));
      lru_.front() = probe_;
      at = cache_.insert(std::move(node)).position;
    }
  }
  if (at == cache_.end()) {
    lru_.push_front(probe_);
    at = cache_.try_emplace(probe_).first;
  }
  Entry& e = at->second;
  e.lru = lru_.begin();
  e.lastUsed = frame_;
  e.id = nextId_++;
  e.picture.width = c->w;
  e.picture.height = c->h;
  e.picture.rgba.resize(static_cast<size_t>(c->w) * c->h * 4);
  SDL_LockSurface(c);
  for (int y = 0; y < c->h; ++y)
    std::memcpy(&e.picture.rgba[static_cast<size_t>(y) * c->w * 4], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                static_cast<size_t>(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return {&e.picture, e.id};
}

}  // namespace render
