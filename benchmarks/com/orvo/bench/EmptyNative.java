package com.orvo.bench;

/** Trivial native methods of the benchmark's own library: the floor of each signature the bridge's calls are compared with. */
final class EmptyNative {
    static {
        System.loadLibrary("ModelBenchEmpty");
    }

    private EmptyNative() {}

    static native int f(int x);

    /** An int set's signature (handle, value): stores their sum and returns. */
    static native void setInt(int h, int value);

    /** A String set's signature (handle, text): borrows the text's UTF-8 chars as the bridge does and gives them back. */
    static native void setString(int h, String text);
}
