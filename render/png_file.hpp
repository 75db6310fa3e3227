#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// An RGBA8 picture, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes `picture` as a PNG file (through a temporary file, so a reader never sees half of it).
bool WritePng(const std::string& path, const Picture& picture, std::string* error);
// Reads a PNG (or any picture SDL_image knows) into RGBA8.
bool ReadPicture(const std::string& path, Picture& out, std::string* error);
// Decodes a picture held in memory (a downloaded texture).
bool DecodePicture(const void* data, size_t size, Picture& out, std::string* error);

}  // namespace render
