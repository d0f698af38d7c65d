package com.orvo.mof;

/** The direction of a parameter. */
public enum DirectionKind {
    /** {@code in_dir}, code 0. */
    IN_DIR(0),
    /** {@code out_dir}, code 1. */
    OUT_DIR(1),
    /** {@code inout_dir}, code 2. */
    INOUT_DIR(2),
    /** {@code return_dir}, code 3. */
    RETURN_DIR(3);

    private static final DirectionKind[] VALUES = values();

    private final int code;

    DirectionKind(int code) {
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
    public static DirectionKind of(int code) {
        if (code >= 0 && code < VALUES.length && VALUES[code].code == code) {
            return VALUES[code];
        }
        throw new IllegalArgumentException("no DirectionKind has code " + code);
    }
}
