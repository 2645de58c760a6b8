// The command line as the user typed it: Windows keeps it in UTF-16, and the
// narrow one that main gets holds only what the code page can say.
#include "frame/command_line.h"

#include "frame/wide_names_windows.h"

#include <shellapi.h>

namespace kobic {

char** arguments_as_typed(int& argc, char** argv)
{
    // The program, the input and the output: nothing later counts. UTF-8 takes
    // at most three bytes for each UTF-16 unit.
    struct Arguments {
        char text[3][3 * kWideNameLength];
        char* pointers[4];
    };
    static Arguments arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return argv;
    // A caller that passes the arguments from some way in (argv + 1, with
    // argc - 1) gets the same from the wide ones: the last argc of them.
    const int first = count > argc ? count - argc : 0;
    argc = count - first < 3 ? count - first : 3;
    for (int i = 0; i < argc; ++i) {
        char* text = arguments.text[i];
        if (WideCharToMultiByte(CP_UTF8, 0, wide[first + i], -1, text, sizeof arguments.text[i], nullptr, nullptr) <= 0)
            text[0] = 0;
        arguments.pointers[i] = text;
    }
    arguments.pointers[argc] = nullptr;
    LocalFree(wide);
    return arguments.pointers;
}

}  // namespace kobic
