/*
 * Reads the texts of the geometry options into a crop rectangle, a turn, a flip, a resize target
 * or a fit mode. The number parsers split the text with Split, check each part with PixelCount,
 * and write their result only after every part has passed. On any failure they return an error
 * text instead, and the output is left as it was. The size limit named in the error texts comes
 * from kMaxSideText, which is built once.
 */
#include "geometry_options.h"

#include <cstdint>
#include <string>
#include <vector>

#include "picture_limits.h"

namespace kelvane {

namespace {

// A whole number from 0 to kMaxPictureSide in decimal digits only (no sign, no space);
// nothing for anything else.
std::optional<int> PixelCount(std::string_view text) {
  // At most six digits keeps the value below 1000000, so the sum cannot overflow. A longer text is
  // refused even when it is only leading zeros, such as "0000001".
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value > kMaxPictureSide) return std::nullopt;
  return int(value);
}

// Empty parts are kept: "1,,2" gives three parts, "" gives one empty part, and a trailing
// separator adds an empty last part. The last part is taken with substr(0, npos), which runs to
// the end.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// Built by appending into one string: GCC 12 at -O3 warns, wrongly, of overlapping
// copies (-Wrestrict) in "'" + std::string(text).
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += text;
  quoted += '\'';
  return quoted;
}

const std::string kMaxSideText = std::to_string(kMaxPictureSide);

}  // namespace

std::optional<std::string> ParseCrop(std::string_view text, CropRectangle& crop) {
  // The error text is built first so that every failing path returns the same text.
  const std::string error = "takes X,Y,W,H in pixels, W and H from 1 to " + kMaxSideText + ", not " + Quoted(text);
  const std::vector<std::string_view> parts = Split(text, ',');
  if (parts.size() != 4) return error;
  std::optional<int> values[4];
  for (int i = 0; i < 4; ++i) {
    values[i] = PixelCount(parts[i]);
    if (!values[i]) return error;
  }
  // X and Y may be 0, but W and H must be at least 1. Whether the rectangle lies inside the
  // picture is left to CheckCrop.
  if (*values[2] < 1 || *values[3] < 1) return error;
  crop = {*values[0], *values[1], *values[2], *values[3]};
  return std::nullopt;
}

std::optional<std::string> ParseRotation(std::string_view text, Rotation& rotation) {
  if (text == "90") {
    rotation = Rotation::Clockwise90;
  } else if (text == "180") {
    rotation = Rotation::Clockwise180;
  } else if (text == "270") {
    rotation = Rotation::Clockwise270;
  } else {
    return "takes 90, 180 or 270 (degrees clockwise), not " + Quoted(text);
  }
  return std::nullopt;
}

std::optional<std::string> ParseFlip(std::string_view text, FlipDirection& flip) {
  if (text == "h") {
    flip = FlipDirection::Horizontal;
  } else if (text == "v") {
    flip = FlipDirection::Vertical;
  } else {
    return "takes h (left to right) or v (top to bottom), not " + Quoted(text);
  }
  return std::nullopt;
}

std::optional<std::string> ParseResize(std::string_view text, ResizeTarget& target) {
  const std::string error = "takes WxH, Wx or xH in pixels from 1 to " + kMaxSideText + ", not " + Quoted(text);
  // 240X320 as well as 240x320: a capital comes easily with the digits of a size.
  std::string lower(text);
  for (char& c : lower) {
    if (c == 'X') c = 'x';
  }
  // For example, "x320" gives {"", "320"}, so the width stays 0. "x" (both parts empty) and
  // "2x3x4" (three parts) are refused.
  const std::vector<std::string_view> parts = Split(lower, 'x');
  if (parts.size() != 2 || (parts[0].empty() && parts[1].empty())) return error;
  int sides[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (parts[i].empty()) continue;
    const std::optional<int> side = PixelCount(parts[i]);
    if (!side || *side < 1) return error;
    sides[i] = *side;
  }
  // The product is taken in 64 bits so it cannot overflow int. A missing side counts as 0, so "Wx"
  // and "xH" always pass this check.
  if (std::int64_t(sides[0]) * sides[1] > kMaxPicturePixels) {
    return "gives " + std::string(text) + ", more than " + std::to_string(kMaxPicturePixels) + " pixels";
  }
  target = {sides[0], sides[1]};
  return std::nullopt;
}

std::optional<std::string> ParseFit(std::string_view text, FitMode& fit) {
  if (text == "contain") {
    fit = FitMode::Contain;
  } else if (text == "cover") {
    fit = FitMode::Cover;
  } else if (text == "fill") {
    fit = FitMode::Fill;
  } else {
    return "takes contain, cover or fill, not " + Quoted(text);
  }
  return std::nullopt;
}

}  // namespace kelvane
