package com.orvo.mof;

import java.util.AbstractCollection;
import java.util.AbstractList;
import java.util.Collection;
import java.util.Iterator;
import java.util.List;
import java.util.NoSuchElementException;

/**
 * The live views of multi-valued features. Each view is a handle and the
 * feature's natives; every call asks the repository. Iteration walks the
 * feature's own collection with lookupAt, which answers 0 past the end: no
 * collection is made, and a view that shrinks under an iterator just ends
 * it (weakly consistent; see {@link Element}).
 */
final class Views {
    private Views() {}

    /** The natives of one multi-valued feature of elements. */
    static final class Multi<T extends Element> {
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

        Multi(Class<T> type, int code, Access.IntGet collection, Access.IntGet size, Access.AtGet at,
                Access.Contains contains, Access.Add add, Access.AddAt addAt, Access.Add remove, Access.IntSet removeAt) {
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
            return Access.integer(h, size);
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
        boolean add(int h, T e, int location, boolean isList) {
            if (add == null && addAt == null) {
                throw new UnsupportedOperationException("this feature is read-only: change the other end of the link");
            }
            int handle = e.handle();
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
                throw new UnsupportedOperationException("this feature is read-only: change the other end of the link");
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

    /** An iterator over a feature's collection, one lookupAt per element. */
    private static final class Walk<T extends Element> implements Iterator<T> {
        private final Multi<T> feature;
        private final int h;
        private final int collection;
        private int index;
        private int next;
        private T last;

        Walk(Multi<T> feature, int h) {
            this.feature = feature;
            this.h = h;
            this.collection = Access.integer(h, feature.collection);
            this.next = collection == 0 ? 0 : Access.lookupAt(collection, 0, feature.code);
        }

        @Override
        public boolean hasNext() {
            return next != 0;
        }

        @Override
        public T next() {
            if (next == 0) {
                throw new NoSuchElementException();
            }
            T item = feature.type.cast(Elements.wrap(next));
            next = Access.lookupAt(collection, ++index, feature.code);
            last = item;
            return item;
        }

        @Override
        public void remove() {
            if (last == null) {
                throw new IllegalStateException("next() first");
            }
            feature.remove(h, last);
            last = null;
            index--;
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
                return feature.type.cast(Elements.wrap(Access.integer(h, x -> feature.at.get(x, index))));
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

        @Override
        public T set(int index, T e) {
            T old = remove(index);
            feature.add(h, e, index, true);
            return old;
        }

        @Override
        public T remove(int index) {
            if (feature.removeAt == null) {
                throw new UnsupportedOperationException("this feature is read-only");
            }
            T old = get(index);
            Access.setInteger(h, index, feature.removeAt);
            return old;
        }

        @Override
        public boolean remove(Object o) {
            return feature.remove(h, o);
        }
    }

    /** The natives of a multi-valued feature of texts (EnumNode members). */
    static final class Strings {
        final Access.IntGet size;
        final Access.AtText at;
        final Access.ContainsText contains;
        final Access.AddTextAt addAt;
        final Access.RemoveText remove;
        final Access.IntSet removeAt;

        Strings(Access.IntGet size, Access.AtText at, Access.ContainsText contains, Access.AddTextAt addAt,
                Access.RemoveText remove, Access.IntSet removeAt) {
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
            if (index < 0 || index > size()) {
                throw new IndexOutOfBoundsException(index);
            }
            Access.run(h, x -> feature.addAt.add(x, s, index));
        }

        @Override
        public String set(int index, String s) {
            String old = remove(index);
            add(index, s);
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
