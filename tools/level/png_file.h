// Writing a picture as an 8-bit RGB PNG (libpng), the same bytes for the same picture.
#pragma once
#include <string>

#include "sheets.h"

namespace level_tool {

// False (after saying why on stderr) when the file cannot be written.
bool write_png(const std::string& path, const Picture& picture);

}  // namespace level_tool
