// `solicitudes`: the commands that only read, run here with Qt Core and
// SQLite alone; the window and --pdf go to their programs (Commands::run).
#include "core/declaration/Commands.h"

int main(int argc, char **argv)
{
    return Commands::run(CommandLine::parse(CommandLine::arguments(argc, argv)), argv);
}
