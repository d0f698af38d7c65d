package com.orvo.mof;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Objects;
import java.util.Optional;
import java.util.Set;

/**
 * An extent of the repository: a numbered set of elements, created in it,
 * loaded into it, found in it and dropped with it. Get one from
 * {@link Repository#createExtent(String)}.
 *
 * <p>Once dropped ({@link Repository#drop(Extent)}), an extent raises
 * {@link IllegalStateException} on every use; only {@link #id()},
 * {@link #name()}, {@link #isDropped()}, {@code equals}, {@code hashCode} and
 * {@code toString} still answer.
 */
public final class Extent extends ExtentCreation {
    private final int id;
    private final String name;
    /** Set by {@link Repository#drop(Extent)}: a dropped extent raises on every use. */
    private volatile boolean dropped;

    Extent(int id, String name) {
        this.id = id;
        this.name = name;
    }

    /** Marks this extent dropped. */
    void markDropped() {
        dropped = true;
    }

    /**
     * Whether this extent was dropped ({@link Repository#drop(Extent)}); a dropped extent raises
     * {@link IllegalStateException} on every use but {@link #id()}, {@link #name()}, {@code equals},
     * {@code hashCode} and {@code toString}.
     *
     * @return true once dropped
     */
    public boolean isDropped() {
        return dropped;
    }

    /** This extent, checked not dropped. */
    private Extent live() {
        if (dropped) {
            throw new IllegalStateException("Extent " + id + " '" + name + "' was dropped, with everything in it: create a new extent");
        }
        return this;
    }

    /**
     * The extent's number in the repository.
     *
     * @return the number
     */
    @Override
    public int id() {
        return id;
    }

    /**
     * The extent's name, given when it was created.
     *
     * @return the name
     */
    public String name() {
        return name;
    }

    @Override
    ExtentCreation usable() {
        return live();
    }

    @Override
    <T extends Element> T newElement(Class<T> type) {
        return create(type);
    }

    /**
     * Creates an element of a concrete type, holding no values yet.
     *
     * @param <T> the Java type
     * @param type the Java interface of a concrete type, e.g. {@code MofClass.class}
     * @return the new element
     * @throws IllegalArgumentException for an abstract type
     * @throws IllegalStateException when this extent was dropped
     * @throws RepositoryException when the repository refuses
     */
    public <T extends Element> T create(Class<T> type) {
        live();
        Objects.requireNonNull(type, "type");
        ElementType t = ElementType.of(type);
        if (t.isAbstract()) {
            throw new IllegalArgumentException(t.mofName() + " is abstract: create one of its subtypes");
        }
        int h = Access.created(Access.integer(id, Wrappers.INIT[t.ordinal()]), "a " + t.mofName());
        return type.cast(Elements.remember(h, t));
    }

    /**
     * All instances of a type in this extent, subtypes included, in handle order.
     *
     * @param <T> the Java type
     * @param type the Java interface, e.g. {@code MofClass.class}
     * @return an immutable list
     * @throws RepositoryException when the repository rejects the query
     */
    public <T extends Element> List<T> allOf(Class<T> type) {
        live();
        Objects.requireNonNull(type, "type");
        ElementType t = ElementType.of(type);
        Access.Query all = Wrappers.FIND_ALL[t.ordinal()];
        return Access.query(id, x -> all.run(x, true), type);
    }

    /**
     * All instances of a type in this extent, subtypes included.
     *
     * @param type the element type
     * @return an immutable list
     * @throws RepositoryException when the repository rejects the query
     */
    public List<? extends Element> allOf(ElementType type) {
        Objects.requireNonNull(type, "type");
        return allOf(type.javaType());
    }

    /**
     * The instances of a type (subtypes included) whose text attribute holds the value.
     *
     * @param <T> the Java type
     * @param type the Java interface, e.g. {@code MofClass.class}
     * @param feature a text attribute of the type, e.g. {@code "name"}
     * @param value the value
     * @return an immutable list, in handle order
     * @throws RepositoryException for a feature the type does not have, or one holding another kind of value
     *         (before the repository is asked, the attributes it has named), or when the repository rejects the query
     */
    public <T extends Element> List<T> find(Class<T> type, String feature, String value) {
        Objects.requireNonNull(value, "value");
        return find(type, feature, String.class, Wrappers.FIND_STRING, (f, x) -> f.find(x, feature, value, true));
    }

    /**
     * The instances of a type (subtypes included) whose int or code attribute holds the value.
     *
     * @param <T> the Java type
     * @param type the Java interface
     * @param feature an int attribute of the type, e.g. {@code "visibility"}
     * @param value the value (an enumeration's {@code code()})
     * @return an immutable list, in handle order
     * @throws RepositoryException for a feature the type does not have, or one holding another kind of value
     *         (before the repository is asked, the attributes it has named), or when the repository rejects the query
     */
    public <T extends Element> List<T> find(Class<T> type, String feature, int value) {
        return find(type, feature, Integer.class, Wrappers.FIND_INTEGER, (f, x) -> f.find(x, feature, value, true));
    }

    /**
     * The instances of a type (subtypes included) whose flag attribute holds the value.
     *
     * @param <T> the Java type
     * @param type the Java interface
     * @param feature a flag attribute of the type, e.g. {@code "isAbstract"}
     * @param value the value
     * @return an immutable list, in handle order
     * @throws RepositoryException for a feature the type does not have, or one holding another kind of value
     *         (before the repository is asked, the attributes it has named), or when the repository rejects the query
     */
    public <T extends Element> List<T> find(Class<T> type, String feature, boolean value) {
        return find(type, feature, Boolean.class, Wrappers.FIND_BOOLEAN, (f, x) -> f.find(x, feature, value, true));
    }

    /**
     * The instances of a type (subtypes included) whose real attribute holds the value.
     *
     * @param <T> the Java type
     * @param type the Java interface
     * @param feature a real attribute of the type
     * @param value the value
     * @return an immutable list, in handle order
     * @throws RepositoryException for a feature the type does not have, or one holding another kind of value
     *         (before the repository is asked, the attributes it has named), or when the repository rejects the query
     */
    public <T extends Element> List<T> find(Class<T> type, String feature, double value) {
        return find(type, feature, Double.class, Wrappers.FIND_REAL, (f, x) -> f.find(x, feature, value, true));
    }

    private interface Call<F> {
        int run(F find, int extent);
    }

    /** The find of the type or, when it has none of that kind, of its nearest supertype, filtered. */
    private <T extends Element, F> List<T> find(Class<T> type, String feature, Class<?> valueType, F[] table,
            Call<F> call) {
        live();
        Objects.requireNonNull(type, "type");
        Objects.requireNonNull(feature, "feature");
        ElementType t = ElementType.of(type);
        checkFindable(t, feature, valueType);
        List<ElementType> level = List.of(t);
        while (!level.isEmpty()) {
            List<ElementType> next = new ArrayList<>();
            for (ElementType candidate : level) {
                F f = table[candidate.ordinal()];
                if (f != null) {
                    return Access.query(id, x -> call.run(f, x), type);
                }
                next.addAll(candidate.supertypes());
            }
            level = next;
        }
        throw new RepositoryException(t.mofName() + " has no attribute of that kind to find by: '" + feature + "'");
    }

    /**
     * Refuses, before the repository is asked, a find by a feature the type
     * does not have (naming the attributes it has, as the reflective get
     * does) or by a value of another kind than the attribute's. Raised as
     * the repository's refusal it replaces, as finds always have.
     */
    private static void checkFindable(ElementType t, String feature, Class<?> valueType) {
        List<String> attributes = new ArrayList<>();
        MetaFeature found = null;
        for (MetaFeature f : MetaClass.of(t).features()) {
            if (f.kind() == MetaFeature.Kind.ATTRIBUTE || f.kind() == MetaFeature.Kind.DERIVED) {
                attributes.add(f.name());
            }
            if (f.name().equals(feature)) {
                found = f;
            }
        }
        if (found == null || !attributes.contains(feature)) {
            throw new RepositoryException("cannot find " + t.mofName() + " elements by '" + feature + "': "
                    + t.mofName() + " has no attribute '" + feature + "'" + (found == null ? "" : " (it is a "
                    + found.kind().name().toLowerCase(java.util.Locale.ROOT).replace('_', '-') + " feature)")
                    + "; its attributes are " + String.join(", ", attributes));
        }
        Class<?> held = found.valueType();
        // an enumeration is found by its code; a flag the repository holds as an int (StringNode.isWide) by 0 or 1
        boolean fits = held == valueType || (valueType == Integer.class && (held.isEnum() || held == Boolean.class));
        if (!fits) {
            throw new RepositoryException("cannot find " + t.mofName() + " elements by " + feature + " with a "
                    + valueType.getSimpleName() + ": " + feature + " of " + found.declaredBy().mofName() + " holds a "
                    + held.getSimpleName() + (held.isEnum() ? " (find it by the literal's code())" : ""));
        }
    }

    /**
     * The model element of that name in this extent (the lowest handle if several bear it).
     *
     * @param name the name
     * @return the element, empty when none bears the name
     * @throws RepositoryException when the repository rejects the query
     */
    public Optional<ModelElement> findByName(String name) {
        live();
        Objects.requireNonNull(name, "name");
        return Access.reference(id, x -> com.orvo.Model.ModelElement.xModelModelElement_find_name(x, name),
                ModelElement.class);
    }

    /**
     * The outermost packages of this extent (packages without a container), in handle order.
     *
     * @return an immutable list
     */
    public List<MofPackage> packages() {
        List<MofPackage> out = new ArrayList<>();
        for (MofPackage p : allOf(MofPackage.class)) {
            if (p.getContainer().isEmpty()) {
                out.add(p);
            }
        }
        return Collections.unmodifiableList(out);
    }

    /**
     * The element a qualified name names, from an outermost package of this extent down, e.g.
     * {@code "Data_Types::Multiplicity"}.
     *
     * @param qualifiedName the names joined with {@code ::}
     * @return the element, empty when the name names none
     */
    public Optional<ModelElement> resolve(String qualifiedName) {
        live();
        Objects.requireNonNull(qualifiedName, "qualifiedName");
        int sep = qualifiedName.indexOf("::");
        String first = sep < 0 ? qualifiedName : qualifiedName.substring(0, sep);
        for (ModelElement top : find(ModelElement.class, "name", first)) {
            if (top.getContainer().isPresent()) {
                continue;
            }
            if (sep < 0) {
                return Optional.of(top);
            }
            if (top instanceof Namespace) {
                Optional<ModelElement> found = ((Namespace) top).resolveQualifiedName(qualifiedName.substring(sep + 2));
                if (found.isPresent()) {
                    return found;
                }
            }
        }
        return Optional.empty();
    }

    /**
     * The element a qualified name names, of the type expected: {@code resolve("Core::Attribute", MofClass.class)}.
     *
     * @param <T> the Java type
     * @param qualifiedName the names joined with {@code ::}
     * @param type the Java interface expected, e.g. {@code MofClass.class}
     * @return the element, empty when the name names none
     * @throws IllegalArgumentException when the name names an element of another type
     */
    public <T extends ModelElement> Optional<T> resolve(String qualifiedName, Class<T> type) {
        Objects.requireNonNull(type, "type");
        Optional<ModelElement> found = resolve(qualifiedName);
        if (found.isPresent() && !type.isInstance(found.get())) {
            throw new IllegalArgumentException(qualifiedName + " is " + Reasons.article(found.get().elementType().mofName())
                    + ", not " + Reasons.article(ElementType.of(type).mofName()));
        }
        return found.map(type::cast);
    }

    /**
     * Reads a metamodel file into this extent, in the format its content shows: XMI 1.x of the MOF 1.3 or
     * the MOF 1.4 Model (root {@code <XMI>}; the MOF 1.4 file's elements become their MOF 1.3 counterparts;
     * docs/xmi.md), or Ecore (root {@code ecore:EPackage}, or an XMI 2 root declaring Ecore's namespace;
     * docs/ecore.md). A file that is neither is refused with a reason saying what it is.
     *
     * @param file the file
     * @return the outermost packages the file held: in file order where the library can delete, else in
     *         handle order; with them the warnings of the read ({@link LoadResult#warnings()}: what was read
     *         past or mapped with a loss, with its line)
     * @throws XmiException with the code, and the line and column of the fault, when the file cannot be read;
     *         nothing is created then
     */
    public LoadResult load(Path file) throws XmiException {
        Objects.requireNonNull(file, "file");
        Optional<FormatSniffer.Verdict> verdict = FormatSniffer.sniff(file);
        if (verdict.isPresent() && verdict.get().format.isEmpty()) {
            throw new XmiException(-6, "load: '" + file + "' is " + verdict.get().what + "; " + FormatSniffer.ACCEPTED);
        }
        return load(file, verdict.flatMap(v -> v.format).orElse(Format.byName(file)));
    }

    /**
     * Reads a metamodel file in the format given into this extent.
     *
     * @param file the file
     * @param format its format
     * @return the outermost packages the file held (read from Ecore: in handle order), and the read's warnings
     * @throws XmiException with the code and reason when the file cannot be read; nothing is created then
     */
    public LoadResult load(Path file, Format format) throws XmiException {
        Objects.requireNonNull(format, "format");
        return format == Format.ECORE ? loadEcore(file) : loadXmi(file);
    }

    private LoadResult loadEcore(Path file) throws XmiException {
        live();
        String path = Objects.requireNonNull(file, "file").toString();
        if (!Companion.has(Companion.READ_ECORE)) {
            throw new UnsupportedOperationException("load: " + Companion.missing(Companion.READ_ECORE));
        }
        Set<MofPackage> before = new HashSet<>(packages());
        Rejections.Counter c = Rejections.counter();
        int count = c.get();
        int result = Companion.readEcore(path, id);
        if (result < 0 || c.get() != count) {
            throw xmiFailure(result);
        }
        List<String> warnings = lastWarnings();
        List<MofPackage> out = new ArrayList<>();
        for (MofPackage p : packages()) {
            if (!before.contains(p)) {
                out.add(p);
            }
        }
        out.sort(java.util.Comparator.comparingInt(MofPackage::handle));
        return new LoadResult(out, warnings);
    }

    private LoadResult loadXmi(Path file) throws XmiException {
        live();
        String path = Objects.requireNonNull(file, "file").toString();
        if (Companion.has(Companion.DELETE)) {
            // Read into a package made for it, whose contents then hold the
            // outermost elements in file order; they leave it, it goes.
            MofPackage holder = create(MofPackage.class);
            try {
                List<String> warnings = internalize(holder.handle(), path);
                List<MofPackage> out = new ArrayList<>();
                for (ModelElement e : List.copyOf(holder.getContents())) {
                    e.clearContainer();
                    if (e instanceof MofPackage) {
                        out.add((MofPackage) e);
                    }
                }
                return new LoadResult(out, warnings);
            } finally {
                holder.delete();
            }
        }
        Set<MofPackage> before = new HashSet<>(packages());
        List<String> warnings = internalize(0, path);
        List<MofPackage> out = new ArrayList<>();
        for (MofPackage p : packages()) {
            if (!before.contains(p)) {
                out.add(p);
            }
        }
        return new LoadResult(out, warnings);
    }

    /** Reads the file into the namespace; returns the read's warnings, taken before any other call. */
    private List<String> internalize(int namespace, String path) throws XmiException {
        Rejections.Counter c = Rejections.counter();
        int count = c.get();
        int result = com.orvo.Model.Package.xModelPackage_internalize(namespace, path, id);
        if (result < 0 || c.get() != count) {
            throw xmiFailure(result);
        }
        return lastWarnings();
    }

    /** The calling thread's warnings of its last read, taken before any other call. */
    private static List<String> lastWarnings() {
        if (!Companion.has(Companion.LAST_WARNINGS)) {
            return List.of();
        }
        String text = Companion.lastWarnings();
        return text.isEmpty() ? List.of() : List.of(text.split("\n"));
    }

    /**
     * Writes a package, with everything it contains, as Ecore when the file's name ends in {@code .ecore},
     * else as XMI 1.1 of the MOF 1.3 Model.
     *
     * @param pkg the package
     * @param file the file, replaced if it exists
     * @throws XmiException with the code and reason when it cannot be written
     */
    public void save(MofPackage pkg, Path file) throws XmiException {
        save(pkg, file, Format.byName(Objects.requireNonNull(file, "file")));
    }

    /**
     * Writes a package, with everything it contains, in the format given. As Ecore, the outermost packages
     * its links reach are written too, each an EPackage of the file.
     *
     * @param pkg the package
     * @param file the file, replaced if it exists
     * @param format the format
     * @throws XmiException with the code and reason when it cannot be written
     */
    public void save(MofPackage pkg, Path file, Format format) throws XmiException {
        live();
        Objects.requireNonNull(pkg, "pkg");
        Objects.requireNonNull(format, "format");
        String path = Objects.requireNonNull(file, "file").toString();
        if (format == Format.ECORE && !Companion.has(Companion.WRITE_ECORE)) {
            throw new UnsupportedOperationException("save: " + Companion.missing(Companion.WRITE_ECORE));
        }
        Rejections.Counter c = Rejections.counter();
        int count = c.get();
        int result = format == Format.ECORE ? Companion.writeEcore(pkg.handle(), path)
                : com.orvo.Model.Package.xModelPackage_externalize(pkg.handle(), path);
        if (result < 0 || c.get() != count) {
            throw xmiFailure(result);
        }
    }

    private static XmiException xmiFailure(int result) {
        // the interchange's own reason, which names the line and column
        RepositoryException r = Rejections.rejected(0);
        String reason = r.repositoryReason().isEmpty() ? r.getMessage() : r.repositoryReason();
        // The Ecore functions return -1 and give the code in the reason: "... (code -8)".
        java.util.regex.Matcher m = java.util.regex.Pattern.compile("\\(code (-\\d+)\\)$").matcher(reason);
        int code = m.find() ? Integer.parseInt(m.group(1)) : result < 0 ? result : -1;
        return new XmiException(code, reason);
    }

    /**
     * Checks the well-formedness rules over every element of this extent.
     *
     * @return the violations, empty when every rule holds
     * @throws UnsupportedOperationException when the model interface library gives no verify
     */
    public List<Violation> verify() {
        live();
        if (!Companion.has(Companion.VERIFY_EXTENT)) {
            throw new UnsupportedOperationException("verify: " + Companion.missing(Companion.VERIFY_EXTENT));
        }
        return Violation.read(Access.integer(id, Companion::verifyExtent));
    }

    /**
     * Starts an attribute: give its type and multiplicity, then add it to a class.
     *
     * @param name the attribute's name
     * @return the builder
     */
    public AttributeBuilder attribute(String name) {
        return new AttributeBuilder(live(), Objects.requireNonNull(name, "name"));
    }

    /**
     * Starts an association: give its two ends and the references exposing them, then add it to a package.
     *
     * @param name the association's name
     * @return the builder
     */
    public AssociationBuilder association(String name) {
        return new AssociationBuilder(live(), Objects.requireNonNull(name, "name"));
    }

    /**
     * Starts an operation: give its parameters, return type and exceptions, then add it to a class.
     *
     * @param name the operation's name
     * @return the builder
     */
    public OperationBuilder operation(String name) {
        return new OperationBuilder(live(), Objects.requireNonNull(name, "name"));
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof Extent && ((Extent) other).id == id;
    }

    @Override
    public int hashCode() {
        return id;
    }

    @Override
    public String toString() {
        return "Extent " + id + " '" + name + "'" + (dropped ? " (dropped)" : "");
    }
}
