/*
 * Maps what the UI draws to GL texture names, uploading pixels on first use and engine textures
 * again when their version changes. Pictures are found by their owner's key and engine textures by
 * address, and a use stamps the entry with frame_. ForPicture reads the stamps to pick a texture
 * to overwrite and EndFrame to delete old ones, so EndFrame belongs once in each frame. Uploads
 * and deletions, the destructor's included, need a current GL context.
 */
#include "render/texture_cache.hpp"

#include "base/heap_count.hpp"
#include "render/gl.hpp"

namespace render {

namespace {
// An entry idle for more than 300 frames goes at the next multiple of 240: last used in frame 10,
// it survives frame 240 (230 idle) and is deleted at 480.
constexpr uint64_t kSweepEvery = 240;  // frames
constexpr uint64_t kUnusedFor = 300;   // frames
}  // namespace

TextureCache::~TextureCache() {
  for (auto& [k, e] : pictures_) glDeleteTextures(1, &e.id);
  for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
  if (white_) glDeleteTextures(1, &white_);
}

unsigned TextureCache::Upload(unsigned id, int width, int height, const uint8_t* rgba) {
  base::HeapCount::Aside driver;  // the driver's copy of the pixels is the driver's
  if (!id) glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // No mipmaps are uploaded and GL's default minifying filter needs them, so without this line the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

unsigned TextureCache::Lookup(uint64_t key) {
  auto it = pictures_.find(key);
  if (it == pictures_.end()) return 0;
  it->second.lastUsed = frame_;
  return it->second.id;
}

unsigned TextureCache::ForPicture(uint64_t key, const Picture& picture, bool keep) {
  // A hit ignores `picture`, so changed pixels need a new key.
  if (unsigned id = Lookup(key)) return id;
  if (picture.width <= 0 || picture.height <= 0) return White();
  // A picture not drawn since the frame before last (a label's previous text) gives its place and
  // its texture to the new one: a label that changes in a steady frame allocates nothing.
  auto oldest = pictures_.end();
  // In frame 10 an entry last used in 8 qualifies (8 + 1 < 10) and one from 9 does not.
  for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
    if (!it->second.keep && it->second.lastUsed + 1 < frame_ &&
        (oldest == pictures_.end() || it->second.lastUsed < oldest->second.lastUsed))
      oldest = it;
  unsigned id = 0;
  auto at = pictures_.end();
  if (oldest != pictures_.end()) {
    // A node handle allows its key to be changed in place, and the insert cannot collide because
    // Lookup has just missed.
    auto node = pictures_.extract(oldest);
    id = node.mapped().id;
    node.key() = key;
    at = pictures_.insert(std::move(node)).position;
  } else {
    at = pictures_.try_emplace(key).first;
  }
  Entry& e = at->second;
  e.id = Upload(id, picture.width, picture.height, picture.rgba.data());
  e.lastUsed = frame_;
  e.keep = keep;
  return e.id;
}

unsigned TextureCache::ForTexture(const std::shared_ptr<engine::Texture>& texture) {
  // Fewer bytes than width × height × 4 also gives 0, as glTexImage2D would read past their end.
  if (!texture || texture->empty() ||
      texture->pixels().size() < static_cast<size_t>(texture->width()) * texture->height() * 4)
    return 0;
  auto it = textures_.find(texture.get());
  // The address alone does not keep the texture alive; an expired source locks to null, which also
  // differs from `texture`.
  if (it != textures_.end() && it->second.source.lock() != texture) {
    // The address now belongs to another texture.
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) it = textures_.emplace(texture.get(), EngineEntry{}).first;
  EngineEntry& e = it->second;
  if (!e.id || e.version != texture->version()) {
    e.id = Upload(e.id, texture->width(), texture->height(), texture->pixels().data());
    e.version = texture->version();
    e.source = texture;
  }
  e.lastUsed = frame_;
  return e.id;
}

unsigned TextureCache::White() {
  if (!white_) {
    const uint8_t px[4] = {255, 255, 255, 255};
    white_ = Upload(0, 1, 1, px);
  }
  return white_;
}

void TextureCache::EndFrame() {
  if (++frame_ % kSweepEvery != 0) return;
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (!it->second.keep && frame_ - it->second.lastUsed > kUnusedFor) {
      glDeleteTextures(1, &it->second.id);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
  // Nobody can ask for an expired source again, so its texture goes at this sweep however recently
  // it was drawn.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired() || frame_ - it->second.lastUsed > kUnusedFor) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace render
