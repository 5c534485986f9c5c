#pragma once
// Builds GIF files with giflib's encoder for the tests: a logical screen, a colour table,
// a transparent index, and frames that may lie anywhere on the screen, interlaced or not.

#include <gif_lib.h>

#include <utility>
#include <vector>

#include "test_support.h"

namespace kelvane::test {

struct GifFrame {
  int left = 0, top = 0, width = 1, height = 1;
  bool interlaced = false;
  std::vector<GifColorType> palette = {};  // a local colour table when not empty
  std::vector<int> indexes = {};      // row by row, top row first
};

struct GifFile {
  int width = 1, height = 1;
  std::vector<GifColorType> palette = {{0, 0, 0}, {255, 255, 255}, {10, 20, 30}, {200, 100, 50}};
  int transparent = -1;  // written in a Graphic Control Extension before the first frame
  std::vector<GifFrame> frames = {};
};

inline int AppendOutput(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A colour table's entries, padded to a power of two as GIF requires.
inline ColorMapObject* MapOf(std::vector<GifColorType> colours) {
  std::size_t n = 2;
  while (n < colours.size()) n *= 2;
  colours.resize(n, GifColorType{0, 0, 0});
  return GifMakeMapObject(int(n), colours.data());
}

// Writes the file with giflib's encoder; interlaced frames are given their rows in
// the four passes' order, as the format stores them.
inline Bytes EncodeGif(const GifFile& f) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendOutput, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MapOf(f.palette);
  EGifPutScreenDesc(gif, f.width, f.height, 8, 0, global);
  if (f.transparent >= 0) {
    const GifByteType control[4] = {1, 0, 0, GifByteType(f.transparent)};  // flags, delay, index
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  for (const GifFrame& fr : f.frames) {
    ColorMapObject* local = fr.palette.empty() ? nullptr : MapOf(fr.palette);
    EGifPutImageDesc(gif, fr.left, fr.top, fr.width, fr.height, fr.interlaced, local);
    std::vector<int> order;
    if (fr.interlaced) {
      for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = first; y < fr.height; y += step) order.push_back(y);
      }
    } else {
      for (int y = 0; y < fr.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line;
      for (int x = 0; x < fr.width; ++x) line.push_back(GifPixelType(fr.indexes[std::size_t(y * fr.width + x)]));
      EGifPutLine(gif, line.data(), fr.width);
    }
    if (local != nullptr) GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

}  // namespace kelvane::test
