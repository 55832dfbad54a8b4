# The package's version as every program states it (--version): one generated header, so a program
# never carries a version of its own.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/vqpde/Version.h @ONLY)
add_library(vqpde_version INTERFACE)
target_include_directories(vqpde_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
