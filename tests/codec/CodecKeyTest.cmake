# The codec key's characters reach the code as themselves, whatever C would make of them inside a
# string literal. Run with cmake -DMODULE_DIR=<source>/cmake -P.
cmake_minimum_required(VERSION 3.25)
include(${MODULE_DIR}/VqpdeCodecKey.cmake)

# key | expected initialiser
set(cases
  "VQZ1|0x56, 0x51, 0x5A, 0x31"
  "\\101|0x5C, 0x31, 0x30, 0x31"
  "\\x41|0x5C, 0x78, 0x34, 0x31"
  "a\"b'|0x61, 0x22, 0x62, 0x27"
  "??=x|0x3F, 0x3F, 0x3D, 0x78"
  "  ~ |0x20, 0x20, 0x7E, 0x20")
foreach(entry IN LISTS cases)
  string(FIND "${entry}" "|" bar REVERSE)
  string(SUBSTRING "${entry}" 0 ${bar} key)
  math(EXPR rest "${bar} + 1")
  string(SUBSTRING "${entry}" ${rest} -1 expected)
  vqpde_codec_key_bytes("${key}" bytes)
  string(TOUPPER "${bytes}" bytes)
  string(REPLACE "0X" "0x" bytes "${bytes}")
  if(NOT bytes STREQUAL expected)
    message(FATAL_ERROR "key '${key}': got '${bytes}', expected '${expected}'")
  endif()
endforeach()

# A semicolon is a list separator to CMake but an ordinary character of a key.
vqpde_codec_key_bytes("a;b;" bytes)
string(TOUPPER "${bytes}" bytes)
if(NOT bytes STREQUAL "0X61, 0X3B, 0X62, 0X3B")
  message(FATAL_ERROR "key 'a;b;': got '${bytes}'")
endif()
