// Resamplers side by side against Pillow's LANCZOS: ours (ResizeRows), pixman's separable
// convolution with a Lanczos-3 kernel and libswscale's SWS_LANCZOS. For each case of
// pillow_lanczos.py's cases.txt, each resampler's output is compared with Pillow's, every
// channel of every pixel (the largest and the mean difference in levels, and the
// largest over pixels at least half opaque), and timed: the least of ROUNDS runs, the
// rounds of the resamplers interleaved, with the ratio to ours. Pillow's time, taken by
// pillow_lanczos.py, is printed beside them.
//
//   resample_compare CASES_FILE ROUNDS
//
// Every resampler takes and gives straight-alpha RGBA rows; the libraries, which work on
// premultiplied pixels (pixman) or planes (libswscale), are timed with the conversions
// they need.
#include <pixman.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "resize.h"

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

Picture Load(const std::string& path, int width, int height) {
  Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(p.rgba.data()), std::streamsize(p.rgba.size()))) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(1);
  }
  return p;
}

Picture Ours(const Picture& source, int width, int height) {
  kelvane::RgbaPicture picture{source.width, source.height, std::vector<kelvane::Rgba8>(source.rgba.size() / 4)};
  std::memcpy(picture.pixels.data(), source.rgba.data(), source.rgba.size());
  const kelvane::RgbaPicture out = kelvane::Resized(
      picture, kelvane::PlanResize(source.width, source.height, {width, height}, kelvane::FitMode::Fill), {});
  Picture result{width, height, std::vector<std::uint8_t>(out.pixels.size() * 4)};
  std::memcpy(result.rgba.data(), out.pixels.data(), result.rgba.size());
  return result;
}

std::uint8_t Premultiplied(std::uint8_t c, std::uint8_t a) { return std::uint8_t((c * a + 127) / 255); }
std::uint8_t Straight(std::uint8_t c, std::uint8_t a) {
  return a == 0 ? 0 : std::uint8_t(std::min(255, (c * 255 + a / 2) / a));
}

void Premultiply(std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) rgba[i + c] = Premultiplied(rgba[i + c], rgba[i + 3]);
  }
}
void Unpremultiply(std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) rgba[i + c] = Straight(rgba[i + c], rgba[i + 3]);
  }
}

// pixman: the picture is a premultiplied a8b8g8r8 image (R, G, B, A bytes on a
// little-endian machine) drawn through a scaling transform with a separable
// convolution filter: Lanczos-3 as the sampling kernel when shrinking (widened to the
// output pixel's size), as the reconstruction kernel when enlarging. Edges repeat the
// outermost pixels. 4 subsample bits: 16 filter phases a pixel, pixman's usual choice.
Picture Pixman(const Picture& source, int width, int height) {
  std::vector<std::uint8_t> in = source.rgba;
  Premultiply(in);
  Picture out{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8b8g8r8, source.width, source.height,
                                                 reinterpret_cast<std::uint32_t*>(in.data()), source.width * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height,
                                                 reinterpret_cast<std::uint32_t*>(out.rgba.data()), width * 4);
  const double sx = double(source.width) / width;
  const double sy = double(source.height) / height;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(src, &transform);
  int n = 0;
  // The scale pixman's filter takes is source pixels per output pixel, how far the
  // sampling kernel widens (the output's size over the source's blurs or aliases).
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy),
      sx > 1 ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_LANCZOS3, sy > 1 ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_LANCZOS3,
      sx > 1 ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_IMPULSE, sy > 1 ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_IMPULSE,
      4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  std::free(params);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  Unpremultiply(out.rgba);
  return out;
}

// libswscale: planar G, B, R, A (GBRAP), so that it scales the RGB channels themselves
// and not a YUV form of them, premultiplied; SWS_LANCZOS (3 lobes by default) with
// accurate rounding.
Picture Swscale(const Picture& source, int width, int height) {
  const std::size_t in_size = std::size_t(source.width) * std::size_t(source.height);
  const std::size_t out_size = std::size_t(width) * std::size_t(height);
  std::vector<std::uint8_t> in(in_size * 4);
  for (std::size_t i = 0; i < in_size; ++i) {
    const std::uint8_t* p = &source.rgba[i * 4];
    in[i] = Premultiplied(p[1], p[3]);
    in[in_size + i] = Premultiplied(p[2], p[3]);
    in[2 * in_size + i] = Premultiplied(p[0], p[3]);
    in[3 * in_size + i] = p[3];
  }
  std::vector<std::uint8_t> planes(out_size * 4);
  SwsContext* context = sws_getContext(source.width, source.height, AV_PIX_FMT_GBRAP, width, height,
                                       AV_PIX_FMT_GBRAP, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  const std::uint8_t* in_planes[4] = {&in[0], &in[in_size], &in[2 * in_size], &in[3 * in_size]};
  const int in_strides[4] = {source.width, source.width, source.width, source.width};
  std::uint8_t* out_planes[4] = {&planes[0], &planes[out_size], &planes[2 * out_size], &planes[3 * out_size]};
  const int out_strides[4] = {width, width, width, width};
  sws_scale(context, in_planes, in_strides, 0, source.height, out_planes, out_strides);
  sws_freeContext(context);
  Picture out{width, height, std::vector<std::uint8_t>(out_size * 4)};
  for (std::size_t i = 0; i < out_size; ++i) {
    std::uint8_t* p = &out.rgba[i * 4];
    p[3] = planes[3 * out_size + i];
    p[0] = Straight(planes[2 * out_size + i], p[3]);
    p[1] = Straight(planes[i], p[3]);
    p[2] = Straight(planes[out_size + i], p[3]);
  }
  return out;
}

struct Difference {
  int largest = 0;
  double mean = 0;
  int largest_opaque = 0;  // over pixels whose alpha is at least 128 in Pillow's output
};

Difference Compare(const Picture& ours, const Picture& pillow) {
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < ours.rgba.size(); ++i) {
    const int diff = std::abs(int(ours.rgba[i]) - int(pillow.rgba[i]));
    d.largest = std::max(d.largest, diff);
    if (pillow.rgba[i - i % 4 + 3] >= 128) d.largest_opaque = std::max(d.largest_opaque, diff);
    sum += diff;
  }
  d.mean = sum / double(ours.rgba.size());
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: resample_compare CASES_FILE ROUNDS\n";
    return 2;
  }
  const int rounds = std::atoi(argv[2]);
  const struct {
    const char* name;
    std::function<Picture(const Picture&, int, int)> resize;
  } resamplers[] = {{"ours", Ours}, {"pixman", Pixman}, {"swscale", Swscale}};

  std::ifstream cases(argv[1]);
  std::string line;
  std::printf("%-24s %-10s %9s %8s %9s %10s %9s\n", "case", "resampler", "max diff", "mean", "max a>=128",
              "best ms", "vs ours");
  while (std::getline(cases, line)) {
    std::istringstream fields(line);
    std::string source_file, pillow_file;
    int sw, sh, w, h;
    double pillow_seconds;
    fields >> source_file >> sw >> sh >> w >> h >> pillow_file >> pillow_seconds;
    const Picture source = Load(source_file, sw, sh);
    const Picture pillow = Load(pillow_file, w, h);
    std::vector<double> best(std::size(resamplers), 1e9);
    std::vector<Difference> differences(std::size(resamplers));
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t r = 0; r < std::size(resamplers); ++r) {
        const auto start = std::chrono::steady_clock::now();
        const Picture out = resamplers[r].resize(source, w, h);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best[r] = std::min(best[r], seconds);
        if (round == 0) differences[r] = Compare(out, pillow);
      }
    }
    const std::string name = source_file.substr(source_file.rfind('/') + 1) + " " + std::to_string(w) + "x" +
                             std::to_string(h);
    for (std::size_t r = 0; r < std::size(resamplers); ++r) {
      std::printf("%-24s %-10s %9d %8.3f %9d %10.1f %9.2f\n", name.c_str(), resamplers[r].name, differences[r].largest,
                  differences[r].mean, differences[r].largest_opaque, best[r] * 1000, best[r] / best[0]);
    }
    std::printf("%-24s %-10s %9s %8s %9s %10.1f %9.2f\n", name.c_str(), "Pillow", "-", "-", "-", pillow_seconds * 1000,
                pillow_seconds / best[0]);
  }
}
