// The system's <fcntl.h> (open and its O_ flags, fcntl) for the layer's own use: the API
// headers of platform/include, which come first on the include path, have a <fcntl.h> of
// their own with the Windows runtime's _O_ flags. Found through platform/src, this header
// takes the next <fcntl.h> along the path after it, which is the system's.
#pragma once
#include_next <fcntl.h>

#if !defined(O_NONBLOCK) || !defined(F_SETFL)
#error \
    "files/posix_fcntl.h found the game's fcntl.h, not the system's: platform/src must come after platform/include"
#endif
