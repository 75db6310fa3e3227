/*
 * Moves pictures between RGBA8 bytes and encoded files or memory. ReadPicture and DecodePicture
 * load through SDL_image and hand the surface to FromSurface, which converts it and fills the
 * Picture; WritePng encodes and writes. Failure returns false, with a message if `error` is given,
 * and a failed load leaves `out` as it was.
 */
#include "render/png_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "base/file_io.hpp"
#include "base/png_codec.hpp"

#include <cstdio>
#include <cstring>

namespace render {

namespace {
bool FromSurface(SDL_Surface* loaded, Picture& out, std::string* error) {
  if (!loaded) {
    if (error) *error = IMG_GetError();
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  // The conversion made a new surface, so the loaded one is freed here whether or not it worked.
  SDL_FreeSurface(loaded);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  SDL_LockSurface(s);
  // Row by row, since a surface's pitch may exceed w * 4 bytes while Picture has no padding.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}
}  // namespace

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  // A 2 × 2 picture must hold exactly 16 bytes.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4) {
    if (error) *error = "the picture has no pixels";
    return false;
  }
  auto png = base::PngCodec::Encode(picture.width, picture.height, picture.rgba, true, error);
  if (!png) return false;
  if (auto failed = base::WriteFileAtomically(path, std::string(png->begin(), png->end()))) {
    if (error) *error = *failed;
    return false;
  }
  return true;
}

bool ReadPicture(const std::string& path, Picture& out, std::string* error) {
  return FromSurface(IMG_Load(path.c_str()), out, error);
}

bool DecodePicture(const void* data, size_t size, Picture& out, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // The 1 has SDL_image close `rw`, on failure too.
  return FromSurface(IMG_Load_RW(rw, 1), out, error);
}

}  // namespace render
