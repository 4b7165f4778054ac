// A helper of scripts/windows-check.sh, run under Wine beside the game: prints the text of
// the message box captioned argv[1] (a dialog of class "#32770" on the same desktop), one
// line per child control, and exits 0; exits 1 when no such box is open. Reads, never clicks.
#include <windows.h>

#include <cstdio>

static BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    char text[256];
    if (GetWindowTextA(child, text, sizeof text) > 0) std::printf("%s\n", text);
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: box_text CAPTION\n");
        return 2;
    }
    HWND box = FindWindowA("#32770", argv[1]);
    if (box == NULL) return 1;
    EnumChildWindows(box, PrintChild, 0);
    return 0;
}
