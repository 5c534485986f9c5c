/*
 * Builds the palettes of the indexed formats and maps pixels onto them. PaletteFor first tries
 * ExactPalette, which keeps the picture's colours in the order they are first seen and gives up
 * once one too many appears. Otherwise it uses QuantisedPalette, which median-cuts the distinct
 * colours, weighted by pixel count, into boxes held as ranges of one sorted vector, averages each
 * box and refines the result with k-means passes. PaletteIndices then gives each pixel its nearest
 * entry, either with a cache per colour or with error diffusion row by row. KeyOf folds every
 * fully transparent pixel into key 0 throughout.
 */
#include "palette.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace kelvane::lvgl {

namespace {

// Fully transparent pixels share one key whatever their colour.
std::uint32_t KeyOf(Rgba8 c) {
  // An opaque colour never gives 0, since its alpha fills the top byte, so key 0 decodes only to
  // all-zero channels: QuantisedPalette turns every fully transparent pixel into transparent
  // black.
  if (c.a == 0) return 0;
  return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 | std::uint32_t(c.a) << 24;
}

int Channel(Rgba8 c, int i) { return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a; }

int Distance(const std::array<int, 4>& c, Rgba8 p) {
  const int dr = c[0] - p.r, dg = c[1] - p.g, db = c[2] - p.b, da = c[3] - p.a;
  return dr * dr + dg * dg + db * db + da * da;
}

// Only a strictly smaller distance replaces the best, so a tie keeps the first entry; an empty
// palette gives 0.
int Nearest(const std::array<int, 4>& c, const std::vector<Rgba8>& palette) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int d = Distance(c, palette[i]);
    if (d < best_distance) {
      best_distance = d;
      best = int(i);
    }
  }
  return best;
}

std::array<int, 4> Channels(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

struct Weighted {
  Rgba8 colour;
  std::uint64_t count;
};

struct Box {
  std::size_t begin, end;  // of the colours, sorted as the cut left them
  std::uint64_t pixels = 0;
  int widest = 0;  // channel
  int range = 0;   // of the widest channel
};

// The widest channel is the one with the largest max minus min; a tie keeps the earlier channel in
// red, green, blue, alpha order. Example: (10,0,0,255) and (50,200,0,255) spread 40, 200, 0, 0, so
// green is widest with range 200. A single colour gives range 0.
Box Measure(const std::vector<Weighted>& colours, std::size_t begin, std::size_t end) {
  Box box{begin, end};
  std::array<int, 4> low{255, 255, 255, 255}, high{0, 0, 0, 0};
  for (std::size_t i = begin; i < end; ++i) {
    box.pixels += colours[i].count;
    for (int ch = 0; ch < 4; ++ch) {
      low[ch] = std::min(low[ch], Channel(colours[i].colour, ch));
      high[ch] = std::max(high[ch], Channel(colours[i].colour, ch));
    }
  }
  for (int ch = 0; ch < 4; ++ch) {
    if (high[ch] - low[ch] > box.range) {
      box.range = high[ch] - low[ch];
      box.widest = ch;
    }
  }
  return box;
}

// Rounds half up: sums of 5 over a count of 2 give (5 + 1) / 2 = 3. The count must not be zero;
// callers pass box pixels, which are at least one per colour, or skip entries with no members.
Rgba8 Rounded(const std::array<std::uint64_t, 4>& sums, std::uint64_t count) {
  auto mean = [&](int ch) { return std::uint8_t((sums[ch] + count / 2) / count); };
  return Rgba8{mean(0), mean(1), mean(2), mean(3)};
}

}  // namespace

std::optional<std::vector<Rgba8>> ExactPalette(const RgbaPicture& picture, std::size_t most) {
  std::unordered_map<std::uint32_t, std::size_t> seen;
  std::vector<Rgba8> palette;
  for (const Rgba8& p : picture.pixels) {
    // emplace inserts only a new key, so the map works as a set of keys seen. The (most + 1)th
    // distinct colour gives nullopt, and an empty picture gives an empty palette.
    if (seen.emplace(KeyOf(p), palette.size()).second) {
      if (palette.size() == most) return std::nullopt;
      palette.push_back(p);
    }
  }
  return palette;
}

std::vector<Rgba8> QuantisedPalette(const RgbaPicture& picture, int colours, int refinement_passes) {
  std::unordered_map<std::uint32_t, std::uint64_t> counts;
  for (const Rgba8& p : picture.pixels) ++counts[KeyOf(p)];
  std::vector<Weighted> distinct;
  distinct.reserve(counts.size());
  for (const auto& [key, count] : counts) {
    distinct.push_back({Rgba8{std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16), std::uint8_t(key >> 24)},
                        count});
  }
  // The map's order depends on the library; the result must not.
  std::sort(distinct.begin(), distinct.end(),
            [](const Weighted& x, const Weighted& y) { return KeyOf(x.colour) < KeyOf(y.colour); });
  if (distinct.empty()) return {};

  std::vector<Box> boxes{Measure(distinct, 0, distinct.size())};
  // With colours of 1 or less, the whole set stays one box and the palette is its mean.
  while (int(boxes.size()) < colours) {
    // The box whose widest spread weighs most: a wide box of few pixels matters less
    // than a narrower one that covers much of the picture.
    std::size_t pick = boxes.size();
    // best starts at 0, so a box of one colour is never picked. Once every box is like that, the
    // loop ends with fewer entries than colours.
    double best = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const double weight = double(boxes[i].range) * double(boxes[i].pixels);
      if (boxes[i].end - boxes[i].begin > 1 && weight > best) {
        best = weight;
        pick = i;
      }
    }
    if (pick == boxes.size()) break;  // every box holds one colour
    const Box box = boxes[pick];
    const int ch = box.widest;
    // Sorting only the box's own range keeps every other box's range valid, and stable_sort keeps
    // ties in their earlier order so the result stays deterministic.
    std::stable_sort(distinct.begin() + std::ptrdiff_t(box.begin), distinct.begin() + std::ptrdiff_t(box.end),
                     [&](const Weighted& x, const Weighted& y) { return Channel(x.colour, ch) < Channel(y.colour, ch); });
    // The weighted median, keeping a colour on each side.
    std::uint64_t below = 0;
    // The loop stops before the last colour, so cut lies between begin + 1 and end - 1 and both
    // halves keep a colour. Example: with counts 1, 1, 6 (8 pixels), below reaches 1 and then 2,
    // never half, so cut ends at begin + 2 and the heavy colour stands alone.
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
      below += distinct[i].count;
      cut = i + 1;
      if (2 * below >= box.pixels) break;
    }
    // The left half takes the box's place and the right half goes last, so the palette's order
    // follows the order of the cuts.
    boxes[pick] = Measure(distinct, box.begin, cut);
    boxes.push_back(Measure(distinct, cut, box.end));
  }

  std::vector<Rgba8> palette;
  for (const Box& box : boxes) {
    std::array<std::uint64_t, 4> sums{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
      for (int ch = 0; ch < 4; ++ch) sums[ch] += std::uint64_t(Channel(distinct[i].colour, ch)) * distinct[i].count;
    }
    palette.push_back(Rounded(sums, box.pixels));
  }

  // Each pass assigns every distinct colour, weighted by its count, to its nearest entry and moves
  // each entry to its members' rounded mean. An entry with no members stays where it is, and a
  // pass that moves nothing ends the refinement.
  for (int pass = 0; pass < refinement_passes; ++pass) {
    std::vector<std::array<std::uint64_t, 4>> sums(palette.size(), std::array<std::uint64_t, 4>{});
    std::vector<std::uint64_t> members(palette.size(), 0);
    for (const Weighted& w : distinct) {
      const int i = Nearest(Channels(w.colour), palette);
      for (int ch = 0; ch < 4; ++ch) sums[i][ch] += std::uint64_t(Channel(w.colour, ch)) * w.count;
      members[i] += w.count;
    }
    bool moved = false;
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (members[i] == 0) continue;
      const Rgba8 mean = Rounded(sums[i], members[i]);
      moved = moved || !(mean == palette[i]);
      palette[i] = mean;
    }
    if (!moved) break;
  }
  return palette;
}

std::vector<std::uint8_t> PaletteIndices(const RgbaPicture& picture, const std::vector<Rgba8>& palette, bool dither) {
  std::vector<std::uint8_t> indices(picture.pixels.size());
  const std::size_t width = std::size_t(picture.width);
  // A fully transparent pixel shows nothing whatever its colour: it takes the most
  // transparent entry, and with dither passes no error on.
  std::uint8_t transparent = 0;
  // Only a strictly lower alpha replaces the choice, so the first entry of lowest alpha wins.
  for (std::size_t i = 1; i < palette.size(); ++i) {
    if (palette[i].a < palette[transparent].a) transparent = std::uint8_t(i);
  }
  if (!dither) {
    // Without dither, an index depends only on the colour, so each distinct key is looked up in
    // the palette once.
    std::unordered_map<std::uint32_t, std::uint8_t> known;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      const Rgba8 p = picture.pixels[i];
      if (p.a == 0) {
        indices[i] = transparent;
        continue;
      }
      auto found = known.find(KeyOf(p));
      if (found == known.end()) found = known.emplace(KeyOf(p), std::uint8_t(Nearest(Channels(p), palette))).first;
      indices[i] = found->second;
    }
    return indices;
  }
  // Errors in sixteenths per channel, for this row and the next, a cell each side to
  // spare the edges a test: what lands there is dropped.
  std::vector<std::array<int, 4>> here(width + 2, std::array<int, 4>{}), below(width + 2, std::array<int, 4>{});
  for (std::size_t y = 0; y < std::size_t(picture.height); ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const Rgba8 p = picture.pixels[y * width + x];
      if (p.a == 0) {
        indices[y * width + x] = transparent;
        continue;
      }
      std::array<int, 4> wanted = Channels(p);
      // >> on a negative int is floor division by a power of two since C++20.
      for (int ch = 0; ch < 4; ++ch) wanted[ch] = std::clamp(wanted[ch] + ((here[x + 1][ch] + 8) >> 4), 0, 255);
      const int i = Nearest(wanted, palette);
      indices[y * width + x] = std::uint8_t(i);
      const std::array<int, 4> got = Channels(palette[std::size_t(i)]);
      for (int ch = 0; ch < 4; ++ch) {
        // The error is measured from the clamped wanted colour, so what the clamp cut off is not
        // passed on.
        const int error = wanted[ch] - got[ch];
        here[x + 2][ch] += 7 * error;
        below[x][ch] += 3 * error;
        below[x + 1][ch] += 5 * error;
        below[x + 2][ch] += error;
      }
    }
    // The next row's errors become this row's, and the old row, edge cells included, is cleared
    // for the row after.
    std::swap(here, below);
    std::fill(below.begin(), below.end(), std::array<int, 4>{});
  }
  return indices;
}

std::vector<Rgba8> PaletteFor(const RgbaPicture& picture, int entries) {
  std::vector<Rgba8> palette;
  if (auto exact = ExactPalette(picture, std::size_t(entries))) {
    palette = std::move(*exact);
  } else {
    palette = QuantisedPalette(picture, entries);
  }
  // For entries of one or more, both palettes hold at most entries colours, so resize only pads.
  palette.resize(std::size_t(entries), Rgba8{255, 255, 255, 0});
  return palette;
}

}  // namespace kelvane::lvgl
