# Where everything goes, relative to the installation prefix. The build tree is laid out the same
# way (bin/, lib/vqpde/, lib/vqpde/VQPDE.plugin, share/vqpde/), so pdehost finds its bundle and
# samples from its own place by one rule, whether it runs from the build or from an installation.
set(VQPDE_INSTALL_BIN_DIR bin)
# libvqplatform is ours alone: it goes beside the bundle, out of the system's library directory.
set(VQPDE_INSTALL_LIB_DIR lib/vqpde)
set(VQPDE_INSTALL_BUNDLE_DIR lib/vqpde/VQPDE.plugin)
# Parts a program loads only when it needs them: the desktop window, the Secret Service backend.
set(VQPDE_INSTALL_MODULE_DIR lib/vqpde)
# vqpde_module(TARGET NAME SOURCES...): such a part, NAME.so in the module folder, exporting only
# what its code marks for export (its entry point).
function(vqpde_module target name)
  add_library(${target} MODULE ${ARGN})
  # As for the bundle: a fuzz build's sanitizer runtime is in the executable only.
  if(NOT VQPDE_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${VQPDE_INSTALL_MODULE_DIR})
endfunction()
set(VQPDE_INSTALL_DATA_DIR share/vqpde)
set(VQPDE_INSTALL_SBIN_DIR sbin)
# CUPS's backend directory (its ServerBin's backend/) under the /usr prefix the package uses.
set(VQPDE_INSTALL_BACKEND_DIR lib/cups/backend)

# The samples in the build tree, where pdehost looks for its default PPD.
file(GLOB vqpde_sample_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*)
set(vqpde_copied_samples)
foreach(file IN LISTS vqpde_sample_files)
  get_filename_component(name ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/${VQPDE_INSTALL_DATA_DIR}/${name})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${out} DEPENDS ${file} VERBATIM)
  list(APPEND vqpde_copied_samples ${out})
endforeach()
add_custom_target(vqpde_samples ALL DEPENDS ${vqpde_copied_samples})
