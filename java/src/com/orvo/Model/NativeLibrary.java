package com.orvo.Model;

/** Loads the native library Model_java, once, for all classes of this package. */
final class NativeLibrary {
    private static boolean loaded;

    private NativeLibrary() {}

    static synchronized void load() {
        if (loaded) {
            return;
        }
        try {
            System.loadLibrary("Model_java");
        } catch (UnsatisfiedLinkError e) {
            UnsatisfiedLinkError clear = new UnsatisfiedLinkError(
                    "cannot load the native library Model_java (libModel_java.so): " + e.getMessage()
                            + "; put its folder on java.library.path (now \""
                            + System.getProperty("java.library.path") + "\")");
            clear.initCause(e);
            throw clear;
        }
        loaded = true;
    }
}
