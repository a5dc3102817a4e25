# The fingerprint command is the program's own.
add_dependencies(tst_declaration solicitudes)
# The font test prints in processes of their own, one per font configuration.
add_executable(renderdeclaration ${CMAKE_CURRENT_LIST_DIR}/renderdeclaration.cpp)
target_link_libraries(renderdeclaration PRIVATE core)
set_target_properties(renderdeclaration PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(tst_reportrender renderdeclaration)
target_compile_definitions(tst_reportrender PRIVATE RENDERDECLARATION_PATH="$<TARGET_FILE:renderdeclaration>")
# It points the print service's library at the service it starts.
find_package(Cups REQUIRED)
target_link_libraries(tst_printservice PRIVATE Cups::Cups)
# The QR code is read back by the office's tools; without them the test says so.
add_dependencies(tst_qrcode solicitudes)
set_tests_properties(tst_qrcode PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : tst_QrCode::initTestCase")
