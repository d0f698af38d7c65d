package com.orvo.ecoretest;

import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

import org.eclipse.emf.common.util.Diagnostic;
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
import org.eclipse.emf.ecore.EcorePackage;
import org.eclipse.emf.ecore.resource.Resource;
import org.eclipse.emf.ecore.resource.ResourceSet;
import org.eclipse.emf.ecore.resource.impl.ResourceSetImpl;
import org.eclipse.emf.ecore.util.Diagnostician;
import org.eclipse.emf.ecore.util.EcoreUtil;
import org.eclipse.emf.ecore.xmi.impl.EcoreResourceFactoryImpl;

/**
 * EMF's own checks of the Ecore files our writer wrote: each loads in EMF
 * with every reference resolved, and EMF's Diagnostician finds no error in
 * it; the files written from the MOF 1.4 twins, and the Ecore twins read
 * into MOF and written again, describe what the Ecore twins describe,
 * compared through EMF.
 *
 * <p>Arguments: the folder of our files, the folder of the twins.
 */
public final class EmfCheck {
    private EmfCheck() {
    }

    /**
     * Runs the checks; exits with status 1 and the faults on stderr when one fails.
     *
     * @param args the folder of the files written, the folder of the twins
     */
    public static void main(String[] args) {
        File ours = new File(args[0]);
        File twins = new File(args[1]);
        List<String> faults = new ArrayList<>();
        File[] files = ours.listFiles((dir, name) -> name.endsWith(".ecore") && !name.equals("Ecore.ecore"));
        if (files == null || files.length == 0) {
            faults.add("no .ecore files in " + ours);
            files = new File[0];
        }
        for (File f : files) {
            List<EPackage> packages = load(f, faults);
            int errors = 0;
            for (EPackage p : packages) {
                Diagnostic d = Diagnostician.INSTANCE.validate(p);
                for (Diagnostic child : d.getChildren()) {
                    if (child.getSeverity() >= Diagnostic.ERROR) {
                        if (errors++ < 20) {
                            faults.add(f.getName() + ": " + child.getMessage() + " (" + child.getData() + ")");
                        }
                    }
                }
            }
            System.out.println(f.getName() + ": " + packages.size() + " packages, " + count(packages)
                    + " classifiers, " + errors + " errors");
        }
        for (String twin : new String[] {"Family", "PetriNet"}) {
            File theirs = new File(twins, twin + ".ecore");
            String b = describe(load(theirs, faults));
            // Written from the MOF 1.4 twin, and read from Ecore into MOF and written again.
            for (String written : new String[] {twin + "-mof14.ecore", twin + "-again.ecore"}) {
                String a = describe(load(new File(ours, written), faults));
                if (!a.equals(b)) {
                    faults.add(written + "\n" + a + "\ndiffers from " + theirs.getName() + "\n" + b);
                } else {
                    System.out.println(written + ": the same as " + theirs.getName());
                }
            }
        }
        if (!faults.isEmpty()) {
            faults.forEach(System.err::println);
            System.exit(1);
        }
    }

    private static List<EPackage> load(File file, List<String> faults) {
        ResourceSet set = new ResourceSetImpl();
        set.getResourceFactoryRegistry().getExtensionToFactoryMap().put("ecore", new EcoreResourceFactoryImpl());
        set.getPackageRegistry().put(EcorePackage.eNS_URI, EcorePackage.eINSTANCE);
        List<EPackage> out = new ArrayList<>();
        try {
            Resource r = set.getResource(URI.createFileURI(file.getAbsolutePath()), true);
            for (EObject o : r.getContents()) {
                if (o instanceof EPackage) {
                    out.add((EPackage) o);
                }
            }
            Map<EObject, java.util.Collection<EStructuralFeature.Setting>> proxies =
                    EcoreUtil.UnresolvedProxyCrossReferencer.find(r);
            for (EObject proxy : proxies.keySet()) {
                faults.add(file.getName() + ": unresolved " + EcoreUtil.getURI(proxy));
            }
        } catch (RuntimeException e) {
            faults.add(file.getName() + ": " + e);
        }
        return out;
    }

    private static int count(List<EPackage> packages) {
        int n = 0;
        for (EPackage p : packages) {
            n += p.getEClassifiers().size() + count(p.getESubpackages());
        }
        return n;
    }

    /** The classifiers of the packages, by name, with what the comparison looks at. */
    private static String describe(List<EPackage> packages) {
        Map<String, String> lines = new TreeMap<>();
        for (EPackage p : packages) {
            describe(p, lines);
        }
        StringBuilder out = new StringBuilder();
        lines.values().forEach(l -> out.append(l).append('\n'));
        return out.toString();
    }

    private static void describe(EPackage p, Map<String, String> lines) {
        for (EClassifier c : p.getEClassifiers()) {
            StringBuilder s = new StringBuilder(p.getName() + "::" + c.getName() + " " + c.eClass().getName());
            if (c instanceof EEnum) {
                for (EEnumLiteral l : ((EEnum) c).getELiterals()) {
                    s.append(' ').append(l.getName());
                }
            }
            if (c instanceof EClass) {
                EClass k = (EClass) c;
                s.append(k.isAbstract() ? " abstract" : "");
                k.getESuperTypes().forEach(t -> s.append(" <").append(t.getName()));
                Map<String, String> features = new TreeMap<>();
                for (EStructuralFeature f : k.getEStructuralFeatures()) {
                    String t = f.getEType() == null ? "?" : f.getEType().getName();
                    String d = "\n  " + f.getName() + " " + f.eClass().getName() + " " + t + " [" + f.getLowerBound()
                            + ".." + f.getUpperBound() + "]" + (f.isOrdered() ? " ordered" : "")
                            + (f.isUnique() ? " unique" : "");
                    if (f instanceof EReference) {
                        EReference r = (EReference) f;
                        d += (r.isContainment() ? " containment" : "")
                                + (r.getEOpposite() != null ? " opposite " + r.getEOpposite().getName() : "");
                    }
                    if (f instanceof EAttribute && ((EAttribute) f).isID()) {
                        d += " id";
                    }
                    features.put(f.getName(), d);
                }
                features.values().forEach(s::append);
            }
            lines.put(p.getName() + "::" + c.getName(), s.toString());
        }
        for (EPackage sub : p.getESubpackages()) {
            describe(sub, lines);
        }
    }
}
