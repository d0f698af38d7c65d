package com.orvo.mof;

/** Whether a feature belongs to each instance or to the classifier. */
public enum ScopeKind {
    /** {@code instance_level}, code 0. */
    INSTANCE_LEVEL(0),
    /** {@code classifier_level}, code 1. */
    CLASSIFIER_LEVEL(1);

    private static final ScopeKind[] VALUES = values();

    private final int code;

    ScopeKind(int code) {
        this.code = code;
    }

    /**
     * The repository's code of this literal.
     *
     * @return the code
     */
    public int code() {
        return code;
    }

    /**
     * The literal of a code.
     *
     * @param code a code
     * @return the literal
     * @throws IllegalArgumentException for a code that names no literal
     */
    public static ScopeKind of(int code) {
        if (code >= 0 && code < VALUES.length && VALUES[code].code == code) {
            return VALUES[code];
        }
        throw new IllegalArgumentException("no ScopeKind has code " + code);
    }
}
