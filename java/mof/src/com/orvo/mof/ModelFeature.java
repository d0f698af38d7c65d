package com.orvo.mof;

/**
 * A feature of the objects of one class of a metamodel (an attribute, a
 * reference, or an association end no reference exposes), resolved once
 * from its name or element into the repository's feature number.
 */
final class ModelFeature {
    final String name;
    /** The class the feature was resolved for, by qualified name, for messages. */
    final String owner;
    final int number;
    final int element;
    final int kind;
    final int flags;
    final int lower;
    final int upper;

    ModelFeature(String name, String owner, int number, int[] info) {
        this.name = name;
        this.owner = owner;
        this.number = number;
        this.element = info[0];
        this.kind = info[1];
        this.flags = info[2];
        this.lower = info[3];
        this.upper = info[4];
    }

    boolean is(int flag) {
        return (flags & flag) != 0;
    }

    boolean isMulti() {
        return is(ModelNatives.MULTI);
    }

    /** The Java type of its values, for messages and checks. */
    Class<?> javaType() {
        switch (kind) {
            case ModelNatives.BOOLEAN:
                return Boolean.class;
            case ModelNatives.INTEGER:
                return Integer.class;
            case ModelNatives.LONG:
                return Long.class;
            case ModelNatives.DOUBLE:
                return Double.class;
            case ModelNatives.OBJECT:
                return ModelObject.class;
            default:
                return String.class;
        }
    }

    /** The value a text of the repository stands for (the form XMI writes). */
    Object fromText(String text) {
        switch (kind) {
            case ModelNatives.BOOLEAN:
                return Boolean.valueOf(text);
            case ModelNatives.INTEGER:
                return Integer.valueOf(text);
            case ModelNatives.LONG:
                return Long.valueOf(text);
            case ModelNatives.DOUBLE:
                // as XMI writes reals: 17 digits, NaN, INF, -INF
                return text.equals("INF") ? Double.POSITIVE_INFINITY
                        : text.equals("-INF") ? Double.NEGATIVE_INFINITY : Double.valueOf(text);
            default:
                return text;
        }
    }

    /**
     * A data value as the repository reads it in text, checked to be of this
     * feature's type: booleans, numbers, texts, enumeration literals (a
     * String, or a Java enum constant by its name).
     */
    String toText(Object value) {
        String text = textOrNull(value);
        if (text == null) {
            throw wrongType(value);
        }
        return text;
    }

    /** The text of a value of this feature's type; null for a value of another type. */
    private String textOrNull(Object value) {
        switch (kind) {
            case ModelNatives.BOOLEAN:
                return value instanceof Boolean ? value.toString() : null;
            case ModelNatives.INTEGER:
                return value instanceof Integer || value instanceof Short || value instanceof Byte ? value.toString() : null;
            case ModelNatives.LONG:
                return value instanceof Long || value instanceof Integer || value instanceof Short || value instanceof Byte
                        ? value.toString() : null;
            case ModelNatives.DOUBLE:
                return value instanceof Number ? Double.toString(((Number) value).doubleValue()) : null;
            case ModelNatives.ENUM:
                return value instanceof Enum ? ((Enum<?>) value).name() : value instanceof String ? (String) value : null;
            case ModelNatives.STRING:
                return value instanceof String || value instanceof Character ? value.toString() : null;
            default:
                return null;
        }
    }

    IllegalArgumentException wrongType(Object value) {
        String type = kind == ModelNatives.ENUM ? "an enumeration literal (String)" : javaType().getSimpleName();
        return new IllegalArgumentException(this + " takes " + type + ", not "
                + (value == null ? "null" : value.getClass().getSimpleName() + " " + value));
    }

    /** {@code Core::Class.name}. */
    @Override
    public String toString() {
        return owner + "." + name;
    }
}
