// The table of files compiled into the program from resources/tublo.rc.
// tools/rc generates its definition; the resource functions of the layer search it.
#pragma once
#include <cstddef>

namespace tublo {

// One resource: its type (RT_BITMAP 2, RT_ICON 3 ...), its name in upper case or, for a
// numbered resource, a null name and its id, and the bytes it holds. A bitmap holds its
// BMP without the 14-byte file header, as on Windows; an icon holds the whole .ico file.
struct ResourceEntry {
    int type;
    const char* name;
    int id;
    const unsigned char* data;
    std::size_t size;
};

extern const ResourceEntry resource_table[];
extern const std::size_t resource_count;

}  // namespace tublo
