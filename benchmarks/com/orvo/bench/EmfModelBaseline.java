package com.orvo.bench;

import com.orvo.mof.AliasNode;
import com.orvo.mof.AssociationEnd;
import com.orvo.mof.Attribute;
import com.orvo.mof.Classifier;
import com.orvo.mof.DataType;
import com.orvo.mof.EnumNode;
import com.orvo.mof.Extent;
import com.orvo.mof.MofClass;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.PrimitiveNode;
import com.orvo.mof.Reference;
import com.orvo.mof.Repository;
import com.orvo.mof.TcNode;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import org.eclipse.emf.common.util.EList;
import org.eclipse.emf.common.util.URI;
import org.eclipse.emf.ecore.EAttribute;
import org.eclipse.emf.ecore.EClass;
import org.eclipse.emf.ecore.EClassifier;
import org.eclipse.emf.ecore.EEnum;
import org.eclipse.emf.ecore.EEnumLiteral;
import org.eclipse.emf.ecore.EObject;
import org.eclipse.emf.ecore.EPackage;
import org.eclipse.emf.ecore.EReference;
import org.eclipse.emf.ecore.EStructuralFeature;
import org.eclipse.emf.ecore.EcoreFactory;
import org.eclipse.emf.ecore.EcorePackage;
import org.eclipse.emf.ecore.resource.Resource;
import org.eclipse.emf.ecore.resource.ResourceSet;
import org.eclipse.emf.ecore.resource.impl.ResourceSetImpl;
import org.eclipse.emf.ecore.util.EcoreUtil;
import org.eclipse.emf.ecore.xmi.impl.XMIResourceFactoryImpl;

/**
 * The yardstick of models of a metamodel: EMF's dynamic objects of the UML
 * 1.4 metamodel, converted to an Ecore package here (read with our Java
 * API, every class, attribute and reference), on the synthetic UML models
 * of {@link #build}.  Prints label TAB value TAB unit.
 *
 * <p>Usage: {@code EmfModelBaseline <uml-1.4-metamodel.xmi> <objects> [runs]}
 */
public final class EmfModelBaseline {
    private static volatile long sink;

    private EmfModelBaseline() {}

    /** Runs the figures for one model size. */
    public static void main(String[] args) throws Exception {
        Path metamodel = Path.of(args[0]);
        int objects = Integer.parseInt(args[1]);
        int runs = args.length > 2 ? Integer.parseInt(args[2]) : 3;

        long start = System.nanoTime();
        EPackage uml = convert(metamodel);
        print("EMF: UML 1.4 metamodel to Ecore (our read included)", (System.nanoTime() - start) / 1e6, "ms");

        double bestCreate = Double.MAX_VALUE, bestSave = Double.MAX_VALUE, bestLoad = Double.MAX_VALUE;
        long fileBytes = 0;
        int made = 0;
        Path file = Files.createTempFile("emf-model", ".xmi");
        try {
            // The heap a model holds: measured once, the model kept reachable.
            long before = usedHeap();
            ResourceSet held = resourceSet();
            Resource heldModel = held.createResource(URI.createFileURI(file.toString()));
            int heldCount = build(uml, heldModel.getContents(), objects);
            long heapBytes = usedHeap() - before;
            sink += heldModel.getContents().size();
            heldModel = null;
            held = null;
            // A warm-up of at least 200,000 objects, untimed, so that the JIT has compiled EMF's code.
            warmUp(uml, file, Math.max(objects, 200_000));
            for (int run = 0; run < runs; run++) {
                long t0 = System.nanoTime();
                ResourceSet set = resourceSet();
                Resource resource = set.createResource(URI.createFileURI(file.toString()));
                made = build(uml, resource.getContents(), objects);
                long t1 = System.nanoTime();
                bestCreate = Math.min(bestCreate, (t1 - t0) / (double) made);
                resource.save(null);
                long t2 = System.nanoTime();
                bestSave = Math.min(bestSave, (t2 - t1) / (double) made);
                fileBytes = Files.size(file);
                if (run == 0) {
                    measureGets(resource);
                }
                resource = null;
                set = null;
                ResourceSet again = resourceSet();
                again.getPackageRegistry().put(uml.getNsURI(), uml);
                long t3 = System.nanoTime();
                Resource loaded = again.getResource(URI.createFileURI(file.toString()), true);
                long t4 = System.nanoTime();
                bestLoad = Math.min(bestLoad, (t4 - t3) / (double) made);
                sink += loaded.getContents().size();
            }
        print("EMF objects", made, "objects");
        print("EMF create with values", bestCreate, "ns/object");
        print("EMF XMI save", bestSave / 1000, "µs/object");
        print("EMF XMI load", bestLoad / 1000, "µs/object");
        print("EMF file", fileBytes / (double) made, "bytes/object");
        print("EMF heap", heapBytes / (double) heldCount, "bytes/object");
        } finally {
            Files.deleteIfExists(file);
        }
    }

    private static void warmUp(EPackage uml, Path file, int objects) throws IOException {
        ResourceSet set = resourceSet();
        Resource resource = set.createResource(URI.createFileURI(file.toString()));
        build(uml, resource.getContents(), objects);
        resource.save(null);
        ResourceSet again = resourceSet();
        again.getPackageRegistry().put(uml.getNsURI(), uml);
        sink += again.getResource(URI.createFileURI(file.toString()), true).getContents().size();
    }

    private static ResourceSet resourceSet() {
        ResourceSet set = new ResourceSetImpl();
        set.getResourceFactoryRegistry().getExtensionToFactoryMap().put("*", new XMIResourceFactoryImpl());
        return set;
    }

    private static long usedHeap() {
        for (int i = 0; i < 3; i++) {
            System.gc();
        }
        Runtime r = Runtime.getRuntime();
        return r.totalMemory() - r.freeMemory();
    }

    /** eGet of a String attribute and of a single reference, over the model's Attributes. */
    private static void measureGets(Resource resource) {
        List<EObject> attributes = new ArrayList<>();
        resource.getAllContents().forEachRemaining(o -> {
            if (o.eClass().getName().equals("Attribute")) {
                attributes.add(o);
            }
        });
        EObject[] all = attributes.toArray(new EObject[0]);
        EStructuralFeature name = all[0].eClass().getEStructuralFeature("name");
        EStructuralFeature type = all[0].eClass().getEStructuralFeature("type");
        print("EMF eGet String attribute", Measure.bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += ((String) all[(int) (i % all.length)].eGet(name)).length();
            }
            sink = s;
        }), "ns/call");
        print("EMF eGet single reference", Measure.bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += all[(int) (i % all.length)].eGet(type) == null ? 0 : 1;
            }
            sink = s;
        }), "ns/call");
    }

    private static void print(String label, double value, String unit) {
        Measure.print(label, value, unit);
    }

    // ---- the metamodel, converted ----

    /** Every class of the metamodel file as an EClass of one package, with its attributes and references. */
    static EPackage convert(Path metamodel) throws IOException, com.orvo.mof.XmiException {
        Extent extent = Repository.get().createExtent("uml-1.4");
        extent.load(metamodel);
        EcoreFactory f = EcoreFactory.eINSTANCE;
        EPackage pkg = f.createEPackage();
        pkg.setName("UML");
        pkg.setNsPrefix("UML");
        pkg.setNsURI("org.omg.xmi.namespace.UML");
        Map<MofClass, EClass> classes = new HashMap<>();
        for (MofClass c : extent.allOf(MofClass.class)) {
            EClass e = f.createEClass();
            e.setName(c.getName());
            e.setAbstract(c.isAbstract());
            pkg.getEClassifiers().add(e);
            classes.put(c, e);
        }
        Map<String, EClassifier> dataTypes = new HashMap<>();
        for (Map.Entry<MofClass, EClass> entry : classes.entrySet()) {
            MofClass c = entry.getKey();
            EClass e = entry.getValue();
            for (var s : c.getSupertypes()) {
                e.getESuperTypes().add(classes.get((MofClass) s));
            }
            for (Attribute a : c.findElementsByType(Attribute.class, false)) {
                if (a.isDerived()) {
                    continue;
                }
                Classifier type = a.getType().orElseThrow();
                EStructuralFeature feature;
                if (type instanceof MofClass mc) {
                    EReference r = f.createEReference();
                    r.setEType(classes.get(mc));
                    r.setContainment(true);
                    feature = r;
                } else {
                    EAttribute attribute = f.createEAttribute();
                    attribute.setEType(dataType(pkg, (DataType) type, dataTypes));
                    feature = attribute;
                }
                feature.setName(a.getName());
                bounds(feature, a.getMultiplicity());
                e.getEStructuralFeatures().add(feature);
            }
        }
        // References: a containment where the referencing class's own end is composite, opposites paired.
        Map<AssociationEnd, EReference> byEnd = new HashMap<>();
        for (Map.Entry<MofClass, EClass> entry : classes.entrySet()) {
            for (Reference ref : entry.getKey().findElementsByType(Reference.class, false)) {
                AssociationEnd far = ref.getReferencedEnd().orElseThrow();
                AssociationEnd near = far.otherEnd().orElseThrow();
                EReference r = f.createEReference();
                r.setName(ref.getName());
                r.setEType(classes.get((MofClass) far.getType().orElseThrow()));
                r.setContainment(near.getAggregation().name().equals("COMPOSITE"));
                bounds(r, far.getMultiplicity());
                entry.getValue().getEStructuralFeatures().add(r);
                byEnd.put(far, r);
            }
        }
        byEnd.forEach((far, r) -> {
            EReference opposite = byEnd.get(far.otherEnd().orElseThrow());
            if (opposite != null) {
                r.setEOpposite(opposite);
            }
        });
        return pkg;
    }

    private static void bounds(EStructuralFeature feature, Optional<Multiplicity> multiplicity) {
        Multiplicity m = multiplicity.orElse(Multiplicity.ONE);
        feature.setLowerBound(m.lower());
        feature.setUpperBound(m.upper());
        feature.setOrdered(m.isOrdered());
        feature.setUnique(m.isUnique());
    }

    private static EClassifier dataType(EPackage pkg, DataType type, Map<String, EClassifier> made) {
        TcNode code = type.getTypeCode().orElse(null);
        while (code instanceof AliasNode alias) {
            code = alias.getType().orElse(null);
        }
        if (code instanceof EnumNode node) {
            return made.computeIfAbsent(type.getQualifiedName(), k -> {
                EEnum e = EcoreFactory.eINSTANCE.createEEnum();
                e.setName(type.getName());
                int value = 0;
                for (String literal : node.getMembers()) {
                    EEnumLiteral l = EcoreFactory.eINSTANCE.createEEnumLiteral();
                    l.setName(literal);
                    l.setValue(value++);
                    e.getELiterals().add(l);
                }
                pkg.getEClassifiers().add(e);
                return e;
            });
        }
        if (code instanceof PrimitiveNode p) {
            switch (p.getTkId()) {
                case TK_BOOLEAN:
                    return EcorePackage.Literals.EBOOLEAN;
                case TK_SHORT:
                case TK_LONG:
                case TK_USHORT:
                case TK_ULONG:
                    return EcorePackage.Literals.EINT;
                case TK_LONGLONG:
                case TK_ULONGLONG:
                    return EcorePackage.Literals.ELONG;
                case TK_FLOAT:
                case TK_DOUBLE:
                    return EcorePackage.Literals.EDOUBLE;
                default:
                    return EcorePackage.Literals.ESTRING;
            }
        }
        return EcorePackage.Literals.ESTRING;
    }

    // ---- the synthetic model ----

    /**
     * Builds about {@code objects} objects into {@code roots}: packages of
     * 40 classes, each class with a stereotype, a tagged value, 3 attributes
     * (each with a multiplicity and its range, typed), 2 operations of 2
     * parameters, an association of two ends (with multiplicities) to the
     * next class, a generalization to the previous one; every value set.
     * 1,004 objects a package.  Returns how many were made.
     */
    static int build(EPackage uml, EList<EObject> roots, int objects) {
        Builder b = new Builder(uml);
        int packages = Math.max(1, (objects + 1003) / 1004);
        for (int p = 0; p < packages; p++) {
            EObject pkg = b.make("Package", roots, null, "p" + p);
            EObject stereotype = b.make("Stereotype", null, pkg, "s" + p);
            b.set(stereotype, "baseClass", "Class");
            EObject tag = b.make("TagDefinition", null, null, "t" + p);
            b.add(stereotype, "definedTag", tag);
            b.set(tag, "tagType", "String");
            EObject dataType = b.make("DataType", null, pkg, "d" + p);
            EObject[] classes = new EObject[40];
            for (int c = 0; c < 40; c++) {
                EObject cls = b.make("Class", null, pkg, "C" + p + "_" + c);
                classes[c] = cls;
                b.set(cls, "isAbstract", c % 7 == 0);
                b.set(cls, "isActive", false);
                b.add(cls, "stereotype", stereotype);
                EObject tv = b.make("TaggedValue", null, null, null);
                b.add(cls, "taggedValue", tv);
                b.add(tv, "dataValue", "value" + c);
                b.set(tv, "type", tag);
                for (int a = 0; a < 3; a++) {
                    EObject attribute = b.make("Attribute", null, null, "a" + a);
                    b.add(cls, "feature", attribute);
                    b.set(attribute, "multiplicity", b.multiplicity(a, a == 2 ? -1 : 1));
                    b.set(attribute, "type", dataType);
                    b.literal(attribute, "visibility", "vk_private");
                }
                for (int o = 0; o < 2; o++) {
                    EObject operation = b.make("Operation", null, null, "op" + o);
                    b.add(cls, "feature", operation);
                    b.set(operation, "isQuery", o == 0);
                    for (int q = 0; q < 2; q++) {
                        EObject parameter = b.make("Parameter", null, null, "x" + q);
                        b.add(operation, "parameter", parameter);
                        b.set(parameter, "type", dataType);
                        b.literal(parameter, "kind", "pdk_in");
                    }
                }
            }
            for (int c = 0; c < 40; c++) {
                EObject association = b.make("Association", null, pkg, "A" + p + "_" + c);
                for (int e = 0; e < 2; e++) {
                    EObject end = b.make("AssociationEnd", null, null, "e" + e);
                    b.add(association, "connection", end);
                    b.set(end, "participant", classes[(c + e) % 40]);
                    b.set(end, "multiplicity", b.multiplicity(0, -1));
                    b.set(end, "isNavigable", true);
                }
                EObject generalization = b.make("Generalization", null, pkg, "g" + c);
                b.set(generalization, "child", classes[c]);
                b.set(generalization, "parent", classes[(c + 39) % 40]);
            }
        }
        return b.count;
    }

    /** Makes and fills dynamic objects by class and feature name, counting them. */
    private static final class Builder {
        private final EPackage uml;
        private final Map<String, EClass> classes = new HashMap<>();
        int count;

        Builder(EPackage uml) {
            this.uml = uml;
        }

        EObject make(String cls, EList<EObject> roots, EObject namespace, String name) {
            EClass c = classes.computeIfAbsent(cls, k -> (EClass) uml.getEClassifier(k));
            EObject o = EcoreUtil.create(c);
            count++;
            if (roots != null) {
                roots.add(o);
            }
            if (namespace != null) {
                add(namespace, "ownedElement", o);
            }
            if (name != null) {
                set(o, "name", name);
            }
            return o;
        }

        EObject multiplicity(int lower, int upper) {
            EObject m = make("Multiplicity", null, null, null);
            EObject range = make("MultiplicityRange", null, null, null);
            add(m, "range", range);
            set(range, "lower", lower);
            set(range, "upper", upper);
            return m;
        }

        /** Sets a single-valued feature, or adds to a multi-valued one (the metamodel decides). */
        @SuppressWarnings("unchecked")
        void set(EObject o, String feature, Object value) {
            EStructuralFeature f = feature(o, feature);
            if (f.isMany()) {
                ((List<Object>) o.eGet(f)).add(value);
            } else {
                o.eSet(f, value);
            }
        }

        void add(EObject o, String feature, Object value) {
            set(o, feature, value);
        }

        void literal(EObject o, String feature, String literal) {
            EStructuralFeature f = feature(o, feature);
            EEnum type = (EEnum) f.getEType();
            o.eSet(f, type.getEEnumLiteral(literal));
        }

        private static EStructuralFeature feature(EObject o, String name) {
            EStructuralFeature f = o.eClass().getEStructuralFeature(name);
            if (f == null) {
                throw new IllegalArgumentException(o.eClass().getName() + " has no feature " + name);
            }
            return f;
        }
    }
}
