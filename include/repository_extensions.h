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


/* ---- Models: instances of the metamodels the repository holds ----
 *
 * A metamodel is one or more outermost Packages of the repository (made
 * through the API or read from XMI).  Instantiating them makes a model
 * extent: its number is negative (-1, -2, ...), so it is never a MOF
 * extent, and it names the extent in every call below, in
 * ModelRepository_dropExtent and in ModelRepository_delete of its objects.
 * Model objects are handles of the same handle space as everything else.
 *
 * Features are resolved once, from a name or from their metamodel element,
 * into a feature number, then used by number: a feature number is the same
 * in every extent of the same metamodel and stays valid while one lives.
 * The features of a class are its attributes and references, own and
 * inherited, and, for an association end that no reference exposes, the
 * end as seen from the class at the other end (named by the end's name).
 *
 * As everywhere: a refused call changes nothing, returns 0 / -1 / NULL as
 * said, and leaves its reason in ModelRepository_lastRejection. */

/* Instantiates the metamodel made of `count` outermost Packages (with the
 * packages they contain, cluster and import).  Returns the new extent's
 * number (< 0); 0 when refused.  While the extent lives, every element of
 * the metamodel answers isFrozen true and refuses changes. */
int ModelRepository_instantiate(const int* packages, int count);

/* The outermost packages an extent instantiates: writes at most `capacity`
 * into `out`, returns how many there are; -1 when refused. */
int ModelRepository_extentPackages(int extent, int* out, int capacity);

/* The Class of the extent's metamodel of that qualified name
 * ("Core::Class", or with the outermost package, "UML::Core::Class"); 0
 * when there is none (not a rejection) or refused. */
int ModelRepository_classNamed(int extent, const char* qualifiedName);

/* A feature number of objects of `cls` (a Class handle of the metamodel):
 * by name, or by its Attribute, Reference or AssociationEnd; -1 when
 * refused (no such feature of that class). */
int ModelRepository_featureNamed(int extent, int cls, const char* name);
int ModelRepository_featureOf(int extent, int cls, int element);

/* What a feature is: its metamodel element (Attribute, Reference or
 * AssociationEnd), and its value kind (MODEL_VALUE_*), bounds and flags
 * (MODEL_FEATURE_*).  0 / -1 when refused. */
int ModelRepository_featureElement(int extent, int feature);
enum {
  MODEL_VALUE_BOOLEAN = 1,
  MODEL_VALUE_INTEGER = 2,   /* 32 bits */
  MODEL_VALUE_LONG = 3,      /* 64 bits */
  MODEL_VALUE_DOUBLE = 4,    /* float and double */
  MODEL_VALUE_STRING = 5,    /* string, char, and data types held as text */
  MODEL_VALUE_ENUM = 6,      /* an enumeration literal: its code, or its name as text */
  MODEL_VALUE_OBJECT = 7     /* a model object: reference, association end, class-typed attribute */
};
enum {
  MODEL_FEATURE_MULTI = 1,        /* upper bound above 1 */
  MODEL_FEATURE_ORDERED = 2,
  MODEL_FEATURE_UNIQUE = 4,
  MODEL_FEATURE_CHANGEABLE = 8,
  MODEL_FEATURE_CLASSIFIER = 16,  /* classifier-level: one value per class in the extent */
  MODEL_FEATURE_COMPOSITE = 32,   /* its values are the object's parts */
  MODEL_FEATURE_CONTAINER = 64,   /* its value is the object's container */
  MODEL_FEATURE_DERIVED = 128     /* computed: refused, the repository cannot compute it */
};
int ModelRepository_featureKind(int extent, int feature);
int ModelRepository_featureFlags(int extent, int feature);
int ModelRepository_featureLower(int extent, int feature);
int ModelRepository_featureUpper(int extent, int feature); /* -1: unbounded */

/* Objects.  create: a new object of a concrete class, every feature unset;
 * 0 when refused (abstract class, not a class of the extent's metamodel). */
int ModelRepository_create(int extent, int cls);
int ModelRepository_classOf(int object);     /* its Class; 0 when refused */
int ModelRepository_extentOf(int object);    /* its extent (< 0); 0 when refused */
int ModelRepository_containerOf(int object); /* 0 when it has none */
/* All objects of a class in the extent (with the flag, of its subclasses
 * too), as a new set in handle order; 0 when refused. */
int ModelRepository_allOfClass(int extent, int cls, int includeSubclasses);
/* The objects of the class (with subclasses) whose attribute `feature`
 * holds the value given as text (as ModelRepository_setText reads it), as
 * a new set in handle order; 0 when refused. */
int ModelRepository_findByValue(int extent, int cls, int feature, const char* text);

/* Single values.  isSet: 1 when the feature holds a value.  The typed gets
 * answer the feature's value (0, 0.0, NULL when unset or refused): getInt
 * for booleans (0/1), integers and enumeration codes; getText for every
 * kind as its text (strings as they are, enumerations by literal, numbers
 * and booleans as XMI writes them), malloc'd, released by destructString;
 * getObject for object values.  The sets return 1, 0 when refused (a
 * value of the wrong kind, a non-changeable feature of an object already
 * made, a multi-valued feature, a composite cycle).  setText reads the
 * value as XMI writes it: enumeration literals with or without their
 * prefix, booleans true/false, numbers in C's form, unlimited as -1 or *. */
int ModelRepository_isSet(int object, int feature);
int ModelRepository_getInt(int object, int feature);
int64_t ModelRepository_getLong(int object, int feature);
double ModelRepository_getDouble(int object, int feature);
char* ModelRepository_getText(int object, int feature);
int ModelRepository_getObject(int object, int feature);
int ModelRepository_setInt(int object, int feature, int value);
int ModelRepository_setLong(int object, int feature, int64_t value);
int ModelRepository_setDouble(int object, int feature, double value);
int ModelRepository_setText(int object, int feature, const char* text);
int ModelRepository_setObject(int object, int feature, int value); /* 0: unset */
int ModelRepository_unset(int object, int feature);

/* Multi-valued features: `values` gives the feature's live collection (the
 * same handle each call; its elements always current: objects as handles,
 * data values as the texts of getText through valueTextAt); `size` how
 * many values, `add` inserts at `location` (past the end or < 0: appends),
 * `remove` takes a value out, by object or text; 1 / 0 refused.  For
 * object values both ends of the association are kept in step and a
 * composite end moves the part to its new container. */
int ModelRepository_values(int object, int feature);
int ModelRepository_size(int object, int feature);
int ModelRepository_objectAt(int object, int feature, int index);
char* ModelRepository_textAt(int object, int feature, int index);
int ModelRepository_addObject(int object, int feature, int value, int location);
int ModelRepository_addText(int object, int feature, const char* text, int location);
int ModelRepository_removeObject(int object, int feature, int value);
int ModelRepository_removeText(int object, int feature, const char* text);
/* The elements of any collection (a feature's, or one returned above):
 * writes at most `capacity` handles into `out`, returns how many there
 * are; -1 when refused. */
int ModelRepository_collectionItems(int collection, int* out, int capacity);

/* Links of an association (an Association handle of the metamodel), given
 * its first end's object then its second end's; 1 / 0 refused. */
int ModelRepository_link(int association, int first, int second);
int ModelRepository_unlink(int association, int first, int second);

/* Creates an object with its values in one call: `features[i]` takes
 * `texts[i]` (as setText; a multi-valued feature's value is added); 0 when
 * refused, and then nothing is made. */
int ModelRepository_createWith(int extent, int cls, int count, const int* features, const char* const* texts);

/* Checks a model extent: multiplicity bounds, required values, one
 * container.  A new list of ViolationType records, as
 * ModelRepository_verifyExtent. */
int ModelRepository_verifyModel(int extent);

/* Reads a model document (XMI 1.0, 1.1 or 1.2) into the model extent;
 * returns how many objects it made, -1 when refused (nothing made).
 * MODEL_READ_SKIP_UNKNOWN skips elements and attributes the metamodel does
 * not have, each kind reported as a warning with its count. */
enum { MODEL_READ_SKIP_UNKNOWN = 1 };
int ModelRepository_readModel(int extent, const char* path, int options);
/* Writes the model extent as XMI 1.2 to the file, atomically; 1 / 0. */
int ModelRepository_writeModel(int extent, const char* path);
/* The same in EMF's XMI (XMI 2, as EMF saves dynamic objects of the Ecore
 * packages ModelRepository_writeEcore writes of the extent's metamodel;
 * docs/ecore.md, "Models as EMF's XMI").  Separate functions rather than a
 * format argument, so that the calls above keep their meaning and a caller
 * that knows its format says it in the name.  readModelEmf returns how many
 * objects it made, -1 when refused (nothing made); writeModelEmf 1 / 0, what
 * EMF's form cannot hold (links of an association no Reference exposes)
 * counted in ModelRepository_lastWarnings. */
int ModelRepository_readModelEmf(int extent, const char* path, int options);
int ModelRepository_writeModelEmf(int extent, const char* path);
/* The warnings of the calling thread's last read (of a model or of a
 * metamodel), one per line, "" when none; valid until its next call. */
const char* ModelRepository_lastWarnings(void);

/* ---- Ecore: metamodels as EMF's Ecore files (docs/ecore.md) ----
 *
 * Writes the package (a MOF Package) as an Ecore file (XMI 2.0 of Ecore, as
 * EMF writes it), replacing the file whole: the package and every outermost
 * package its links reach, each an EPackage.  What MOF says and Ecore
 * cannot is kept in annotations of source "http://orvo.com/mof/1.3".
 * Returns the number of EPackages at the top of the file; -1 when refused
 * (the reason in ModelRepository_lastRejection, nothing written). */
int ModelRepository_writeEcore(int package, const char* path);
/* Reads an Ecore file (an ecore:EPackage root, or an XMI 2 root holding
 * EPackages) into the extent as MOF packages, all or nothing.  Returns the
 * number of outermost packages made; -1 when refused (the reason in
 * ModelRepository_lastRejection, nothing made).  What was read with a loss
 * is in ModelRepository_lastWarnings. */
int ModelRepository_readEcore(const char* path, int extent);

#ifdef __cplusplus
}
#endif

#endif
