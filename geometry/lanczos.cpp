#include "lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvane {

namespace {

constexpr double kLobes = 3.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double Lanczos3(double x) { return (x > -kLobes && x < kLobes) ? Sinc(x) * Sinc(x / kLobes) : 0.0; }

}  // namespace

ResampleTaps LanczosTaps(int source_size, int scaled_size, int window_start, int window_size, double extent,
                         bool part_first) {
  if (extent <= 0.0 || extent > source_size) extent = source_size;
  const double scale = extent / double(scaled_size);
  // How much of a pixel the partial one stands for, which one it is, where its centre
  // then lies, and where the picture starts.
  const double part = extent - (source_size - 1);
  const int part_pixel = part_first ? 0 : source_size - 1;
  const double part_centre = part_first ? 1 - part / 2 : source_size - 1 + part / 2;
  const double start = part_first ? 1 - part : 0.0;
  const double stretch = std::max(scale, 1.0);  // how far the kernel widens when shrinking
  const double support = kLobes * stretch;

  ResampleTaps taps;
  taps.size = window_size;
  taps.max_count = std::min(int(std::ceil(support)) * 2 + 1, source_size);
  taps.first.resize(std::size_t(window_size));
  taps.count.resize(std::size_t(window_size));
  taps.weights.assign(std::size_t(window_size) * std::size_t(taps.max_count), 0.0f);
  std::vector<double> w(std::size_t(taps.max_count));
  for (int i = 0; i < window_size; ++i) {
    const double centre = start + (window_start + i + 0.5) * scale;
    const int first = std::max(int(std::floor(centre - support + 0.5)), 0);
    const int end = std::min(int(std::floor(centre + support + 0.5)), source_size);
    const int count = std::min(end - first, taps.max_count);
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
      // Source pixel first + k has its centre at first + k + 0.5, and counts in full,
      // but for one that stands for part of a pixel.
      if (first + k == part_pixel) {
        w[std::size_t(k)] = part * Lanczos3((part_centre - centre) / stretch);
      } else {
        w[std::size_t(k)] = Lanczos3((first + k + 0.5 - centre) / stretch);
      }
      sum += w[std::size_t(k)];
    }
    taps.first[std::size_t(i)] = first;
    taps.count[std::size_t(i)] = count;
    float* out = taps.weights.data() + std::size_t(i) * std::size_t(taps.max_count);
    for (int k = 0; k < count; ++k) out[k] = float(sum != 0.0 ? w[std::size_t(k)] / sum : 0.0);
  }
  return taps;
}

}  // namespace kelvane
