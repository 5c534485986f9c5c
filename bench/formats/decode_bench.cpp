// Decodes files with our readers (or libpng's simplified API, for PNG files) ROUNDS
// times and prints the processor time a round took; "dump" writes each file's decoded
// picture as raw RGB (over a black background) for comparing pixels.
//
//   kelvane_decode_bench time kelvane|libpng ROUNDS FILE...
//   kelvane_decode_bench dump OUTDIR FILE...
#include <png.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "errors.h"
#include "gif_reader.h"
#include "jpeg_reader.h"
#include "picture_bytes.h"
#include "picture_formats.h"
#include "png_reader.h"
#include "webp_reader.h"

using namespace kelvane;

namespace {

FullPicture Decode(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const FileFormat* format = FormatOfHead(std::span(bytes).first(std::min(bytes.size(), kRecogniseBytes)));
  switch (format != nullptr ? format->id : FormatId::Ani) {
    case FormatId::Png: return DecodePng(bytes, name, 0);
    case FormatId::Jpeg: return DecodeJpeg(bytes, name, 0);
    case FormatId::Gif: return DecodeGif(bytes, name, 0);
    case FormatId::Webp: return DecodeWebp(bytes, name, 0);
    default: throw Error(name + ": not a picture this bench reads");
  }
}

// libpng's simplified reader, to RGBA 8-bit: the usual way to use it.
std::size_t DecodeWithLibpng(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
  return pixels.size();
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kelvane_decode_bench time kelvane|libpng ROUNDS FILE... | dump OUTDIR FILE...\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::vector<std::string> names(argv + (mode == "time" ? 4 : 3), argv + argc);
  std::vector<std::vector<std::uint8_t>> files;
  for (const auto& n : names) files.push_back(ReadPictureBytes(n));

  if (mode == "dump") {
    for (std::size_t i = 0; i < files.size(); ++i) {
      const FullPicture p = Decode(files[i], names[i]);
      const std::string base = names[i].substr(names[i].find_last_of('/') + 1);
      std::ofstream out(std::string(argv[2]) + "/" + base + ".rgb", std::ios::binary);
      out << p.width << ' ' << p.height << '\n';
      for (TColor c : p.pixels) out << char(RedOf(c)) << char(GreenOf(c)) << char(BlueOf(c));
    }
    return 0;
  }
  const std::string tool = argv[2];
  const int rounds = std::atoi(argv[3]);
  const std::clock_t start = std::clock();
  std::size_t pixels = 0;
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      pixels += tool == "libpng" ? DecodeWithLibpng(files[i]) / 4 : Decode(files[i], names[i]).pixels.size();
    }
  }
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;  // processor time
  std::printf("%.4f %zu\n", seconds / rounds, pixels / std::size_t(rounds));
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "%s\n", e.what());
  return 1;
}
