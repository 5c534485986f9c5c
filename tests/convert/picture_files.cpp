/*
 * Builds test pictures and their expected bytes without the program's codecs, and reads compiled C
 * headers back as bytes. Gradient makes a picture, Bmp24 and WordsOf encode it, and PictureOfWords
 * and Truncated give what RGB565 words read back as. The array helpers write dump.c, dump,
 * dump.out and compile.log under fixed names in dir, compile and run the program, and return its
 * output.
 */
#include "picture_files.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bmp_builder.h"

namespace kelvane::test {

Picture Gradient(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The casts wrap modulo 256, so at x=1, y=2 the pixel is (9, 25, 246).
      p.pixels.push_back({std::uint8_t(x * 7 + y), std::uint8_t(y * 11 + x * 3), std::uint8_t(255 - x * 5 - y * 2)});
    }
  }
  return p;
}

Bytes Bmp24(const Picture& p) {
  BmpBuilder b = Bmp24Builder(p.width, p.height, [&p](int x, int y) {
    const Rgb& c = p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)];
    return RGB(c.r, c.g, c.b);
  });
  b.image_size = std::uint32_t(b.pixels.size());
  b.pixels_per_metre = 0;
  return b.Build();
}

std::vector<std::uint16_t> WordsOf(const Picture& p) {
  std::vector<std::uint16_t> words;
  // Keeps the top 5, 6 and 5 bits, so (255, 128, 8) becomes 31<<11 | 32<<5 | 1 = 0xFC01.
  for (const Rgb& c : p.pixels) words.push_back(std::uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)));
  return words;
}

Picture PictureOfWords(const std::vector<std::uint16_t>& words) {
  // Height rounds down, so 300 words make 2 rows and the last 44 words are ignored.
  Picture p{128, int(words.size() / 128), {}};
  for (std::size_t i = 0; i < std::size_t(p.width) * std::size_t(p.height); ++i) {
    const std::uint16_t w = words[i];
    // Shifting back leaves the low bits zero, so 0xFC01 reads as (248, 128, 8).
    p.pixels.push_back({std::uint8_t((w >> 11) << 3), std::uint8_t(((w >> 5) & 63) << 2), std::uint8_t((w & 31) << 3)});
  }
  return p;
}

Picture Truncated(const Picture& picture) {
  Picture p = picture;
  // Equals WordsOf followed by PictureOfWords, because the masks keep the same top bits.
  for (Rgb& c : p.pixels) c = {std::uint8_t(c.r & 0xF8), std::uint8_t(c.g & 0xFC), std::uint8_t(c.b & 0xF8)};
  return p;
}

std::vector<std::uint8_t> CompiledArrayBytes(const std::string& dir, const std::string& name, const std::string& flags,
                                             const std::string& header) {
  // Drops the last two characters, so "logo.h" gives "logo".
  const std::string header_name = header.empty() ? name : header.substr(0, header.size() - 2);
  return CompiledArraysBytes(dir, header_name, {name}, "(size_t)" + name + "_WIDTH * " + name + "_HEIGHT * 2", "cc " + flags);
}

std::vector<std::uint8_t> CompiledArraysBytes(const std::string& dir, const std::string& header,
                                              const std::vector<std::string>& arrays, const std::string& first_size,
                                              const std::string& compiler) {
  std::string program = "#include <stdio.h>\n"
                        "#include \"" + header + ".h\"\n"
                        "int main(void) {\n"
                        "  if (sizeof " + arrays.at(0) + " != " + first_size + ") return 1;\n";
  for (const std::string& array : arrays) {
    program += "  if (fwrite(" + array + ", 1, sizeof " + array + ", stdout) != sizeof " + array + ") return 1;\n";
  }
  program += "  return 0;\n}\n";
  const std::string source = dir + "/dump.c";
  const std::string binary = dir + "/dump";
  const std::string output = dir + "/dump.out";
  WriteBytes(source, Bytes(program.begin(), program.end()));
  // Any text in the log, even a warning, counts as a failed build.
  const std::string log = RunCompiler(compiler + " -I" + dir + " -o " + binary + " " + source, dir + "/compile.log");
  if (!log.empty()) throw std::runtime_error("the program that prints " + header + " does not build:\n" + log);
  if (std::system((binary + " >" + output).c_str()) != 0) throw std::runtime_error("the program that prints " + header + " failed");
  return ReadBytes(output);
}

}  // namespace kelvane::test
