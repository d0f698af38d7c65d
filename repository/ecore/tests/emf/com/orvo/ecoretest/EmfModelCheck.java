package com.orvo.ecoretest;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.Iterator;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

import org.eclipse.emf.common.util.URI;
import org.eclipse.emf.ecore.EAttribute;
import org.eclipse.emf.ecore.EClass;
import org.eclipse.emf.ecore.EObject;
import org.eclipse.emf.ecore.EPackage;
import org.eclipse.emf.ecore.EStructuralFeature;
import org.eclipse.emf.ecore.resource.Resource;
import org.eclipse.emf.ecore.resource.ResourceSet;
import org.eclipse.emf.ecore.resource.impl.ResourceSetImpl;
import org.eclipse.emf.ecore.util.EcoreUtil;
import org.eclipse.emf.ecore.xmi.XMLResource;
import org.eclipse.emf.ecore.xmi.impl.EcoreResourceFactoryImpl;
import org.eclipse.emf.ecore.xmi.impl.XMIResourceFactoryImpl;

/**
 * EMF's side of the check of models written as EMF's XMI: for each model
 * named, EMF loads {@code <name>.ecore} (the metamodel as our Ecore writer
 * wrote it) and {@code <name>.xmi} (the model as our writer wrote it) as
 * dynamic objects, with no error and every link resolved; the canonical text
 * it makes of what it loaded (one line per object, its id and class, then a
 * line per feature with values) is the text our side made of the model,
 * {@code <name>.dump}; then EMF saves the model as {@code <name>-emf.xmi},
 * which our side reads back (the CTest {@code ecore.models_read_back}).
 *
 * <p>Arguments: the folder of the files, then the names of the models.
 */
public final class EmfModelCheck {
    private EmfModelCheck() {
    }

    /**
     * Runs the check; exits with status 1 and the faults on stderr when one fails.
     *
     * @param args the folder of the files, then the models' names
     * @throws IOException when a file cannot be read or written
     */
    public static void main(String[] args) throws IOException {
        File folder = new File(args[0]);
        List<String> faults = new ArrayList<>();
        for (int i = 1; i < args.length; ++i) {
            check(folder, args[i], faults);
        }
        for (String f : faults) {
            System.err.println(f);
        }
        System.out.println((args.length - 1 - faultyModels(faults, args)) + " passed, "
                + faultyModels(faults, args) + " failed");
        System.exit(faults.isEmpty() ? 0 : 1);
    }

    private static int faultyModels(List<String> faults, String[] args) {
        int n = 0;
        for (int i = 1; i < args.length; ++i) {
            for (String f : faults) {
                if (f.startsWith(args[i] + ":")) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }

    private static void check(File folder, String name, List<String> faults) throws IOException {
        ResourceSet set = new ResourceSetImpl();
        set.getResourceFactoryRegistry().getExtensionToFactoryMap().put("ecore", new EcoreResourceFactoryImpl());
        set.getResourceFactoryRegistry().getExtensionToFactoryMap().put("xmi", new XMIResourceFactoryImpl());
        Resource metamodel = set.getResource(URI.createFileURI(new File(folder, name + ".ecore").getPath()), true);
        for (EObject root : metamodel.getContents()) {
            register(set, (EPackage) root);
        }
        Resource model = set.createResource(URI.createFileURI(new File(folder, name + ".xmi").getPath()));
        try {
            model.load(Collections.emptyMap());
        } catch (IOException e) {
            faults.add(name + ": EMF refused our XMI: " + e.getMessage());
        }
        for (Resource.Diagnostic d : model.getErrors()) {
            faults.add(name + ": EMF's error at " + d.getLine() + ":" + d.getColumn() + ": " + d.getMessage());
        }
        EcoreUtil.resolveAll(model);
        Map<String, Integer> census = new TreeMap<>();
        int objects = 0;
        for (Iterator<EObject> it = model.getAllContents(); it.hasNext();) {
            EObject o = it.next();
            ++objects;
            census.merge(o.eClass().getName(), 1, Integer::sum);
            for (EObject target : o.eCrossReferences()) {
                if (target.eIsProxy() || target.eResource() != model) {
                    faults.add(name + ": a link of " + id(o) + " not resolved in the file");
                }
            }
        }
        String dump = dump(model);
        String ours = new String(Files.readAllBytes(new File(folder, name + ".dump").toPath()), StandardCharsets.UTF_8);
        if (!dump.equals(ours)) {
            faults.add(name + ": what EMF loaded differs from our model: " + firstDifference(ours, dump)
                    + " (EMF's text in " + name + ".emf-dump)");
            Files.write(new File(folder, name + ".emf-dump").toPath(), dump.getBytes(StandardCharsets.UTF_8));
        }
        System.out.println(name + ": EMF loaded " + objects + " objects of " + census.size() + " classes"
                + (dump.equals(ours) ? ", every value and link as ours" : ""));
        model.setURI(URI.createFileURI(new File(folder, name + "-emf.xmi").getPath()));
        Map<Object, Object> options = new HashMap<>();
        options.put(XMLResource.OPTION_ENCODING, "UTF-8");
        model.save(options);
    }

    private static void register(ResourceSet set, EPackage p) {
        set.getPackageRegistry().put(p.getNsURI(), p);
        for (EPackage sub : p.getESubpackages()) {
            register(set, sub);
        }
    }

    private static String id(EObject o) {
        String id = ((XMLResource) o.eResource()).getID(o);
        return id != null ? id : o.eResource().getURIFragment(o);
    }

    /** The canonical text of model_emf.hpp's canonicalDump, of what EMF holds. */
    private static String dump(Resource model) {
        List<String> lines = new ArrayList<>();
        for (Iterator<EObject> it = model.getAllContents(); it.hasNext();) {
            EObject o = it.next();
            EClass c = o.eClass();
            StringBuilder line = new StringBuilder(id(o) + " " + c.getEPackage().getNsURI() + "#" + c.getName() + "\n");
            List<String> features = new ArrayList<>();
            for (EStructuralFeature f : c.getEAllStructuralFeatures()) {
                if (f.isDerived() || !o.eIsSet(f)) {
                    continue;
                }
                List<String> values = new ArrayList<>();
                Object v = o.eGet(f);
                List<?> all = f.isMany() ? (List<?>) v : Collections.singletonList(v);
                for (Object x : all) {
                    if (f instanceof EAttribute) {
                        values.add(quoted(text((EAttribute) f, x)));
                    } else {
                        values.add("#" + id((EObject) x));
                    }
                }
                if (values.isEmpty()) {
                    continue;
                }
                Collections.sort(values);
                features.add("  " + f.getName() + ": " + String.join(" ", values) + "\n");
            }
            Collections.sort(features);
            for (String f : features) {
                line.append(f);
            }
            lines.add(line.toString());
        }
        Collections.sort(lines);
        return String.join("", lines);
    }

    // Reals as C's shortest form writes a whole number: without ".0".
    private static String text(EAttribute a, Object value) {
        String s = EcoreUtil.convertToString(a.getEAttributeType(), value);
        if ((value instanceof Double || value instanceof Float) && s.endsWith(".0")) {
            s = s.substring(0, s.length() - 2);
        }
        return s;
    }

    private static String quoted(String t) {
        StringBuilder q = new StringBuilder("'");
        for (char ch : t.toCharArray()) {
            switch (ch) {
                case '\\': q.append("\\\\"); break;
                case '\'': q.append("\\'"); break;
                case '\n': q.append("\\n"); break;
                case '\r': q.append("\\r"); break;
                case '\t': q.append("\\t"); break;
                default: q.append(ch);
            }
        }
        return q.append("'").toString();
    }

    private static String firstDifference(String expected, String found) {
        String[] a = expected.split("\n", -1);
        String[] b = found.split("\n", -1);
        for (int i = 0; i < Math.max(a.length, b.length); ++i) {
            String x = i < a.length ? a[i] : "(end)";
            String y = i < b.length ? b[i] : "(end)";
            if (!x.equals(y)) {
                return "line " + (i + 1) + ": ours '" + x + "', EMF's '" + y + "'";
            }
        }
        return "";
    }
}
