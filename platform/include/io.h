// The C runtime's low-level file calls as the game uses them: _open/_read/_close.
// The _O_* flags _open takes are in fcntl.h, as in the Windows runtime; text mode drops
// every carriage return and ends the data at a 0x1A byte, _O_BINARY reads bytes as they are.
#pragma once

// Returns a handle (0 or more), or -1 when the file cannot be opened. Only reading is supported.
int _open(const char* filename, int oflag, ...);
// Reads up to count bytes; returns how many came (0 at the end of the data) or -1 on an error.
int _read(int fd, void* buffer, unsigned int count);
// Returns 0, or -1 for a handle that is not open.
int _close(int fd);
