#pragma once
// The palettes of the indexed formats: a picture's own colours when it has few enough,
// otherwise colours chosen to stand for them, and each pixel's index into the palette.

#include <cstdint>
#include <optional>
#include <vector>

#include "rgba.h"

namespace kelvane::lvgl {

// Passes of k-means refinement after the median cut; see QuantisedPalette.
inline constexpr int kRefinementPasses = 4;

// The picture's distinct colours in the order they first appear, when there are at most
// most of them; nullopt otherwise. All fully transparent pixels count as one colour, the
// first one met: they look alike whatever colour they hold.
std::optional<std::vector<Rgba8>> ExactPalette(const RgbaPicture& picture, std::size_t most);

// At most colours entries that stand for the picture's colours with a small squared
// error over red, green, blue and alpha: a median cut of the picture's colours (the box
// with the largest spread times pixels split at its weighted median along its widest
// channel), then passes of k-means, each moving every entry to the mean of the colours
// nearest to it. Deterministic.
std::vector<Rgba8> QuantisedPalette(const RgbaPicture& picture, int colours, int refinement_passes = kRefinementPasses);

// Each pixel's index of the nearest palette entry (squared distance over the four
// channels, the first entry on a tie), rows top to bottom. With dither, Floyd-Steinberg
// error diffusion over the palette: each pixel's difference from its entry, per
// channel, goes on 7/16 right, 3/16 below left, 5/16 below, 1/16 below right.
std::vector<std::uint8_t> PaletteIndices(const RgbaPicture& picture, const std::vector<Rgba8>& palette, bool dither);

// The palette for an indexed format of entries entries: the exact one when the picture
// has few enough colours, else a quantised one; padded to entries with transparent
// white, as LVGL's converter pads.
std::vector<Rgba8> PaletteFor(const RgbaPicture& picture, int entries);

}  // namespace kelvane::lvgl
