package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;
import java.util.Optional;
import java.util.OptionalInt;
import java.util.Set;

/**
 * Every call of the API into the raw natives goes through here: one method
 * per kind of value read or written, each running the rejection check around
 * the native. The getters of single-valued features read through the cached
 * methods (those given a feature number, which the generator gives each
 * getter), kept by {@link ReadCache}; every other read, and every write, goes
 * to the native each time.
 */
final class Access {
    private Access() {}

    // ---- the shapes of the raw natives ----

    interface IntGet { int get(int h); }

    interface FlagGet { boolean get(int h); }

    interface TextGet { String get(int h); }

    interface RealGet { double get(int h); }

    interface CharGet { char get(int h); }

    interface IntSet { void set(int h, int value); }

    interface FlagSet { void set(int h, boolean value); }

    interface TextSet { void set(int h, String value); }

    interface RealSet { void set(int h, double value); }

    interface CharSet { void set(int h, char value); }

    interface Run { void run(int h); }

    interface AtGet { int get(int h, int index); }

    interface AtText { String get(int h, int index); }

    interface Contains { boolean test(int h, int e); }

    interface ContainsText { boolean test(int h, String e); }

    interface Add { void add(int h, int e); }

    interface AddAt { void add(int h, int e, int location); }

    interface AddTextAt { void add(int h, String e, int location); }

    interface RemoveText { void remove(int h, String e); }

    interface Query { int run(int extent, boolean includeSubtypes); }

    interface FindText { int find(int extent, String feature, String value, boolean includeSubtypes); }

    interface FindInt { int find(int extent, String feature, int value, boolean includeSubtypes); }

    interface FindFlag { int find(int extent, String feature, boolean value, boolean includeSubtypes); }

    interface FindReal { int find(int extent, String feature, double value, boolean includeSubtypes); }

    interface FindChar { int find(int extent, String feature, char value, boolean includeSubtypes); }

    // ---- single-valued reads: the one place per value kind ----

    static int integer(int h, IntGet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        int v = f.get(h);
        c.check(before, h);
        return v;
    }

    static boolean flag(int h, FlagGet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        boolean v = f.get(h);
        c.check(before, h);
        return v;
    }

    /** A text; the empty text when none is held. */
    static String text(int h, TextGet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        String v = f.get(h);
        c.check(before, h);
        return v == null ? "" : v;
    }

    static double real(int h, RealGet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        double v = f.get(h);
        c.check(before, h);
        return v;
    }

    static char character(int h, CharGet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        char v = f.get(h);
        c.check(before, h);
        return v;
    }

    static <T extends Element> Optional<T> reference(int h, IntGet f, Class<T> type) {
        int r = integer(h, f);
        return r == 0 ? Optional.empty() : Optional.of(type.cast(Elements.wrap(r)));
    }

    static OptionalInt optionalInt(int h, FlagGet isNull, IntGet f) {
        return flag(h, isNull) ? OptionalInt.empty() : OptionalInt.of(integer(h, f));
    }

    static OptionalInt optionalHandle(int h, IntGet f) {
        int r = integer(h, f);
        return r == 0 ? OptionalInt.empty() : OptionalInt.of(r);
    }

    static Optional<Multiplicity> multiplicity(int h, IntGet f) {
        int m = integer(h, f);
        if (m == 0) {
            return Optional.empty();
        }
        return Optional.of(new Multiplicity(
                integer(m, com.orvo.Model.MultiplicityType::xModelMultiplicityType_get_lower),
                integer(m, com.orvo.Model.MultiplicityType::xModelMultiplicityType_get_upper),
                flag(m, com.orvo.Model.MultiplicityType::xModelMultiplicityType_get_is_ordered),
                flag(m, com.orvo.Model.MultiplicityType::xModelMultiplicityType_get_is_unique)));
    }

    // ---- the getters of single-valued features, through the read cache ----

    static int integer(int h, int feature, IntGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (Integer) kept;
        }
        int v = integer(h, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    static boolean flag(int h, int feature, FlagGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (Boolean) kept;
        }
        boolean v = flag(h, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    static String text(int h, int feature, TextGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (String) kept;
        }
        String v = text(h, f);
        ReadCache.putText(h, feature, epoch, v);
        return v;
    }

    static double real(int h, int feature, RealGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (Double) kept;
        }
        double v = real(h, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    static char character(int h, int feature, CharGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (Character) kept;
        }
        char v = character(h, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    static <T extends Element> Optional<T> reference(int h, int feature, IntGet f, Class<T> type) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            @SuppressWarnings("unchecked")
            Optional<T> v = (Optional<T>) kept;
            return v;
        }
        Optional<T> v = reference(h, f, type);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    static OptionalInt optionalInt(int h, int feature, FlagGet isNull, IntGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (OptionalInt) kept;
        }
        OptionalInt v = optionalInt(h, isNull, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    static OptionalInt optionalHandle(int h, int feature, IntGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            return (OptionalInt) kept;
        }
        OptionalInt v = optionalHandle(h, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    /** The multiplicity record's four values read under one epoch, kept as one value. */
    static Optional<Multiplicity> multiplicity(int h, int feature, IntGet f) {
        long epoch = ReadCache.epoch();
        Object kept = ReadCache.get(h, feature, epoch);
        if (kept != null) {
            @SuppressWarnings("unchecked")
            Optional<Multiplicity> v = (Optional<Multiplicity>) kept;
            return v;
        }
        Optional<Multiplicity> v = multiplicity(h, f);
        ReadCache.put(h, feature, epoch, v);
        return v;
    }

    // ---- writes ----

    static void setInteger(int h, int value, IntSet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        f.set(h, value);
        c.check(before, h);
    }

    static void setFlag(int h, boolean value, FlagSet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        f.set(h, value);
        c.check(before, h);
    }

    static void setText(int h, String value, TextSet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        f.set(h, value);
        c.check(before, h);
    }

    static void setReal(int h, double value, RealSet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        f.set(h, value);
        c.check(before, h);
    }

    static void setCharacter(int h, char value, CharSet f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        f.set(h, value);
        c.check(before, h);
    }

    static void setReference(int h, Element value, IntSet f) {
        Objects.requireNonNull(value, "value (clear the reference instead)");
        setInteger(h, value.handle(), f);
    }

    static void run(int h, Run f) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        f.run(h);
        c.check(before, h);
    }

    /** Rewrites the element's multiplicity record, or gives it a new one in extent 0. */
    static void setMultiplicity(int h, Multiplicity m, IntGet get, IntSet set) {
        Objects.requireNonNull(m, "value");
        int record = integer(h, get);
        if (record == 0) {
            setInteger(h, multiplicityRecord(0, m), set);
            return;
        }
        writeMultiplicity(record, m);
    }

    static int multiplicityRecord(int extent, Multiplicity m) {
        if (m == null) {
            return 0;
        }
        int record = created(integer(extent, com.orvo.Model.MultiplicityType::xinitModelMultiplicityType), "a MultiplicityType");
        writeMultiplicity(record, m);
        return record;
    }

    private static void writeMultiplicity(int record, Multiplicity m) {
        run(record, r -> com.orvo.Model.MultiplicityType.xModelMultiplicityType_construct(
                r, m.lower(), m.upper(), m.isOrdered(), m.isUnique()));
    }

    /** Counts a write made by other means than the methods above (delete, drop). */
    static void wrote() {
        Rejections.counter().writes++;
    }

    static int handleOf(Element e) {
        return e == null ? 0 : e.handle();
    }

    /** A new handle from init; 0 is a failure even where rejections are not counted. */
    static int created(int h, String what) {
        if (h == 0) {
            throw Rejections.failed("creating " + what);
        }
        return h;
    }

    // ---- collections and query results ----

    /** The item at an index of a collection, 0 past the end. */
    static int lookupAt(int collection, int index, int code) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        int v = com.orvo.Model.ModelList.xModelList_lookupAt(collection, index, code);
        c.check(before, collection);
        return v;
    }

    /** A new list collection of the elements, for a construct that copies it; 0 for none. */
    static int collectionOf(List<? extends Element> elements, int code) {
        if (elements == null || elements.isEmpty()) {
            return 0;
        }
        StringBuilder text = new StringBuilder();
        for (Element e : elements) {
            text.append(Objects.requireNonNull(e, "element").handle()).append(' ');
        }
        String handles = text.toString();
        return created(integer(0, x -> com.orvo.Model.ModelList.xModelList_init(0, 0, handles, false, code)), "a list");
    }

    /** Deletes what a refused creation made, where the library can delete. */
    static void discard(int h) {
        if (h != 0 && Companion.has(Companion.DELETE)) {
            Companion.delete(h);
        }
    }

    static void releaseQuietly(int collection) {
        if (collection != 0 && Companion.has(Companion.RELEASE)) {
            Companion.release(collection);
        }
    }

    /** The items of a query result as an immutable list; the result is released. */
    static <T extends Element> List<T> query(int h, IntGet f, Class<T> type) {
        int collection = integer(h, f);
        if (collection == 0) {
            if (!Rejections.COUNTED) {
                throw Rejections.failed("the query");
            }
            return List.of();
        }
        return itemsAndRelease(collection, type);
    }

    /** Which elements' write stamps keep a kept answer current (the description's {@code kept}). */
    enum Kept { SELF, SELF_AND_RESULT, SELF_AND_SUPERTYPES }

    /** A query answering a collection, kept by the read cache while the elements it depends on stay unwritten. */
    static <T extends Element> List<T> keptQuery(int h, int operation, Kept kept, IntGet f, Class<T> type) {
        long epoch = ReadCache.epoch();
        Object answer = ReadCache.answer(h, operation, null, epoch);
        if (answer != null) {
            @SuppressWarnings("unchecked")
            List<T> v = (List<T>) answer;
            return v;
        }
        List<T> v = query(h, f, type);
        if (epoch != ReadCache.OFF) {
            ReadCache.putAnswer(h, operation, null, epoch, v, dependencies(h, kept, v));
        }
        return v;
    }

    /**
     * A lookup by a text answering one element or none, kept as {@link #keptQuery} keeps its answer. A lookup
     * by name in a namespace (kept by the namespace alone) is answered, once it has been asked often enough
     * while the namespace stayed unwritten, from a map of all its contents by name.
     */
    static <T extends Element> Optional<T> keptLookup(int h, int operation, Kept kept, String name, IntGet f,
            Class<T> type) {
        long epoch = ReadCache.epoch();
        // "" is left to the repository: the map cannot tell an empty name from none.
        if (kept == Kept.SELF && epoch != ReadCache.OFF && name != null && !name.isEmpty()) {
            Object byName = ReadCache.answer(h, operation, null, epoch);
            if (byName instanceof ContentsByName map) {
                return map.lookup(name, type);
            }
            int asked = byName instanceof Integer n ? n + 1 : 1;
            if (asked >= ContentsByName.threshold(h)) {
                ContentsByName map = ContentsByName.of(h);
                ReadCache.putAnswer(h, operation, null, epoch, map, new int[] {h});
                return map.lookup(name, type);
            }
            ReadCache.putAnswer(h, operation, null, epoch, asked, new int[] {h});
        }
        Object answer = ReadCache.answer(h, operation, name, epoch);
        if (answer != null) {
            @SuppressWarnings("unchecked")
            Optional<T> v = (Optional<T>) answer;
            return v;
        }
        Optional<T> v = reference(h, f, type);
        if (epoch != ReadCache.OFF) {
            ReadCache.putAnswer(h, operation, name, epoch, v, dependencies(h, kept, List.of()));
        }
        return v;
    }

    /**
     * The contents of a namespace by name, as lookupElement answers: of several of one name, the one of the
     * lowest handle. Made only after a namespace was asked by name about a quarter as many times as it has
     * contents (at least 8) with no write to it between, so that making it costs at most a few times the
     * lookups it replaces even where the namespace keeps changing.
     */
    private static final class ContentsByName {
        private final java.util.HashMap<String, Element> byName;

        private ContentsByName(java.util.HashMap<String, Element> byName) {
            this.byName = byName;
        }

        static int threshold(int namespace) {
            return Math.max(8, ((Namespace) Elements.wrap(namespace)).getContents().size() / 4);
        }

        static ContentsByName of(int namespace) {
            List<ModelElement> contents = ((Namespace) Elements.wrap(namespace)).getContents();
            java.util.HashMap<String, Element> map = new java.util.HashMap<>(contents.size() * 2);
            for (ModelElement e : contents) {
                map.merge(e.getName(), e, (a, b) -> a.handle() < b.handle() ? a : b);
            }
            return new ContentsByName(map);
        }

        <T extends Element> Optional<T> lookup(String name, Class<T> type) {
            Element e = name == null ? null : byName.get(name);
            return e == null ? Optional.empty() : Optional.of(type.cast(e));
        }
    }

    private static int[] dependencies(int h, Kept kept, List<? extends Element> answer) {
        List<? extends Element> others = switch (kept) {
            case SELF -> List.of();
            case SELF_AND_RESULT -> answer;
            case SELF_AND_SUPERTYPES -> ((GeneralizableElement) Elements.wrap(h)).allSupertypes();
        };
        int[] out = new int[others.size() + 1];
        out[0] = h;
        for (int i = 0; i < others.size(); i++) {
            out[i + 1] = others.get(i).handle();
        }
        return out;
    }

    static <T extends Element> List<T> itemsAndRelease(int collection, Class<T> type) {
        try {
            return items(collection, type);
        } finally {
            releaseQuietly(collection);
        }
    }

    static <T extends Element> List<T> items(int collection, Class<T> type) {
        int code = Elements.readCode(type);
        List<T> out = new ArrayList<>();
        for (int i = 0;; i++) {
            int e = lookupAt(collection, i, code);
            if (e == 0) {
                return Collections.unmodifiableList(out);
            }
            Element w = Elements.wrap(e);
            if (type.isInstance(w)) {
                out.add(type.cast(w));
            }
        }
    }

    /**
     * Runs a call that takes dependency kinds: the kinds go as DependencyKindSet
     * records in a list, both made for the call and given back after it.
     */
    static <R> R withDependencyKinds(Set<DependencyKind> kinds, java.util.function.IntFunction<R> call) {
        Objects.requireNonNull(kinds, "kinds");
        List<Element> records = new ArrayList<>();
        int list = 0;
        try {
            for (DependencyKind k : kinds) {
                int r = created(integer(0, com.orvo.Model.DependencyKindSet::xinitModelDependencyKindSet),
                        "a DependencyKindSet");
                records.add(Elements.remember(r, ElementType.DEPENDENCY_KIND_SET));
                setText(r, k.text(), com.orvo.Model.DependencyKindSet::xModelDependencyKindSet_set_kind);
            }
            list = collectionOf(records, ElementType.DEPENDENCY_KIND_SET.code());
            return call.apply(list);
        } finally {
            releaseQuietly(list);
            if (Companion.has(Companion.DELETE)) {
                for (Element r : records) {
                    Companion.delete(r.handle());
                }
            }
        }
    }
}
