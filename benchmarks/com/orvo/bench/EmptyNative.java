package com.orvo.bench;

/** A trivial native method of the benchmark's own library, for comparison with the bridge's calls. */
final class EmptyNative {
    static {
        System.loadLibrary("ModelBenchEmpty");
    }

    private EmptyNative() {}

    static native int f(int x);
}
