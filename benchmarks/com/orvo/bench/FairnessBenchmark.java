package com.orvo.bench;

import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Repository;
import com.orvo.mof.VisibilityKind;
import java.util.Arrays;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * Readers and a writer through the Java API at once: 8 threads walk the live contents view of a package of 100
 * classes while one thread renames a class elsewhere without pause. Prints each reader's walks a second and the
 * writer's writes a second, beside their rates alone (label TAB value TAB unit lines, like the other benchmarks).
 * Argument: seconds a run (default 3).
 */
public final class FairnessBenchmark {
    private static final int READERS = 8;
    private static final int ELEMENTS = 100;
    private static volatile long sink;

    private FairnessBenchmark() {}

    /** What each reader and the writer made a second in one run. */
    private record Rates(double[] walks, double writes) {
        double least() {
            return Arrays.stream(walks).min().orElse(0);
        }

        double most() {
            return Arrays.stream(walks).max().orElse(0);
        }
    }

    public static void main(String[] args) throws InterruptedException {
        double seconds = args.length > 0 ? Double.parseDouble(args[0]) : 3;
        Extent x = Repository.get().createExtent("fairness benchmark");
        MofPackage walked = x.createPackage("walked", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        for (int i = 0; i < ELEMENTS; i++) {
            x.createClass("C" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false).setContainer(walked);
        }
        MofPackage elsewhere = x.createPackage("elsewhere", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        MofClass renamed = x.createClass("renamed", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        renamed.setContainer(elsewhere);

        Rates reader = run(walked, renamed, 1, false, seconds);
        Rates writer = run(walked, renamed, 0, true, seconds);
        Rates both = run(walked, renamed, READERS, true, seconds);
        double alone = reader.walks()[0];
        print("walks of a 100-element contents view, one reader alone", alone, "walks/s");
        print("renames, the writer alone", writer.writes(), "writes/s");
        print("8 readers beside a writer without pause: the slowest reader", both.least(), "walks/s");
        print("8 readers beside a writer without pause: the fastest reader", both.most(), "walks/s");
        print("8 readers beside a writer without pause: the slowest reader / alone", both.least() / alone, "x");
        print("8 readers beside a writer without pause: the writer", both.writes(), "writes/s");
        print("8 readers beside a writer without pause: the writer / alone", both.writes() / writer.writes(), "x");
    }

    private static Rates run(MofPackage walked, MofClass renamed, int readers, boolean writing, double seconds)
            throws InterruptedException {
        AtomicBoolean stop = new AtomicBoolean();
        long[] walks = new long[readers];
        long[] writes = new long[1];
        Thread[] threads = new Thread[readers + (writing ? 1 : 0)];
        for (int r = 0; r < readers; r++) {
            int index = r;
            threads[r] = new Thread(() -> {
                long n = 0;
                long s = 0;
                while (!stop.get()) {
                    for (ModelElement e : walked.getContents()) {
                        s += e.handle();
                    }
                    n++;
                }
                sink = s;
                walks[index] = n;
            });
        }
        if (writing) {
            threads[readers] = new Thread(() -> {
                long n = 0;
                while (!stop.get()) {
                    renamed.setName((n++ & 1) == 0 ? "renamed, first" : "renamed, second");
                }
                writes[0] = n;
            });
        }
        for (Thread t : threads) {
            t.start();
        }
        Thread.sleep((long) (seconds * 1000));
        stop.set(true);
        for (Thread t : threads) {
            t.join();
        }
        double[] rates = new double[readers];
        for (int r = 0; r < readers; r++) {
            rates[r] = walks[r] / seconds;
        }
        return new Rates(rates, writes[0] / seconds);
    }

    private static void print(String label, double value, String unit) {
        System.out.printf("%s\t%.3f\t%s%n", label, value, unit);
    }
}
