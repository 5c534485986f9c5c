// Makes the benchmark's corpus, the same bytes on every run:
//   kelvane_convert_corpus DIR [COUNT]
// DIR/bmp/0000.bmp ... : 24-bit BMPs of 255 x 255 (bottom-up, rows padded to 4 bytes)
// DIR/ani/0000.ani ... : ANI picture files of 128 x 128 words

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// xorshift32: a fixed sequence, so that the corpus never changes.
std::uint32_t g_state = 2463534242u;
std::uint32_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 17;
  g_state ^= g_state << 5;
  return g_state;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(name.c_str());
    std::exit(1);
  }
}

// A gradient with noise: smooth parts and busy parts, like photographs scaled down.
std::vector<std::uint8_t> Bmp(int n) {
  constexpr std::uint32_t w = 255, h = 255, stride = (w * 3 + 3) & ~3u, image = stride * h;
  std::vector<std::uint8_t> b(54 + image, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, 54 + image);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, w);
  Put32(b, 22, h);
  b[26] = 1;
  b[28] = 24;
  Put32(b, 34, image);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t noise = Next();
      std::uint8_t* px = &b[54 + y * stride + x * 3];
      px[0] = std::uint8_t(x + n + (noise & 15));
      px[1] = std::uint8_t(y * 2 + ((noise >> 8) & 31));
      px[2] = std::uint8_t(x + y + n * 3 + ((noise >> 16) & 7));
    }
  }
  return b;
}

std::vector<std::uint8_t> Ani() {
  std::vector<std::uint8_t> b(128 * 128 * 2);
  for (std::size_t i = 0; i < b.size(); i += 2) {
    const std::uint32_t word = Next();
    b[i] = std::uint8_t(word);
    b[i + 1] = std::uint8_t(word >> 8);
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kelvane_convert_corpus DIR [COUNT]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
  std::filesystem::create_directories(dir + "/bmp");
  std::filesystem::create_directories(dir + "/ani");
  for (int n = 0; n < count; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", n);
    Write(dir + "/bmp/" + name + ".bmp", Bmp(n));
    Write(dir + "/ani/" + name + ".ani", Ani());
  }
  return 0;
}
