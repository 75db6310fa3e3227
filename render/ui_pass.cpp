/*
 * Turns a world's UI draw list into textured triangles and draws them over the screen. Build walks
 * the list in order, and a helper for each kind of graphic works out pixel rectangles, gets a
 * texture from the cache and ends in Quad, which fills vertices_ and commands_. Draw then uploads
 * the vertices and issues one call per command. Init must succeed before Draw, and the helpers
 * rely on the pointers that Build sets.
 */
#include "render/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/heap_count.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "render/gl.hpp"
#include "render/text_renderer.hpp"
#include "render/texture_cache.hpp"

namespace render {

namespace {

// Turns pixels with y down into clip space with y up: on an 800 × 600 screen (0, 0) becomes (-1,
// 1) and (800, 600) becomes (1, -1).
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The cache holds sprites and text pictures in one map, so sprite keys start far above the text
// layout ids, whose counter starts at 1.
constexpr uint64_t kSpriteKeyBase = 1ull << 62;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Byte offset of the `chars`-th code point of a UTF-8 string.
size_t ByteOffset(const std::string& s, int chars) {
  // Bytes of the form 10xxxxxx continue a character and are skipped with it: for "aéb" and 2
  // characters the offset is 3. A count past the end gives the size, and zero or less gives 0.
  size_t i = 0;
  for (int n = 0; n < chars && i < s.size(); ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

}  // namespace

UiPass::~UiPass() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiPass::Init(std::string* error) {
  if (!program_.Build(kVertex, kFragment, error)) return false;
  uScreen_ = program_.Uniform("uScreen");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Each pointer call records the buffer bound at that moment in the vertex array, so vbo_ has to
  // be bound first. The locations match those in kVertex.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the bytes 0 to 255 to 0 to 1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  return true;
}

// Only the last command is compared, because joining an earlier one would change the draw order:
// quads with textures A, A, B, A give three commands of 12, 6 and 6 vertices. Empty and almost
// transparent quads add nothing, so callers need not test for them.
void UiPass::Quad(unsigned texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  const engine::Color& c, float angle, float cx, float cy) {
  if (x1 <= x0 || y1 <= y0 || c.a <= 0.001f) return;
  if (commands_.empty() || commands_.back().texture != texture)
    commands_.push_back({texture, static_cast<uint32_t>(vertices_.size()), 0});
  uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
  float px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
  // With y down a positive angle turns clockwise on screen: at a quarter turn a corner to the
  // right of the centre lands below it.
  if (angle != 0) {
    float s = std::sin(angle), co = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
      float dx = px[i] - cx, dy = py[i] - cy;
      px[i] = cx + dx * co - dy * s;
      py[i] = cy + dx * s + dy * co;
    }
  }
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back({px[i], py[i], us[i], vs[i], r, g, b, a});
  commands_.back().count += 6;
}

const ProceduralSprite* UiPass::SpriteNamed(const std::string& name) {
  // The returned pointer may go into fileSprites_, a map whose elements stay in place when others
  // are added.
  if (const ProceduralSprite* s = atlas_->Find(name)) return s;
  if (auto it = fileSprites_.find(name); it != fileSprites_.end()) return &it->second;
  if (missing_.count(name)) return nullptr;
  // Not one of ours: a picture file in the assets folder. Only plain names, never paths.
  bool plain = !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  std::string folder = world_->resources().folder();
  Picture p;
  std::string error;
  if (plain && !folder.empty() && ReadPicture(folder + "/sprites/" + name + ".png", p, &error)) {
    ProceduralSprite& s = fileSprites_[name];
    s.name = name;
    s.picture = std::move(p);
    return &s;
  }
  // A failure is remembered, so the disk is tried and the warning logged once per name; a file
  // added later is not noticed by this UiPass.
  missing_[name] = true;
  world_->log().Warning("UI: no sprite named \"" + name + "\"; drawing a plain rectangle");
  return nullptr;
}

void UiPass::DrawImage(const engine::UiDrawItem& item, const engine::Image& image, float k, float ox, float oy) {
  float x0 = ox + item.rect.x * k, y0 = oy + item.rect.y * k;
  float x1 = x0 + item.rect.width * k, y1 = y0 + item.rect.height * k;
  // White stays in use when no texture or sprite is found, which leaves a plain rectangle in the
  // item's colour.
  unsigned tex = textures_->White();
  int pw = 0, ph = 0, border = 0;
  if (image.sprite.texture) {
    if (unsigned t = textures_->ForTexture(image.sprite.texture)) {
      tex = t;
      pw = image.sprite.texture->width();
      ph = image.sprite.texture->height();
    }
  } else if (!image.sprite.name.empty()) {
    if (const ProceduralSprite* s = SpriteNamed(image.sprite.name)) {
      // The size is taken before the insertion, so the first name gets the base, the second the
      // base + 1, and a known name keeps its key. This stays unique as long as names are not
      // removed.
      auto [it, added] = spriteKeys_.try_emplace(s->name, kSpriteKeyBase + spriteKeys_.size());
      tex = textures_->ForPicture(it->second, s->picture, true);
      pw = s->picture.width;
      ph = s->picture.height;
      border = s->border;
    }
  }
  // A turned element (a gauge needle) turns about its pivot; positive angles turn it
  // anticlockwise on screen, whose y axis points down.
  float angle = -image.transform().eulerAngles().z * 0.017453292f;
  engine::Vector2 pivot{0.5f, 0.5f};
  if (auto* rt = image.rectTransform()) pivot = rt->pivot;
  // Taken before preserveAspect shrinks the rectangle, so the element turns about the pivot of its
  // full rectangle.
  float cx = x0 + (x1 - x0) * pivot.x, cy = y0 + (y1 - y0) * pivot.y;
  // A 100 × 50 picture in a 200 × 200 rectangle gets s = min(2, 4) = 2 and is drawn 200 × 100,
  // centred.
  if (image.preserveAspect && pw > 0 && ph > 0) {
    float w = x1 - x0, h = y1 - y0;
    float s = std::min(w / pw, h / ph);
    float nw = pw * s, nh = ph * s;
    float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    x0 = mx - nw / 2, x1 = mx + nw / 2, y0 = my - nh / 2, y1 = my + nh / 2;
  }
  // Rectangle and u are cut at the same fraction, so the picture is uncovered from the left and
  // not squeezed: 0.25 of 200 pixels draws 50 pixels with u from 0 to 0.25.
  if (image.type == engine::Image::Type::Filled) {
    float f = std::clamp(image.fillAmount, 0.f, 1.f);
    Quad(tex, x0, y0, x0 + (x1 - x0) * f, y1, 0, 0, f, 1, item.color, angle, cx, cy);
    return;
  }
  if (image.type == engine::Image::Type::Sliced && border > 0 && pw > 0) {
    // Nine pieces: corners keep their size (in canvas units, shrunk when the rect is too small),
    // edges stretch one way, the middle both ways.
    float b = std::min({static_cast<float>(border) * k, (x1 - x0) / 2, (y1 - y0) / 2});
    // A border of 8 from a 32 × 32 sprite, at k = 2 in a 100 × 20 rectangle, gives b = min(16, 50,
    // 10) = 10 and bu = 0.25. The middle row then has no height and Quad drops it.
    float bu = static_cast<float>(border) / pw, bv = static_cast<float>(border) / ph;
    const float xs[4] = {x0, x0 + b, x1 - b, x1}, ys[4] = {y0, y0 + b, y1 - b, y1};
    const float us[4] = {0, bu, 1 - bu, 1}, vs[4] = {0, bv, 1 - bv, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        Quad(tex, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], item.color, angle, cx, cy);
    return;
  }
  Quad(tex, x0, y0, x1, y1, 0, 0, 1, 1, item.color, angle, cx, cy);
}

void UiPass::DrawRaw(const engine::UiDrawItem& item, const engine::RawImage& raw, float k, float ox, float oy) {
  unsigned tex = textures_->ForTexture(raw.texture);
  // Unlike DrawImage, a raw image without a usable texture draws nothing.
  if (!tex) return;
  float x0 = ox + item.rect.x * k, y0 = oy + item.rect.y * k;
  const engine::Rect& uv = raw.uvRect;
  Quad(tex, x0, y0, x0 + item.rect.width * k, y0 + item.rect.height * k, uv.x, uv.y, uv.x + uv.width, uv.y + uv.height,
       item.color);
}

void UiPass::DrawText(const engine::UiDrawItem& item, const engine::Text& text, float k, float ox, float oy) {
  // Glyphs are rendered at their final pixel size, not scaled afterwards, so a change of k asks
  // for a new layout.
  int px = std::max(1, static_cast<int>(std::lround(text.fontSize * k)));
  bool bold = text.fontStyle == engine::FontStyle::Bold || text.fontStyle == engine::FontStyle::BoldAndItalic;
  bool italic = text.fontStyle == engine::FontStyle::Italic || text.fontStyle == engine::FontStyle::BoldAndItalic;
  int col = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
  int row = static_cast<int>(text.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  TextAlign align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
  float x0 = ox + item.rect.x * k, y0 = oy + item.rect.y * k;
  float w = item.rect.width * k, h = item.rect.height * k;
  // The label of an input field is one line that scrolls to keep the caret in view; other text
  // wraps at its rectangle's width.
  engine::InputField* field = nullptr;
  // The field must name this very text as its own; another text under the same parent is laid out
  // as ordinary text.
  if (const engine::Transform* parent = text.transform().parent())
    if (auto* f = parent->gameObject().GetComponent<engine::InputField>(); f && f->textComponent.get() == &text)
      field = f;
  int wrap = !field && !text.ellipsis && w >= 1 ? static_cast<int>(w) : 0;
  std::string_view shownText = text.text;
  // The result may point into the renderer's buffer, which the next Ellipsize call may overwrite,
  // so it is used at once.
  if (text.ellipsis && !field) shownText = text_->Ellipsize(text.text, px, bold, italic, static_cast<int>(w));
  TextRenderer::Layout layout = text_->Render(shownText, px, bold, italic, wrap, align);
  float lineH = static_cast<float>(text_->LineHeight(px, bold, italic));
  // Empty text has no picture; the line height stands in for its height.
  float tw = 0, th = lineH;
  if (layout.picture) {
    tw = static_cast<float>(layout.picture->width);
    th = static_cast<float>(layout.picture->height);
  }
  bool caret = field && field->isFocused() && field->caretVisible();
  float caretX = 0;  // from the text's left edge
  // Measured even while the caret is blinked off, since the scroll depends on it and the text
  // would otherwise jump with each blink.
  if (field && field->isFocused()) {
    const std::string& shown = text.text;
    size_t bytes = ByteOffset(shown, field->caretPosition());
    caretX = static_cast<float>(text_->MeasureWidth(std::string_view(shown).substr(0, bytes), px, bold, italic));
  }
  float scroll = 0;  // how far the text is moved left so that the caret shows
  if (field && tw > w) {
    // With w = 100, tw = 300 and k = 1, a caret at 150 scrolls by 52 and shows at 98, leaving 2
    // pixels for its own width; a caret at 40 gives no scroll.
    scroll = field->isFocused() ? std::clamp(caretX - w + std::max(2.0f, k * 2), 0.0f, tw - w) : 0;
    col = 0;  // a scrolled line starts at the left edge
  }
  // A field is clipped by drawing only the part of its picture that fits, through the u range
  // below; other text may run past its rectangle.
  float visible = field ? std::min(tw, w) : tw;
  float tx = col == 0 ? x0 : col == 1 ? x0 + (w - tw) / 2 : x0 + w - tw;
  float ty = row == 0 ? y0 : row == 1 ? y0 + (h - th) / 2 : y0 + h - th;
  tx = std::round(tx), ty = std::round(ty);  // whole pixels keep glyphs sharp
  if (layout.picture && visible > 0) {
    unsigned tex = textures_->ForPicture(layout.id, *layout.picture, false);
    Quad(tex, tx, ty, tx + visible, ty + th, scroll / tw, 0, (scroll + visible) / tw, 1, item.color);
  }
  if (caret) {
    float cx = std::round(tx + caretX - scroll);
    // Placed by line height, not picture height, so the caret also stands correctly in an empty
    // field.
    float cy = row == 0 ? y0 : row == 1 ? y0 + (h - lineH) / 2 : y0 + h - lineH;
    Quad(textures_->White(), cx, cy, cx + std::max(1.0f, k * 2), cy + lineH, 0, 0, 1, 1, item.color);
  }
}

void UiPass::Build(engine::World& world, TextRenderer& text, SpriteAtlas& sprites, TextureCache& textures) {
  world_ = &world;
  text_ = &text;
  atlas_ = &sprites;
  textures_ = &textures;
  // Clearing keeps the vectors' capacity, so a frame no larger than earlier ones needs no new
  // memory here.
  vertices_.clear();
  commands_.clear();
  auto& ui = world.GetSystem<engine::UiSystem>();
  ui.CollectDrawList(items_);
  for (const engine::UiDrawItem& item : items_) {
    // Scale and origin are asked for per item because they belong to its canvas.
    float k = ui.scaleFactor(*item.canvas);
    engine::Vector2 origin = ui.CanvasToScreen(*item.canvas, {0, 0});
    // The casts are unchecked, so kind() has to agree with the object's real type.
    switch (item.graphic->kind()) {
      case engine::Graphic::Kind::Image:
        DrawImage(item, static_cast<const engine::Image&>(*item.graphic), k, origin.x, origin.y);
        break;
      case engine::Graphic::Kind::RawImage:
        DrawRaw(item, static_cast<const engine::RawImage&>(*item.graphic), k, origin.x, origin.y);
        break;
      case engine::Graphic::Kind::Text:
        DrawText(item, static_cast<const engine::Text&>(*item.graphic), k, origin.x, origin.y);
        break;
    }
  }
}

// Commands hold bare GL names, so the textures Build resolved must still exist here. Depth test,
// culling and blending are left off afterwards, and a later pass has to enable what it needs.
void UiPass::Draw(int drawableWidth, int drawableHeight) {
  if (vertices_.empty()) return;
  base::HeapCount::Aside driver;  // only calls into the driver, whose allocations are its own
  glDisable(GL_DEPTH_TEST);
  // The quads wind clockwise on screen, which GL takes as back-facing by default, so culling could
  // remove them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha for colour, and the destination's alpha kept towards opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_.id());
  glUniform2f(uScreen_, static_cast<float>(drawableWidth), static_cast<float>(drawableHeight));
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices_.size() * sizeof(UiVertex);
  // Grows with half as much to spare and never shrinks: 1000 bytes reserve 1500, and a later frame
  // of 1400 fits.
  if (bytes > capacity_) capacity_ = bytes * 3 / 2;
  // Passing no data gives the buffer fresh storage, so the driver need not wait for a previous
  // draw that still reads the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  // Init does not set uTexture, and a sampler starts at 0, so the textures have to be bound to
  // unit 0.
  glActiveTexture(GL_TEXTURE0);
  for (const UiCommand& c : commands_) {
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace render
