// kobic [input [output]]: writes the KOBIC stream of the input. kobic -d decodes
// standard input instead, as unkobic does; --help and --version say what it is.
#include "programs/about.h"
#include "programs/programs.h"

int main(int argc, char** argv)
{
    const kobic::CommandLine line = kobic::read_command_line(argc, argv);
    if (line.help)
        kobic::show_kobic_help();
    if (line.version)
        kobic::show_version("kobic");
    if (line.decode)
        kobic::run_unkobic_program(line);
    kobic::run_kobic_program(line);
}
