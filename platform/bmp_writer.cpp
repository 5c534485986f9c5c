/*
 * Saving here never writes anything: SaveToFile throws FileCreateError, and SaveToBytes returns no
 * bytes.
 */
#include "bitmap.h"
#include "errors.h"

namespace kelvane {

void Bitmap::SaveToFile(const std::string& name) const { throw FileCreateError(name); }
std::vector<std::uint8_t> Bitmap::SaveToBytes() const { return {}; }

}  // namespace kelvane
