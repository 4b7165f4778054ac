// What the game's file calls (files.cpp: _open/_read/_close, _lopen/_lread/_lclose) share
// with the rest of the layer: only their part of the layer's reset.
#pragma once

namespace tublo::files {

// Closes every handle an earlier run left open (the layer's reset, layer.h).
void close_every_file();

}  // namespace tublo::files
