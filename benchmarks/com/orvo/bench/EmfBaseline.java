package com.orvo.bench;

import static com.orvo.bench.Measure.bestNsPerCall;
import static com.orvo.bench.Measure.print;
import static com.orvo.bench.Measure.residentBytes;

import java.util.List;
import org.eclipse.emf.ecore.EAttribute;
import org.eclipse.emf.ecore.EClass;
import org.eclipse.emf.ecore.EObject;
import org.eclipse.emf.ecore.EPackage;
import org.eclipse.emf.ecore.EReference;
import org.eclipse.emf.ecore.EcoreFactory;
import org.eclipse.emf.ecore.EcorePackage;
import org.eclipse.emf.ecore.util.EcoreUtil;

/**
 * The yardstick the Java API is measured against: Eclipse EMF's dynamic
 * objects, which answer reads from the Java heap.  The same reads as the
 * API benchmark (a String and an int attribute of many objects, a walk of a
 * 1,000,000-element containment list), printed as label TAB value TAB unit.
 */
public final class EmfBaseline {
    private static final int OBJECTS = 10_000;
    private static final int LARGE = 1_000_000;
    private static volatile long sink;

    private EmfBaseline() {}

    /** Runs the EMF figures. */
    public static void main(String[] args) {
        EcoreFactory ecore = EcoreFactory.eINSTANCE;
        EPackage pkg = ecore.createEPackage();
        pkg.setName("bench");
        pkg.setNsURI("urn:orvo:bench");
        EClass element = ecore.createEClass();
        element.setName("Element");
        EAttribute name = ecore.createEAttribute();
        name.setName("name");
        name.setEType(EcorePackage.Literals.ESTRING);
        EAttribute visibility = ecore.createEAttribute();
        visibility.setName("visibility");
        visibility.setEType(EcorePackage.Literals.EINT);
        EReference contents = ecore.createEReference();
        contents.setName("contents");
        contents.setEType(element);
        contents.setContainment(true);
        contents.setUpperBound(-1);
        element.getEStructuralFeatures().add(name);
        element.getEStructuralFeatures().add(visibility);
        element.getEStructuralFeatures().add(contents);
        pkg.getEClassifiers().add(element);

        EObject[] objects = new EObject[OBJECTS];
        for (int i = 0; i < OBJECTS; i++) {
            objects[i] = EcoreUtil.create(element);
            objects[i].eSet(name, "element" + i);
            objects[i].eSet(visibility, i % 3);
        }
        print("EMF eGet String attribute (name)", bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += ((String) objects[(int) (i % OBJECTS)].eGet(name)).length();
            }
            sink = s;
        }), "ns/call");
        print("EMF eGet int attribute (visibility)", bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += (Integer) objects[(int) (i % OBJECTS)].eGet(visibility);
            }
            sink = s;
        }), "ns/call");
        String[] names = {"a", "b"};
        print("EMF eSet String attribute (name)", bestNsPerCall(5_000_000, n -> {
            for (long i = 0; i < n; i++) {
                objects[(int) (i % OBJECTS)].eSet(name, names[(int) (i & 1)]);
            }
        }), "ns/call");

        print("EMF eSet int attribute (visibility)", bestNsPerCall(5_000_000, n -> {
            for (long i = 0; i < n; i++) {
                objects[(int) (i % OBJECTS)].eSet(visibility, (int) (i & 1));
            }
        }), "ns/call");

        EObject root = EcoreUtil.create(element);
        @SuppressWarnings("unchecked")
        List<EObject> children = (List<EObject>) root.eGet(contents);
        for (int i = 0; i < LARGE; i++) {
            children.add(EcoreUtil.create(element));
        }
        print("EMF walk of a 1,000,000-element EList", bestNsPerCall(LARGE, n -> {
            long s = 0;
            for (EObject child : children) {
                s += child == root ? 1 : 0;
            }
            sink = s;
        }), "ns/element");

        // Queries: the supertypes of a class 5 deep (16 such classes in turn), and a
        // classifier by name among 10,000.
        EPackage deep = ecore.createEPackage();
        EClass[] deepest = new EClass[16];
        for (int k = 0; k < deepest.length; k++) {
            EClass below = null;
            for (int i = 0; i < 6; i++) {
                EClass c = ecore.createEClass();
                c.setName("Level" + k + "_" + i);
                if (below != null) {
                    c.getESuperTypes().add(below);
                }
                deep.getEClassifiers().add(c);
                below = c;
            }
            deepest[k] = below;
        }
        print("EMF eAllSuperTypes of a class 5 deep", bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += deepest[(int) (i & 15)].getEAllSuperTypes().size();
            }
            sink = s;
        }), "ns/call");
        EPackage wide = ecore.createEPackage();
        String[] classNames = new String[OBJECTS];
        for (int i = 0; i < OBJECTS; i++) {
            EClass c = ecore.createEClass();
            classNames[i] = "Class" + ((i * 7919) % OBJECTS);
            c.setName("Class" + i);
            wide.getEClassifiers().add(c);
        }
        print("EMF getEClassifier by name among 10,000", bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += wide.getEClassifier(classNames[(int) (i % OBJECTS)]) == null ? 0 : 1;
            }
            sink = s;
        }), "ns/call");
    }
}
