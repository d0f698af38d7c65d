/* Debugging aids of our repository (libOrvoModel); the bridge never calls these. */
#ifndef REPOSITORY_DEBUG_H
#define REPOSITORY_DEBUG_H

#ifdef __cplusplus
extern "C" {
#endif

/* The reason the calling thread's last rejected call was rejected: a short
 * text naming the function, the argument and why, or "" when none was.
 * The text stays valid until this thread's next call into the library.
 * Set MODEL_REPOSITORY_TRACE in the environment to have every rejection
 * printed to stderr as well. */
const char* ModelRepository_lastRejection(void);

#ifdef __cplusplus
}
#endif

#endif
