# The administrators' group: its members may change what the panes keep for all users of the
# computer. The name must be one that groupadd accepts everywhere, so that a typing mistake stops
# the build instead of producing a bundle whose administrators' group can never exist.
function(vqpde_check_admin_group name)
  string(LENGTH "${name}" length)
  if(length GREATER 32 OR NOT "${name}" MATCHES "^[A-Za-z_][A-Za-z0-9_.-]*[$]?$")
    message(FATAL_ERROR "VQPDE_ADMIN_GROUP must be a group name of 1 to 32 letters, digits, '_', '.' or '-', "
                        "starting with a letter or '_' (a trailing '$' is allowed), got '${name}'")
  endif()
endfunction()
