# cmake --install and the Debian package (cpack -G DEB, or cpack --preset deb).
#
# Installed pdehost and bundle find libvqplatform through a relative RPATH, so an installation
# works under any prefix.
set_target_properties(pdehost PROPERTIES INSTALL_RPATH "$ORIGIN/../${VQPDE_INSTALL_LIB_DIR}")
set_target_properties(VQPDE PROPERTIES INSTALL_RPATH "$ORIGIN/../../../..")

install(TARGETS pdehost RUNTIME DESTINATION ${VQPDE_INSTALL_BIN_DIR})
install(TARGETS vqplatform LIBRARY DESTINATION ${VQPDE_INSTALL_LIB_DIR})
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vqpde)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Print-dialog extension for office printers, with a print-dialog host")
set(CPACK_PACKAGE_DESCRIPTION
    "The VQPDE.plugin bundle (print-type and job-accounting panes), the libvqplatform library it \
runs on, and pdehost, which plays the print dialog and submits the job to a CUPS queue; the vqpde \
CUPS backend and vqpde-queue, with which a queue holds a job printed from any application until \
its owner has given the panes' details.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vqpde maintainers <vqpde@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Dependencies from what the binaries link (dpkg-shlibdeps); libvqplatform is the package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${VQPDE_INSTALL_LIB_DIR})
# The package makes the store shared by all users on the computer it is installed on.
include(GNUInstallDirs)
set(VQPDE_INSTALL_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postinst.in ${CMAKE_BINARY_DIR}/debian/postinst @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst)
include(CPack)
