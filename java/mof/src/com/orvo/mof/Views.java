package com.orvo.mof;

import java.util.AbstractCollection;
import java.util.AbstractList;
import java.util.Arrays;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Comparator;
import java.util.ConcurrentModificationException;
import java.util.HashSet;
import java.util.Iterator;
import java.util.List;
import java.util.NoSuchElementException;
import java.util.Objects;
import java.util.Set;
import java.util.function.UnaryOperator;

/**
 * The live views of multi-valued features. Each view is a handle and the
 * feature's natives; every call asks the repository. Iteration walks the
 * feature's own collection with lookupAt, which answers 0 past the end: no
 * collection is made, and an iterator ends where the feature ends when it
 * gets there (weakly consistent; see {@link Element}).
 *
 * With the read cache on, a view's size is kept like any single-valued
 * feature, and a walk that reached the end with no write carried out during
 * it leaves its items as a snapshot: later walks, and get(i), answer from the
 * snapshot for as long as the write epoch stays where it was, and from the
 * repository again, at the same position, as soon as it moves.
 *
 * An iterator fails fast on its own thread: once the thread made a write
 * through the API, the iterator's next step from the repository checks that
 * the element before its position is still the one it returned last (one
 * lookupAt more), and throws ConcurrentModificationException when it is not.
 * Writes of other threads leave the thread's count alone, so they never make
 * it throw.
 */
final class Views {
    private Views() {}

    /** The natives of one multi-valued feature of elements. */
    static final class Multi<T extends Element> {
        /** The feature's name and the name of the feature at the other end of its link ("none"), for messages. */
        final String name;
        final String opposite;
        final Class<T> type;
        final int code;
        final Access.IntGet collection;
        final Access.IntGet size;
        final Access.AtGet at;
        final Access.Contains contains;
        final Access.Add add;       // unordered, changeable
        final Access.AddAt addAt;   // ordered
        final Access.Add remove;
        final Access.IntSet removeAt;
        /** The number of this feature in the read cache. */
        final int cached = ReadCache.newViewFeature();

        Multi(String name, String opposite, Class<T> type, int code, Access.IntGet collection, Access.IntGet size,
                Access.AtGet at, Access.Contains contains, Access.Add add, Access.AddAt addAt, Access.Add remove,
                Access.IntSet removeAt) {
            this.name = name;
            this.opposite = opposite;
            this.type = type;
            this.code = code;
            this.collection = collection;
            this.size = size;
            this.at = at;
            this.contains = contains;
            this.add = add;
            this.addAt = addAt;
            this.remove = remove;
            this.removeAt = removeAt;
        }

        List<T> list(int h) {
            return new LiveList<>(this, h);
        }

        Collection<T> collection(int h) {
            return new LiveCollection<>(this, h);
        }

        int size(int h) {
            return Access.integer(h, cached, size);
        }

        /** The item at an index (not negative), null past the end: from the snapshot when it is current. */
        @SuppressWarnings("unchecked")
        T at(int h, int index) {
            Element[] items = ReadCache.items(h, cached, ReadCache.epoch());
            if (items != null) {
                return index < items.length ? (T) items[index] : null;
            }
            int e = Access.integer(h, x -> at.get(x, index));
            return e == 0 ? null : type.cast(Elements.wrap(e));
        }

        boolean contains(int h, Object o) {
            if (!type.isInstance(o)) {
                return false;
            }
            int e = ((Element) o).handle();
            return Access.flag(h, x -> contains.test(x, e));
        }

        /**
         * Adds. A repeat is refused by the repository: a collection answers
         * false, as Collection.add does; a list raises, since List.add has no
         * false answer.
         */
        /** The refusal of a change to a read-only end of a link, naming the end to change instead. */
        UnsupportedOperationException readOnly(int h) {
            return new UnsupportedOperationException("the " + name + " of " + Reasons.describe(h) + " are read-only"
                    + (opposite.equals("none") ? "" : ": change the " + opposite + " of the element at the other end"));
        }

        boolean add(int h, T e, int location, boolean isList) {
            if (add == null && addAt == null) {
                throw readOnly(h);
            }
            int handle = Objects.requireNonNull(e, "element").handle();
            try {
                if (addAt != null) {
                    Access.run(h, x -> addAt.add(x, handle, location));
                } else {
                    Access.run(h, x -> add.add(x, handle));
                }
                return true;
            } catch (RepositoryException rejected) {
                if (!isList && contains(h, e)) {
                    return false;
                }
                throw rejected;
            }
        }

        boolean remove(int h, Object o) {
            if (remove == null) {
                throw readOnly(h);
            }
            if (!contains(h, o)) {
                return false;
            }
            int e = ((Element) o).handle();
            Access.run(h, x -> remove.add(x, e));
            return true;
        }

        Iterator<T> iterator(int h) {
            return new Walk<>(this, h);
        }
    }

    /**
     * An iterator over a feature's collection: from a current snapshot while
     * the epoch stays, otherwise one lookupAt per element. A walk from the
     * first item to the end with no write carried out during it leaves its
     * items as the snapshot.
     */
    private static final class Walk<T extends Element> implements Iterator<T> {
        private static final Element[] NONE = new Element[0];

        private final Multi<T> feature;
        private final int h;
        /** The epoch the snapshot was read at, or the walk started at. */
        private final long epoch;
        /** The last epoch at which the snapshot was found current. */
        private long checkedAt;
        private Element[] snapshot;
        private Element[] recorded;
        private int recordedCount;
        private int collection;
        private int index;
        private T pending;
        private T last;
        /** The element before the position as last seen; null when unknown (after remove). */
        private T previous;
        /** The thread that made the iterator, its counter, and its writes when last checked. */
        private final Thread owner = Thread.currentThread();
        private final Rejections.Counter counter = Rejections.counter();
        private int writes = counter.writes;

        Walk(Multi<T> feature, int h) {
            this.feature = feature;
            this.h = h;
            this.epoch = ReadCache.epoch();
            this.snapshot = ReadCache.items(h, feature.cached, epoch);
            this.recorded = snapshot == null && epoch != ReadCache.OFF ? new Element[16] : null;
        }

        @Override
        public boolean hasNext() {
            return peek() != null;
        }

        @Override
        public T next() {
            T item = peek();
            if (item == null) {
                throw new NoSuchElementException();
            }
            pending = null;
            index++;
            last = item;
            previous = item;
            return item;
        }

        /** The item at index, fetched once. */
        @SuppressWarnings("unchecked")
        private T peek() {
            if (pending != null) {
                return pending;
            }
            Element[] items = snapshot;
            if (items != null) {
                // The stamp is looked at once per move of the epoch, not once per item:
                // writes elsewhere then cost a long walk a few loads, not one per item.
                long now = ReadCache.epoch();
                if (now == checkedAt || ReadCache.current(h, feature.cached, epoch, now)) {
                    checkedAt = now;
                    return pending = index < items.length ? (T) items[index] : null;
                }
                snapshot = null;  // the feature was written since: ask the repository from here on
            }
            if (collection == 0) {
                collection = Access.integer(h, feature.collection);
                if (collection == 0) {
                    return null;
                }
            }
            if (counter.writes != writes) {
                failIfShifted();
            }
            int e = Access.lookupAt(collection, index, feature.code);
            pending = e == 0 ? null : feature.type.cast(Elements.wrap(e));
            record(pending);
            return pending;
        }

        /** Notes the item of a walk in order from the first; at the end, offers the items as the snapshot. */
        private void record(T item) {
            if (recorded == null || index != recordedCount) {
                recorded = null;
                return;
            }
            if (item == null) {
                Element[] items = recordedCount == 0 ? NONE : Arrays.copyOf(recorded, recordedCount);
                recorded = null;
                ReadCache.putItems(h, feature.cached, epoch, items);
                return;
            }
            if (recordedCount == recorded.length) {
                // a walk whose feature was written under it, or one too long to keep, records no further
                if (recordedCount >= ReadCache.snapshotLimit()
                        || !ReadCache.current(h, feature.cached, epoch, ReadCache.epoch())) {
                    recorded = null;
                    return;
                }
                recorded = Arrays.copyOf(recorded, recordedCount * 2);
            }
            recorded[recordedCount++] = item;
        }

        /**
         * After a write of this thread: the element before the position must
         * still be the one returned last, else the walk would skip elements or
         * see them again. An empty feature has nothing left to skip.
         */
        private void failIfShifted() {
            if (Thread.currentThread() != owner) {
                return;
            }
            writes = counter.writes;
            if (previous == null || index == 0) {
                return;
            }
            int before = Access.lookupAt(collection, index - 1, feature.code);
            if (before == previous.handle() || (before == 0 && Access.lookupAt(collection, 0, feature.code) == 0)) {
                return;
            }
            throw new ConcurrentModificationException("the view changed under its iterator on the iterator's own"
                    + " thread (an element before the iterator's position went or came): remove through the iterator,"
                    + " or iterate over List.copyOf(view)");
        }

        @Override
        public void remove() {
            if (last == null) {
                throw new IllegalStateException("next() first");
            }
            feature.remove(h, last);
            last = null;
            previous = null;
            index--;
            recorded = null;
            if (Thread.currentThread() == owner) {
                writes = counter.writes;
            }
        }
    }

    private static final class LiveCollection<T extends Element> extends AbstractCollection<T> {
        private final Multi<T> feature;
        private final int h;

        LiveCollection(Multi<T> feature, int h) {
            this.feature = feature;
            this.h = h;
        }

        @Override
        public int size() {
            return feature.size(h);
        }

        @Override
        public boolean isEmpty() {
            return size() == 0;
        }

        @Override
        public boolean contains(Object o) {
            return feature.contains(h, o);
        }

        @Override
        public Iterator<T> iterator() {
            return feature.iterator(h);
        }

        @Override
        public boolean add(T e) {
            return feature.add(h, e, -1, false);
        }

        @Override
        public boolean remove(Object o) {
            return feature.remove(h, o);
        }
    }

    private static final class LiveList<T extends Element> extends AbstractList<T> {
        private final Multi<T> feature;
        private final int h;

        LiveList(Multi<T> feature, int h) {
            this.feature = feature;
            this.h = h;
        }

        @Override
        public int size() {
            return feature.size(h);
        }

        @Override
        public boolean isEmpty() {
            return size() == 0;
        }

        @Override
        public T get(int index) {
            if (index < 0) {
                throw new IndexOutOfBoundsException(index);
            }
            try {
                T item = feature.at(h, index);
                if (item == null) {
                    throw new IndexOutOfBoundsException(index);
                }
                return item;
            } catch (RepositoryException e) {
                if (index >= size()) {
                    throw new IndexOutOfBoundsException(index);
                }
                throw e;
            }
        }

        @Override
        public boolean contains(Object o) {
            return feature.contains(h, o);
        }

        @Override
        public Iterator<T> iterator() {
            return feature.iterator(h);
        }

        @Override
        public boolean add(T e) {
            return feature.add(h, e, -1, true);
        }

        @Override
        public void add(int index, T e) {
            if (index < 0 || index > size()) {
                throw new IndexOutOfBoundsException(index);
            }
            feature.add(h, e, index, true);
        }

        /**
         * Replaces the element at the index. The new element goes in first,
         * then the old one out, so that a refusal (a cycle, an element of
         * another kind) changes nothing.
         *
         * @throws IllegalArgumentException when the element is in the list at another index: the list holds
         *         no repeats (sort, or remove it first)
         */
        @Override
        public T set(int index, T e) {
            Objects.requireNonNull(e, "element");
            if (feature.removeAt == null) {
                throw feature.readOnly(h);
            }
            T old = get(index);
            if (old.equals(e)) {
                return old;
            }
            if (contains(e)) {
                throw new IllegalArgumentException(Reasons.describe(e.handle()) + " is among the " + feature.name + " of "
                        + Reasons.describe(h) + " already, which hold no repeats: sort them, or remove it first"
                        + " (Collections.swap and reverse go through a repeat)");
            }
            feature.add(h, e, index, true);
            try {
                Access.setInteger(h, index + 1, feature.removeAt);
            } catch (RuntimeException refused) {
                undo(refused, () -> feature.remove(h, e));
                throw refused;
            }
            return old;
        }

        @Override
        public T remove(int index) {
            if (feature.removeAt == null) {
                throw feature.readOnly(h);
            }
            T old = get(index);
            Access.setInteger(h, index, feature.removeAt);
            return old;
        }

        /**
         * Sorts: the new order is worked out in Java (the comparator runs
         * before anything changes), then applied; see {@link #reorder}.
         */
        @Override
        public void sort(Comparator<? super T> c) {
            List<T> current = new ArrayList<>(this);
            List<T> target = new ArrayList<>(current);
            target.sort(c);
            reorder(current, target);
        }

        /**
         * Replaces every element by the operator's answer: all answers are
         * worked out and checked (no null, no repeat) before anything changes,
         * then applied; see {@link #reorder}.
         */
        @Override
        public void replaceAll(UnaryOperator<T> operator) {
            Objects.requireNonNull(operator, "operator");
            List<T> current = new ArrayList<>(this);
            List<T> target = new ArrayList<>(current.size());
            Set<T> seen = new HashSet<>();
            for (T e : current) {
                T r = Objects.requireNonNull(operator.apply(e), "the operator's answer");
                if (!seen.add(r)) {
                    throw new IllegalArgumentException("the operator answers " + r + " twice: a list holds no repeats");
                }
                target.add(r);
            }
            reorder(current, target);
        }

        /**
         * Makes the list (holding {@code current}) hold {@code target} (no
         * repeats): past the longest common prefix, the elements come out from
         * the end and the target's go in, in order. Other threads may see the
         * steps. When the repository refuses a step, the steps done are undone
         * and the list holds {@code current} again (an element that a refused
         * replaceAll had moved in from another container stays out of both).
         */
        private void reorder(List<T> current, List<T> target) {
            if (feature.removeAt == null) {
                throw feature.readOnly(h);
            }
            int k = 0;
            while (k < current.size() && k < target.size() && current.get(k).equals(target.get(k))) {
                k++;
            }
            int removed = 0;
            int added = 0;
            try {
                for (int i = current.size() - 1; i >= k; i--) {
                    Access.setInteger(h, i, feature.removeAt);
                    removed++;
                }
                for (int i = k; i < target.size(); i++) {
                    feature.add(h, target.get(i), i, true);
                    added++;
                }
            } catch (RuntimeException refused) {
                int from = k;
                int in = added;
                int out = removed;
                undo(refused, () -> {
                    for (int i = from + in - 1; i >= from; i--) {
                        Access.setInteger(h, i, feature.removeAt);
                    }
                    for (int i = current.size() - out; i < current.size(); i++) {
                        feature.add(h, current.get(i), i, true);
                    }
                });
                throw refused;
            }
        }

        /** Runs an undo after a refusal; its own failure is kept with the refusal. */
        private static void undo(RuntimeException refused, Runnable undo) {
            try {
                undo.run();
            } catch (RuntimeException failed) {
                refused.addSuppressed(failed);
            }
        }

        @Override
        public boolean remove(Object o) {
            return feature.remove(h, o);
        }
    }

    /** The natives of a multi-valued feature of texts (EnumNode members). */
    static final class Strings {
        /** The feature's name, for messages. */
        final String name;
        final Access.IntGet size;
        final Access.AtText at;
        final Access.ContainsText contains;
        final Access.AddTextAt addAt;
        final Access.RemoveText remove;
        final Access.IntSet removeAt;

        Strings(String name, Access.IntGet size, Access.AtText at, Access.ContainsText contains, Access.AddTextAt addAt,
                Access.RemoveText remove, Access.IntSet removeAt) {
            this.name = name;
            this.size = size;
            this.at = at;
            this.contains = contains;
            this.addAt = addAt;
            this.remove = remove;
            this.removeAt = removeAt;
        }

        List<String> list(int h) {
            return new StringList(this, h);
        }
    }

    private static final class StringList extends AbstractList<String> {
        private final Strings feature;
        private final int h;

        StringList(Strings feature, int h) {
            this.feature = feature;
            this.h = h;
        }

        @Override
        public int size() {
            return Access.integer(h, feature.size);
        }

        @Override
        public String get(int index) {
            if (index < 0 || index >= size()) {
                throw new IndexOutOfBoundsException(index);
            }
            return Access.text(h, x -> feature.at.get(x, index));
        }

        @Override
        public boolean contains(Object o) {
            if (!(o instanceof String)) {
                return false;
            }
            String s = (String) o;
            return Access.flag(h, x -> feature.contains.test(x, s));
        }

        @Override
        public boolean add(String s) {
            add(size(), s);
            return true;
        }

        @Override
        public void add(int index, String s) {
            Objects.requireNonNull(s, "text");
            if (index < 0 || index > size()) {
                throw new IndexOutOfBoundsException(index);
            }
            Access.run(h, x -> feature.addAt.add(x, s, index));
        }

        /** Replaces the text at the index: the new one goes in first, so a refusal changes nothing. */
        @Override
        public String set(int index, String s) {
            Objects.requireNonNull(s, "text");
            String old = get(index);
            if (old.equals(s)) {
                return old;
            }
            if (contains(s)) {
                throw new IllegalArgumentException("'" + s + "' is among the " + feature.name + " of "
                        + Reasons.describe(h) + " already, which hold no repeats");
            }
            add(index, s);
            try {
                Access.setInteger(h, index + 1, feature.removeAt);
            } catch (RuntimeException refused) {
                LiveList.undo(refused, () -> Access.run(h, x -> feature.remove.remove(x, s)));
                throw refused;
            }
            return old;
        }

        @Override
        public String remove(int index) {
            String old = get(index);
            Access.setInteger(h, index, feature.removeAt);
            return old;
        }

        @Override
        public boolean remove(Object o) {
            if (!contains(o)) {
                return false;
            }
            String s = (String) o;
            Access.run(h, x -> feature.remove.remove(x, s));
            return true;
        }
    }
}
