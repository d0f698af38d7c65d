package com.orvo.bench;

import com.orvo.mof.LoadOption;
import com.orvo.mof.ModelCreator;
import com.orvo.mof.ModelExtent;
import com.orvo.mof.ModelObject;
import com.orvo.mof.MofClass;
import com.orvo.mof.Repository;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The Java API's model objects on the synthetic UML 1.4 models of
 * {@link EmfModelBaseline#build} (the same objects, values and links, each
 * object made with its values and links in one call): create through
 * creators ({@link ModelExtent#creator(MofClass, String...)}, their features
 * resolved by name once a build, as EMF's builder finds its classes by
 * name) and through maps ({@link ModelExtent#create(MofClass, Map)}), XMI
 * save and load through the API, cached and uncached gets. Warmed up first
 * as EMF's run is, on at least 200,000 objects.
 * Prints label TAB value TAB unit, EMF's figures come from its own run.
 *
 * <p>Usage: {@code ModelApiBenchmark <uml-1.4-metamodel.xmi> <objects> [runs]}
 */
public final class ModelApiBenchmark {
    private static volatile long sink;

    private ModelApiBenchmark() {}

    /** Runs the figures for one model size. */
    public static void main(String[] args) throws Exception {
        Path metamodel = Path.of(args[0]);
        int objects = Integer.parseInt(args[1]);
        int runs = args.length > 2 ? Integer.parseInt(args[2]) : 3;
        Repository repository = Repository.get();
        var packages = repository.createExtent("UML 1.4").load(metamodel);

        long t = System.nanoTime();
        ModelExtent first = repository.instantiate(packages);
        Measure.print("API instantiate the UML 1.4 metamodel", (System.nanoTime() - t) / 1e6, "ms");
        first.drop();

        // A warm-up of at least 200,000 objects each way, untimed, as EmfModelBaseline's.
        for (boolean byMaps : new boolean[] {false, true}) {
            ModelExtent warm = repository.instantiate(packages);
            for (int made = 0; made < Math.max(objects, 200_000); ) {
                made += byMaps ? buildWithMaps(warm, objects) : build(warm, objects);
            }
            warm.drop();
        }

        double bestCreate = Double.MAX_VALUE, bestByMaps = Double.MAX_VALUE, bestSave = Double.MAX_VALUE, bestLoad = Double.MAX_VALUE;
        long fileBytes = 0;
        int made = 0;
        Path file = Files.createTempFile("api-model", ".xmi");
        try {
            for (int run = 0; run < runs; run++) {
                ModelExtent byMaps = repository.instantiate(packages);
                long m0 = System.nanoTime();
                int mapped = buildWithMaps(byMaps, objects);
                bestByMaps = Math.min(bestByMaps, (System.nanoTime() - m0) / (double) mapped);
                byMaps.drop();
                ModelExtent model = repository.instantiate(packages);
                long t0 = System.nanoTime();
                made = build(model, objects);
                long t1 = System.nanoTime();
                bestCreate = Math.min(bestCreate, (t1 - t0) / (double) made);
                model.save(file);
                long t2 = System.nanoTime();
                bestSave = Math.min(bestSave, (t2 - t1) / (double) made);
                fileBytes = Files.size(file);
                if (run == 0) {
                    measureGets(model);
                }
                model.drop();
                ModelExtent again = repository.instantiate(packages);
                long t3 = System.nanoTime();
                again.load(file, new LoadOption[0]);
                long t4 = System.nanoTime();
                bestLoad = Math.min(bestLoad, (t4 - t3) / (double) made);
                again.drop();
            }
        } finally {
            Files.deleteIfExists(file);
        }
        Measure.print("API objects", made, "objects");
        Measure.print("API create with values", bestCreate, "ns/object");
        Measure.print("API create with values, by map", bestByMaps, "ns/object");
        Measure.print("API XMI save", bestSave / 1000, "µs/object");
        Measure.print("API XMI load", bestLoad / 1000, "µs/object");
        Measure.print("API file", fileBytes / (double) made, "bytes/object");
    }

    /** get of a String attribute and of a single reference over the model's Attributes, cached and not. */
    private static void measureGets(ModelExtent model) {
        ModelObject[] all = model.allOfClass("Core::Attribute", false).toArray(new ModelObject[0]);
        for (boolean cached : new boolean[] {true, false}) {
            Repository.get().setCaching(cached);
            String how = cached ? " (cached)" : " (uncached)";
            Measure.print("API get String attribute" + how, Measure.bestNsPerCall(cached ? 20_000_000 : 2_000_000, n -> {
                long s = 0;
                for (long i = 0; i < n; i++) {
                    s += ((String) all[(int) (i % all.length)].get("name").orElseThrow()).length();
                }
                sink = s;
            }), "ns/call");
            Measure.print("API get single reference" + how, Measure.bestNsPerCall(cached ? 20_000_000 : 2_000_000, n -> {
                long s = 0;
                for (long i = 0; i < n; i++) {
                    s += all[(int) (i % all.length)].get("type").isPresent() ? 1 : 0;
                }
                sink = s;
            }), "ns/call");
        }
        Repository.get().setCaching(true);
    }

    /**
     * The model of {@link EmfModelBaseline#build}, through creators, one a
     * class (a null value leaves its feature unset); returns how many objects it made.
     */
    static int build(ModelExtent model, int objects) {
        Creators b = new Creators(model);
        ModelCreator packages = b.of("Model_Management::Package", "name");
        ModelCreator stereotypes = b.of("Core::Stereotype", "name", "baseClass", "namespace");
        ModelCreator tags = b.of("Core::TagDefinition", "name", "tagType", "owner");
        ModelCreator dataTypes = b.of("Core::DataType", "name", "namespace");
        ModelCreator classesOf = b.of("Core::Class", "name", "isAbstract", "isActive", "stereotype", "namespace");
        ModelCreator taggedValues = b.of("Core::TaggedValue", "dataValue", "type", "modelElement");
        ModelCreator attributes = b.of("Core::Attribute", "name", "visibility", "owner", "multiplicity", "type");
        ModelCreator operations = b.of("Core::Operation", "name", "isQuery", "owner");
        ModelCreator parameters = b.of("Core::Parameter", "name", "kind", "behavioralFeature", "type");
        ModelCreator associations = b.of("Core::Association", "name", "namespace");
        ModelCreator ends = b.of("Core::AssociationEnd", "name", "isNavigable", "association", "participant",
                "multiplicity");
        ModelCreator generalizations = b.of("Core::Generalization", "name", "child", "parent", "namespace");
        int count = Math.max(1, (objects + 1003) / 1004);
        for (int p = 0; p < count; p++) {
            ModelObject pkg = b.make(packages, "p" + p);
            ModelObject stereotype = b.make(stereotypes, "s" + p, List.of("Class"), pkg);
            ModelObject tag = b.make(tags, "t" + p, "String", stereotype);
            ModelObject dataType = b.make(dataTypes, "d" + p, pkg);
            ModelObject[] classes = new ModelObject[40];
            for (int c = 0; c < 40; c++) {
                ModelObject cls = b.make(classesOf, "C" + p + "_" + c, c % 7 == 0, false, List.of(stereotype), pkg);
                classes[c] = cls;
                b.make(taggedValues, List.of("value" + c), tag, cls);
                for (int a = 0; a < 3; a++) {
                    b.make(attributes, "a" + a, "vk_private", cls, b.multiplicity(a, a == 2 ? -1 : 1), dataType);
                }
                for (int o = 0; o < 2; o++) {
                    ModelObject operation = b.make(operations, "op" + o, o == 0, cls);
                    for (int q = 0; q < 2; q++) {
                        b.make(parameters, "x" + q, "pdk_in", operation, dataType);
                    }
                }
            }
            for (int c = 0; c < 40; c++) {
                ModelObject association = b.make(associations, "A" + p + "_" + c, pkg);
                for (int e = 0; e < 2; e++) {
                    b.make(ends, "e" + e, true, association, classes[(c + e) % 40], b.multiplicity(0, -1));
                }
                b.make(generalizations, "g" + c, classes[c], classes[(c + 39) % 40], pkg);
            }
        }
        return b.count;
    }

    /** Creators found by class and feature names, and the objects they make, counted. */
    private static final class Creators {
        private final ModelExtent model;
        private final ModelCreator multiplicities;
        private final ModelCreator ranges;
        int count;

        Creators(ModelExtent model) {
            this.model = model;
            multiplicities = of("Data_Types::Multiplicity");
            ranges = of("Data_Types::MultiplicityRange", "lower", "upper", "multiplicity");
        }

        ModelCreator of(String cls, String... features) {
            return model.creator(model.metaClass(cls).orElseThrow(), features);
        }

        ModelObject make(ModelCreator creator, Object... values) {
            count++;
            return creator.create(values);
        }

        ModelObject multiplicity(int lower, int upper) {
            ModelObject m = make(multiplicities);
            make(ranges, lower, upper, m);
            return m;
        }
    }

    /** The same model, each object's values in a map ({@link ModelExtent#create(MofClass, Map)}). */
    static int buildWithMaps(ModelExtent model, int objects) {
        Builder b = new Builder(model);
        int packages = Math.max(1, (objects + 1003) / 1004);
        for (int p = 0; p < packages; p++) {
            ModelObject pkg = b.make("Model_Management::Package", null, Map.of("name", "p" + p));
            ModelObject stereotype = b.make("Core::Stereotype", pkg, Map.of("name", "s" + p, "baseClass", List.of("Class")));
            ModelObject tag = b.make("Core::TagDefinition", null,
                    Map.of("name", "t" + p, "tagType", "String", "owner", stereotype));
            ModelObject dataType = b.make("Core::DataType", pkg, Map.of("name", "d" + p));
            ModelObject[] classes = new ModelObject[40];
            for (int c = 0; c < 40; c++) {
                ModelObject cls = b.make("Core::Class", pkg, Map.of("name", "C" + p + "_" + c,
                        "isAbstract", c % 7 == 0, "isActive", false, "stereotype", List.of(stereotype)));
                classes[c] = cls;
                b.make("Core::TaggedValue", null, Map.of("dataValue", List.of("value" + c), "type", tag,
                        "modelElement", cls));
                for (int a = 0; a < 3; a++) {
                    b.make("Core::Attribute", null, Map.of("name", "a" + a, "visibility", "vk_private", "owner", cls,
                            "multiplicity", b.multiplicity(a, a == 2 ? -1 : 1), "type", dataType));
                }
                for (int o = 0; o < 2; o++) {
                    ModelObject operation = b.make("Core::Operation", null,
                            Map.of("name", "op" + o, "isQuery", o == 0, "owner", cls));
                    for (int q = 0; q < 2; q++) {
                        b.make("Core::Parameter", null, Map.of("name", "x" + q, "kind", "pdk_in",
                                "behavioralFeature", operation, "type", dataType));
                    }
                }
            }
            for (int c = 0; c < 40; c++) {
                ModelObject association = b.make("Core::Association", pkg, Map.of("name", "A" + p + "_" + c));
                for (int e = 0; e < 2; e++) {
                    b.make("Core::AssociationEnd", null, Map.of("name", "e" + e, "isNavigable", true,
                            "association", association, "participant", classes[(c + e) % 40],
                            "multiplicity", b.multiplicity(0, -1)));
                }
                b.make("Core::Generalization", pkg, Map.of("name", "g" + c, "child", classes[c],
                        "parent", classes[(c + 39) % 40]));
            }
        }
        return b.count;
    }

    /** Makes objects by class name with their data values, counting them. */
    private static final class Builder {
        private final ModelExtent model;
        private final Map<String, MofClass> classes = new HashMap<>();
        int count;

        Builder(ModelExtent model) {
            this.model = model;
        }

        /** An object with its values and its namespace, in one call. */
        ModelObject make(String cls, ModelObject namespace, Map<String, ?> values) {
            MofClass c = classes.computeIfAbsent(cls, k -> model.metaClass(k).orElseThrow());
            Map<String, Object> all = new HashMap<>(values);
            if (namespace != null) {
                all.put("namespace", namespace);
            }
            ModelObject o = model.create(c, all);
            count++;
            return o;
        }

        ModelObject multiplicity(int lower, int upper) {
            ModelObject m = make("Data_Types::Multiplicity", null, Map.of());
            make("Data_Types::MultiplicityRange", null, Map.of("lower", lower, "upper", upper, "multiplicity", m));
            return m;
        }
    }
}
