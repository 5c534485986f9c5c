#pragma once
// Turning, mirroring and cropping a whole picture. Each gives a new picture and leaves
// the one given alone. A turn needs the whole picture; a crop or a left-to-right mirror
// could go row by row, but a picture is small beside what a turn holds.

#include "camera_orientation.h"
#include "geometry_options.h"
#include "rgba.h"

namespace kelvane {

// The picture as a viewer shows it with this orientation recorded: Rotate90 turns it a
// quarter turn clockwise, Transpose mirrors it along the top-left to bottom-right
// diagonal, and so on (the sides swap for Transpose, Rotate90, Transverse, Rotate270).
RgbaPicture Oriented(const RgbaPicture& picture, CameraOrientation orientation);

RgbaPicture Rotated(const RgbaPicture& picture, Rotation rotation);
RgbaPicture Flipped(const RgbaPicture& picture, FlipDirection flip);

// The rectangle's pixels. Throws Error, saying why, when the rectangle is empty or does
// not lie wholly inside the picture.
RgbaPicture Cropped(const RgbaPicture& picture, const CropRectangle& crop);

}  // namespace kelvane
