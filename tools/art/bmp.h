// Writers for the files the game embeds: 8-bit BMPs (run-length encoded or plain) with
// their own 256-entry colour tables, and the Windows icon. Called by main.cpp; the output
// is a pure function of the pictures, so a rebuild reproduces the committed bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"

namespace art {

using Bytes = std::vector<std::uint8_t>;

// A BMP colour table: exactly 256 colours, entry 0 black.
using ColourTable = std::vector<Rgb>;

// The tile sheet's table, which the 8-bit display uses as its palette: black, every
// legend colour in legend order, then distinct filler colours (never black, never equal
// to a legend colour) up to 256 entries.
ColourTable master_table(const Legend& legend);

// A table for sheets that share one: black, then the colours the pictures use in legend
// order, the rest repeating those colours. Throws if a picture uses a colour that is not
// in the legend.
ColourTable shared_table(const Legend& legend, const std::vector<const Image*>& pictures);

// The bottom-up 8-bit pixel indices of img through table (first matching entry).
Bytes indices(const Image& img, const ColourTable& table);

// Windows BI_RLE8 of bottom-up rows: encoded runs, absolute runs of three or more pixels
// padded to 16 bits, an end-of-line after every row and the end-of-bitmap mark.
Bytes encode_rle8(const Bytes& rows, int width, int height);

// A whole .bmp file (file header, 40-byte info header, table, pixels).
Bytes bmp_file(const Image& img, const ColourTable& table, bool rle);

// A .ico with one 32-bit BMP-in-ICO entry per picture (black is transparent via the
// AND mask). Pictures must be square and at most 256 pixels wide.
Bytes ico_file(const std::vector<const Image*>& pictures);

}  // namespace art
