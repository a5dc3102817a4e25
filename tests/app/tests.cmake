# The command line is the program's own: its tests run the program.
add_dependencies(tst_commandline solicitudes)
