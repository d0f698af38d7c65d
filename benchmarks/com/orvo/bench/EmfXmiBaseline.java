package com.orvo.bench;

import java.io.File;
import java.io.IOException;
import java.util.HashMap;
import java.util.Map;
import org.eclipse.emf.common.util.URI;
import org.eclipse.emf.ecore.EAttribute;
import org.eclipse.emf.ecore.EClass;
import org.eclipse.emf.ecore.EDataType;
import org.eclipse.emf.ecore.EPackage;
import org.eclipse.emf.ecore.EcoreFactory;
import org.eclipse.emf.ecore.EcorePackage;
import org.eclipse.emf.ecore.resource.Resource;
import org.eclipse.emf.ecore.resource.ResourceSet;
import org.eclipse.emf.ecore.resource.impl.ResourceSetImpl;
import org.eclipse.emf.ecore.util.EcoreUtil;
import org.eclipse.emf.ecore.xmi.XMLResource;
import org.eclipse.emf.ecore.xmi.impl.XMIResourceFactoryImpl;
import org.eclipse.emf.ecore.xmi.impl.XMLParserPoolImpl;

/**
 * The yardstick of the XMI interchange: Eclipse EMF's XMI save and load of
 * the model xmi_bench writes and reads (a package of one data type and
 * classes of two attributes each, every attribute typed by that data type,
 * bounds 1..1), of as many objects. Prints the best µs per object of a save
 * and of a load (a load into a fresh resource set, every reference
 * resolved), as label TAB value TAB unit. Before the timed runs each is
 * warmed up on at least 1,000,000 objects, so that the JIT has compiled
 * EMF's code also for the small models.
 *
 * <p>Usage: {@code EmfXmiBaseline elements runs}. The load runs with the
 * options EMF documents for speed (a parser pool, a name-to-feature map,
 * deferred attachment and reference resolution), so that the yardstick is
 * EMF at its fastest.
 */
public final class EmfXmiBaseline {
    private EmfXmiBaseline() {}

    /**
     * Runs the save and the load.
     *
     * @param args the number of objects (default 100,000) and of runs of each (default 5)
     * @throws IOException when the temporary file cannot be written or read
     */
    public static void main(String[] args) throws IOException {
        int elements = args.length > 0 ? Integer.parseInt(args[0]) : 100_000;
        int runs = args.length > 1 ? Integer.parseInt(args[1]) : 5;
        int classes = elements / 3;
        EPackage wide = wideModel(classes);
        int objects = 2 + 3 * classes;

        File file = File.createTempFile("emf_xmi_bench", ".xmi");
        try {
            Resource out = resourceSet().createResource(URI.createFileURI(file.getAbsolutePath()));
            out.getContents().add(wide);
            Map<Object, Object> saveOptions = new HashMap<>();
            int warmUp = (1_000_000 + objects - 1) / objects;
            double save = Double.MAX_VALUE;
            for (int run = -warmUp; run < runs; run++) {
                long start = System.nanoTime();
                out.save(saveOptions);
                if (run >= 0) save = Math.min(save, (System.nanoTime() - start) / 1e3 / objects);
            }

            Map<Object, Object> loadOptions = new HashMap<>();
            loadOptions.put(XMLResource.OPTION_USE_PARSER_POOL, new XMLParserPoolImpl());
            loadOptions.put(XMLResource.OPTION_USE_XML_NAME_TO_FEATURE_MAP, new HashMap<>());
            loadOptions.put(XMLResource.OPTION_DEFER_ATTACHMENT, Boolean.TRUE);
            loadOptions.put(XMLResource.OPTION_DEFER_IDREF_RESOLUTION, Boolean.TRUE);
            double load = Double.MAX_VALUE;
            for (int run = -warmUp; run < runs; run++) {
                System.gc();  // the last run's model is garbage: its collection stays out of this one
                long start = System.nanoTime();
                Resource in = resourceSet().createResource(URI.createFileURI(file.getAbsolutePath()));
                in.load(loadOptions);
                EcoreUtil.resolveAll(in);
                if (run >= 0) load = Math.min(load, (System.nanoTime() - start) / 1e3 / objects);
                int read = ((EPackage) in.getContents().get(0)).getEClassifiers().size();
                if (read != classes + 1) {
                    throw new IllegalStateException("EMF read back " + read + " classifiers of " + (classes + 1));
                }
            }
            String size = String.format("%,d objects, %,d bytes", objects, file.length());
            System.out.printf("EMF XMI save, %s\t%.3f\tus/element%n", size, save);
            System.out.printf("EMF XMI load, %s\t%.3f\tus/element%n", size, load);
        } finally {
            file.delete();
        }
    }

    private static ResourceSet resourceSet() {
        ResourceSet set = new ResourceSetImpl();
        set.getResourceFactoryRegistry().getExtensionToFactoryMap().put("xmi", new XMIResourceFactoryImpl());
        set.getPackageRegistry().put(EcorePackage.eNS_URI, EcorePackage.eINSTANCE);
        return set;
    }

    private static EPackage wideModel(int classes) {
        EcoreFactory ecore = EcoreFactory.eINSTANCE;
        EPackage pkg = ecore.createEPackage();
        pkg.setName("Wide");
        pkg.setNsURI("urn:orvo:wide");
        pkg.setNsPrefix("wide");
        EDataType type = ecore.createEDataType();
        type.setName("Long");
        type.setInstanceClassName("long");
        pkg.getEClassifiers().add(type);
        for (int i = 0; i < classes; i++) {
            EClass c = ecore.createEClass();
            c.setName("C" + i);
            pkg.getEClassifiers().add(c);
            for (int k = 0; k < 2; k++) {
                EAttribute a = ecore.createEAttribute();
                a.setName(k == 1 ? "b" : "a");
                a.setLowerBound(1);
                a.setUpperBound(1);
                a.setEType(type);
                c.getEStructuralFeatures().add(a);
            }
        }
        return pkg;
    }
}
