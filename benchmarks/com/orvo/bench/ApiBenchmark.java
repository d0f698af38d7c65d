package com.orvo.bench;

import static com.orvo.bench.Measure.bestNsPerCall;
import static com.orvo.bench.Measure.print;
import static com.orvo.bench.Measure.residentBytes;

import com.orvo.mof.Extent;
import com.orvo.mof.IntegerNode;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Repository;
import com.orvo.mof.VisibilityKind;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.locks.LockSupport;

/**
 * The Java API (com.orvo.mof) against the raw natives in the same run: reads,
 * writes, the rejection check, iteration over a large view, and the memory of
 * a long loop of queries and of a large delete. Prints label TAB value TAB
 * unit lines, like JavaBenchmark.
 */
public final class ApiBenchmark {
    private static volatile long sink;

    private ApiBenchmark() {}

    private static double residentMiB() {
        return residentBytes() / (1024.0 * 1024.0);
    }

    public static void main(String[] args) {
        Repository repository = Repository.get();
        // The API against the raw natives it calls: without the read cache,
        // which readCache() measures after the large view is made.
        boolean caching = repository.isCaching();
        repository.setCaching(false);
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

        if (caching) {
            repository.setCaching(true);
            readCache(repository, x, contents);
        }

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

    // ---- the read cache: cached and uncached side by side, and EMF's figures from the same run ----

    /** The EMF yardstick's figures (label TAB value TAB unit), from the file named by -Demf.figures. */
    private static Map<String, Double> emfFigures() {
        Map<String, Double> out = new HashMap<>();
        String file = System.getProperty("emf.figures");
        if (file == null) {
            return out;
        }
        try {
            for (String line : Files.readAllLines(Path.of(file))) {
                String[] f = line.split("\t");
                if (f.length >= 2) {
                    out.put(f[0], Double.parseDouble(f[1]));
                }
            }
        } catch (IOException | NumberFormatException e) {
            System.err.println("ApiBenchmark: cannot read the EMF figures: " + e);
        }
        return out;
    }

    /** Prints the cached figure, the uncached one, and the EMF figure with the ratio when there is one. */
    private static double sideBySide(Repository repository, String what, String unit, String emfLabel,
            Map<String, Double> emf, long n, Measure.Body body) {
        repository.setCaching(false);
        double uncached = bestNsPerCall(n, body);
        repository.setCaching(true);
        double cached = bestNsPerCall(n, body);
        print(what + ", cached", cached, unit);
        print(what + ", uncached", uncached, unit);
        print(what + ", uncached / cached", uncached / cached, "x");
        Double yardstick = emfLabel == null ? null : emf.get(emfLabel);
        if (yardstick != null) {
            print(what + ", EMF", yardstick, unit);
            print(what + ", cached / EMF", cached / yardstick, "x");
        }
        return cached;
    }

    private static long heapUsed() {
        for (int i = 0; i < 3; i++) {
            System.gc();
        }
        return ManagementFactory.getMemoryMXBean().getHeapMemoryUsage().getUsed();
    }

    /** A thread that renames one element about 1,000 times a second until stopped; counts its writes. */
    private static Thread renamer(MofClass target, AtomicBoolean stop, AtomicLong writes) {
        Thread t = new Thread(() -> {
            long next = System.nanoTime();
            for (long i = 0; !stop.get(); i++) {
                target.setName("renamed" + (i & 1));
                writes.incrementAndGet();
                next += 1_000_000;
                long wait = next - System.nanoTime();
                if (wait > 0) {
                    LockSupport.parkNanos(wait);
                }
            }
        }, "renamer");
        t.setDaemon(true);
        return t;
    }

    private static void readCache(Repository repository, Extent x, List<ModelElement> large) {
        Map<String, Double> emf = emfFigures();
        int objects = 10_000;  // as many as EMF's yardstick reads in turn
        MofClass[] classes = new MofClass[objects];
        IntegerNode[] nodes = new IntegerNode[objects];
        for (int i = 0; i < objects; i++) {
            classes[i] = x.createClass("element" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
            nodes[i] = x.createIntegerNode(i % 3, 100);
        }

        print("write epoch read (getAcquire on the direct buffer)", bestNsPerCall(50_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += repository.writeEpoch();
            }
            sink = s;
        }), "ns/call");

        Measure.Body names = n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += classes[(int) (i % objects)].getName().length();
            }
            sink = s;
        };
        sideBySide(repository, "String get (name) of 10,000 elements in turn", "ns/call",
                "EMF eGet String attribute (name)", emf, 20_000_000, names);
        sideBySide(repository, "int get (IntegerNode minValue) of 10,000 elements in turn", "ns/call",
                "EMF eGet int attribute (visibility)", emf, 20_000_000, n -> {
                    long s = 0;
                    for (long i = 0; i < n; i++) {
                        s += nodes[(int) (i % objects)].getMinValue();
                    }
                    sink = s;
                });
        sideBySide(repository, "code get (visibility as VisibilityKind) of 10,000 elements", "ns/call", null, emf,
                20_000_000, n -> {
                    long s = 0;
                    for (long i = 0; i < n; i++) {
                        s += classes[(int) (i % objects)].getVisibility().ordinal();
                    }
                    sink = s;
                });
        sideBySide(repository, "reference get (container) of 10,000 elements", "ns/call", null, emf, 20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += classes[(int) (i % objects)].getContainer().isPresent() ? 1 : 0;
            }
            sink = s;
        });
        sideBySide(repository, "for-each over a 1,000,000-element contents view", "ns/element",
                "EMF walk of a 1,000,000-element EList", emf, large.size(), n -> {
                    long s = 0;
                    for (ModelElement e : large) {
                        s += e.handle();
                    }
                    sink = s;
                });
        sideBySide(repository, "size() of a 1,000,000-element contents view", "ns/call", null, emf, 20_000_000, n -> {
            long s = 0;
            for (long i = 0; i < n; i++) {
                s += large.size();
            }
            sink = s;
        });

        // Queries: the supertypes of a class 5 deep (16 such classes in turn), a
        // content by name among 10,000.
        MofClass[] deepest = new MofClass[16];
        for (int k = 0; k < deepest.length; k++) {
            for (int i = 0; i < 6; i++) {
                MofClass c = x.createClass("Level" + k + "_" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
                if (deepest[k] != null) {
                    c.getSupertypes().add(deepest[k]);
                }
                deepest[k] = c;
            }
        }
        sideBySide(repository, "allSupertypes of a class 5 deep", "ns/call", "EMF eAllSuperTypes of a class 5 deep", emf,
                2_000_000, n -> {
                    long s = 0;
                    for (long i = 0; i < n; i++) {
                        s += deepest[(int) (i & 15)].allSupertypes().size();
                    }
                    sink = s;
                });
        MofPackage wide = x.createPackage("wide", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        for (MofClass c : classes) {
            c.setContainer(wide);
        }
        String[] lookedUp = new String[objects];
        for (int i = 0; i < objects; i++) {
            lookedUp[i] = "element" + ((i * 7919) % objects);
        }
        sideBySide(repository, "lookupElement by name among 10,000", "ns/call", "EMF getEClassifier by name among 10,000",
                emf, 5_000_000, n -> {
                    long s = 0;
                    for (long i = 0; i < n; i++) {
                        s += wide.lookupElement(lookedUp[(int) (i % objects)]).isPresent() ? 1 : 0;
                    }
                    sink = s;
                });

        // Every read a miss: a write before each read.
        IntegerNode written = nodes[1];
        sideBySide(repository, "an int set then a String get (each get a miss), per pair", "ns/pair", null, emf, 5_000_000,
                n -> {
                    long s = 0;
                    for (long i = 0; i < n; i++) {
                        written.setMinValue((int) i);
                        s += classes[(int) (i % objects)].getName().length();
                    }
                    sink = s;
                });

        // One writer renaming an element none of the reads reads, 1,000 times a second:
        // each write moves the epoch, so each element read in turn has its write stamp
        // checked once after each write (and its entry restamped), not its value read again.
        MofClass unrelated = x.createClass("unrelated", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        for (int working : new int[] {1, 1_000, 10_000}) {
            Measure.Body reads = n -> {
                long s = 0;
                for (long i = 0; i < n; i++) {
                    s += classes[(int) (i % working)].getName().length();
                }
                sink = s;
            };
            double quiet = bestNsPerCall(20_000_000, reads);
            AtomicBoolean stop = new AtomicBoolean();
            AtomicLong writes = new AtomicLong();
            Thread writer = renamer(unrelated, stop, writes);
            writer.start();
            long start = System.nanoTime();
            double busy = bestNsPerCall(20_000_000, reads);
            double seconds = (System.nanoTime() - start) / 1e9;
            stop.set(true);
            try {
                writer.join();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            String label = "String get of " + String.format("%,d", working) + " element(s) in turn";
            print(label + ", cached, no writes", quiet, "ns/call");
            print(label + ", cached, a writer elsewhere at " + Math.round(writes.get() / seconds) + " writes/s", busy, "ns/call");
            print(label + ", with the writer / without", busy / quiet, "x");
        }

        // The same writer while a 1,000,000-element contents view is walked: the walk's
        // snapshot stays kept (the view's element is not written), checked once per move
        // of the epoch.
        Measure.Body walk = n -> {
            long s = 0;
            for (ModelElement e : large) {
                s += e.handle();
            }
            sink = s;
        };
        double quietWalk = bestNsPerCall(large.size(), walk);
        AtomicBoolean stopWalk = new AtomicBoolean();
        AtomicLong walkWrites = new AtomicLong();
        Thread walkWriter = renamer(unrelated, stopWalk, walkWrites);
        walkWriter.start();
        long walkStart = System.nanoTime();
        double busyWalk = bestNsPerCall(large.size(), walk);
        double walkSeconds = (System.nanoTime() - walkStart) / 1e9;
        stopWalk.set(true);
        try {
            walkWriter.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        print("for-each over a 1,000,000-element contents view, cached, no writes", quietWalk, "ns/element");
        print("for-each over a 1,000,000-element contents view, cached, a writer elsewhere at "
                + Math.round(walkWrites.get() / walkSeconds) + " writes/s", busyWalk, "ns/element");
        print("for-each over a 1,000,000-element contents view, with the writer / without", busyWalk / quietWalk, "x");

        // What a write costs more when other threads poll the epoch: its cache line
        // moves to the writer and back. Then with threads reading names through the
        // cache, which read from the repository after each write: from then on the
        // repository's writer waits out its readers (its own cost, cache or not).
        int nh = nodes[0].handle();
        Measure.Body rawSets = n -> {
            for (long i = 0; i < n; i++) {
                com.orvo.Model.IntegerNode.xModelIntegerNode_set_minValue(nh, (int) i);
            }
        };
        double alone = bestNsPerCall(5_000_000, rawSets);
        double polled = withThreads(2, () -> sink += repository.writeEpoch(), () -> bestNsPerCall(5_000_000, rawSets));
        int[] turn = new int[1];
        double read = withThreads(2, () -> sink += classes[turn[0]++ & 1023].getName().length(),
                () -> bestNsPerCall(1_000_000, rawSets));
        print("int set, raw native, no other thread", alone, "ns/call");
        print("int set, raw native, 2 threads polling the write epoch", polled, "ns/call");
        print("what the epoch adds to a write while others poll it (its cache line)", polled - alone, "ns/call");
        print("int set, raw native, 2 threads reading names through the cache", read, "ns/call");

        // Memory: the heap held by the cache for the 10,000 names, and for the large view's snapshot.
        repository.setCaching(false);
        long empty = heapUsed();
        repository.setCaching(true);
        for (MofClass c : classes) {
            sink += c.getName().length();
        }
        long withNames = heapUsed();
        print("cache memory per cached name (entry, its String; names of 9-13 chars)",
                (withNames - empty) / (double) objects, "bytes");
        for (ModelElement e : large) {
            sink += e.handle();
        }
        long withSnapshot = heapUsed();
        print("cache memory per item of a view's snapshot (the array and its wrappers)",
                (withSnapshot - withNames) / (double) large.size(), "bytes");
    }

    /** The figure measured while threads run the step in a loop. */
    private static double withThreads(int count, Runnable step, java.util.function.DoubleSupplier figure) {
        AtomicBoolean stop = new AtomicBoolean();
        Thread[] threads = new Thread[count];
        for (int t = 0; t < count; t++) {
            threads[t] = new Thread(() -> {
                while (!stop.get()) {
                    step.run();
                }
            });
            threads[t].setDaemon(true);
            threads[t].start();
        }
        try {
            return figure.getAsDouble();
        } finally {
            stop.set(true);
            for (Thread t : threads) {
                try {
                    t.join();
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }
        }
    }
}
