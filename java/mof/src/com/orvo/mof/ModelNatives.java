package com.orvo.mof;

/**
 * The natives of libModel_api for model extents: one per model function of
 * the repository extensions, each looked up at run time. A native whose
 * function the library does not give raises {@link UnsupportedOperationException}
 * naming it; {@link #present()} lists those it gives.
 */
final class ModelNatives {
    static {
        // libModel_java and libModel_api first, as for the other extensions.
        Companion.has(0);
    }

    private ModelNatives() {}

    /** The value kinds of a feature, as the repository numbers them. */
    static final int BOOLEAN = 1;
    static final int INTEGER = 2;
    static final int LONG = 3;
    static final int DOUBLE = 4;
    static final int STRING = 5;
    static final int ENUM = 6;
    static final int OBJECT = 7;

    /** The flags of a feature. */
    static final int MULTI = 1;
    static final int ORDERED = 2;
    static final int UNIQUE = 4;
    static final int CHANGEABLE = 8;
    static final int CLASSIFIER = 16;
    static final int COMPOSITE = 32;
    static final int CONTAINER = 64;
    static final int DERIVED = 128;

    /** The read option that skips what the metamodel does not have. */
    static final int SKIP_UNKNOWN = 1;

    static native String[] present();

    static native int instantiate(int[] packages);

    static native int[] extentPackages(int extent);

    static native int classNamed(int extent, String qualifiedName);

    static native int featureNamed(int extent, int cls, String name);

    static native int featureOf(int extent, int cls, int element);

    /** {element, kind, flags, lower, upper}. */
    static native int[] featureInfo(int extent, int feature);

    static native int create(int extent, int cls);

    /**
     * Creates an object with the first {@code count} of {@code features}
     * given the texts in the first {@code length} bytes of {@code texts}:
     * the value of each feature in turn, in modified UTF-8, each ended by a
     * 0 byte; object values as their handles in decimal ({@link ModelCreationValues}).
     */
    static native int createWith(int extent, int cls, int[] features, int count, byte[] texts, int length);

    static native int classOf(int object);

    static native int extentOf(int object);

    static native int containerOf(int object);

    /** The objects, in handle order; null when refused. */
    static native int[] allOfClass(int extent, int cls, boolean includeSubclasses);

    /** The objects, in handle order; null when refused. */
    static native int[] findByValue(int extent, int cls, int feature, String text);

    static native int isSet(int object, int feature);

    static native int getInt(int object, int feature);

    static native long getLong(int object, int feature);

    static native double getDouble(int object, int feature);

    static native String getText(int object, int feature);

    static native int getObject(int object, int feature);

    static native int setInt(int object, int feature, int value);

    static native int setLong(int object, int feature, long value);

    static native int setDouble(int object, int feature, double value);

    static native int setText(int object, int feature, String value);

    static native int setObject(int object, int feature, int value);

    static native int unset(int object, int feature);

    static native int size(int object, int feature);

    /** The objects a multi-valued feature holds; null when refused. */
    static native int[] objects(int object, int feature);

    static native String textAt(int object, int feature, int index);

    static native int addObject(int object, int feature, int value, int location);

    static native int addText(int object, int feature, String value, int location);

    static native int removeObject(int object, int feature, int value);

    static native int removeText(int object, int feature, String value);

    static native int link(int association, int first, int second);

    static native int unlink(int association, int first, int second);

    static native int verifyModel(int extent);

    static native int readModel(int extent, String path, int options);

    static native int writeModel(int extent, String path);

    static native int readModelEmf(int extent, String path, int options);

    static native int writeModelEmf(int extent, String path);

    static native String lastWarnings();
}
