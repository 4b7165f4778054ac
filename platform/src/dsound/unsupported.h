// The layer's note that an API call or option is not supported: said once per message on
// the debug output, then the caller returns the call's documented failure code.
// Used by the DirectSound and MCI areas.
#pragma once

namespace tublo {

// `what` must be a string literal: repeats are recognised by its address.
void say_unsupported(const char* what);

}  // namespace tublo
