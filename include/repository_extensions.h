/* The extensions of our repository (libOrvoModel) beside the 1,082 functions
 * of the model interface library: releasing what a caller owns, deleting
 * elements and extents, telling a rejected call from a carried-out one, and
 * the write epoch that lets a caller cache what it read.
 *
 * The bridge (libModel_java) never calls these; the Java API reaches them
 * through its companion library, which looks them up at run time, so that a
 * model interface library without them still works behind the API. */
#ifndef REPOSITORY_EXTENSIONS_H
#define REPOSITORY_EXTENSIONS_H

#include <stdint.h>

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

/* How many calls of the calling thread have been rejected so far.  Compare
 * it before and after a call to tell a rejected void call from one that was
 * carried out. */
unsigned ModelRepository_rejectionCount(void);

/* The address of the calling thread's rejection count, valid while the
 * thread lives: the same number as ModelRepository_rejectionCount, readable
 * without a call. */
const volatile unsigned* ModelRepository_rejectionCounter(void);

/* Frees a collection the caller owns: a query result, a copy, a union or an
 * intersection, one made by init.  Returns 1; 0 when refused (a live
 * feature collection, an element, an unknown handle), and then nothing is
 * freed.  Afterwards the handle names nothing until the library issues it
 * again, as file descriptors are (never before the write epoch has
 * advanced). */
int ModelRepository_release(int collection);

/* Deletes an element (or a value record) and everything it contains,
 * recursively, with the value records (multiplicities, any values, type
 * nodes, struct members) that only they hold: every link to any of them is
 * removed at both ends, handles of them held by value become empty, they
 * leave every index, and their memory is reused.  Their handles are never
 * issued again.  Collections made before that hold them keep the handles,
 * which name nothing.  Returns how many objects went; 0 when refused (no
 * object), and then nothing changed. */
int ModelRepository_delete(int element);

/* Deletes everything in an extent, as ModelRepository_delete does.  Returns
 * how many elements went (0 for an empty or unused extent); -1 when refused
 * (a negative extent). */
int ModelRepository_dropExtent(int extent);

/* The extents that hold at least one element, in increasing order: writes
 * at most `capacity` of them into `out` and returns how many there are. */
int ModelRepository_extents(int* out, int capacity);

/* Checks the well-formedness rules of the MOF Model that a metamodel
 * author runs into, on one element, or with `deep` on it and everything it
 * contains.  Returns a new list of ViolationType records (errorKind,
 * errorDescription, elementInError), empty when every rule holds; the list
 * and its records are the caller's: ModelRepository_release frees the list,
 * ModelRepository_delete each record.  0 when refused. */
int ModelRepository_verify(int element, int deep);

/* The same over every element of an extent; 0 when refused. */
int ModelRepository_verifyExtent(int extent);

/* The address of the write epoch: a counter that every carried-out write
 * advances, stored with release order while the writer still holds the
 * store; read it with acquire order.  A value read while the epoch stayed
 * the same is still current.  Reads, queries, new free collections and
 * releases do not advance it; a rejected write may. */
const volatile uint64_t* ModelRepository_writeEpoch(void);

/* The write stamps of handles chunk * 2^ModelRepository_writeStampChunkBits()
 * onwards, one 64-bit word per handle (a chunk's address never changes);
 * NULL when that chunk does not exist yet.  A handle's stamp is the write
 * epoch that the last write changing what one of the object's features
 * answers published (set a value, either end of a link or unlink, delete,
 * creation), 0 when none has.  Stored before that epoch: read the epoch
 * with acquire order, then the stamp; a value read at epoch e whose
 * object's stamp is still <= e is current, except a derived value, which
 * depends on other objects (a qualified name on its containers). */
const volatile uint64_t* ModelRepository_writeStamps(int chunk);

/* How many handles a chunk of write stamps covers, as a power of two (19). */
int ModelRepository_writeStampChunkBits(void);

#ifdef __cplusplus
}
#endif

#endif
