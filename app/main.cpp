/*
 * Gives the command line to StartProgram first, since ProgramMain takes no arguments, then exits
 * with ProgramMain's result.
 */
#include "app/program_main.h"
#include "app/program_start.h"

int main(int argc, char** argv) {
  StartProgram(argc, argv);
  return ProgramMain();
}
