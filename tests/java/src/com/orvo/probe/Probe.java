package com.orvo.probe;

import java.util.ArrayList;
import java.util.List;

/**
 * Java's window on the recording double that stands behind libModel_java in
 * the tests: forget what it recorded, script its results, read its calls.
 */
public final class Probe {
    static {
        System.loadLibrary("ModelProbe");
    }

    private Probe() {}

    /** Forgets the recorded calls and the scripted results. */
    public static native void reset();

    /** The result of every later C function with an int result. */
    public static native void scriptInt(int value);

    /** The result of every later C function with a flag result: the low 8 bits of value. */
    public static native void scriptFlag(int value);

    /** The result of every later C function with a double result. */
    public static native void scriptReal(double value);

    /**
     * The result of every later C function with a text result: these bytes,
     * unconverted, followed by a NUL; null for a NULL text.
     */
    public static native void scriptText(byte[] bytes);

    /** Where the text results handed out since the last reset were, in order. */
    public static native long[] textResults();

    private static native String[] recordedEvents();

    /** Every call recorded since the last reset, in order. */
    public static List<Call> calls() {
        List<Call> calls = new ArrayList<>();
        for (String line : recordedEvents()) {
            calls.add(Call.parse(line));
        }
        return calls;
    }
}
