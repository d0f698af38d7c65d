package com.orvo.mof;

import java.util.function.BiConsumer;
import java.util.function.Function;

/** A feature of a metaclass, for reflective access: its name, kind, value type, getter and setter. */
public final class MetaFeature {
    /** What kind of feature. */
    public enum Kind {
        /** A plain attribute: get and set. */
        ATTRIBUTE,
        /** A computed attribute: get only. */
        DERIVED,
        /** A single-valued reference: get an Optional, set an element or null. */
        REFERENCE,
        /** A multi-valued feature: get a live view, change it through the view. */
        MULTI_VALUED
    }

    private final String name;
    private final ElementType declaredBy;
    private final Kind kind;
    private final Class<?> valueType;
    private final Function<Element, Object> getter;
    private final BiConsumer<Element, Object> setter;

    MetaFeature(String name, ElementType declaredBy, Kind kind, Class<?> valueType, Function<Element, Object> getter,
            BiConsumer<Element, Object> setter) {
        this.name = name;
        this.declaredBy = declaredBy;
        this.kind = kind;
        this.valueType = valueType;
        this.getter = getter;
        this.setter = setter;
    }

    /**
     * The feature's name as MOF writes it, e.g. {@code isAbstract}.
     *
     * @return the name
     */
    public String name() {
        return name;
    }

    /**
     * The type that declares the feature.
     *
     * @return the declaring type
     */
    public ElementType declaredBy() {
        return declaredBy;
    }

    /**
     * The kind of the feature.
     *
     * @return the kind
     */
    public Kind kind() {
        return kind;
    }

    /**
     * The type of one value (for a reference, the referenced interface; for a view, its items).
     *
     * @return the value type
     */
    public Class<?> valueType() {
        return valueType;
    }

    /**
     * Whether {@link #set} may be used.
     *
     * @return true for attributes and references
     */
    public boolean isSettable() {
        return setter != null;
    }

    /**
     * Reads the feature of an element.
     *
     * @param element an element of a type that has this feature
     * @return the value, as the typed getter gives it
     */
    public Object get(Element element) {
        java.util.Objects.requireNonNull(element, "element");
        return getter.apply(element);
    }

    /** The value type as a user names it: the MOF name of an element type, else the Java name. */
    private String typeName() {
        return Element.class.isAssignableFrom(valueType) && valueType != Element.class
                ? ElementType.of(valueType).mofName() : valueType.getSimpleName();
    }

    /**
     * Sets the feature of an element.
     *
     * @param element an element of a type that has this feature
     * @param value the value; null clears a reference and holds no text in a String attribute
     * @throws IllegalArgumentException when the feature cannot be set or the value is of another type
     * @throws NullPointerException for a null value of any other feature
     */
    public void set(Element element, Object value) {
        java.util.Objects.requireNonNull(element, "element");
        if (setter == null) {
            throw new IllegalArgumentException("cannot set the " + name + " of " + Reasons.describe(element.handle()) + ": "
                    + name + " of " + declaredBy.mofName() + " cannot be set"
                    + (kind == Kind.MULTI_VALUED ? ": change its view" : ""));
        }
        if (value == null && kind != Kind.REFERENCE && valueType != String.class) {
            throw new NullPointerException("value: " + name + " of " + declaredBy.mofName() + " takes a "
                    + valueType.getSimpleName() + ", not null (null clears a reference, or holds no text in a String attribute)");
        }
        if (value != null && !valueType.isInstance(value)) {
            String given = value instanceof Element
                    ? Reasons.describe(((Element) value).handle()) + ", " + Reasons.article(((Element) value).elementType().mofName())
                    : Reasons.article(value.getClass().getSimpleName());
            throw new IllegalArgumentException("cannot set the " + name + " of " + Reasons.describe(element.handle())
                    + ": " + name + " of " + declaredBy.mofName() + " takes " + Reasons.article(typeName()) + ", not " + given);
        }
        setter.accept(element, value);
    }

    @Override
    public String toString() {
        return declaredBy.mofName() + "." + name;
    }
}
