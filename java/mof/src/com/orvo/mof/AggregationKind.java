package com.orvo.mof;

/** The aggregation of an association end. */
public enum AggregationKind {
    /** {@code none}, code 0. */
    NONE(0),
    /** {@code shared}, code 1. */
    SHARED(1),
    /** {@code composite}, code 2. */
    COMPOSITE(2);

    private static final AggregationKind[] VALUES = values();

    private final int code;

    AggregationKind(int code) {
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
    public static AggregationKind of(int code) {
        if (code >= 0 && code < VALUES.length && VALUES[code].code == code) {
            return VALUES[code];
        }
        throw new IllegalArgumentException("no AggregationKind has code " + code);
    }
}
