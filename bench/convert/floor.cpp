// The floor for converting a batch: the smallest loop that reads each file, converts its
// pixels with bit arithmetic and writes the result, with no checks at all. It trusts
// its input to be a 24-bit bottom-up BMP with a 54-byte header, or an ANI picture file
// of whole 128-word rows. What any converter must pay; not a tool for real files.
//
//   kelvane_convert_floor ani|bmp OUTDIR FILE...

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Big enough for any file of the corpus; allocated once.
constexpr std::size_t kBufferBytes = 1 << 20;
std::uint8_t g_in[kBufferBytes];
std::size_t g_in_size = 0;
std::uint8_t g_out[kBufferBytes];
std::size_t g_out_size = 0;

void ReadAll(const char* name) {
  const int fd = ::open(name, O_RDONLY);
  g_in_size = 0;
  for (ssize_t got; (got = ::read(fd, g_in + g_in_size, kBufferBytes - g_in_size)) > 0;) g_in_size += std::size_t(got);
  ::close(fd);
}

void WriteAll(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (::write(fd, g_out, g_out_size) < 0) ::_exit(1);
  ::close(fd);
}

std::uint32_t Get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
void Put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }  // little-endian machine

void BmpToAni() {
  const std::uint8_t* in = g_in;
  const std::uint32_t offset = Get32(in + 10), w = Get32(in + 18), h = Get32(in + 22);
  const std::size_t stride = (w * 3 + 3) & ~3u;
  g_out_size = std::size_t(w) * h * 2;
  std::uint8_t* out = g_out;
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* px = in + offset + (h - 1 - y) * stride;
    for (std::uint32_t x = 0; x < w; ++x, px += 3) {
      const unsigned word = (px[2] >> 3) << 11 | (px[1] >> 2) << 5 | px[0] >> 3;
      *out++ = std::uint8_t(word);
      *out++ = std::uint8_t(word >> 8);
    }
  }
}

void AniToBmp() {
  const std::uint32_t w = 128, h = std::uint32_t(g_in_size / 256);
  const std::uint32_t stride = w * 3, image = stride * h;
  g_out_size = 54 + image;
  std::uint8_t* out = g_out;
  std::memset(out, 0, 54);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, 54 + image);
  Put32(out + 10, 54);
  Put32(out + 14, 40);
  Put32(out + 18, w);
  Put32(out + 22, h);
  out[26] = 1;
  out[28] = 24;
  Put32(out + 34, image);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* in = g_in + std::size_t(y) * w * 2;
    std::uint8_t* px = out + 54 + std::size_t(h - 1 - y) * stride;
    for (std::uint32_t x = 0; x < w; ++x, in += 2) {
      const unsigned word = in[0] | in[1] << 8;
      *px++ = std::uint8_t((word & 31) << 3);
      *px++ = std::uint8_t(((word >> 5) & 63) << 2);
      *px++ = std::uint8_t((word >> 11) << 3);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool to_ani = std::strcmp(argv[1], "ani") == 0;
  const std::string dir = argv[2];
  for (int i = 3; i < argc; ++i) {
    ReadAll(argv[i]);
    if (to_ani) BmpToAni(); else AniToBmp();
    std::string name = argv[i];
    name = name.substr(name.rfind('/') + 1);
    name = dir + "/" + name.substr(0, name.rfind('.')) + (to_ani ? ".ani" : ".bmp");
    WriteAll(name);
  }
  return 0;
}
