// Icon (.ico) decoder for the window icon and LoadIconA: picks one image of the icon and
// returns it as 0xAARRGGBB. Reads the BMP-style entries (any format decode_icon_dib
// takes, with their AND masks); entries stored as PNG are passed over.
#pragma once
#include "gdi/bmp_decode.h"

namespace tublo::gdi {

// The entry nearest to want_size x want_size (ties: more bits per pixel, then the first),
// falling back to the next nearest when an entry is broken. Alpha comes from a 32-bit
// image's own alpha when any pixel has some, otherwise from the AND mask (masked pixels
// become 0x00000000, the rest opaque). Called when the host window's icon is set up and
// by LoadIconA, once per icon. std::nullopt when no entry decodes.
std::optional<DecodedImage> decode_ico(const uint8_t* data, size_t size, int want_size);

}  // namespace tublo::gdi
