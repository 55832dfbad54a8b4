/* What a C caller of the PPD helpers gets from its desktop: arrays, strings and a popup control.
 * Our platform layer is C++, so the test program reaches it through these few C functions. */
#ifndef VQPDE_TEST_CLIENT_PLATFORM_H
#define VQPDE_TEST_CLIENT_PLATFORM_H

#include <vqpde/ppd-helpers.h>

#ifdef __cplusplus
extern "C" {
#endif

CFMutableArrayRef ClientArrayCreate(void);
long ClientArrayCount(CFMutableArrayRef array);
/* The UTF-8 text of string field of the array at item of array; false when there is none. */
bool ClientListField(CFMutableArrayRef array, long item, long field, char* text, size_t size);
bool ClientStringText(CFStringRef string, char* text, size_t size);
void ClientRelease(const void* object);
/* A popup of the given items, in a window of its own that ClientWindowsDispose disposes. */
ControlRef ClientPopupCreate(const char* const* items, int count);
void ClientWindowsDispose(void);

#ifdef __cplusplus
}
#endif

#endif
