package com.orvo.mof;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Optional;
import java.util.concurrent.ConcurrentHashMap;

/**
 * A model extent: the objects of a model of a metamodel the repository
 * holds, e.g. a UML model of the UML 1.4 metamodel or CWM metadata of the
 * CWM 1.1 metamodel. Made by {@link Repository#instantiate(List)} from the
 * metamodel's outermost packages; filled by {@link #create(MofClass)} and
 * {@link #load(Path, LoadOption...)}, written by {@link #save(Path)}.
 *
 * <pre>{@code
 * Extent uml = Repository.get().createExtent("UML 1.4");
 * ModelExtent model = Repository.get().instantiate(uml.load(Path.of("uml-1.4-metamodel.xmi")));
 * List<String> warnings = model.load(Path.of("model.xmi"));
 * for (ModelObject c : model.allOfClass("Core::Class", false)) {
 *     System.out.println(c.get("name").orElse("(unnamed)"));
 * }
 * }</pre>
 *
 * While the extent lives its metamodel is frozen: its elements refuse
 * changes. Once dropped ({@link #drop()}), the extent raises
 * {@link IllegalStateException} on every use but {@link #id()},
 * {@link #isDropped()}, {@code equals}, {@code hashCode} and {@code toString}.
 */
public final class ModelExtent {
    private final int id;
    private final List<MofPackage> packages;
    private volatile boolean dropped;
    /** The features of one class resolved so far by name. */
    private static final class ClassFeatures {
        final int cls;
        final Map<String, ModelFeature> byName = new ConcurrentHashMap<>();

        ClassFeatures(int cls) {
            this.cls = cls;
        }
    }

    /** Every class's resolved features, by class handle. */
    private final Map<Integer, ClassFeatures> classes = new ConcurrentHashMap<>();
    /**
     * The same, direct-mapped by class handle, so that the feature of a get
     * is found without boxing the handle: a slot holds whichever class was
     * asked for last (its fields are final: a thread sees it whole).
     */
    private final ClassFeatures[] recent = new ClassFeatures[256];
    /** Features resolved so far by their metamodel element, keyed by class handle and element handle. */
    private final Map<Long, ModelFeature> byElement = new ConcurrentHashMap<>();
    /** Every feature of a class, by class handle, once asked for. */
    private final Map<Integer, List<ModelFeature>> allFeatures = new ConcurrentHashMap<>();

    ModelExtent(int id, List<MofPackage> packages) {
        this.id = id;
        this.packages = List.copyOf(packages);
    }

    /** Instantiates the packages into a new model extent. */
    static ModelExtent instantiate(List<MofPackage> packages) {
        if (packages.isEmpty()) {
            throw new IllegalArgumentException("instantiate needs at least one package of a metamodel");
        }
        int[] handles = new int[packages.size()];
        for (int i = 0; i < handles.length; i++) {
            handles[i] = Objects.requireNonNull(packages.get(i), "package").handle();
        }
        int id = ModelCalls.write(() -> ModelNatives.instantiate(handles), () -> "instantiating " + packages);
        return new ModelExtent(id, packages);
    }

    ModelExtent live() {
        if (dropped) {
            throw new IllegalStateException(this + " was dropped, with every object in it");
        }
        return this;
    }

    /**
     * The extent's number in the repository: negative, never a MOF extent's.
     *
     * @return the number
     */
    public int id() {
        return id;
    }

    /**
     * The outermost packages of the metamodel this extent instantiates.
     *
     * @return an immutable list
     */
    public List<MofPackage> packages() {
        return packages;
    }

    /**
     * Whether {@link #drop()} was called.
     *
     * @return true once dropped
     */
    public boolean isDropped() {
        return dropped;
    }

    ModelObject wrap(int handle) {
        return new ModelObject(this, handle, 0);
    }

    // ---- the metamodel ----

    /**
     * The class of the metamodel of that qualified name.
     *
     * @param qualifiedName e.g. {@code "Core::Class"}, or with the outermost package, {@code "UML::Core::Class"}
     * @return the class; empty when the metamodel has none of that name
     */
    public Optional<MofClass> metaClass(String qualifiedName) {
        live();
        Objects.requireNonNull(qualifiedName, "qualifiedName");
        int c = ModelCalls.read(() -> ModelNatives.classNamed(id, qualifiedName), () -> "finding class " + qualifiedName);
        return c == 0 ? Optional.empty() : Optional.of(Repository.get().element(c, MofClass.class));
    }

    private MofClass classNamed(String qualifiedName) {
        return metaClass(qualifiedName).orElseThrow(() -> new IllegalArgumentException(
                "the metamodel " + packageNames() + " has no class '" + qualifiedName + "'"));
    }

    private String packageNames() {
        List<String> names = new ArrayList<>();
        for (MofPackage p : packages) {
            names.add(p.getName());
        }
        return String.join(", ", names);
    }

    private static String nameOf(int cls) {
        return Repository.get().element(cls, MofClass.class).getQualifiedName();
    }

    ModelFeature feature(int cls, String name) {
        ModelFeature f = lookup(cls, name);
        if (f == null) {
            throw new IllegalArgumentException(nameOf(cls) + " has no feature '" + name + "'");
        }
        return f;
    }

    Optional<ModelFeature> findFeature(int cls, String name) {
        return Optional.ofNullable(lookup(cls, name));
    }

    /** The feature of that name of the class; null when it has none. On the path of every get: makes nothing once resolved. */
    private ModelFeature lookup(int cls, String name) {
        live();
        int slot = (cls * 0x9E3779B9) >>> 24;
        ClassFeatures features = recent[slot];
        if (features == null || features.cls != cls) {
            features = classes.computeIfAbsent(cls, ClassFeatures::new);
            recent[slot] = features;
        }
        Map<String, ModelFeature> ofClass = features.byName;
        ModelFeature f = ofClass.get(name);
        if (f == null) {
            Rejections.Counter c = Rejections.counter();
            int before = c.get();
            int n = ModelNatives.featureNamed(id, cls, name);
            if (n < 0 || c.get() != before) {
                return null;
            }
            f = resolved(cls, name, n);
            ofClass.put(name, f);
        }
        return f;
    }

    ModelFeature feature(int cls, StructuralFeature element) {
        live();
        long key = ((long) cls << 32) | (element.handle() & 0xFFFFFFFFL);
        ModelFeature f = byElement.get(key);
        if (f == null) {
            int n = ModelCalls.read(() -> ModelNatives.featureOf(id, cls, element.handle()),
                    () -> element.getQualifiedName() + " is no feature of " + nameOf(cls));
            if (n < 0) {
                throw new IllegalArgumentException(element.getQualifiedName() + " is no feature of " + nameOf(cls));
            }
            f = resolved(cls, element.getName(), n);
            byElement.put(key, f);
        }
        return f;
    }

    private ModelFeature resolved(int cls, String name, int number) {
        int[] info = ModelCalls.readObject(() -> ModelNatives.featureInfo(id, number), () -> "feature " + name);
        return new ModelFeature(name, nameOf(cls), number, info);
    }

    /** The features of a class, own and inherited: its attributes and references, its supertypes' first. */
    List<ModelFeature> features(int cls) {
        return allFeatures.computeIfAbsent(cls, c -> {
            List<ModelFeature> out = new ArrayList<>();
            MofClass mc = Repository.get().element(c, MofClass.class);
            List<GeneralizableElement> lineage = new ArrayList<>(mc.allSupertypes());
            lineage.add(mc);
            for (GeneralizableElement g : lineage) {
                for (ModelElement e : g.getContents()) {
                    if (e instanceof StructuralFeature) {
                        findFeature(c, e.getName()).ifPresent(out::add);
                    }
                }
            }
            return Collections.unmodifiableList(out);
        });
    }

    /** The handle of an object value for a feature, checked to be a ModelObject of this extent. */
    int handleOf(ModelFeature f, Object value) {
        if (!(value instanceof ModelObject)) {
            throw f.wrongType(value);
        }
        ModelObject o = (ModelObject) value;
        if (!o.extent().equals(this)) {
            throw new IllegalArgumentException(f + " takes objects of " + this + ", not " + o.label() + " of "
                    + o.extent());
        }
        return o.handle();
    }

    // ---- objects ----

    /**
     * Creates an object of a concrete class of the metamodel, every feature unset.
     *
     * @param cls the class
     * @return the new object
     * @throws RepositoryException when the class is abstract or not of this extent's metamodel
     */
    public ModelObject create(MofClass cls) {
        live();
        int c = Objects.requireNonNull(cls, "cls").handle();
        int h = ModelCalls.write(() -> ModelNatives.create(id, c), () -> "creating a " + cls.getQualifiedName());
        return new ModelObject(this, h, c);
    }

    /**
     * Creates an object of the class of that qualified name.
     *
     * @param qualifiedName e.g. {@code "Relational::Table"}
     * @return the new object
     * @throws IllegalArgumentException when the metamodel has no such class
     * @throws RepositoryException when the class is abstract
     */
    public ModelObject create(String qualifiedName) {
        return create(classNamed(qualifiedName));
    }

    /**
     * Creates an object with its values in one call into the repository:
     * each entry's feature takes its value (a collection's values for a
     * multi-valued feature), as {@link ModelObject#set(String, Object)} would,
     * objects of this extent included (a link to a container, a type).
     * Refused as a whole: then nothing is made.
     *
     * @param cls the class
     * @param values the values by feature name, e.g. {@code Map.of("name", "CUSTOMER", "namespace", schema)}
     * @return the new object
     * @throws IllegalArgumentException for a feature the class does not have, or a value of another type
     * @throws RepositoryException when the repository refuses
     */
    public ModelObject create(MofClass cls, Map<String, ?> values) {
        live();
        int c = Objects.requireNonNull(cls, "cls").handle();
        ModelCreationValues v = new ModelCreationValues(this);
        for (Map.Entry<String, ?> e : values.entrySet()) {
            v.add(feature(c, Objects.requireNonNull(e.getKey(), "feature")), e.getValue());
        }
        return createWith(cls, v, () -> "creating a " + cls.getQualifiedName() + " with " + values);
    }

    /** Creates an object of the class with the values gathered, in one call; raises what was asked when refused. */
    ModelObject createWith(MofClass cls, ModelCreationValues v, java.util.function.Supplier<String> what) {
        int c = cls.handle();
        Rejections.Counter calls = Rejections.counter();
        int before = calls.startWrite();
        int h = ModelNatives.createWith(id, c, v.features, v.count, v.texts, v.length);
        if (calls.get() != before || (h == 0 && !Rejections.COUNTED)) {
            throw ModelCalls.refused(what.get());
        }
        return new ModelObject(this, h, c);
    }

    /**
     * Creates an object with its data values, of the class of that qualified name.
     *
     * @param qualifiedName e.g. {@code "Relational::Column"}
     * @param values the values by feature name
     * @return the new object
     */
    public ModelObject create(String qualifiedName, Map<String, ?> values) {
        return create(classNamed(qualifiedName), values);
    }

    /**
     * A creator of objects of a class with values of these features, the
     * features resolved once here: each {@link ModelCreator#create(Object...)}
     * then makes one object with one call into the repository, as
     * {@link #create(MofClass, Map)} would, without a map or a lookup by name.
     *
     * <pre>{@code
     * ModelCreator columns = cwm.creator(column, "name", "isNullable", "type", "owner");
     * columns.create("ID", "columnNoNulls", integer, customer);
     * columns.create("EMAIL", "columnNullable", varchar, customer);
     * }</pre>
     *
     * @param cls the class
     * @param features the names of the features the values of each creation are for, in that order
     * @return the creator
     * @throws IllegalArgumentException for a feature the class does not have
     */
    public ModelCreator creator(MofClass cls, String... features) {
        live();
        int c = Objects.requireNonNull(cls, "cls").handle();
        ModelFeature[] resolved = new ModelFeature[features.length];
        for (int i = 0; i < resolved.length; i++) {
            resolved[i] = feature(c, Objects.requireNonNull(features[i], "feature"));
        }
        return new ModelCreator(this, cls, resolved);
    }

    /**
     * A creator of objects of the class of that qualified name; see {@link #creator(MofClass, String...)}.
     *
     * @param qualifiedName e.g. {@code "Relational::Column"}
     * @param features the names of the features the values of each creation are for
     * @return the creator
     * @throws IllegalArgumentException when the metamodel has no such class, or the class no such feature
     */
    public ModelCreator creator(String qualifiedName, String... features) {
        return creator(classNamed(qualifiedName), features);
    }

    /**
     * Every object of a class in this extent.
     *
     * @param cls the class
     * @param includeSubclasses whether the objects of its subclasses count
     * @return an immutable list, in handle order (creation order)
     */
    public List<ModelObject> allOfClass(MofClass cls, boolean includeSubclasses) {
        live();
        int c = Objects.requireNonNull(cls, "cls").handle();
        int[] found = ModelCalls.readObject(() -> ModelNatives.allOfClass(id, c, includeSubclasses),
                () -> "listing the objects of " + cls.getQualifiedName());
        return wrapAll(found, includeSubclasses ? 0 : c, () -> "listing the objects of " + cls.getQualifiedName());
    }

    /**
     * Every object of the class of that qualified name.
     *
     * @param qualifiedName e.g. {@code "Core::Class"}
     * @param includeSubclasses whether the objects of its subclasses count
     * @return an immutable list, in handle order
     */
    public List<ModelObject> allOfClass(String qualifiedName, boolean includeSubclasses) {
        return allOfClass(classNamed(qualifiedName), includeSubclasses);
    }

    private List<ModelObject> wrapAll(int[] handles, int cls, java.util.function.Supplier<String> what) {
        if (handles == null) {
            throw ModelCalls.refused(what.get());
        }
        ModelObject[] out = new ModelObject[handles.length];
        for (int i = 0; i < out.length; i++) {
            out[i] = new ModelObject(this, handles[i], cls);
        }
        return Collections.unmodifiableList(Arrays.asList(out));
    }

    /**
     * The objects of a class (and its subclasses) whose data feature holds the value.
     *
     * @param cls the class
     * @param feature a single-valued data feature of the class, e.g. {@code "name"}
     * @param value the value, of the feature's type
     * @return an immutable list, in handle order
     * @throws IllegalArgumentException for a feature the class does not have, or a value of another type
     */
    public List<ModelObject> find(MofClass cls, String feature, Object value) {
        live();
        int c = Objects.requireNonNull(cls, "cls").handle();
        ModelFeature f = feature(c, Objects.requireNonNull(feature, "feature"));
        String text = f.toText(Objects.requireNonNull(value, "value"));
        int[] found = ModelCalls.readObject(() -> ModelNatives.findByValue(id, c, f.number, text),
                () -> "finding the objects whose " + f + " is " + value);
        return wrapAll(found, 0, () -> "finding the objects whose " + f + " is " + value);
    }

    /**
     * Links two objects by an association of the metamodel; both ends see it.
     *
     * @param association the association
     * @param first the object at its first end
     * @param second the object at its second end
     * @throws RepositoryException when refused (an end's type, a bound, a composite cycle)
     */
    public void link(Association association, ModelObject first, ModelObject second) {
        live();
        int a = Objects.requireNonNull(association, "association").handle();
        int x = Objects.requireNonNull(first, "first").handle();
        int y = Objects.requireNonNull(second, "second").handle();
        ModelCalls.write(() -> ModelNatives.link(a, x, y),
                () -> "linking " + first.label() + " and " + second.label() + " by " + association.getQualifiedName());
    }

    /**
     * Takes a link of an association out.
     *
     * @param association the association
     * @param first the object at its first end
     * @param second the object at its second end
     * @throws RepositoryException when the objects are not so linked
     */
    public void unlink(Association association, ModelObject first, ModelObject second) {
        live();
        int a = Objects.requireNonNull(association, "association").handle();
        int x = Objects.requireNonNull(first, "first").handle();
        int y = Objects.requireNonNull(second, "second").handle();
        ModelCalls.write(() -> ModelNatives.unlink(a, x, y),
                () -> "unlinking " + first.label() + " and " + second.label() + " by " + association.getQualifiedName());
    }

    // ---- files and checks ----

    /**
     * Reads a model file into this extent: XMI 1.0, 1.1 or 1.2, as UML and CWM tools write it, or EMF's
     * XMI 2, told by the file's root ({@link ModelFormat#byContent(Path)}).
     *
     * @param file the file
     * @param options {@link LoadOption#SKIP_UNKNOWN} to skip what the metamodel does not have
     * @return the warnings of the read, one per kind of thing skipped; empty when none
     * @throws XmiException with the reason, and the line and column of the fault, when the file is
     *         refused; nothing is made then
     */
    public List<String> load(Path file, LoadOption... options) throws XmiException {
        Objects.requireNonNull(file, "file");
        return load(file, ModelFormat.byContent(file).orElse(ModelFormat.XMI), options);
    }

    /**
     * Reads a model file in the format given into this extent.
     *
     * @param file the file
     * @param format {@link ModelFormat#XMI} for XMI 1.x, {@link ModelFormat#EMF_XMI} for EMF's XMI of the
     *        Ecore the metamodel is written as
     * @param options {@link LoadOption#SKIP_UNKNOWN} to skip what the metamodel does not have
     * @return the warnings of the read, one per kind of thing skipped; empty when none
     * @throws XmiException with the reason, and the line and column of the fault, when the file is
     *         refused; nothing is made then
     */
    public List<String> load(Path file, ModelFormat format, LoadOption... options) throws XmiException {
        live();
        String path = Objects.requireNonNull(file, "file").toString();
        Objects.requireNonNull(format, "format");
        int flags = Arrays.asList(options).contains(LoadOption.SKIP_UNKNOWN) ? ModelNatives.SKIP_UNKNOWN : 0;
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        int n = format == ModelFormat.EMF_XMI ? ModelNatives.readModelEmf(id, path, flags)
                : ModelNatives.readModel(id, path, flags);
        if (n < 0 || c.get() != before) {
            throw xmiFailure();
        }
        List<String> warnings = new ArrayList<>();
        for (String line : ModelNatives.lastWarnings().split("\n")) {
            if (!line.isEmpty()) {
                warnings.add(line);
            }
        }
        return Collections.unmodifiableList(warnings);
    }

    /**
     * Writes the model as XMI 1.2, replacing the file whole or not at all.
     *
     * @param file the file
     * @throws XmiException with the reason when it cannot be written
     */
    public void save(Path file) throws XmiException {
        save(file, ModelFormat.XMI);
    }

    /**
     * Writes the model in the format given, replacing the file whole or not at all. As EMF's XMI, what
     * EMF's form cannot hold (a link of an association no Reference exposes, an object of an abstract
     * class) is left out and counted in the warnings returned.
     *
     * @param file the file
     * @param format {@link ModelFormat#XMI} for XMI 1.2, {@link ModelFormat#EMF_XMI} for EMF's XMI
     * @return the warnings of the write, one per kind of thing left out; empty when none
     * @throws XmiException with the reason when it cannot be written
     */
    public List<String> save(Path file, ModelFormat format) throws XmiException {
        live();
        String path = Objects.requireNonNull(file, "file").toString();
        Objects.requireNonNull(format, "format");
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        boolean emf = format == ModelFormat.EMF_XMI;
        if ((emf ? ModelNatives.writeModelEmf(id, path) : ModelNatives.writeModel(id, path)) == 0
                || c.get() != before) {
            throw xmiFailure();
        }
        List<String> warnings = new ArrayList<>();
        if (emf) {
            for (String line : ModelNatives.lastWarnings().split("\n")) {
                if (!line.isEmpty()) {
                    warnings.add(line);
                }
            }
        }
        return Collections.unmodifiableList(warnings);
    }

    private static final java.util.regex.Pattern CODE = java.util.regex.Pattern.compile("\\(code (-\\d+)\\)$");

    /** The failure of the read or write just refused, with the interchange's code when the reason gives it. */
    private static XmiException xmiFailure() {
        String raw = Rejections.rejected(0).repositoryReason();
        java.util.regex.Matcher m = CODE.matcher(raw);
        return new XmiException(m.find() ? Integer.parseInt(m.group(1)) : -1, ModelCalls.reason());
    }

    /**
     * Checks the model against its metamodel: multiplicity bounds, required values, one container.
     *
     * @return the violations, empty when every rule holds
     */
    public List<ModelViolation> verify() {
        live();
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        int list = ModelNatives.verifyModel(id);
        if (c.get() != before) {
            list = 0;
        }
        return ModelViolation.read(this, list);
    }

    /**
     * Drops the extent: every object in it is deleted; its metamodel thaws when no other extent
     * instantiates it.
     *
     * @return how many objects went
     * @throws IllegalStateException when it was dropped already
     */
    public synchronized int drop() {
        live();
        int n = Access.integer(id, Companion::dropExtent);
        if (n < 0) {
            throw ModelCalls.refused("dropping " + this);
        }
        dropped = true;
        Access.wrote();
        return n;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof ModelExtent && ((ModelExtent) other).id == id;
    }

    @Override
    public int hashCode() {
        return id;
    }

    /** {@code ModelExtent -1 of UML, Data_Types (dropped)}. */
    @Override
    public String toString() {
        List<String> names = new ArrayList<>();
        try {
            for (MofPackage p : packages) {
                names.add(p.getName());
            }
        } catch (RuntimeException gone) {
            names.add("a metamodel no longer held");
        }
        return "ModelExtent " + id + " of " + String.join(", ", names) + (dropped ? " (dropped)" : "");
    }
}
