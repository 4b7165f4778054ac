// The C runtime's low-level file calls as the game uses them: _open/_read/_close.
// Text mode (_O_TEXT, the default) drops every carriage return and ends the data at a
// 0x1A byte, as the Windows runtime reads text files; _O_BINARY reads bytes as they are.
#pragma once

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

// Returns a handle (0 or more), or -1 when the file cannot be opened. Only reading is supported.
int _open(const char* filename, int oflag, ...);
// Reads up to count bytes; returns how many came (0 at the end of the data) or -1 on an error.
int _read(int fd, void* buffer, unsigned int count);
// Returns 0, or -1 for a handle that is not open.
int _close(int fd);
