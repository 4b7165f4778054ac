// The layer's one "not supported" notice, shared by every area: the first time a call site
// meets something the layer does not do, one line goes to the debug output, then the
// caller returns the call's documented failure code, so a missing feature is never silent.
// Called on the game's thread only (never from the audio or decoder threads).
#pragma once

namespace tublo {

// Every notice line starts with this and ends with a line feed.
inline constexpr const char kNoticePrefix[] = "Tublo platform: not supported: ";

// `what` is a string literal naming the call and the case, e.g. "BltFast: DDBLTFAST_DESTCOLORKEY".
// Said once per run for each literal (recognised by its address, so once per call site)
// through OutputDebugStringA: the host's debug output and the trace's `debug` line alike.
void say_unsupported(const char* what);

// Forgets what was said, so a fresh run says it again; part of the layer's reset.
void reset_notices();

}  // namespace tublo
