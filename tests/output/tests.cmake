# The fingerprint command is the program's own.
add_dependencies(tst_declaration solicitudes)
