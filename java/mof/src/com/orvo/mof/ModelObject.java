package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collection;
import java.util.Collections;
import java.util.List;
import java.util.Objects;
import java.util.Optional;

/**
 * An object of a model extent: an instance of a class of its metamodel
 * (a UML {@code Core::Class}, a CWM {@code Relational::Table}), read and
 * changed through the features its class has, own and inherited.
 *
 * <ul>
 * <li>{@link #get(String)} reads a single-valued feature: a {@code Boolean},
 * {@code Integer}, {@code Long}, {@code Double}, {@code String}, an
 * enumeration literal as its {@code String}, or a {@code ModelObject};
 * empty when the feature holds no value.</li>
 * <li>{@link #list(String)} is the live list of a multi-valued feature.</li>
 * <li>{@link #set(String, Object)} and {@link #unset(String)} change one.</li>
 * </ul>
 *
 * Reads answer from the read cache while nothing is written. Equal by
 * handle; a wrapper of a deleted object raises {@link RepositoryException}
 * on use, and {@link #exists()} tells.
 */
public final class ModelObject {
    private final ModelExtent extent;
    private final int handle;
    /** Its class's handle, 0 until asked: an object's class never changes. */
    private int cls;

    ModelObject(ModelExtent extent, int handle, int cls) {
        this.extent = extent;
        this.handle = handle;
        this.cls = cls;
    }

    /**
     * The object's handle in the repository.
     *
     * @return the handle
     */
    public int handle() {
        return handle;
    }

    /**
     * The model extent the object is in.
     *
     * @return the extent
     */
    public ModelExtent extent() {
        return extent;
    }

    int classHandle() {
        int c = cls;
        if (c == 0) {
            c = ModelCalls.read(() -> ModelNatives.classOf(handle), () -> "the class of object #" + handle);
            if (c == 0) {
                throw new RepositoryException("object #" + handle + " is no longer in the repository");
            }
            cls = c;
        }
        return c;
    }

    /**
     * The object's class, an element of the metamodel.
     *
     * @return the class
     */
    public MofClass metaClass() {
        return Repository.get().element(classHandle(), MofClass.class);
    }

    /**
     * Whether the object is an instance of the class.
     *
     * @param cls a class of the metamodel
     * @param includeSubclasses whether an instance of a subclass counts
     * @return true when its class is {@code cls} (or, with the flag, has it among its supertypes)
     */
    public boolean isInstanceOf(MofClass cls, boolean includeSubclasses) {
        MofClass mine = metaClass();
        return mine.equals(Objects.requireNonNull(cls, "cls"))
                || (includeSubclasses && mine.allSupertypes().contains(cls));
    }

    ModelFeature feature(String name) {
        return extent.feature(classHandle(), Objects.requireNonNull(name, "feature"));
    }

    ModelFeature feature(StructuralFeature feature) {
        return extent.feature(classHandle(), Objects.requireNonNull(feature, "feature"));
    }

    /**
     * The value of a single-valued feature.
     *
     * @param feature the feature's name, e.g. {@code "name"}
     * @return the value, typed by the feature; empty when it holds none
     * @throws IllegalArgumentException when the class has no such feature, or it is multi-valued
     */
    public Optional<Object> get(String feature) {
        return read(single(feature(feature)));
    }

    /**
     * The value of a single-valued feature, of the Java type expected.
     *
     * @param <T> the Java type
     * @param feature the feature's name
     * @param type the Java type of its values, e.g. {@code String.class}
     * @return the value; empty when it holds none
     * @throws IllegalArgumentException when the class has no such feature, it is multi-valued, or its
     *         values are not of that type
     */
    public <T> Optional<T> get(String feature, Class<T> type) {
        ModelFeature f = single(feature(feature));
        checkType(f, type);
        return read(f).map(type::cast);
    }

    /**
     * The value of a single-valued attribute or reference of the object's class.
     *
     * @param feature the metamodel's Attribute or Reference
     * @return the value; empty when it holds none
     * @throws IllegalArgumentException when it is no feature of the class, or multi-valued
     */
    public Optional<Object> get(StructuralFeature feature) {
        return read(single(feature(feature)));
    }

    private static void checkType(ModelFeature f, Class<?> type) {
        if (!Objects.requireNonNull(type, "type").isAssignableFrom(f.javaType())) {
            throw new IllegalArgumentException(f + " holds " + f.javaType().getSimpleName() + " values, not "
                    + type.getSimpleName());
        }
    }

    private ModelFeature single(ModelFeature f) {
        if (f.isMulti()) {
            throw new IllegalArgumentException(f + " is multi-valued: read it with list(\"" + f.name + "\")");
        }
        return f;
    }

    private ModelFeature multi(ModelFeature f) {
        if (!f.isMulti()) {
            throw new IllegalArgumentException(f + " is single-valued: read it with get(\"" + f.name + "\")");
        }
        return f;
    }

    /** The read cache keys a model feature apart from the generated getters and the views. */
    static final int CACHE_KEY = 1 << 29;

    private Optional<Object> read(ModelFeature f) {
        long epoch = ReadCache.epoch();
        int key = CACHE_KEY | f.number;
        Object kept = ReadCache.get(handle, key, epoch);
        if (kept != null) {
            @SuppressWarnings("unchecked")
            Optional<Object> value = (Optional<Object>) kept;
            return value;
        }
        Optional<Object> value = readFromRepository(f);
        if (!(value.orElse(null) instanceof String) || ((String) value.get()).length() <= ReadCache.LONGEST_TEXT) {
            ReadCache.put(handle, key, epoch, value);
        }
        return value;
    }

    private Optional<Object> readFromRepository(ModelFeature f) {
        int n = f.number;
        // An object answers 0 and a text null when unset: one call; a number
        // or a flag is asked whether it is set first, its 0 being a value.
        switch (f.kind) {
            case ModelNatives.OBJECT:
                int o = readInt(f);
                return o == 0 ? Optional.empty() : Optional.of(extent.wrap(o));
            case ModelNatives.STRING:
            case ModelNatives.ENUM:
                return Optional.ofNullable(ModelCalls.readObject(() -> ModelNatives.getText(handle, n),
                        () -> "reading " + f + " of " + label()));
            default:
                break;
        }
        if (ModelCalls.read(() -> ModelNatives.isSet(handle, n), () -> "reading " + f + " of " + label()) == 0) {
            return Optional.empty();
        }
        switch (f.kind) {
            case ModelNatives.BOOLEAN:
                return Optional.of(readInt(f) != 0);
            case ModelNatives.INTEGER:
                return Optional.of(readInt(f));
            case ModelNatives.LONG:
                return Optional.of(ModelCalls.readLong(() -> ModelNatives.getLong(handle, n), () -> "reading " + f));
            default:
                return Optional.of(ModelCalls.readObject(() -> ModelNatives.getDouble(handle, n), () -> "reading " + f));
        }
    }

    private int readInt(ModelFeature f) {
        int n = f.number;
        if (f.kind == ModelNatives.OBJECT) {
            return ModelCalls.read(() -> ModelNatives.getObject(handle, n), () -> "reading " + f + " of " + label());
        }
        return ModelCalls.read(() -> ModelNatives.getInt(handle, n), () -> "reading " + f + " of " + label());
    }

    /**
     * The live list of a multi-valued feature: every call reads or changes the
     * repository (reads through the read cache), so it always shows the
     * feature as it is. For an unordered feature the order is the repository's.
     * Adding a part to a composite feature moves it out of its old container;
     * removing a data value by index takes out the first value equal to it.
     *
     * @param feature the feature's name, e.g. {@code "feature"}
     * @return the live list of its values, typed as {@link #get(String)} says
     * @throws IllegalArgumentException when the class has no such feature, or it is single-valued
     */
    public List<Object> list(String feature) {
        return new ModelValues(this, multi(feature(feature)));
    }

    /**
     * The live list of a multi-valued feature, of the Java type expected.
     *
     * @param <T> the Java type
     * @param feature the feature's name
     * @param type the Java type of its values, e.g. {@code ModelObject.class}
     * @return the live list
     * @throws IllegalArgumentException when the class has no such feature, it is single-valued, or its
     *         values are not of that type
     */
    public <T> List<T> list(String feature, Class<T> type) {
        ModelFeature f = multi(feature(feature));
        checkType(f, type);
        @SuppressWarnings("unchecked")
        List<T> values = (List<T>) new ModelValues(this, f);
        return values;
    }

    /**
     * The live list of a multi-valued attribute or reference of the object's class.
     *
     * @param feature the metamodel's Attribute or Reference
     * @return the live list
     * @throws IllegalArgumentException when it is no feature of the class, or single-valued
     */
    public List<Object> list(StructuralFeature feature) {
        return new ModelValues(this, multi(feature(feature)));
    }

    /**
     * Sets a feature: a single-valued one to the value (null unsets it), a
     * multi-valued one to the values of a collection, in its order.
     *
     * @param feature the feature's name
     * @param value the value, of the feature's type (see {@link #get(String)})
     * @throws IllegalArgumentException when the class has no such feature, or the value is of another type
     * @throws RepositoryException when the repository refuses (a feature not changeable once made, a
     *         value beyond the upper bound, a composite cycle); nothing is changed then
     */
    public void set(String feature, Object value) {
        set(feature(feature), value);
    }

    /**
     * Sets an attribute or reference of the object's class, as {@link #set(String, Object)}.
     *
     * @param feature the metamodel's Attribute or Reference
     * @param value the value
     */
    public void set(StructuralFeature feature, Object value) {
        set(feature(feature), value);
    }

    private void set(ModelFeature f, Object value) {
        if (f.isMulti()) {
            if (!(value instanceof Collection)) {
                throw new IllegalArgumentException(f + " is multi-valued: set it to a collection, or change list(\""
                        + f.name + "\")");
            }
            List<Object> values = new ModelValues(this, f);
            List<?> wanted = new ArrayList<>((Collection<?>) value);
            values.clear();
            values.addAll(wanted);
            return;
        }
        if (value == null) {
            unset(f);
            return;
        }
        int n = f.number;
        if (f.kind == ModelNatives.OBJECT) {
            int target = extent.handleOf(f, value);
            ModelCalls.write(() -> ModelNatives.setObject(handle, n, target), () -> "setting " + f + " of " + label());
            return;
        }
        String text = f.toText(value);
        ModelCalls.write(() -> ModelNatives.setText(handle, n, text), () -> "setting " + f + " of " + label() + " to " + value);
    }

    /**
     * Takes a feature's value out: a single-valued feature then holds none, a
     * multi-valued one is emptied.
     *
     * @param feature the feature's name
     * @throws RepositoryException when the repository refuses (a feature not changeable once made)
     */
    public void unset(String feature) {
        unset(feature(feature));
    }

    private void unset(ModelFeature f) {
        int n = f.number;
        ModelCalls.write(() -> ModelNatives.unset(handle, n), () -> "unsetting " + f + " of " + label());
    }

    /**
     * Whether a feature holds a value (a multi-valued one: at least one).
     *
     * @param feature the feature's name
     * @return true when it holds one
     */
    public boolean isSet(String feature) {
        ModelFeature f = feature(feature);
        return ModelCalls.read(() -> ModelNatives.isSet(handle, f.number), () -> "reading " + f + " of " + label()) != 0;
    }

    /**
     * The object whose composite feature holds this one.
     *
     * @return the container; empty for an object at the top of the model
     */
    public Optional<ModelObject> container() {
        int c = ModelCalls.read(() -> ModelNatives.containerOf(handle), () -> "the container of " + label());
        return c == 0 ? Optional.empty() : Optional.of(extent.wrap(c));
    }

    /**
     * The objects this one contains: the values of its composite features, feature by feature.
     *
     * @return an immutable list
     */
    public List<ModelObject> contents() {
        List<ModelObject> out = new ArrayList<>();
        for (ModelFeature f : extent.features(classHandle())) {
            if (f.kind != ModelNatives.OBJECT || !f.is(ModelNatives.COMPOSITE)) {
                continue;
            }
            if (f.isMulti()) {
                for (Object o : new ModelValues(this, f)) {
                    out.add((ModelObject) o);
                }
            } else {
                read(f).ifPresent(o -> out.add((ModelObject) o));
            }
        }
        return Collections.unmodifiableList(out);
    }

    /**
     * Deletes the object and every object it contains, with their links.
     *
     * @return how many objects went
     * @throws RepositoryException when it was deleted already
     */
    public int delete() {
        if (!Companion.has(Companion.DELETE)) {
            throw new UnsupportedOperationException("delete: " + Companion.missing(Companion.DELETE));
        }
        return ModelCalls.write(() -> Companion.delete(handle), () -> "deleting " + label());
    }

    /**
     * Whether the object is still in the repository (not deleted, its extent not dropped).
     *
     * @return true while it is
     */
    public boolean exists() {
        // asked without the rejection check: a deleted object's handle is refused, which is the answer
        return !extent.isDropped() && ModelNatives.extentOf(handle) == extent.id();
    }

    /** The class's qualified name and the handle, for messages: reads no feature, never throws. */
    String label() {
        try {
            return metaClass().getQualifiedName() + " #" + handle;
        } catch (RuntimeException gone) {
            return "object #" + handle;
        }
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof ModelObject && ((ModelObject) other).handle == handle;
    }

    @Override
    public int hashCode() {
        return handle;
    }

    /**
     * The class's qualified name, the object's name when its class has a
     * text feature {@code name} that holds one, and the handle:
     * {@code Core::Class 'Customer' (#57)}, {@code Core::Class #57}; never throws.
     */
    @Override
    public String toString() {
        try {
            String type = metaClass().getQualifiedName();
            Optional<ModelFeature> name = extent.findFeature(classHandle(), "name");
            if (name.isPresent() && name.get().kind == ModelNatives.STRING && !name.get().isMulti()) {
                Optional<Object> n = read(name.get());
                if (n.isPresent()) {
                    return type + " '" + n.get() + "' (#" + handle + ")";
                }
            }
            return type + " #" + handle;
        } catch (RuntimeException gone) {
            return "object #" + handle + " (deleted)";
        }
    }
}
