// Process entry of a windowed program: a writable command line from argv[1..]
// joined by blanks, handed to the engine's WinMain.
#include <string>
#include <vector>

#include "sysapi/win_kernel.h"
#include "sysapi/win_types.h"

int WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show);

namespace sysapi {
HINSTANCE ProgramInstance();
}

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    int code = WinMain(sysapi::ProgramInstance(), nullptr, buf.data(), 10 /* SW_SHOWDEFAULT */);
    ExitProcess(static_cast<UINT>(code));
}
