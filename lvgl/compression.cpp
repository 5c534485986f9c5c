#include "compression.h"

#include <lz4.h>

#include <algorithm>
#include <climits>
#include <string>

#include "lvgl_error.h"

namespace kelvane::lvgl {

namespace {

// LVGL's converter keeps runs below this many blocks in literal packets.
constexpr std::size_t kShortestRun = 16;
// Counts fit the control byte's low seven bits.
constexpr std::size_t kLongestPacket = 127;

bool SameBlock(const std::uint8_t* x, const std::uint8_t* y, std::size_t block) { return std::equal(x, x + block, y); }

// Blocks equal to the first, from the first on, at most kLongestPacket.
std::size_t RunLength(const std::uint8_t* data, std::size_t blocks, std::size_t block) {
  std::size_t n = 1;
  while (n < blocks && n < kLongestPacket && SameBlock(data, data + n * block, block)) ++n;
  return n;
}

// The blocks a literal packet takes from here, as LVGL's converter counts them: runs of
// up to kShortestRun + 1 equal blocks stay in the packet; the packet ends where a longer
// run starts or at kLongestPacket blocks.
std::size_t LiteralLength(const std::uint8_t* data, std::size_t blocks, std::size_t block) {
  std::size_t literal = 0;  // blocks taken up to the last change
  std::size_t repeats = 0;  // blocks since that equal the one before them
  const std::uint8_t* previous = data;
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::uint8_t* value = data + i * block;
    if (SameBlock(value, previous, block)) {
      if (++repeats > kShortestRun) return literal;
    } else {
      previous = value;
      literal += 1 + repeats;
      repeats = 0;
      if (literal >= kLongestPacket) return kLongestPacket;
    }
  }
  // LVGL's converter adds the repeats at the end without the limit, which overflows the
  // count into the control byte's top bit; the packet stops at the limit here instead.
  return std::min(literal + repeats, kLongestPacket);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

std::optional<Compression> CompressionNamed(std::string_view name) {
  if (name == "none") return Compression::none;
  if (name == "rle") return Compression::rle;
  if (name == "lz4") return Compression::lz4;
  return std::nullopt;
}

const char* NameOf(Compression compression) {
  switch (compression) {
    case Compression::none: return "none";
    case Compression::rle: return "rle";
    case Compression::lz4: return "lz4";
  }
  return "";
}

int RleBlockSize(ColorFormat format) { return (InfoOf(format).bits + 7) / 8; }

std::vector<std::uint8_t> CompressRle(std::span<const std::uint8_t> input, int block_size) {
  const std::size_t block = std::size_t(block_size);
  std::vector<std::uint8_t> data(input.begin(), input.end());
  data.resize((data.size() + block - 1) / block * block, 0);
  const std::size_t blocks = data.size() / block;
  const bool padded = data.size() != input.size();
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < blocks;) {
    const std::uint8_t* here = data.data() + i * block;
    std::size_t run = RunLength(here, blocks - i, block);
    // LVGL's decoder (lv_rle_decompress) writes a run that reaches past the end of the
    // data without its last block, even where that block holds bytes of the data, and
    // reports success: a padded last block goes in a literal packet, which it cuts right.
    if (padded && i + run == blocks) --run;
    if (run >= kShortestRun) {
      out.push_back(std::uint8_t(run));
      out.insert(out.end(), here, here + block);
      i += run;
    } else {
      const std::size_t literal = LiteralLength(here, blocks - i, block);
      out.push_back(std::uint8_t(0x80 | literal));
      out.insert(out.end(), here, here + literal * block);
      i += literal;
    }
  }
  return out;
}

std::vector<std::uint8_t> DecompressRle(std::span<const std::uint8_t> data, int block_size, std::size_t size) {
  const std::size_t block = std::size_t(block_size);
  // The writer pads the data to whole blocks: the last packet may reach up to here.
  const std::size_t padded = (size + block - 1) / block * block;
  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::size_t at = 0;
  std::size_t given = 0;  // bytes the packets so far give, padding included
  while (at < data.size()) {
    const std::uint8_t control = data[at++];
    const std::size_t count = control & 0x7F;
    const bool literal = (control & 0x80) != 0;
    const std::size_t stored = literal ? count * block : block;
    if (data.size() - at < stored) throw LvglError("RLE data ends inside a packet");
    const std::uint8_t* value = data.data() + at;
    at += stored;
    given += count * block;
    if (given > padded || (given > size && at < data.size())) {
      throw LvglError("RLE data gives more than the " + std::to_string(size) + " bytes declared");
    }
    // Of the last packet, only what lies before the padding.
    std::size_t kept = count * block - (given > size ? given - size : 0);
    if (literal) {
      out.insert(out.end(), value, value + kept);
    } else {
      for (; kept >= block; kept -= block) out.insert(out.end(), value, value + block);
      out.insert(out.end(), value, value + kept);
    }
  }
  if (out.size() != size) {
    throw LvglError("RLE data gives " + std::to_string(out.size()) + " bytes where " + std::to_string(size) +
                    " are declared");
  }
  return out;
}

std::vector<std::uint8_t> CompressLz4(std::span<const std::uint8_t> data) {
  if (data.size() > LZ4_MAX_INPUT_SIZE) throw LvglError("the data is too large for LZ4");
  std::vector<std::uint8_t> out(std::size_t(LZ4_compressBound(int(data.size()))));
  const int written = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                           int(data.size()), int(out.size()));
  if (written <= 0) throw LvglError("LZ4 could not compress the data");
  out.resize(std::size_t(written));
  return out;
}

std::vector<std::uint8_t> DecompressLz4(std::span<const std::uint8_t> data, std::size_t size) {
  if (data.size() > std::size_t(INT_MAX) || size > std::size_t(INT_MAX)) throw LvglError("LZ4 data too large");
  std::vector<std::uint8_t> out(size);
  const int got = LZ4_decompress_safe(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                      int(data.size()), int(size));
  if (got < 0) throw LvglError("LZ4 data is damaged or gives more than the " + std::to_string(size) + " bytes declared");
  if (std::size_t(got) != size) {
    throw LvglError("LZ4 data gives " + std::to_string(got) + " bytes where " + std::to_string(size) + " are declared");
  }
  return out;
}

std::uint64_t MostDecompressedBytes(Compression compression, std::uint64_t compressed, int block) {
  switch (compression) {
    case Compression::none:
      return compressed;
    case Compression::rle:
      // A run packet: a control byte and one block for 127 blocks.
      return compressed / (1 + std::uint64_t(block)) * kLongestPacket * std::uint64_t(block) + std::uint64_t(block);
    case Compression::lz4:
      // LZ4 gives at most 255 bytes per byte of a match's length, plus a few per block.
      return compressed * 255 + 16;
  }
  return 0;
}

std::uint64_t MostCompressedBytes(std::uint64_t decompressed) { return decompressed + decompressed / 64 + 64; }

std::vector<std::uint8_t> StoredData(const Image& image, Compression compression) {
  if (compression == Compression::none) return image.data;
  const std::vector<std::uint8_t> packed =
      compression == Compression::rle ? CompressRle(image.data, RleBlockSize(image.format)) : CompressLz4(image.data);
  std::vector<std::uint8_t> out;
  out.reserve(12 + packed.size());
  Put32(out, std::uint32_t(compression));
  Put32(out, std::uint32_t(packed.size()));
  Put32(out, std::uint32_t(image.data.size()));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

}  // namespace kelvane::lvgl
