package com.orvo.apitest;

import com.orvo.mof.Extent;
import com.orvo.mof.Repository;
import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Assumptions;

/** What the suites share: fresh extents, the UML metamodel's path, and the skips for missing extensions. */
final class Fixtures {
    private Fixtures() {}

    private static final AtomicInteger NEXT = new AtomicInteger();

    static final Repository REPOSITORY = Repository.get();

    static Extent freshExtent(String what) {
        return REPOSITORY.createExtent(what + "-" + NEXT.incrementAndGet());
    }

    static Path umlMetamodel() {
        return Path.of(System.getProperty("model.uml.xmi", "../shared/xmi/uml-1.4-metamodel.xmi"));
    }

    /** A file of the shared fixtures, e.g. {@code "m1/argouml-uml14-everything.xmi"}. */
    static Path shared(String file) {
        return Path.of(System.getProperty("model.shared", "../shared")).resolve(file);
    }

    /** Skips the test when the model interface library holds no models (or cannot read and write them). */
    static void assumeModels() {
        for (String f : new String[] {"instantiate", "readModel", "writeModel", "createWith"}) {
            assumeExtension("ModelRepository_" + f);
        }
    }

    /** Skips the test when the model interface library lacks the extension. */
    static void assumeExtension(String name) {
        Assumptions.assumeTrue(REPOSITORY.extensions().contains(name),
                "the model interface library gives no " + name);
    }

    static void assumeRejectionCount() {
        assumeExtension("ModelRepository_rejectionCount");
    }
}
