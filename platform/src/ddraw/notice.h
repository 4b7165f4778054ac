// One line on the debug output the first time a program asks DirectDraw or GDI for
// something this layer does not do, so a missing feature is never silent.
// Called by ddraw/ and gdi/ just before they return the documented failure code.
#pragma once

namespace tublo::ddraw {

// `what` is a string literal naming the call and the case, e.g. "BltFast: DDBLTFAST_DESTCOLORKEY".
void unsupported_once(const char* what);

}  // namespace tublo::ddraw
