package com.orvo.bench;

import com.orvo.mof.LoadOption;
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
 * object made with its values and links in one call,
 * {@link ModelExtent#create(MofClass, Map)}):
 * create, XMI save and load through the API, cached and uncached gets.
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

        double bestCreate = Double.MAX_VALUE, bestSave = Double.MAX_VALUE, bestLoad = Double.MAX_VALUE;
        long fileBytes = 0;
        int made = 0;
        Path file = Files.createTempFile("api-model", ".xmi");
        try {
            for (int run = 0; run < runs; run++) {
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

    /** The model of {@link EmfModelBaseline#build}, through the API; returns how many objects it made. */
    static int build(ModelExtent model, int objects) {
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
