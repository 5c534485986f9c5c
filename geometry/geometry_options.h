#pragma once
// What the geometry options ask for, and reading them from their texts. Each Parse
// function returns nothing when the text is good, or the error text that follows the
// option's name in a usage error ("--crop " + text), and leaves its result alone then.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// A rectangle of the picture, in pixels from its top-left corner: "X,Y,W,H".
struct CropRectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const CropRectangle&, const CropRectangle&) = default;
};

// A turn clockwise: "90", "180", "270".
enum class Rotation { Clockwise90, Clockwise180, Clockwise270 };

// "h" mirrors left to right, "v" top to bottom.
enum class FlipDirection { Horizontal, Vertical };

// How a picture meets a size of another shape: "contain" shows all of it centred on the
// background, "cover" fills the size and cuts the sides that stick out equally, "fill"
// stretches it.
enum class FitMode { Contain, Cover, Fill };

// The size asked for: "WxH", or "Wx" or "xH" for a side whose other side follows from
// the picture's aspect ratio (0 here).
struct ResizeTarget {
  int width = 0;
  int height = 0;

  friend bool operator==(const ResizeTarget&, const ResizeTarget&) = default;
};

std::optional<std::string> ParseCrop(std::string_view text, CropRectangle& crop);
std::optional<std::string> ParseRotation(std::string_view text, Rotation& rotation);
std::optional<std::string> ParseFlip(std::string_view text, FlipDirection& flip);
std::optional<std::string> ParseResize(std::string_view text, ResizeTarget& target);
std::optional<std::string> ParseFit(std::string_view text, FitMode& fit);

}  // namespace kelvane
