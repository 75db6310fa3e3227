#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/graphics/texture.hpp"
#include "render/png_file.hpp"

namespace render {

// GL textures for what the UI draws: procedural sprites and text pictures by a key of their
// owner's, and engine textures (downloaded or loaded pictures) by identity and version. Textures
// that have not been drawn for a while are deleted, except the ones marked as kept.
class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture for a picture known by `key` (uploaded when new). `keep`: never swept.
  unsigned ForPicture(uint64_t key, const Picture& picture, bool keep);
  // Whether a picture of that key is on the GPU already (then `picture` may be skipped).
  unsigned Lookup(uint64_t key);
  // A texture for an engine texture (re-uploaded when its version changed).
  unsigned ForTexture(const std::shared_ptr<engine::Texture>& texture);
  // A 1 × 1 white texture for plain rectangles.
  unsigned White();

  // Ends a frame: every few seconds drops textures unused for a while.
  void EndFrame();
  size_t size() const { return pictures_.size() + textures_.size(); }

 private:
  struct Entry {
    unsigned id = 0;
    uint64_t lastUsed = 0;
    bool keep = false;
  };
  struct EngineEntry {
    unsigned id = 0;
    uint64_t lastUsed = 0;
    uint64_t version = 0;
    std::weak_ptr<engine::Texture> source;
  };
  static unsigned Upload(unsigned id, int width, int height, const uint8_t* rgba);

  std::unordered_map<uint64_t, Entry> pictures_;
  std::unordered_map<const engine::Texture*, EngineEntry> textures_;
  unsigned white_ = 0;
  uint64_t frame_ = 1;
};

}  // namespace render
