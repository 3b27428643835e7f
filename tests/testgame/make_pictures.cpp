// Draws the test game's pictures: a hall background and a door, each a
// simple pattern so that a decoded picture can be checked by its pixels.
// Usage: testgame_pictures DIRECTORY
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct TPicture {
  const char* name;
  int width;
  int height;
  // RGBA of the pixel at (x, y).
  void (*pixel)(int x, int y, png_byte* rgba);
};

// Red and green follow x and y cut to a byte, so x = 300 gives red 44. Blue alternates in 16-pixel
// checks: at (20, 5), 20/16 + 5/16 = 1, which is odd, so blue is 200.
void HallPixel(int x, int y, png_byte* rgba) {
  rgba[0] = static_cast<png_byte>(x);
  rgba[1] = static_cast<png_byte>(y);
  rgba[2] = static_cast<png_byte>((x / 16 + y / 16) % 2 ? 200 : 40);
  rgba[3] = 255;
}

void DoorPixel(int x, int y, png_byte* rgba) {
  // The frame is a two-pixel border of the 40x100 door; 38 and 98 are the width and height less
  // two.
  const bool frame = x < 2 || y < 2 || x >= 38 || y >= 98;
  rgba[0] = frame ? 60 : 140;
  rgba[1] = frame ? 30 : 90;
  rgba[2] = 20;
  // Every pixel whose x + y is a multiple of 7 is fully transparent; (3, 4) is one example.
  rgba[3] = (x + y) % 7 == 0 ? 0 : 255;
}

constexpr TPicture kPictures[] = {
    {"hall.png", 320, 200, HallPixel},
    {"door.png", 40, 100, DoorPixel},
};

bool WritePicture(const std::filesystem::path& file, const TPicture& picture) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp gives 0 on the direct call. A libpng error jumps back here with a nonzero value, making
  // ok false, so the writing block is skipped and cleanup still runs.
  bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
  if (ok) {
    png_init_io(png, out);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One buffer of four bytes per pixel is refilled for each row.
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 4);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) picture.pixel(x, y, &row[static_cast<size_t>(x) * 4]);
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed even after a failed write; the result is true only when both the PNG
  // writing and the close succeed.
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: testgame_pictures DIRECTORY\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  // A failure here is not reported directly; it shows up when WritePicture cannot open its file.
  std::filesystem::create_directories(directory, error);
  for (const TPicture& picture : kPictures) {
    if (!WritePicture(directory / picture.name, picture)) {
      std::fprintf(stderr, "testgame_pictures: cannot write %s\n", (directory / picture.name).c_str());
      return 1;
    }
  }
  return 0;
}
