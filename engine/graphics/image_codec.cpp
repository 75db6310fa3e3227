/*
 * Turns PNG and JPEG bytes into RGBA textures, and textures into PNG bytes. Decode picks the
 * decoder from the leading bytes, and both decoders hand Texture four bytes per pixel. A libjpeg
 * failure jumps from JpegFail back into DecodeJpegInto, which returns false with a message that
 * DecodeJpeg passes on as the error text.
 */
#include "engine/graphics/image_codec.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "base/png_codec.hpp"

namespace engine {

namespace {

// Callers may pass no error string, in which case the text is dropped.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

TexturePtr DecodePng(std::string_view bytes, std::string* error) {
  auto picture = base::PngCodec::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error);
  if (!picture) return nullptr;
  auto tex = std::make_shared<Texture>();
  tex->SetPixels(picture->width, picture->height, std::move(picture->rgba));
  return tex;
}

struct JpegError {
  // Must stay the first member: libjpeg knows only this part, and JpegFail casts its address back
  // to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  // libjpeg requires that error_exit does not return, and its default ends the process. The jump
  // lands at the setjmp in DecodeJpegInto, which then sees 1.
  std::longjmp(e->jump, 1);
}

// Drops warnings and trace messages, so a damaged but readable picture decodes without output on
// stderr.
void JpegQuiet(j_common_ptr, int) {}

// Plain C state only between setjmp and longjmp: no objects with destructors live in this frame.
bool DecodeJpegInto(const unsigned char* data, unsigned long size, std::vector<uint8_t>& rgba, int& w, int& h,
                    char* message) {
  jpeg_decompress_struct info;
  JpegError err;
  // jpeg_std_error fills in the defaults, so our two handlers must be set after it.
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  // Must come before the libjpeg calls below, as any of them may fail and jump here.
  if (setjmp(err.jump)) {
    std::strncpy(message, err.message, JMSG_LENGTH_MAX - 1);
    message[JMSG_LENGTH_MAX - 1] = 0;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  // Checked as soon as the header is known, before memory is taken for the pixels. The width limit
  // also keeps each line within `row`.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > ImageCodec::kMaxSide ||
      info.image_height > ImageCodec::kMaxSide) {
    std::snprintf(message, JMSG_LENGTH_MAX, "JPEG of %ux%u pixels is too large", info.image_width, info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Has to sit between reading the header, which sets a default, and starting to decompress. It
  // makes each line three bytes per pixel, as the copy below expects.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  w = static_cast<int>(info.output_width);
  h = static_cast<int>(info.output_height);
  // The vector belongs to DecodeJpeg, so it is still freed there when a later read fails and
  // jumps.
  rgba.resize(static_cast<size_t>(w) * h * 4);
  std::vector<uint8_t>* out = &rgba;
  unsigned char row[ImageCodec::kMaxSide * 3];
  while (info.output_scanline < info.output_height) {
    unsigned char* rows[1] = {row};
    // Taken before the read, which advances output_scanline.
    JDIMENSION y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    uint8_t* dst = out->data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      // Widens RGB to opaque RGBA: pixel 2 goes from row bytes 6-8 to dst bytes 8-11.
      dst[x * 4 + 0] = row[x * 3 + 0];
      dst[x * 4 + 1] = row[x * 3 + 1];
      dst[x * 4 + 2] = row[x * 3 + 2];
      dst[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

TexturePtr DecodeJpeg(std::string_view bytes, std::string* error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                      rgba, w, h, message)) {
    SetError(error, std::string("bad JPEG: ") + message);
    return nullptr;
  }
  auto tex = std::make_shared<Texture>();
  tex->SetPixels(w, h, std::move(rgba));
  return tex;
}

}  // namespace

TexturePtr ImageCodec::Decode(std::string_view bytes, std::string* error) {
  const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (base::PngCodec::HasSignature(raw)) return DecodePng(bytes, error);
  // The size test comes first so that shorter input is not read past its end.
  if (raw.size() >= 3 && raw[0] == 0xFF && raw[1] == 0xD8 && raw[2] == 0xFF) return DecodeJpeg(bytes, error);
  SetError(error, "not a PNG or JPEG picture");
  return nullptr;
}

std::vector<uint8_t> ImageCodec::EncodePng(const Texture& t) {
  // An empty result means no picture, whether the texture was empty or the encoding failed.
  if (t.empty()) return {};
  return base::PngCodec::Encode(t.width(), t.height(), t.pixels()).value_or(std::vector<uint8_t>{});
}

}  // namespace engine
