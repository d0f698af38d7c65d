/* The repository support library. */
#ifndef REPOSITORY_SUPPORT_H
#define REPOSITORY_SUPPORT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Releases a text returned by the model interface library.  NULL is ignored. */
void destructString(char* text);

#ifdef __cplusplus
}
#endif

#endif
