package com.orvo.mof;

import com.orvo.natives.NativeLibraries;
import java.nio.ByteBuffer;

/**
 * The natives of libModel_api, the API's window on the repository extensions.
 * Each extension is looked up at run time in the model interface library
 * behind libModel_java; {@link #features()} says which were found.
 */
final class Companion {
    static final int LAST_REJECTION = 1 << 0;
    static final int REJECTION_COUNT = 1 << 1;
    static final int REJECTION_COUNTER = 1 << 2;
    static final int RELEASE = 1 << 3;
    static final int DELETE = 1 << 4;
    static final int DROP_EXTENT = 1 << 5;
    static final int EXTENTS = 1 << 6;
    static final int VERIFY = 1 << 7;
    static final int VERIFY_EXTENT = 1 << 8;
    static final int WRITE_EPOCH = 1 << 9;
    static final int WRITE_STAMPS = 1 << 10;
    static final int LAST_WARNINGS = 1 << 11;
    static final int WRITE_ECORE = 1 << 12;
    static final int READ_ECORE = 1 << 13;

    /** The names of the extension functions, by bit. */
    static final String[] NAMES = {
        "ModelRepository_lastRejection", "ModelRepository_rejectionCount", "ModelRepository_rejectionCounter",
        "ModelRepository_release", "ModelRepository_delete", "ModelRepository_dropExtent", "ModelRepository_extents",
        "ModelRepository_verify", "ModelRepository_verifyExtent", "ModelRepository_writeEpoch",
        "ModelRepository_writeStamps", "ModelRepository_lastWarnings", "ModelRepository_writeEcore",
        "ModelRepository_readEcore",
    };

    static final int FEATURES;

    static {
        // libModel_java first: the companion finds the extensions through it.
        try {
            Class.forName("com.orvo.Model.ModelElement", true, Companion.class.getClassLoader());
        } catch (ClassNotFoundException e) {
            throw new NoClassDefFoundError("com.orvo.Model.ModelElement: put model-raw.jar on the class path");
        }
        // From java.library.path, or from the self-loading jar beside the bridge.
        NativeLibraries.load("Model_api");
        FEATURES = features();
    }

    private Companion() {}

    static boolean has(int feature) {
        return (FEATURES & feature) != 0;
    }

    /** The reason for a missing extension. */
    static String missing(int feature) {
        return "this model interface library gives no " + NAMES[Integer.numberOfTrailingZeros(feature)];
    }

    static native int features();

    static native String lastRejection();

    /** The warnings of the calling thread's last read, one per line; "" when none or without the function. */
    static native String lastWarnings();

    /** Writes a package as an Ecore file; the number of EPackages written, -1 when refused. */
    static native int writeEcore(int pkg, String path);

    /** Reads an Ecore file into an extent; the number of outermost packages made, -1 when refused. */
    static native int readEcore(String path, int extent);

    static native int rejectionCount();

    static native ByteBuffer rejectionCounter();

    static native ByteBuffer writeEpoch();

    /** How many handles a chunk of write stamps covers, as a power of two; 0 without them. */
    static native int writeStampChunkBits();

    /** The write stamps of one chunk of handles, 8 bytes each; null while it does not exist. */
    static native ByteBuffer writeStamps(int chunk);

    static native int release(int collection);

    static native int delete(int element);

    static native int dropExtent(int extent);

    static native int[] extents();

    static native int verify(int element, boolean deep);

    static native int verifyExtent(int extent);
}
