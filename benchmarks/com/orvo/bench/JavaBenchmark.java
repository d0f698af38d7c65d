package com.orvo.bench;

import static com.orvo.bench.Measure.bestNsPerCall;
import static com.orvo.bench.Measure.print;
import static com.orvo.bench.Measure.residentBytes;

import com.orvo.Model.Attribute;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.ModelElement;
import com.orvo.Model.ModelList;
import com.orvo.Model.MultiplicityType;
import com.orvo.Model.Namespace;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Benchmarks of our repository called from Java through the bridge, beside
 * an empty JNI call of the benchmark's own library.  Prints one line per
 * figure: label TAB value TAB unit (benchmarks/run.sh makes the table).
 */
public final class JavaBenchmark {
    private static final int PUBLIC = 0, PROTECTED = 1;
    private static final int MEMORY_EXTENT = 1, SCRATCH_EXTENT = 2, SMALL_EXTENT = 3, LARGE_EXTENT = 4, WARMUP_EXTENT = 5;
    private static final int MODEL_ELEMENT = 30;

    private static volatile long sink;

    private JavaBenchmark() {}

    private static int newClass(int extent, String name) {
        int h = com.orvo.Model.Class.xinitModelClass(extent);
        com.orvo.Model.Class.xModelClass_construct(h, name, "", false, false, false, PUBLIC, false);
        return h;
    }

    private static int newPackage(int extent, String name) {
        int h = com.orvo.Model.Package.xinitModelPackage(extent);
        com.orvo.Model.Package.xModelPackage_construct(h, name, "", false, false, false, PUBLIC);
        return h;
    }

    /** Builds count Attributes with names attr0, attr1, ... sharing one record; returns the names' bytes. */
    private static long buildAttributes(int extent, int count, int multiplicity) {
        long nameBytes = 0;
        for (int i = 0; i < count; i++) {
            String name = "attr" + i;
            nameBytes += name.length();
            int h = Attribute.xinitModelAttribute(extent);
            Attribute.xModelAttribute_construct(h, name, "", 0, PUBLIC, multiplicity, true, false);
        }
        return nameBytes;
    }

    private static void measureMemory() {
        int one = MultiplicityType.xinitModelMultiplicityType(MEMORY_EXTENT);
        MultiplicityType.xModelMultiplicityType_construct(one, 1, 1, false, true);
        buildAttributes(WARMUP_EXTENT, 50_000, one);  // the JIT compiles the loop before the measurement
        System.gc();
        final int count = 1_000_000;
        long before = residentBytes();
        long nameBytes = buildAttributes(MEMORY_EXTENT, count, one);
        long growth = residentBytes() - before;
        print("bytes per Attribute (RSS growth less names)", (growth - nameBytes) / (double) count, "bytes");
    }

    /** A package of size elements: classes c0, c1, ... and a chain p::q::r::s holding the class t. */
    private static int buildNamespace(int extent, int size, List<String> names) {
        int top = newPackage(extent, "Top");
        for (int i = 0; i < size - 1; i++) {
            String name = "c" + i;
            names.add(name);
            Namespace.xModelNamespace_add_contents(top, newClass(extent, name), -1);
        }
        int outer = top;
        for (String level : new String[] {"p", "q", "r", "s"}) {
            int inner = newPackage(extent, level);
            Namespace.xModelNamespace_add_contents(outer, inner, -1);
            outer = inner;
        }
        Namespace.xModelNamespace_add_contents(outer, newClass(extent, "t"), -1);
        return top;
    }

    private static void benchNamespace(int extent, int size, String sizeLabel) {
        List<String> all = new ArrayList<>();
        int top = buildNamespace(extent, size, all);
        String[] names = new String[4096];
        for (int i = 0; i < names.length; i++) {
            names[i] = all.get((int) ((i * 7919L + 13) % all.size()));
        }
        String sized = ", " + sizeLabel + " elements";
        print("lookupElement" + sized, bestNsPerCall(1_000_000, n -> {
            long found = 0;
            for (long i = 0; i < n; i++) {
                found += Namespace.xModelNamespace_lookupElement(top, names[(int) (i & 4095)]);
            }
            sink = found;
        }), "ns/call");
        String path = "p::q::r::s::t";
        print("resolveQualifiedName depth 5" + sized, bestNsPerCall(1_000_000, n -> {
            long found = 0;
            for (long i = 0; i < n; i++) {
                found += Namespace.xModelNamespace_resolveQualifiedName(top, path);
            }
            sink = found;
        }), "ns/call");
        print("find_string" + sized, bestNsPerCall(20_000, n -> {
            long found = 0;
            for (long i = 0; i < n; i++) {
                found += ModelElement.xModelModelElement_find_string(extent, "name", names[(int) (i & 4095)], true);
            }
            sink = found;
        }), "ns/call");
        if (size >= 1_000_000) {
            int contents = Namespace.xModelNamespace_get_contents(top);
            print("lookupAt walk of 1,000,000", bestNsPerCall(size, n -> {
                long sum = 0;
                for (long i = 0; i < n; i++) {
                    sum += ModelList.xModelList_lookupAt(contents, (int) (i % size), MODEL_ELEMENT);
                }
                sink = sum;
            }), "ns/element");
        }
    }

    /** Calls per second of an int get, all threads together: the best of three runs. */
    private static double readsPerSecond(int element, int threads, long callsPerThread) throws InterruptedException {
        Runnable reader = () -> {
            long sum = 0;
            for (long i = 0; i < callsPerThread; i++) {
                sum += GeneralizableElement.xModelGeneralizableElement_get_visibility(element);
            }
            sink = sum;
        };
        reader.run();  // warm-up
        double best = 0;
        for (int run = 0; run < 3; run++) {
            long start = System.nanoTime();
            List<Thread> pool = new ArrayList<>();
            for (int t = 0; t < threads; t++) {
                Thread thread = new Thread(reader);
                thread.start();
                pool.add(thread);
            }
            for (Thread thread : pool) {
                thread.join();
            }
            best = Math.max(best, callsPerThread * threads / ((System.nanoTime() - start) / 1e9));
        }
        return best;
    }

    public static void main(String[] args) throws InterruptedException {
        measureMemory();

        double empty = bestNsPerCall(20_000_000, n -> {
            int x = 0;
            for (long i = 0; i < n; i++) {
                x = EmptyNative.f(x);
            }
            sink = x;
        });
        print("empty JNI call int f(int)", empty, "ns/call");
        // The floors of the two setters' signatures: what the JNI call costs
        // with the same arguments (and, for a String, the same borrowing of
        // its chars) and no repository behind it.
        double intFloor = bestNsPerCall(20_000_000, n -> {
            for (long i = 0; i < n; i++) {
                EmptyNative.setInt(7, (int) (i & 1));
            }
        });
        print("empty JNI call void f(int, int)", intFloor, "ns/call");
        String[] twoFloorNames = {"Subject", "Object"};
        double stringFloor = bestNsPerCall(5_000_000, n -> {
            for (long i = 0; i < n; i++) {
                EmptyNative.setString(7, twoFloorNames[(int) (i & 1)]);
            }
        });
        print("empty JNI call void f(int, String) (UTF-8 borrowed)", stringFloor, "ns/call");

        int subject = newClass(SCRATCH_EXTENT, "Subject");
        print("get String attribute (name)", bestNsPerCall(2_000_000, n -> {
            long length = 0;
            for (long i = 0; i < n; i++) {
                length += ModelElement.xModelModelElement_get_name(subject).length();
            }
            sink = length;
        }), "ns/call");
        String[] twoNames = {"Subject", "Object"};
        double stringSet = bestNsPerCall(2_000_000, n -> {
            for (long i = 0; i < n; i++) {
                ModelElement.xModelModelElement_set_name(subject, twoNames[(int) (i & 1)]);
            }
        });
        print("set String attribute (name)", stringSet, "ns/call");
        double intGet = bestNsPerCall(5_000_000, n -> {
            long sum = 0;
            for (long i = 0; i < n; i++) {
                sum += GeneralizableElement.xModelGeneralizableElement_get_visibility(subject);
            }
            sink = sum;
        });
        print("get int attribute (visibility)", intGet, "ns/call");
        double intSet = bestNsPerCall(5_000_000, n -> {
            for (long i = 0; i < n; i++) {
                GeneralizableElement.xModelGeneralizableElement_set_visibility(subject, (i & 1) != 0 ? PROTECTED : PUBLIC);
            }
        });
        print("set int attribute (visibility)", intSet, "ns/call");
        print("int get less empty JNI call", intGet - empty, "ns/call");
        print("int set / its floor void f(int, int)", intSet / intFloor, "x");
        print("String set / its floor void f(int, String)", stringSet / stringFloor, "x");

        final int count = 200_000;
        int[] made = new int[count];
        long start = System.nanoTime();
        for (int i = 0; i < count; i++) {
            made[i] = newClass(SCRATCH_EXTENT, "Made");
        }
        print("init + construct of a Class", (System.nanoTime() - start) / (double) count, "ns/call");
        int holder = newPackage(SCRATCH_EXTENT, "Holder");
        start = System.nanoTime();
        for (int h : made) {
            Namespace.xModelNamespace_add_contents(holder, h, -1);
        }
        print("add_contents (append, up to 200,000)", (System.nanoTime() - start) / (double) count, "ns/call");

        benchNamespace(SMALL_EXTENT, 1_000, "1,000");
        benchNamespace(LARGE_EXTENT, 1_000_000, "1,000,000");

        for (int threads : new int[] {1, 2, 4, 8}) {
            print("int get from " + threads + " thread" + (threads > 1 ? "s" : ""),
                    readsPerSecond(subject, threads, 10_000_000), "calls/s");
        }
    }
}
