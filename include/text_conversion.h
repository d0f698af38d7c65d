/*
 * The text conversion library: UTF-16 to UTF-8 and back.
 *
 * Malformed input never makes either function read or write out of bounds.
 * A lone surrogate half in UTF-16 is written as the three-byte form of its
 * own code unit (as Java's modified UTF-8 does), so that no unit is lost.
 * Malformed UTF-8 (a stray continuation byte, a truncated sequence, a byte
 * that cannot start a sequence) gives U+FFFD for each byte that cannot be
 * decoded.  Overlong forms, including the two-byte form of U+0000 used by
 * modified UTF-8, are decoded to their value; six-byte surrogate pairs
 * (CESU-8) decode to their two units.
 */
#ifndef TEXT_CONVERSION_H
#define TEXT_CONVERSION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Converts `count` UTF-16 units at `source` to UTF-8.  With a null
 * `destination` writes nothing and returns the number of bytes the UTF-8
 * form takes; otherwise writes exactly that many bytes (no terminating NUL)
 * and returns the same number.  A negative count or a null source is 0. */
int UTF16toUTF8(char* destination, const uint16_t* source, int count);

/* Converts `count` bytes of UTF-8 at `source` to UTF-16 at `destination`,
 * which must hold `count` units (UTF-8 never yields more units than bytes).
 * Returns the number of units written; a negative count or a null pointer
 * is 0. */
int UTF8toUTF16(uint16_t* destination, const char* source, int count);

#ifdef __cplusplus
}
#endif

#endif
