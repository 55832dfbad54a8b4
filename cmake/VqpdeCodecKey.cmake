# The codec key as the C initialiser of its four bytes. The key is spelled out as numbers rather
# than placed inside a string literal, so that a backslash, a quote or "??" in the key stays the
# character it is instead of becoming an escape, a syntax error or a different key.
function(vqpde_codec_key_bytes key out_var)
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 4 OR NOT "${key}" MATCHES "^[ -~]+$")
    message(FATAL_ERROR "VQPDE_CODEC_KEY must be exactly four printable ASCII characters, got '${key}'")
  endif()
  set(bytes "")
  foreach(i RANGE 3)
    string(SUBSTRING "${key}" ${i} 1 character)
    string(HEX "${character}" hex)
    string(APPEND bytes "0x${hex}")
    if(i LESS 3)
      string(APPEND bytes ", ")
    endif()
  endforeach()
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()
