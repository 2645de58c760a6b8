// unkobic [input [output]]: writes back the bytes a KOBIC stream was made from.
#include "programs/programs.h"

int main(int argc, char** argv)
{
    kobic::run_unkobic_program(kobic::read_command_line(argc, argv));
}
