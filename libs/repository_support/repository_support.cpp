// The repository support library: the one way to release a text that the
// model interface library handed out.  Our repository allocates every text
// result with malloc, so releasing is free.
#include <cstdlib>

#include "repository_support.h"

extern "C" void destructString(char* text) { std::free(text); }
