# Manual pages, written in roff beside the docs: docs/man/<program>.<section>. Every program the
# package installs has an entry "<program>:<section>" here; its page is installed compressed, as
# Debian's man-db expects, and a test keeps its options in step with the program's --help.
include(GNUInstallDirs)
set(VQPDE_MANUALS pdehost:1 vqpde-queue:8 vqpde-agent:1)

foreach(entry IN LISTS VQPDE_MANUALS)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 program)
  list(GET parts 1 section)
  if(NOT TARGET ${program})
    message(FATAL_ERROR "${entry}: no program ${program} to go with its manual page")
  endif()
  set(page ${CMAKE_BINARY_DIR}/share/man/man${section}/${program}.${section})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.${section} ${page} @ONLY)
  # -n: no name or time stamp in the archive, so the package builds the same bytes every time.
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nf -k ${page} DEPENDS ${page} VERBATIM)
  add_custom_target(manual_${program} ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
