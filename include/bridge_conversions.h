/*
 * The bridge's own conversion steps for Java chars, which the model
 * interface library takes and gives as UTF-8 text.  Internal to
 * libModel_java: nothing here is exported.
 */
#ifndef BRIDGE_CONVERSIONS_H
#define BRIDGE_CONVERSIONS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One UTF-16 unit as a newly allocated NUL-terminated UTF-8 string, to be
 * released with free(); NULL when the allocation fails. */
char* charToUTF8(uint16_t unit);

/* The first UTF-16 unit of a NUL-terminated UTF-8 text; 0 for an empty
 * text.  The text is only read. */
uint16_t firstUnitOfUTF8(const char* text);

#ifdef __cplusplus
}
#endif

#endif
