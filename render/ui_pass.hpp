#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/ui_system.hpp"
#include "render/gl_program.hpp"
#include "render/sprite_atlas.hpp"

namespace engine {
class Image;
class RawImage;
class Text;
class World;
}  // namespace engine

namespace render {

class TextRenderer;
class TextureCache;

struct UiVertex {
  float x, y;  // drawable pixels, y down
  float u, v;
  uint8_t r, g, b, a;
};

// A run of quads with one texture.
struct UiCommand {
  unsigned texture;
  uint32_t first;
  uint32_t count;
};

// The UI of a world as textured quads over the screen, in draw order: images (plain, sliced and
// filled), raw images, text, and the caret of the focused input field. Build resolves every picture
// to a GL texture (uploading new ones); Draw sends the quads in one buffer.
class UiPass {
 public:
  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  bool Init(std::string* error);
  void Build(engine::World& world, TextRenderer& text, SpriteAtlas& sprites, TextureCache& textures);
  void Draw(int drawableWidth, int drawableHeight);

  size_t quadCount() const { return vertices_.size() / 6; }
  const std::vector<UiCommand>& commands() const { return commands_; }

 private:
  void Quad(unsigned texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            const engine::Color& c, float angle = 0, float cx = 0, float cy = 0);
  void DrawImage(const engine::UiDrawItem& item, const engine::Image& image, float k, float ox, float oy);
  void DrawRaw(const engine::UiDrawItem& item, const engine::RawImage& raw, float k, float ox, float oy);
  void DrawText(const engine::UiDrawItem& item, const engine::Text& text, float k, float ox, float oy);
  const ProceduralSprite* SpriteNamed(const std::string& name);

  GlProgram program_;
  int uScreen_ = -1;
  unsigned vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  std::vector<engine::UiDrawItem> items_;
  std::vector<UiVertex> vertices_;
  std::vector<UiCommand> commands_;
  // Frame-local helpers, set by Build.
  engine::World* world_ = nullptr;
  TextRenderer* text_ = nullptr;
  SpriteAtlas* atlas_ = nullptr;
  TextureCache* textures_ = nullptr;
  // Sprites read from <assets>/sprites/<name>.png, and names already found missing.
  std::map<std::string, ProceduralSprite> fileSprites_;
  std::map<std::string, bool> missing_;
  std::map<std::string, uint64_t> spriteKeys_;
};

}  // namespace render
