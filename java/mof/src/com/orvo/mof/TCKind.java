package com.orvo.mof;

/** The kind of a type code (the CORBA TCKind values), as a PrimitiveNode's tkId holds it. */
public enum TCKind {
    /** {@code tk_null}, code 0. */
    TK_NULL(0),
    /** {@code tk_void}, code 1. */
    TK_VOID(1),
    /** {@code tk_short}, code 2. */
    TK_SHORT(2),
    /** {@code tk_long}, code 3. */
    TK_LONG(3),
    /** {@code tk_ushort}, code 4. */
    TK_USHORT(4),
    /** {@code tk_ulong}, code 5. */
    TK_ULONG(5),
    /** {@code tk_float}, code 6. */
    TK_FLOAT(6),
    /** {@code tk_double}, code 7. */
    TK_DOUBLE(7),
    /** {@code tk_boolean}, code 8. */
    TK_BOOLEAN(8),
    /** {@code tk_char}, code 9. */
    TK_CHAR(9),
    /** {@code tk_octet}, code 10. */
    TK_OCTET(10),
    /** {@code tk_any}, code 11. */
    TK_ANY(11),
    /** {@code tk_typecode}, code 12. */
    TK_TYPECODE(12),
    /** {@code tk_principal}, code 13. */
    TK_PRINCIPAL(13),
    /** {@code tk_objref}, code 14. */
    TK_OBJREF(14),
    /** {@code tk_struct}, code 15. */
    TK_STRUCT(15),
    /** {@code tk_union}, code 16. */
    TK_UNION(16),
    /** {@code tk_enum}, code 17. */
    TK_ENUM(17),
    /** {@code tk_string}, code 18. */
    TK_STRING(18),
    /** {@code tk_sequence}, code 19. */
    TK_SEQUENCE(19),
    /** {@code tk_array}, code 20. */
    TK_ARRAY(20),
    /** {@code tk_alias}, code 21. */
    TK_ALIAS(21),
    /** {@code tk_except}, code 22. */
    TK_EXCEPT(22),
    /** {@code tk_longlong}, code 23. */
    TK_LONGLONG(23),
    /** {@code tk_ulonglong}, code 24. */
    TK_ULONGLONG(24),
    /** {@code tk_longdouble}, code 25. */
    TK_LONGDOUBLE(25),
    /** {@code tk_wchar}, code 26. */
    TK_WCHAR(26),
    /** {@code tk_wstring}, code 27. */
    TK_WSTRING(27),
    /** {@code tk_fixed}, code 28. */
    TK_FIXED(28);

    private static final TCKind[] VALUES = values();

    private final int code;

    TCKind(int code) {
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
    public static TCKind of(int code) {
        if (code >= 0 && code < VALUES.length && VALUES[code].code == code) {
            return VALUES[code];
        }
        throw new IllegalArgumentException("no TCKind has code " + code);
    }
}
