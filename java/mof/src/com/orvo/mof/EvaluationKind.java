package com.orvo.mof;

/** When a constraint is evaluated. */
public enum EvaluationKind {
    /** {@code immediate}, code 0. */
    IMMEDIATE(0),
    /** {@code deferred}, code 1. */
    DEFERRED(1);

    private static final EvaluationKind[] VALUES = values();

    private final int code;

    EvaluationKind(int code) {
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
    public static EvaluationKind of(int code) {
        if (code >= 0 && code < VALUES.length && VALUES[code].code == code) {
            return VALUES[code];
        }
        throw new IllegalArgumentException("no EvaluationKind has code " + code);
    }
}
