// png_check FILE WIDTH HEIGHT: exits 0 when FILE is an RGB PNG of that size that is not one
// flat colour (a blank or failed frame is), else prints why and exits 1.
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
    return 2;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(argv[1], &w, &h, &channels, 0);
  if (!png) {
    std::fprintf(stderr, "png_check: %s is not a readable PNG: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  int status = 0;
  if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) {
    std::fprintf(stderr, "png_check: %s is %dx%d, expected %sx%s\n", argv[1], w, h, argv[2], argv[3]);
    status = 1;
  }
  if (channels != 3) {
    std::fprintf(stderr, "png_check: %s has %d channels, expected RGB\n", argv[1], channels);
    status = 1;
  }
  bool flat = true;
  for (long i = 1; flat && i < static_cast<long>(w) * h; ++i)
    flat = std::memcmp(png, png + i * channels, static_cast<std::size_t>(channels)) == 0;
  if (flat) {
    std::fprintf(stderr, "png_check: %s is one flat colour\n", argv[1]);
    status = 1;
  }
  stbi_image_free(png);
  return status;
}
