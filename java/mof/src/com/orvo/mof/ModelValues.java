package com.orvo.mof;

import java.util.AbstractList;
import java.util.Objects;
import java.util.RandomAccess;

/**
 * The live list of a multi-valued feature of a model object: each call
 * reads or changes the feature in the repository. Sizes and the objects of
 * object-valued features answer from the read cache while nothing is
 * written; adding and removing keep both ends of a link in step and move a
 * part to its new container (the repository does).
 */
final class ModelValues extends AbstractList<Object> implements RandomAccess {
    /** The cache keys of a feature's size and of its objects, beside its value's ({@link ModelObject#CACHE_KEY}). */
    private static final int SIZE_KEY = 1 << 28;
    private static final int ITEMS_KEY = 1 << 27;

    private final ModelObject owner;
    private final ModelFeature feature;

    ModelValues(ModelObject owner, ModelFeature feature) {
        this.owner = owner;
        this.feature = feature;
    }

    private String what(String doing) {
        return doing + " " + feature + " of " + owner.label();
    }

    @Override
    public int size() {
        int h = owner.handle();
        int key = ModelObject.CACHE_KEY | SIZE_KEY | feature.number;
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, key, epoch);
        if (kept != null) {
            return (Integer) kept;
        }
        int n = ModelCalls.read(() -> ModelNatives.size(h, feature.number), () -> what("reading"));
        ReadCache.put(h, key, epoch, n);
        return n;
    }

    /** The objects an object-valued feature holds, as kept (never changed once made). */
    private int[] objects() {
        int h = owner.handle();
        int key = ModelObject.CACHE_KEY | ITEMS_KEY | feature.number;
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, key, epoch);
        if (kept != null) {
            return (int[]) kept;
        }
        int[] items = ModelCalls.readObject(() -> ModelNatives.objects(h, feature.number), () -> what("reading"));
        if (items == null) {
            throw ModelCalls.refused(what("reading"));
        }
        if (items.length <= ReadCache.snapshotLimit()) {
            ReadCache.put(h, key, epoch, items);
        }
        return items;
    }

    @Override
    public Object get(int index) {
        if (feature.kind == ModelNatives.OBJECT) {
            int[] items = objects();
            Objects.checkIndex(index, items.length);
            return owner.extent().wrap(items[index]);
        }
        Objects.checkIndex(index, size());
        int h = owner.handle();
        String text = ModelCalls.readObject(() -> ModelNatives.textAt(h, feature.number, index), () -> what("reading"));
        return feature.fromText(text == null ? "" : text);
    }

    @Override
    public void add(int index, Object value) {
        if (index < 0 || index > size()) {
            throw new IndexOutOfBoundsException("index " + index + " of " + feature + ", which holds " + size());
        }
        insert(index, value);
    }

    @Override
    public boolean add(Object value) {
        insert(-1, value);
        return true;
    }

    private void insert(int location, Object value) {
        Objects.requireNonNull(value, "value");
        int h = owner.handle();
        int n = feature.number;
        if (feature.kind == ModelNatives.OBJECT) {
            int target = owner.extent().handleOf(feature, value);
            ModelCalls.write(() -> ModelNatives.addObject(h, n, target, location), () -> what("adding " + value + " to"));
        } else {
            String text = feature.toText(value);
            ModelCalls.write(() -> ModelNatives.addText(h, n, text, location), () -> what("adding " + value + " to"));
        }
        modCount++;
    }

    @Override
    public Object remove(int index) {
        Object old = get(index);
        int h = owner.handle();
        int n = feature.number;
        if (feature.kind == ModelNatives.OBJECT) {
            int target = ((ModelObject) old).handle();
            ModelCalls.write(() -> ModelNatives.removeObject(h, n, target), () -> what("removing " + old + " from"));
        } else {
            String text = feature.toText(old);
            ModelCalls.write(() -> ModelNatives.removeText(h, n, text), () -> what("removing " + old + " from"));
        }
        modCount++;
        return old;
    }

    /** Puts the new value in at the index, then the old one out, so that a refusal leaves the list as it was. */
    @Override
    public Object set(int index, Object value) {
        Object old = get(index);
        if (old.equals(value)) {
            return old;
        }
        add(index, value);
        remove(index + 1);
        return old;
    }
}
