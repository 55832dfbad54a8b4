# cmake --install and the Debian package (cpack -G DEB, or cpack --preset deb).
#
# Installed programs and the bundle find libvqplatform through a RUNPATH relative to their own
# place, so an installation works under any prefix and the library stays out of the linker's
# search path. The build tree has the same layout, so its programs carry that RUNPATH too: the one
# CMake would give them there ends in an empty entry, which has the loader try every library in the
# current directory (a dozen failed opens each) before the system's. vqpde_install_program(TARGET
# [DIR]) gives a program that RUNPATH and installs it into DIR (default bin/; an administrator's
# tool goes to sbin/).
function(vqpde_install_program target)
  set(dir ${VQPDE_INSTALL_BIN_DIR})
  if(ARGC GREATER 1)
    set(dir ${ARGV1})
  endif()
  file(RELATIVE_PATH to_lib /${dir} /${VQPDE_INSTALL_LIB_DIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}" BUILD_WITH_INSTALL_RPATH ON)
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
  install(TARGETS ${target} RUNTIME DESTINATION ${dir})
endfunction()
vqpde_install_program(pdehost)
file(RELATIVE_PATH bundle_to_lib /${VQPDE_INSTALL_BUNDLE_DIR}/Contents/MacOS /${VQPDE_INSTALL_LIB_DIR})
set_target_properties(VQPDE PROPERTIES INSTALL_RPATH "$ORIGIN/${bundle_to_lib}" BUILD_WITH_INSTALL_RPATH ON)
target_link_options(VQPDE PRIVATE -Wl,--enable-new-dtags)

# The modules a program loads only when it needs them (the desktop window, the Secret Service
# backend) find libvqplatform the same way.
file(RELATIVE_PATH module_to_lib /${VQPDE_INSTALL_MODULE_DIR} /${VQPDE_INSTALL_LIB_DIR})
foreach(module pdehost_gui vqplatform_secret_service)
  set_target_properties(${module} PROPERTIES INSTALL_RPATH "$ORIGIN/${module_to_lib}" BUILD_WITH_INSTALL_RPATH ON)
  target_link_options(${module} PRIVATE -Wl,--enable-new-dtags)
endforeach()
install(TARGETS pdehost_gui vqplatform_secret_service LIBRARY DESTINATION ${VQPDE_INSTALL_MODULE_DIR})

# The run-time library only: nothing links against it from outside the package.
install(TARGETS vqplatform LIBRARY DESTINATION ${VQPDE_INSTALL_LIB_DIR} NAMELINK_SKIP)
# The bundle: its executable as a target (so its RPATH is the installed one), the rest of the
# built bundle as it stands.
install(TARGETS VQPDE LIBRARY DESTINATION ${VQPDE_INSTALL_BUNDLE_DIR}/Contents/MacOS)
install(DIRECTORY ${VQPDE_BUNDLE_DIR}/Contents/ DESTINATION ${VQPDE_INSTALL_BUNDLE_DIR}/Contents
        PATTERN MacOS EXCLUDE)
install(TARGETS vqpde-queue RUNTIME DESTINATION ${VQPDE_INSTALL_SBIN_DIR})
# Readable by root alone: CUPS then runs it as root, and it runs the real backend as CUPS would.
install(TARGETS vqpde_backend RUNTIME DESTINATION ${VQPDE_INSTALL_BACKEND_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${VQPDE_INSTALL_DATA_DIR})
# The bundle's PPD helpers for drivers' own panes: their C header, and a pkg-config file that
# finds it and the bundle from wherever the installation was put. Only whoever builds a pane needs
# them, so they make the development package; everything else is the main one.
install(FILES ${PROJECT_SOURCE_DIR}/include/vqpde/ppd-helpers.h DESTINATION include/vqpde COMPONENT dev)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vqpde-ppd-helpers.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/vqpde-ppd-helpers.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/vqpde-ppd-helpers.pc DESTINATION lib/pkgconfig COMPONENT dev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vqpde)
# One cpack run makes both packages: vqpde from every install rule that names no component, and
# vqpde-dev, which needs the same version of it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified dev)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME vqpde)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME vqpde-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The header includes <cups/ppd.h>.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "vqpde (= ${PROJECT_VERSION}), libcups2-dev")
# Both share the summary line; the description below it says which is which.
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "Development files for a printer driver's own pane: the C header of the\n\
PPD constraint index, conflict test and popup-list helpers the\n\
VQPDE.plugin bundle exports, and a pkg-config file that names the\n\
bundle to load them from.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Print-dialog extension for office printers, with a print-dialog host")
set(CPACK_PACKAGE_DESCRIPTION
    "The VQPDE.plugin bundle (print-type and job-accounting panes),\n\
the libvqplatform library it runs on, and pdehost, which plays the\n\
print dialog and submits the job to a CUPS queue; the vqpde CUPS\n\
backend and vqpde-queue, with which a queue holds a job printed from\n\
any application until its owner has given the panes' details.")
set(CPACK_COMPONENT_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Whoever builds and supports the package: its Maintainer field and changelog signature.
set(VQPDE_MAINTAINER "vqpde maintainers <vqpde-maintainers@example.org>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VQPDE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Dependencies from what the binaries link (dpkg-shlibdeps); libvqplatform is the package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${VQPDE_INSTALL_LIB_DIR})
# What a first real print needs beside the package: a scheduler with its backends, the filters
# that take PDF, and fonts for the panes' Asian languages.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "cups, cups-filters, fonts-noto-cjk")
# The package makes the store shared by all users on the computer it is installed on, and purge
# takes it away again.
include(GNUInstallDirs)
set(VQPDE_INSTALL_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# conffiles: what the package puts in /etc (the agent's autostart entry) is the administrator's to
# change, and kept over an upgrade.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm
                                                   ${CMAKE_CURRENT_LIST_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The licence and history a Debian system keeps for every package, in its own formats: a
# machine-readable copyright file and a compressed Debian changelog.
set(vqpde_doc_dir ${CMAKE_BINARY_DIR}/share/doc/vqpde)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${vqpde_doc_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${vqpde_doc_dir}/changelog.gz COMMAND gzip -9nf -k ${vqpde_doc_dir}/changelog
                   DEPENDS ${vqpde_doc_dir}/changelog VERBATIM)
add_custom_target(vqpde_changelog ALL DEPENDS ${vqpde_doc_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${vqpde_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${vqpde_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vqpde-dev COMPONENT dev)
include(CPack)
