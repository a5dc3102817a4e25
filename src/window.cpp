// The window's program, which `solicitudes` hands its arguments to.
#include "gui/app/Application.h"

int main(int argc, char **argv)
{
    return runProgram(argc, argv);
}
