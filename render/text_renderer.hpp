#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "render/png_file.hpp"

typedef struct _TTF_Font TTF_Font;

namespace render {

enum class TextAlign { Left, Center, Right };

// Text through SDL_ttf with the DejaVu fonts. Text is drawn white (the UI tints it), and laid out
// pictures are cached by (text, pixel size, style, wrap width, alignment) with a bound on their
// number, so a steady screen renders no glyphs at all.
class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Opens the fonts; false with a reason when DejaVu Sans cannot be found.
  bool Init(std::string* error);
  bool ready() const { return ready_; }

  struct Layout {
    const Picture* picture = nullptr;  // nullptr for empty text
    uint64_t id = 0;                   // changes whenever a new picture is made for this slot
  };
  // The picture of `utf8` at `pixelSize`, wrapped at `wrapWidth` pixels (0: one line per line break).
  Layout Render(std::string_view utf8, int pixelSize, bool bold, bool italic, int wrapWidth, TextAlign align);
  // Width in pixels of the first `bytes` bytes of a single line (caret placement).
  int MeasureWidth(std::string_view utf8, int pixelSize, bool bold, bool italic);
  int LineHeight(int pixelSize, bool bold, bool italic);
  // `utf8` as one line no wider than `maxWidth` pixels: unchanged when it fits, else its longest
  // start (whole characters) followed by "…". The view stays valid until the next call.
  std::string_view Ellipsize(std::string_view utf8, int pixelSize, bool bold, bool italic, int maxWidth);

  size_t cachedCount() const { return cache_.size(); }
  // Ends a frame: a picture not drawn in it or the one before may be replaced by a new text.
  void EndFrame() { ++frame_; }
  uint64_t renders() const { return renders_; }
  static std::string FindFontFile(const std::string& fileName);

 private:
  TTF_Font* Font(int pixelSize, bool bold, bool italic);
  std::string_view EllipsizeNow(std::string_view utf8, int pixelSize, bool bold, bool italic, int maxWidth);
  struct Key {
    std::string text;
    int size, style, wrap, align;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    Picture picture;
    uint64_t id;
    std::list<Key>::iterator lru;
    uint64_t lastUsed = 0;  // the frame it was last drawn in
  };

  bool ready_ = false;
  std::string regularPath_, boldPath_, italicPath_, boldItalicPath_;
  std::map<std::tuple<int, int>, TTF_Font*> fonts_;  // (pixel size, style)
  std::unordered_map<Key, Entry, KeyHash> cache_;
  std::list<Key> lru_;  // most recently used first
  uint64_t nextId_ = 1;
  uint64_t renders_ = 0;
  uint64_t frame_ = 2;
  Key probe_;
  std::string measure_;
  std::string ellipsized_;
  std::vector<size_t> ellipsisEnds_;
  // Ellipsize's answers by (text, pixel size, style, width): a label drawn every frame is measured
  // once, not every frame.
  std::unordered_map<Key, std::string, KeyHash> ellipses_;
};

}  // namespace render
