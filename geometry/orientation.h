#pragma once
// Turning, mirroring and cropping a whole picture. Each gives a new picture and leaves
// the one given alone. A turn needs the whole picture; a crop or a left-to-right mirror
// could go row by row, but a picture is small beside what a turn holds.

#include <span>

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

// Throws Error as Cropped does when crop is empty or not wholly inside a picture of
// width x height pixels.
void CheckCrop(const CropRectangle& crop, int width, int height);

// The turn or mirror that rotation and flip are, as an orientation.
CameraOrientation OrientationOf(Rotation rotation);
CameraOrientation OrientationOf(FlipDirection flip);

// The one orientation that does what first and then second do: Oriented(Oriented(p,
// first), second) is Oriented(p, Followed(first, second)).
CameraOrientation Followed(CameraOrientation first, CameraOrientation second);

// Row y of Oriented(picture, orientation) written into out, which holds that picture's
// width, for the picture whose rows from the top are rows, each width pixels; the turned
// picture is never made, and the rows need not lie together in memory.
void OrientedRow(std::span<const Rgba8* const> rows, int width, CameraOrientation orientation, int y,
                 std::span<Rgba8> out);

}  // namespace kelvane
