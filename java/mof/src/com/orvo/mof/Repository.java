package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Optional;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The entry to the model repository of this process: its extents and the
 * extensions it gives. There is one; get it with {@link #get()}.
 *
 * <pre>{@code
 * Repository repository = Repository.get();
 * Extent uml = repository.createExtent("uml");
 * List<MofPackage> packages = uml.load(Path.of("uml.xmi"));
 * }</pre>
 */
public final class Repository {
    private static final Repository INSTANCE = new Repository();

    private final Map<Integer, Extent> extents = new ConcurrentHashMap<>();
    /** The model extents this API made or was asked for, by number. */
    private final Map<Integer, ModelExtent> modelExtents = new ConcurrentHashMap<>();
    private int nextId = 1;

    private Repository() {}

    /**
     * The repository, its native libraries loaded.
     *
     * @return the repository
     */
    public static Repository get() {
        return INSTANCE;
    }

    /**
     * Creates an extent of the name: an unused extent number.
     *
     * @param name a name for the extent, unique among the extents this API created
     * @return the new extent
     * @throws IllegalArgumentException when an extent has that name already
     */
    public synchronized Extent createExtent(String name) {
        Objects.requireNonNull(name, "name");
        if (extent(name).isPresent()) {
            throw new IllegalArgumentException("an extent is named '" + name + "' already");
        }
        // above every extent in use, also those used through the raw natives
        nextId = Math.max(nextId, 1);
        for (int used : usedIds()) {
            nextId = Math.max(nextId, used + 1);
        }
        Extent e = new Extent(nextId++, name);
        extents.put(e.id(), e);
        return e;
    }

    /**
     * The extent of a number, for elements made through the raw natives.
     *
     * @param id the extent number, 0 or above
     * @return the extent, named as created or {@code "extent <id>"}
     */
    public Extent extent(int id) {
        if (id < 0) {
            throw new IllegalArgumentException("negative extent " + id);
        }
        return extents.computeIfAbsent(id, n -> new Extent(n, "extent " + n));
    }

    /**
     * The extent of a name.
     *
     * @param name the name
     * @return the extent, empty when none has the name
     */
    public Optional<Extent> extent(String name) {
        Objects.requireNonNull(name, "name");
        return extents.values().stream().filter(e -> e.name().equals(name)).findFirst();
    }

    /**
     * The extents: those that hold elements and those created by this API, in number order.
     *
     * @return an immutable list
     */
    public List<Extent> extents() {
        List<Extent> out = new ArrayList<>();
        Set<Integer> ids = new TreeSet<>(extents.keySet());
        for (int id : usedIds()) {
            ids.add(id);
        }
        for (int id : ids) {
            out.add(extent(id));
        }
        return Collections.unmodifiableList(out);
    }

    private static int[] usedIds() {
        if (!Companion.has(Companion.EXTENTS)) {
            return new int[0];
        }
        int[] ids = Companion.extents();
        return ids == null ? new int[0] : ids;
    }

    /**
     * Drops an extent: everything in it is deleted and its memory reused; it is no longer listed.
     *
     * @param extent the extent
     * @return how many elements went
     * @throws IllegalStateException when the extent was dropped already
     * @throws UnsupportedOperationException when the model interface library cannot drop extents
     */
    public synchronized int drop(Extent extent) {
        Objects.requireNonNull(extent, "extent");
        if (extent.isDropped()) {
            throw new IllegalStateException("Extent " + extent.id() + " '" + extent.name() + "' was dropped already");
        }
        if (!Companion.has(Companion.DROP_EXTENT)) {
            throw new UnsupportedOperationException("drop: " + Companion.missing(Companion.DROP_EXTENT));
        }
        int n = Access.integer(extent.id(), Companion::dropExtent);
        if (n < 0) {
            throw Rejections.rejected(extent.id());
        }
        extents.remove(extent.id(), extent);
        extent.markDropped();
        Access.wrote();
        return n;
    }

    /**
     * Instantiates a metamodel: a new model extent whose objects are
     * instances of the classes of the packages (and of the packages they
     * contain, cluster and import). While the extent lives, the metamodel is
     * frozen: its elements refuse changes.
     *
     * @param packages the metamodel's outermost packages, e.g. what {@link Extent#load(java.nio.file.Path)} returned
     * @return the new extent
     * @throws IllegalArgumentException when no package is given
     * @throws RepositoryException when the repository refuses (a package that is not outermost)
     * @throws UnsupportedOperationException when the model interface library holds no models
     */
    public ModelExtent instantiate(List<MofPackage> packages) {
        ModelExtent made = ModelExtent.instantiate(Objects.requireNonNull(packages, "packages"));
        modelExtents.put(made.id(), made);
        return made;
    }

    /**
     * The model extent of a number, for one made through the C functions or the raw natives.
     *
     * @param id the extent's number, below 0
     * @return the extent, the same object {@link #instantiate(List)} gave for it
     * @throws IllegalArgumentException for a number 0 or above (a MOF extent: see {@link #extent(int)})
     * @throws RepositoryException when no model extent has the number
     */
    public ModelExtent modelExtent(int id) {
        if (id >= 0) {
            throw new IllegalArgumentException("extent " + id + " is a MOF extent, not a model extent: see extent(int)");
        }
        ModelExtent known = modelExtents.get(id);
        if (known != null && !known.isDropped()) {
            return known;
        }
        int[] handles = ModelCalls.readObject(() -> ModelNatives.extentPackages(id), () -> "model extent " + id);
        if (handles == null) {
            throw ModelCalls.refused("model extent " + id);
        }
        List<MofPackage> packages = new ArrayList<>();
        for (int h : handles) {
            packages.add(element(h, MofPackage.class));
        }
        ModelExtent found = new ModelExtent(id, packages);
        ModelExtent raced = modelExtents.putIfAbsent(id, found);
        return raced == null || raced.isDropped() ? found : raced;
    }

    /**
     * Reads a metamodel file (XMI of the MOF 1.3 or MOF 1.4 Model) into a new
     * extent and instantiates its outermost packages, as {@link #instantiate(List)}.
     *
     * @param metamodel the metamodel's file, e.g. {@code uml-1.4-metamodel.xmi}
     * @return the new model extent, empty: fill it with {@link ModelExtent#load} or {@link ModelExtent#create}
     * @throws XmiException when the metamodel file is refused
     */
    public ModelExtent instantiate(java.nio.file.Path metamodel) throws XmiException {
        Objects.requireNonNull(metamodel, "metamodel");
        Extent extent;
        synchronized (this) {
            String name = metamodel.toString();
            for (int n = 2; extent(name).isPresent(); n++) {
                name = metamodel + " (" + n + ")";
            }
            extent = createExtent(name);
        }
        return instantiate(extent.load(metamodel));
    }

    /**
     * Instantiates a metamodel, as {@link #instantiate(List)}.
     *
     * @param packages the metamodel's outermost packages
     * @return the new extent
     */
    public ModelExtent instantiate(MofPackage... packages) {
        return instantiate(List.of(packages));
    }

    /**
     * The wrapper of a handle of the raw natives.
     *
     * @param handle an element's handle
     * @return its wrapper, of its own type
     * @throws RepositoryException when the handle names no element: never issued, a collection's, or deleted
     */
    public Element element(int handle) {
        return Elements.wrapExisting(handle);
    }

    /**
     * The wrapper of a handle of the raw natives, of the type expected.
     *
     * @param <T> the Java type
     * @param handle an element's handle
     * @param type the Java interface expected, e.g. {@code MofClass.class}
     * @return its wrapper
     * @throws RepositoryException when the handle names no element (never issued, a collection's, or
     *         deleted), or one of another type
     */
    public <T extends Element> T element(int handle, Class<T> type) {
        Objects.requireNonNull(type, "type");
        Element e = Elements.wrapExisting(handle);
        if (!type.isInstance(e)) {
            throw new RepositoryException("handle " + handle + " names " + Reasons.describe(handle) + ", "
                    + Reasons.article(e.elementType().mofName()) + ", not " + Reasons.article(ElementType.of(type).mofName()));
        }
        return type.cast(e);
    }

    /**
     * Frees a collection made through the raw natives (a query result, a copy, ...).
     *
     * @param collection the collection's handle
     * @throws RepositoryException when refused (a feature's live collection, an unknown handle)
     * @throws UnsupportedOperationException when the model interface library gives no release
     */
    public void release(int collection) {
        if (!Companion.has(Companion.RELEASE)) {
            throw new UnsupportedOperationException("release: " + Companion.missing(Companion.RELEASE));
        }
        if (Access.integer(collection, Companion::release) == 0) {
            throw Rejections.rejected(collection);
        }
    }

    /**
     * The repository's union of two groups of elements: the first's, then the second's not among them.
     *
     * @param <T> the Java type
     * @param type the Java interface of the elements, e.g. {@code MofClass.class}
     * @param first the first group
     * @param second the second group
     * @return an immutable list; the repository's collections are released
     * @throws RepositoryException when the repository rejects a collection
     */
    public <T extends Element> List<T> union(Class<T> type, java.util.Collection<? extends T> first,
            java.util.Collection<? extends T> second) {
        return combine(type, first, second, com.orvo.Model.ModelSet::xModelSet_getUnion);
    }

    /**
     * The repository's intersection of two groups of elements: the first's found in the second, in the first's order.
     *
     * @param <T> the Java type
     * @param type the Java interface of the elements
     * @param first the first group
     * @param second the second group
     * @return an immutable list; the repository's collections are released
     * @throws RepositoryException when the repository rejects a collection
     */
    public <T extends Element> List<T> intersection(Class<T> type, java.util.Collection<? extends T> first,
            java.util.Collection<? extends T> second) {
        return combine(type, first, second, com.orvo.Model.ModelSet::xModelSet_getIntersection);
    }

    private interface SetOperation {
        int combine(int first, int second, int code);
    }

    private static <T extends Element> List<T> combine(Class<T> type, java.util.Collection<? extends T> first,
            java.util.Collection<? extends T> second, SetOperation operation) {
        Objects.requireNonNull(type, "type");
        Objects.requireNonNull(first, "first");
        Objects.requireNonNull(second, "second");
        int code = Elements.readCode(type);
        int a = setOf(first, code);
        try {
            int b = setOf(second, code);
            try {
                return Access.query(a, x -> operation.combine(x, b, code), type);
            } finally {
                Access.releaseQuietly(b);
            }
        } finally {
            Access.releaseQuietly(a);
        }
    }

    private static int setOf(java.util.Collection<? extends Element> elements, int code) {
        StringBuilder text = new StringBuilder();
        for (Element e : elements) {
            text.append(Objects.requireNonNull(e, "element").handle()).append(' ');
        }
        String handles = text.toString();
        return Access.created(Access.integer(0, x -> com.orvo.Model.ModelSet.xModelSet_init(0, 0, handles, code)),
                "a set");
    }

    /**
     * Deletes an element with its contents; 0 for one deleted already (by an
     * earlier delete, or with its container), so that a group of elements can
     * be deleted in any order.
     */
    static int deleteElement(int handle, ElementType type) {
        if (!Companion.has(Companion.DELETE)) {
            throw new UnsupportedOperationException("delete: " + Companion.missing(Companion.DELETE));
        }
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        int n = Companion.delete(handle);
        if (n == 0 || c.get() != before) {
            // the reason is read before the cast below, which would replace it
            RepositoryException refused = Rejections.rejected(handle);
            if (!Reasons.exists(handle, type.code())) {
                return 0;
            }
            throw refused;
        }
        return n;
    }

    /**
     * The repository's write epoch: a count every carried-out write advances; a value read while it
     * stayed the same is still current. Read without a JNI call.
     *
     * @return the epoch
     * @throws UnsupportedOperationException when the model interface library gives none
     */
    public long writeEpoch() {
        return ReadCache.writeEpoch();
    }

    /**
     * Turns the read cache on or off. With it on (the default, unless the
     * system property {@code com.orvo.mof.cache} is {@code false}), the getters
     * of single-valued features and the sizes and walks of views answer from
     * values kept in the Java heap while the write epoch stays where it was
     * when they were read; every carried-out write, through this API or the
     * raw natives, makes them stale at once, so the answers are the same either
     * way. The switch is for measuring what the cache saves. Turning it off
     * lets go of every value kept.
     *
     * @param on whether to cache
     * @throws UnsupportedOperationException to turn it on when the model interface library gives no write epoch
     */
    public void setCaching(boolean on) {
        ReadCache.setEnabled(on);
    }

    /**
     * Whether reads go through the read cache (see {@link #setCaching(boolean)}).
     *
     * @return true when caching; always false without a write epoch
     */
    public boolean isCaching() {
        return ReadCache.isEnabled();
    }

    /**
     * The names of the repository extensions the model interface library gives, e.g.
     * {@code ModelRepository_delete} or {@code ModelRepository_readModel}; without them the API still
     * works, with fewer operations.
     *
     * @return an immutable set
     */
    public Set<String> extensions() {
        Set<String> out = new TreeSet<>();
        for (int i = 0; i < Companion.NAMES.length; i++) {
            if (Companion.has(1 << i)) {
                out.add(Companion.NAMES[i]);
            }
        }
        out.addAll(List.of(ModelNatives.present()));
        return Collections.unmodifiableSet(out);
    }
}
