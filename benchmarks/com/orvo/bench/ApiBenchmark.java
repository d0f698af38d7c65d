package com.orvo.bench;

import com.orvo.mof.Extent;
import com.orvo.mof.IntegerNode;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Repository;
import com.orvo.mof.VisibilityKind;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * The Java API (com.orvo.mof) against the raw natives in the same run: reads,
 * writes, the rejection check, iteration over a large view, and the memory of
 * a long loop of queries and of a large delete. Prints label TAB value TAB
 * unit lines, like JavaBenchmark.
 */
public final class ApiBenchmark {
    private static final long PAGE_SIZE = Long.getLong("page.size", 4096);
    private static volatile long sink;

    private ApiBenchmark() {}

    interface Body {
        void run(long n);
    }

    private static double bestNsPerCall(long n, Body body) {
        body.run(n / 5 + 1);
        body.run(n / 5 + 1);
        double best = Double.MAX_VALUE;
        for (int run = 0; run < 5; run++) {
            long start = System.nanoTime();
            body.run(n);
            best = Math.min(best, (System.nanoTime() - start) / (double) n);
        }
        return best;
    }

    private static void print(String label, double value, String unit) {
        System.out.printf(unit.equals("x") ? "%s\t%.2f\t%s%n" : "%s\t%.1f\t%s%n", label, value, unit);
        System.out.flush();
    }

    private static double residentMiB() {
        try {
            String[] fields = Files.readString(Path.of("/proc/self/statm")).trim().split("\\s+");
            return Long.parseLong(fields[1]) * PAGE_SIZE / (1024.0 * 1024.0);
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }

    public static void main(String[] args) {
        Repository repository = Repository.get();
        Extent x = repository.createExtent("api benchmark");
        MofClass c = x.createClass("Book", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        int h = c.handle();
        IntegerNode node = x.createIntegerNode(1, 100);
        int nh = node.handle();

        double rawInt = bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += com.orvo.Model.IntegerNode.xModelIntegerNode_get_minValue(nh);
            }
            sink = s;
        });
        double apiInt = bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += node.getMinValue();
            }
            sink = s;
        });
        print("int get (IntegerNode minValue), raw native", rawInt, "ns/call");
        print("int get (IntegerNode minValue), API", apiInt, "ns/call");
        print("int get, API / raw", apiInt / rawInt, "x");

        double rawCode = bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += com.orvo.Model.GeneralizableElement.xModelGeneralizableElement_get_visibility(h);
            }
            sink = s;
        });
        double apiCode = bestNsPerCall(20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += c.getVisibility().ordinal();
            }
            sink = s;
        });
        print("code get (visibility), raw native", rawCode, "ns/call");
        print("code get (visibility as VisibilityKind), API", apiCode, "ns/call");
        print("code get, API / raw", apiCode / rawCode, "x");

        double rawText = bestNsPerCall(5_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += com.orvo.Model.ModelElement.xModelModelElement_get_name(h).length();
            }
            sink = s;
        });
        double apiText = bestNsPerCall(5_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += c.getName().length();
            }
            sink = s;
        });
        print("String get (name), raw native", rawText, "ns/call");
        print("String get (name), API", apiText, "ns/call");
        print("String get, API / raw", apiText / rawText, "x");

        double rawSet = bestNsPerCall(10_000_000, n -> {
            for (long i = 0; i < n; i++) {
                com.orvo.Model.IntegerNode.xModelIntegerNode_set_minValue(nh, (int) i);
            }
        });
        double apiSet = bestNsPerCall(10_000_000, n -> {
            for (long i = 0; i < n; i++) {
                node.setMinValue((int) i);
            }
        });
        print("int set (minValue), raw native", rawSet, "ns/call");
        print("int set (minValue), API with the rejection check", apiSet, "ns/call");
        print("rejection check on a write (API set - raw set)", apiSet - rawSet, "ns/call");

        // a contents view of 1,000,000 classes
        System.gc();
        double empty = residentMiB();
        MofPackage big = x.createPackage("Big", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        List<ModelElement> contents = big.getContents();
        for (int i = 0; i < 1_000_000; i++) {
            MofClass k = x.createClass("c" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
            contents.add(k);
        }
        int bigContents = com.orvo.Model.Namespace.xModelNamespace_get_contents(big.handle());
        print("raw lookupAt walk of 1,000,000 contents", bestNsPerCall(1_000_000, n -> {
            long s = 0;
            for (int i = 0; i < n; i++) {
                s += com.orvo.Model.ModelList.xModelList_lookupAt(bigContents, i, 30);
            }
            sink = s;
        }), "ns/element");
        print("API for-each over a 1,000,000-element contents view", bestNsPerCall(1_000_000, n -> {
            long s = 0;
            for (ModelElement e : contents) {
                s += e.handle();
            }
            sink = s;
        }), "ns/element");

        // 2,000,000 queries: memory before and after
        MofClass sub = x.createClass("Sub", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        sub.getSupertypes().add(c);
        for (int i = 0; i < 100_000; i++) {
            sink += sub.allSupertypes().size();
        }
        System.gc();
        double before = residentMiB();
        for (int i = 0; i < 2_000_000; i++) {
            sink += sub.allSupertypes().size();
        }
        System.gc();
        print("RSS before 2,000,000 allSupertypes queries", before, "MiB");
        print("RSS after 2,000,000 allSupertypes queries", residentMiB(), "MiB");

        if (repository.extensions().contains("ModelRepository_delete")) {
            double full = residentMiB();
            int gone = big.delete();
            System.gc();
            print("elements and records deleted with the 1,000,000-class package", gone, "elements");
            print("RSS before making the 1,000,000-class package", empty, "MiB");
            print("RSS with the 1,000,000-class package", full, "MiB");
            print("RSS after deleting it", residentMiB(), "MiB");
            MofPackage again = x.createPackage("Again", "", false, false, false, VisibilityKind.PUBLIC_VIS);
            List<ModelElement> againContents = again.getContents();
            for (int i = 0; i < 1_000_000; i++) {
                againContents.add(x.createClass("c" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false));
            }
            System.gc();
            print("RSS after making 1,000,000 classes again", residentMiB(), "MiB");
        }
    }
}
