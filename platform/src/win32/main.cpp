// The program entry of every executable that runs the game: it does what the C runtime
// does on Windows before WinMain, building the command line after the program name (an
// argument with a space or a tab in it is quoted) and returning WinMain's result as the
// exit code.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
    std::string command_line;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > 1) command_line += ' ';
        if (arg.find_first_of(" \t") != std::string::npos)
            command_line += '"' + arg + '"';
        else
            command_line += arg;
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
