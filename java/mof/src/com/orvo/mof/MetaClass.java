package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.EnumMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** An element type with its features, own and inherited: what a generic tool needs to walk any element. */
public final class MetaClass {
    private static final Map<ElementType, List<ElementType>> SUPERTYPES = new EnumMap<>(ElementType.class);
    private static final Map<ElementType, MetaClass> ALL = new EnumMap<>(ElementType.class);

    static {
        for (ElementType t : ElementType.values()) {
            List<ElementType> supers = new ArrayList<>();
            for (String name : t.supertypeNames()) {
                for (ElementType s : ElementType.values()) {
                    if (s.mofName().equals(name)) {
                        supers.add(s);
                    }
                }
            }
            SUPERTYPES.put(t, Collections.unmodifiableList(supers));
        }
    }

    private final ElementType type;
    private final Map<String, MetaFeature> features;

    private MetaClass(ElementType type) {
        this.type = type;
        Map<String, MetaFeature> all = new LinkedHashMap<>();
        collect(type, all);
        this.features = Collections.unmodifiableMap(all);
    }

    private static void collect(ElementType t, Map<String, MetaFeature> into) {
        for (ElementType s : supertypesOf(t)) {
            collect(s, into);
        }
        for (MetaFeature f : Wrappers.FEATURES.get(t.ordinal())) {
            into.putIfAbsent(f.name(), f);
        }
    }

    static List<ElementType> supertypesOf(ElementType t) {
        return SUPERTYPES.get(t);
    }

    /**
     * The metaclass of a type.
     *
     * @param type an element type
     * @return its metaclass
     */
    public static MetaClass of(ElementType type) {
        java.util.Objects.requireNonNull(type, "type");
        synchronized (ALL) {
            return ALL.computeIfAbsent(type, MetaClass::new);
        }
    }

    /**
     * The element type.
     *
     * @return the type
     */
    public ElementType type() {
        return type;
    }

    /**
     * The MOF name of the type, e.g. {@code Class}.
     *
     * @return the name
     */
    public String name() {
        return type.mofName();
    }

    /**
     * The features of the type, inherited ones first, in the description's order.
     *
     * @return an immutable list
     */
    public List<MetaFeature> features() {
        return List.copyOf(features.values());
    }

    /**
     * A feature by name.
     *
     * @param name the feature name
     * @return the feature
     * @throws IllegalArgumentException when the type has no feature of that name
     */
    public MetaFeature feature(String name) {
        java.util.Objects.requireNonNull(name, "name");
        MetaFeature f = features.get(name);
        if (f == null) {
            throw new IllegalArgumentException(type.mofName() + " has no feature '" + name + "'; it has " + features.keySet());
        }
        return f;
    }

    /**
     * Whether elements of this type are also of the other type.
     *
     * @param other a type
     * @return true when this type is the other or one of its subtypes
     */
    public boolean isSubtypeOf(ElementType other) {
        return other.javaType().isAssignableFrom(type.javaType());
    }

    @Override
    public String toString() {
        return "MetaClass " + type.mofName();
    }
}
