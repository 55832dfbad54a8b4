# Installs the build into a staging directory, compiles client.c with what pkg-config says of the
# installed vqpde-ppd-helpers, and runs it on the installed bundle.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# Staged, the install makes nothing outside the work directory.
set(ENV{DESTDIR} ${WORK_DIR}/stage)
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /opt/vqpde)
unset(ENV{DESTDIR})
set(ENV{PKG_CONFIG_PATH} ${WORK_DIR}/stage/opt/vqpde/lib/pkgconfig)
run("pkg-config" pkg-config --cflags --libs vqpde-ppd-helpers)
separate_arguments(flags UNIX_COMMAND "${out}")
run("pkg-config" pkg-config --variable=bundle vqpde-ppd-helpers)
string(STRIP "${out}" bundle)

set(sanitize)
if(SANITIZE)
  # The bundle is instrumented, so the program that loads it carries the sanitizers' runtime.
  set(sanitize -fsanitize=address,undefined -fno-omit-frame-pointer)
endif()
get_filename_component(platform_dir ${PLATFORM} DIRECTORY)
run("compiling client.c" ${COMPILER} -std=c11 -Wall -Wextra -Werror -pedantic ${sanitize} ${CLIENT}
    -o ${WORK_DIR}/client ${flags} ${PLATFORM} -Wl,-rpath,${platform_dir} -lcups)
run("the C client" ${WORK_DIR}/client ${bundle} ${PPD})
