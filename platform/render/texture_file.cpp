/*
 * Encodes the whole picture in memory before opening the file, so a failed encoding leaves an
 * existing file untouched. Alpha is dropped.
 */
#include "platform/render/texture_file.h"

#include <stb_image_write.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace snow {

bool writeTexturePng(const Texture& texture, const std::filesystem::path& file, std::string& error) {
  const int w = texture.width(), h = texture.height();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  // Clamped first, as a value outside 0 to 1 would wrap in the byte; 0.5 gives 127.5, rounded to
  // 128.
  auto byte = [](float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); };
  // Textures keep rows from the bottom; pictures start at the top.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With h = 4, output row 0 reads texture row 3.
      const Color c = texture.getPixel(x, h - 1 - y);
      unsigned char* px =
          &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
      px[0] = byte(c.r);
      px[1] = byte(c.g);
      px[2] = byte(c.b);
    }
  std::vector<unsigned char> png;
  auto append = [](void* out, void* data, int size) {
    auto* bytes = static_cast<unsigned char*>(data);
    auto* v = static_cast<std::vector<unsigned char>*>(out);
    v->insert(v->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3)) {
    error = "cannot encode " + file.string();
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes what is still buffered, so the check below also catches a write that fails
  // only at the end.
  out.close();
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace snow
