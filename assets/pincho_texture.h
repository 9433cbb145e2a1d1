// The pincho's painted texture: flat colour regions laid out as in pincho_atlas.h.
#pragma once

#include <string>

namespace pinchos {

// Paints the texture and saves it as a 24-bit PNG; false if it cannot be written.
bool writeTexture(const std::string& path);

}  // namespace pinchos
