// Readers for the editable artwork in tools/art/src: the colour legend, pixel-map sheets
// and the font's glyph list. Called by main.cpp for every build and preview. Any mistake
// in a source file (unknown colour character, ragged rows, map off the sheet) throws
// std::runtime_error naming the file and line, so a broken edit never yields a sheet.
#pragma once
#include <string>

#include "image.h"

namespace art {

// palette.txt: one colour a line, "<char> <r> <g> <b> <name>". Black is not allowed: it
// is reserved for entry 0 and for transparency ('.' in every map).
Legend load_legend(const std::string& path);

// A sheet file: "size W H", then "map X Y" followed by rows of colour characters up to a
// line "end", and "mirror SX SY W H DX DY" / "copy SX SY W H DX DY" to reuse a drawn part
// (mirrored left to right, or as it is). Undrawn pixels stay black.
Image load_sheet(const std::string& path, const Legend& legend);

// font.txt: "size", "cell W H", "scale N", "origin X Y" (the glyph's top-left inside its
// cell), "ramp c1 c2 ..." (the colour of each glyph row, top first), optionally
// "shadow c dx dy" (a dark copy of the ink, offset, under it) and "outline c" (a ring one
// pixel wide around every stroke, the eight neighbours of each ink pixel), then "glyph C"
// followed by the glyph's rows of '#' (ink) and '.' (empty). Lower-case letters take the
// glyph of their capital; codes without a glyph stay empty.
Image load_font(const std::string& path, const Legend& legend);

}  // namespace art
