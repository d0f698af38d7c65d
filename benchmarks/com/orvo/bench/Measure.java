package com.orvo.bench;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * What every Java benchmark here measures with: the best ns per call of a
 * loop, the process's resident memory, and the line each figure is printed
 * as (label TAB value TAB unit; benchmarks/run.sh makes the tables).
 */
final class Measure {
    /** run.sh passes the page size of the machine (getconf PAGESIZE). */
    private static final long PAGE_SIZE = Long.getLong("page.size", 4096);

    private Measure() {}

    /** A loop of n calls of what is measured. */
    interface Body {
        void run(long n);
    }

    /** ns per call of body(n): a warm-up that lets the JIT compile the loop, then the best of five runs. */
    static double bestNsPerCall(long n, Body body) {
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

    /** Prints one figure: rates as whole numbers, ratios with two decimals, the rest with one. */
    static void print(String label, double value, String unit) {
        String format = unit.equals("calls/s") ? "%s\t%.0f\t%s%n" : unit.equals("x") ? "%s\t%.2f\t%s%n" : "%s\t%.1f\t%s%n";
        System.out.printf(format, label, value, unit);
        System.out.flush();
    }

    /** The process's resident memory in bytes. */
    static long residentBytes() {
        try {
            String[] fields = Files.readString(Path.of("/proc/self/statm")).trim().split("\\s+");
            return Long.parseLong(fields[1]) * PAGE_SIZE;
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
    }
}
