// The C runtime's open flags for _open (declared in io.h), kept apart from io.h as the
// Windows runtime keeps them: a source that passes a flag includes this header itself.
// Text mode (_O_TEXT, the default) drops carriage returns and ends the data at a 0x1A
// byte; _O_BINARY reads bytes as they are. Only reading is supported by _open.
#pragma once

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000
