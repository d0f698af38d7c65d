package com.orvo.mof;

/** The visibility of a feature, import or generalizable element. */
public enum VisibilityKind {
    /** {@code public_vis}, code 0. */
    PUBLIC_VIS(0),
    /** {@code protected_vis}, code 1. */
    PROTECTED_VIS(1),
    /** {@code private_vis}, code 2. */
    PRIVATE_VIS(2);

    private static final VisibilityKind[] VALUES = values();

    private final int code;

    VisibilityKind(int code) {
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
    public static VisibilityKind of(int code) {
        if (code >= 0 && code < VALUES.length && VALUES[code].code == code) {
            return VALUES[code];
        }
        throw new IllegalArgumentException("no VisibilityKind has code " + code);
    }
}
