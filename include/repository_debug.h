/* Debugging aids of our repository (libOrvoModel); the bridge never calls these. */
#ifndef REPOSITORY_DEBUG_H
#define REPOSITORY_DEBUG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Why the calling thread's last rejected call into the library was
 * rejected: a short text naming the function, the argument and why, e.g.
 * "ModelModelElement_set_name: h 42 names no object"; "" only when the
 * thread has had no rejection yet.  Calls that are carried out leave it as
 * it is; the next rejection replaces it.  The text stays valid until this
 * thread's next call into the library.
 * Set MODEL_REPOSITORY_TRACE in the environment to have every rejection
 * printed to stderr as well. */
const char* ModelRepository_lastRejection(void);

#ifdef __cplusplus
}
#endif

#endif
