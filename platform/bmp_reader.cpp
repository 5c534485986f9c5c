#include "bitmap.h"
#include "errors.h"

namespace kelvane {

void Bitmap::LoadFromFile(const std::string&) { throw InvalidGraphic(); }
void Bitmap::LoadFromBytes(std::span<const std::uint8_t>) { throw InvalidGraphic(); }

}  // namespace kelvane
