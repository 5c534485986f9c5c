#pragma once
// The weights of a Lanczos-3 resampling along one side. Output pixel i of a side scaled
// from source_size to scaled_size has its centre at (i + 0.5) * scale in the source,
// scale = source_size / scaled_size; when shrinking, the kernel is widened by the scale
// so that every source pixel counts. Weights of taps outside the picture are left out
// and the rest are normalised to sum 1, as Pillow's LANCZOS treats the edges.

#include <vector>

namespace kelvane {

struct ResampleTaps {
  int size = 0;        // outputs described
  int max_count = 0;   // the most taps any output has
  std::vector<int> first;       // per output: the first source pixel it reads
  std::vector<int> count;       // per output: how many pixels from there
  std::vector<float> weights;   // per output, max_count weights, the unused ones 0

  const float* WeightsOf(int i) const { return weights.data() + std::size_t(i) * std::size_t(max_count); }
};

// Taps for the outputs window_start to window_start + window_size - 1 of a side of
// source_size pixels scaled to scaled_size pixels; the outputs outside the window are
// not computed (cover keeps only the middle of a larger scaled picture). first and
// first + count never decrease from one output to the next. extent, when above 0, is
// how many source pixels the scaled side spans, where one pixel at an end of the source
// stands only partly for the picture (a decoder's picture shrunk by a factor that does
// not divide its side): the last one, or the first when part_first (a turned picture).
// scale is then extent / scaled_size, and that pixel counts at the centre of the part it
// stands for, weighed by that part.
ResampleTaps LanczosTaps(int source_size, int scaled_size, int window_start, int window_size, double extent = 0.0,
                         bool part_first = false);

}  // namespace kelvane
