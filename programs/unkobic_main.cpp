// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from;
// --help and --version say what it is.
#include "programs/about.h"
#include "programs/programs.h"

int main(int argc, char** argv)
{
    const kobic::CommandLine line = kobic::read_command_line(argc, argv);
    if (line.help)
        kobic::show_unkobic_help();
    if (line.version)
        kobic::show_version("unkobic");
    kobic::run_unkobic_program(line);
}
