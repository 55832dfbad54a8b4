# Which administrators' group names the build accepts. Run with cmake -DMODULE_DIR=<source>/cmake -P;
# a refused name stops configuring, so each refused case runs in a cmake of its own.
cmake_minimum_required(VERSION 3.25)
if(DEFINED CASE)
  include(${MODULE_DIR}/VqpdeAdminGroup.cmake)
  vqpde_check_admin_group("${CASE}")
  return()
endif()

foreach(name IN ITEMS "admin" "lpadmin" "print_admins" "Domain-Admins" "_vqpde" "a.b" "machine$"
                      "abcdefghijklmnopqrstuvwxyz012345")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE_DIR=${MODULE_DIR} -DCASE=${name} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "group name '${name}' was refused")
  endif()
endforeach()
foreach(name IN ITEMS "" "-admin" "1admins" "ad min" "adm\"in" "adm\\in" "adm:in" "a$b"
                      "abcdefghijklmnopqrstuvwxyz0123456")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE_DIR=${MODULE_DIR} "-DCASE=${name}" -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "group name '${name}' was accepted")
  endif()
endforeach()
