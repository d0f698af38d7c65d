package com.orvo.bench;

import java.io.File;
import java.io.IOException;
import java.util.HashMap;
import java.util.Map;
import org.eclipse.emf.common.util.URI;
import org.eclipse.emf.ecore.EcorePackage;
import org.eclipse.emf.ecore.resource.Resource;
import org.eclipse.emf.ecore.resource.ResourceSet;
import org.eclipse.emf.ecore.resource.impl.ResourceSetImpl;
import org.eclipse.emf.ecore.util.EcoreUtil;
import org.eclipse.emf.ecore.xmi.XMLResource;
import org.eclipse.emf.ecore.xmi.impl.EcoreResourceFactoryImpl;
import org.eclipse.emf.ecore.xmi.impl.XMLParserPoolImpl;

/**
 * The yardstick of the Ecore interchange: EMF's own load and save of an
 * Ecore file (the CWM 1.1 metamodel as ecore_bench writes it). Prints the
 * best time of a load (into a fresh resource set, every reference
 * resolved) and of a save, in ms, as label TAB value TAB unit, after a
 * warm-up that lets the JIT compile EMF's code.
 *
 * <p>Usage: {@code EmfEcoreBaseline file.ecore runs}. The load runs with the
 * options EMF documents for speed, so that the yardstick is EMF at its
 * fastest.
 */
public final class EmfEcoreBaseline {
    private EmfEcoreBaseline() {}

    /**
     * Runs the load and the save.
     *
     * @param args the Ecore file, and the number of runs of each (default 20)
     * @throws IOException when the file cannot be read or the copy written
     */
    public static void main(String[] args) throws IOException {
        File file = new File(args[0]);
        int runs = args.length > 1 ? Integer.parseInt(args[1]) : 20;
        int warmUp = 50;
        Map<Object, Object> loadOptions = new HashMap<>();
        loadOptions.put(XMLResource.OPTION_USE_PARSER_POOL, new XMLParserPoolImpl());
        loadOptions.put(XMLResource.OPTION_USE_XML_NAME_TO_FEATURE_MAP, new HashMap<>());
        loadOptions.put(XMLResource.OPTION_DEFER_ATTACHMENT, Boolean.TRUE);
        loadOptions.put(XMLResource.OPTION_DEFER_IDREF_RESOLUTION, Boolean.TRUE);
        double load = Double.MAX_VALUE;
        Resource loaded = null;
        for (int run = -warmUp; run < runs; run++) {
            System.gc();
            long start = System.nanoTime();
            Resource in = resourceSet().createResource(URI.createFileURI(file.getAbsolutePath()));
            in.load(loadOptions);
            EcoreUtil.resolveAll(in);
            if (run >= 0) {
                load = Math.min(load, (System.nanoTime() - start) / 1e6);
            }
            loaded = in;
        }
        File copy = File.createTempFile("emf_ecore_bench", ".ecore");
        try {
            loaded.setURI(URI.createFileURI(copy.getAbsolutePath()));
            double save = Double.MAX_VALUE;
            for (int run = -warmUp; run < runs; run++) {
                long start = System.nanoTime();
                loaded.save(new HashMap<>());
                if (run >= 0) {
                    save = Math.min(save, (System.nanoTime() - start) / 1e6);
                }
            }
            System.out.printf("EMF Ecore load, %,d bytes\t%.3f\tms%n", file.length(), load);
            System.out.printf("EMF Ecore save\t%.3f\tms%n", save);
        } finally {
            copy.delete();
        }
    }

    private static ResourceSet resourceSet() {
        ResourceSet set = new ResourceSetImpl();
        set.getResourceFactoryRegistry().getExtensionToFactoryMap().put("ecore", new EcoreResourceFactoryImpl());
        set.getPackageRegistry().put(EcorePackage.eNS_URI, EcorePackage.eINSTANCE);
        return set;
    }
}
