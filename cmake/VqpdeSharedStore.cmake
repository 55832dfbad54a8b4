# The install step of the store shared by all users: the script goes with the programs, so that a
# package can run it on the computer it is installed on, and cmake --install run by root runs it
# here. A staged install (DESTDIR) makes nothing outside its staging directory.
include(GNUInstallDirs)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/install-shared-store.sh DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vqpde)
install(CODE "set(vqpde_shared_store_script \"${PROJECT_SOURCE_DIR}/scripts/install-shared-store.sh\")
set(vqpde_admin_group \"${VQPDE_ADMIN_GROUP}\")")
install(CODE [[
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "Staged install: run install-shared-store.sh --group ${vqpde_admin_group} as root on the "
                   "target to make /var/lib/vqpde")
  else()
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(uid STREQUAL "0")
      execute_process(COMMAND bash "${vqpde_shared_store_script}" --group "${vqpde_admin_group}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "the store shared by all users (/var/lib/vqpde) could not be made")
      endif()
      message(STATUS "Shared store: /var/lib/vqpde, root:${vqpde_admin_group}, mode 2775")
    else()
      message(WARNING "Not run as root, so /var/lib/vqpde, the store shared by all users, was not made; run "
                      "sudo ${vqpde_shared_store_script} --group ${vqpde_admin_group}")
    endif()
  endif()
]])
