package com.orvo.Model;

import com.orvo.natives.NativeLibraries;

/** Loads the native library Model_java, once, for all classes of this package. */
final class NativeLibrary {
    private NativeLibrary() {}

    static void load() {
        NativeLibraries.load("Model_java");
    }
}
