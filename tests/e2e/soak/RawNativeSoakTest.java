package com.orvo.e2e.soak;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.ModelElement;
import com.orvo.Model.ModelList;
import com.orvo.Model.ModelSet;
import com.orvo.Model.Namespace;
import com.orvo.Model.Tag;
import com.orvo.Model.any;
import com.orvo.mof.Repository;
import com.orvo.mof.RepositoryException;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadInfo;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicIntegerArray;
import java.util.concurrent.atomic.AtomicLongArray;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Sixteen threads call the raw natives at random on shared objects for a fixed time: renames, contents set from
 * new collections, links and unlinks, queries, collections made and released, elements made and deleted (their
 * handles taken by other threads meanwhile), now and then a package written or read. It must run its full time: a watchdog fails it, with the stacks of
 * every thread, when a thread makes no progress for a while. Run under -Xcheck:jni.
 *
 * <p>System properties: {@code soak.seconds} (how long, default 20), {@code soak.stall} (seconds without
 * progress that count as a hang, default 15), {@code soak.seed}.
 */
class RawNativeSoakTest {
    private static final int THREADS = 16;
    private static final int EXTENT = 4242;
    private static final int MODEL_ELEMENT = 30;
    private static final int GENERALIZABLE_ELEMENT = 47;
    private static final int CLASS = 52;
    private static final int PACKAGES = 4;
    private static final int CLASSES = 48;
    private static final int ANYS = 8;

    private final AtomicIntegerArray packages = new AtomicIntegerArray(PACKAGES);
    /** Shared classes; a thread that deletes one puts a new one in its place. */
    private final AtomicIntegerArray classes = new AtomicIntegerArray(CLASSES);
    private final AtomicIntegerArray anys = new AtomicIntegerArray(ANYS);
    private int tag;
    @TempDir
    Path scratch;
    private Path small;
    private Path empty;
    private final AtomicLongArray progress = new AtomicLongArray(THREADS);
    private final AtomicBoolean stop = new AtomicBoolean();

    @Test
    void sixteenThreadsRunTheirFullTimeWithoutHangOrCrash() throws InterruptedException {
        long seconds = Long.getLong("soak.seconds", 20);
        long stallSeconds = Long.getLong("soak.stall", 15);
        long seed = Long.getLong("soak.seed", System.nanoTime());
        small = scratch.resolve("small.xmi");
        empty = scratch.resolve("empty.xmi");
        build();
        List<Thread> workers = new ArrayList<>();
        List<Throwable> failures = new ArrayList<>();
        for (int t = 0; t < THREADS; ++t) {
            int index = t;
            Thread w = new Thread(() -> work(index, new Random(seed + index)), "soak-" + t);
            w.setDaemon(true);  // a hung worker must not keep the JVM alive once the test has failed
            w.setUncaughtExceptionHandler((thread, e) -> {
                synchronized (failures) {
                    failures.add(e);
                }
            });
            workers.add(w);
        }
        workers.forEach(Thread::start);

        long[] seen = new long[THREADS];
        long[] lastMove = new long[THREADS];
        long start = System.nanoTime();
        java.util.Arrays.fill(lastMove, start);
        long end = start + seconds * 1_000_000_000L;
        while (System.nanoTime() < end) {
            Thread.sleep(200);
            long now = System.nanoTime();
            for (int t = 0; t < THREADS; ++t) {
                long p = progress.get(t);
                if (p != seen[t]) {
                    seen[t] = p;
                    lastMove[t] = now;
                } else if (now - lastMove[t] > stallSeconds * 1_000_000_000L && workers.get(t).isAlive()) {
                    hang("thread soak-" + t + " made no progress for " + stallSeconds + " s (seed " + seed + ")");
                }
            }
        }
        stop.set(true);
        for (Thread w : workers) {
            w.join(stallSeconds * 1000);
            if (w.isAlive()) {
                hang(w.getName() + " did not stop within " + stallSeconds + " s (seed " + seed + ")");
            }
        }
        synchronized (failures) {
            if (!failures.isEmpty()) {
                AssertionError e = new AssertionError("a worker failed (seed " + seed + ")", failures.get(0));
                failures.stream().skip(1).forEach(e::addSuppressed);
                throw e;
            }
        }
        long total = 0;
        for (int t = 0; t < THREADS; ++t) {
            assertTrue(progress.get(t) > 0, "soak-" + t + " made progress");
            total += progress.get(t);
        }
        System.out.printf("soak: %d threads, %d s, %d calls in all (seed %d)%n", THREADS, seconds, total, seed);
        checkConsistent();
    }

    private void build() {
        for (int p = 0; p < PACKAGES; ++p) {
            int pkg = com.orvo.Model.Package.xinitModelPackage(EXTENT);
            ModelElement.xModelModelElement_set_name(pkg, "P" + p);
            packages.set(p, pkg);
        }
        for (int c = 0; c < CLASSES; ++c) {
            classes.set(c, newClass(packages.get(c % PACKAGES), "C" + c));
        }
        for (int a = 0; a < ANYS; ++a) {
            anys.set(a, any.xinitModelany(EXTENT));
        }
        tag = Tag.xinitModelTag(EXTENT);
        ModelElement.xModelModelElement_set_name(tag, "note");
        // The package the transfers read: a few named classes and an attribute, written once.
        int source = com.orvo.Model.Package.xinitModelPackage(EXTENT - 1);
        ModelElement.xModelModelElement_set_name(source, "Read");
        for (int c = 0; c < 6; ++c) {
            int cls = com.orvo.Model.Class.xinitModelClass(EXTENT - 1);
            ModelElement.xModelModelElement_set_name(cls, "R" + c);
            ModelElement.xModelModelElement_set_container(cls, source);
        }
        assertTrue(com.orvo.Model.Package.xModelPackage_externalize(source, small.toString()) > 0, "the package is written");
        int nothing = com.orvo.Model.Package.xinitModelPackage(EXTENT - 1);
        ModelElement.xModelModelElement_set_name(nothing, "Empty");
        assertTrue(com.orvo.Model.Package.xModelPackage_externalize(nothing, empty.toString()) > 0, "the package is written");
    }

    private static int newClass(int pkg, String name) {
        int c = com.orvo.Model.Class.xinitModelClass(EXTENT);
        ModelElement.xModelModelElement_set_name(c, name);
        ModelElement.xModelModelElement_set_container(c, pkg);
        return c;
    }

    private void work(int index, Random random) {
        Repository repository = Repository.get();
        while (!stop.get()) {
            int a = classes.get(random.nextInt(CLASSES));
            int b = classes.get(random.nextInt(CLASSES));
            int pkg = packages.get(random.nextInt(PACKAGES));
            if (random.nextInt(256) == 0) {
                transfer(repository, random, pkg);
                progress.incrementAndGet(index);
                continue;
            }
            switch (random.nextInt(14)) {
                case 0, 1 -> ModelElement.xModelModelElement_set_name(a, "C" + random.nextInt(CLASSES * 2));
                case 2 -> ModelElement.xModelModelElement_set_container(a, pkg);
                case 3 -> {
                    // contents set from a new collection: what the package held moves out
                    int set = ModelSet.xModelSet_init(a, 0, a + " " + b, CLASS);
                    if (set != 0) {
                        Namespace.xModelNamespace_set_contents(pkg, set);
                        repository.release(set);
                    }
                }
                case 4 -> GeneralizableElement.xModelGeneralizableElement_add_supertypes(a, b, -1);
                case 5 -> GeneralizableElement.xModelGeneralizableElement_remove_supertypes(a, b);
                case 6 -> ModelElement.xModelModelElement_add_requiredElements(a, b);
                case 7 -> Tag.xModelTag_add_elements(tag, a);
                case 8 -> Tag.xModelTag_remove_elements(tag, a);
                case 9 -> {
                    // a query's result walked and released
                    int result = GeneralizableElement.xModelGeneralizableElement_allSupertypes(a);
                    if (result != 0) {
                        for (int i = 0; i < 64 && ModelList.xModelList_lookupAt(result, i, GENERALIZABLE_ELEMENT) != 0; ++i) {
                            // walking is the read
                        }
                        repository.release(result);
                    }
                }
                case 10 -> {
                    // reads that go through the indexes and the containers' names
                    String name = ModelElement.xModelModelElement_get_name(a);
                    Namespace.xModelNamespace_lookupElement(pkg, name);
                    ModelElement.xModelModelElement_get_qualifiedName(a);
                    int contents = Namespace.xModelNamespace_get_contents(pkg);
                    for (int i = 0; i < 64 && ModelList.xModelList_lookupAt(contents, i, MODEL_ELEMENT) != 0; ++i) {
                        // walking a live collection while others change it
                    }
                    int found = ModelElement.xModelModelElement_find_string(EXTENT, "name", name, true);
                    if (found != 0) {
                        repository.release(found);
                    }
                }
                case 11 -> {
                    // an any holds a new collection, which is released: the any must let go of it
                    int holder = anys.get(random.nextInt(ANYS));
                    int list = ModelList.xModelList_init(a, 0, null, false, MODEL_ELEMENT);
                    if (list != 0) {
                        any.xModelany_set_sequenceVal(holder, list);
                        repository.release(list);
                    }
                }
                case 12 -> {
                    // a shared class deleted and replaced, while others still hold its handle
                    int slot = random.nextInt(CLASSES);
                    int old = classes.get(slot);
                    int fresh = newClass(pkg, "C" + slot);
                    if (fresh != 0 && classes.compareAndSet(slot, old, fresh)) {
                        delete(repository, old);
                    } else if (fresh != 0) {
                        delete(repository, fresh);
                    }
                }
                default -> {
                    // an element made, linked and deleted
                    int c = newClass(pkg, "T" + index);
                    GeneralizableElement.xModelGeneralizableElement_add_supertypes(c, a, -1);
                    Tag.xModelTag_add_elements(tag, c);
                    delete(repository, c);
                }
            }
            progress.incrementAndGet(index);
        }
    }

    /**
     * A package written while others change it, or the small package of the setup read into a shared package or
     * into an extent of its own (one exclusive section for the whole read), then deleted.
     */
    private void transfer(Repository repository, Random random, int pkg) {
        if (random.nextBoolean()) {
            Path out = scratch.resolve("written-" + Thread.currentThread().getName() + ".xmi");
            com.orvo.Model.Package.xModelPackage_externalize(pkg, out.toString());
            return;
        }
        if (random.nextBoolean()) {
            // an empty package read into an extent of its own, then filled by the calls of a program
            int extent = EXTENT + 1 + random.nextInt(4);
            int read = com.orvo.Model.Package.xModelPackage_internalize(0, empty.toString(), extent);
            if (read > 0) {
                for (int c = 0; c < 3; ++c) {
                    int cls = com.orvo.Model.Class.xinitModelClass(extent);
                    ModelElement.xModelModelElement_set_name(cls, "E" + c);
                    ModelElement.xModelModelElement_set_container(cls, read);
                }
                delete(repository, read);
            }
            return;
        }
        boolean inside = random.nextBoolean();
        int read = com.orvo.Model.Package.xModelPackage_internalize(inside ? pkg : 0, small.toString(),
                inside ? EXTENT : EXTENT + 1 + random.nextInt(4));
        if (read > 0) {
            delete(repository, read);
        }
    }

    /** Deletes an element, unless another thread deleted it first (a refusal, not a failure). */
    private static void delete(Repository repository, int h) {
        try {
            repository.element(h).delete();
        } catch (RepositoryException gone) {
            // deleted already (it was in a package another thread deleted, or named nothing any more)
        }
    }

    /** After the run: both ends of the contents links agree, and every any holds nothing released. */
    private void checkConsistent() {
        for (int p = 0; p < PACKAGES; ++p) {
            int pkg = packages.get(p);
            int contents = Namespace.xModelNamespace_get_contents(pkg);
            int size = Namespace.xModelNamespace_size_contents(pkg);
            for (int i = 0; i < size; ++i) {
                int e = ModelList.xModelList_lookupAt(contents, i, MODEL_ELEMENT);
                assertEquals(pkg, ModelElement.xModelModelElement_get_container(e), "container of " + e);
            }
        }
        for (int a = 0; a < ANYS; ++a) {
            assertTrue(any.xModelany_isNull_sequenceVal(anys.get(a)), "the any's released collection is let go");
        }
    }

    /** Fails with the stacks of every thread: where each one waits tells what hung. */
    private static void hang(String why) {
        StringBuilder dump = new StringBuilder("soak: ").append(why).append("; the threads:\n");
        for (ThreadInfo info : ManagementFactory.getThreadMXBean().dumpAllThreads(true, true)) {
            dump.append('"').append(info.getThreadName()).append("\" ").append(info.getThreadState());
            if (info.isInNative()) {
                dump.append(" (in native code)");
            }
            dump.append('\n');
            for (StackTraceElement frame : info.getStackTrace()) {
                dump.append("    at ").append(frame).append('\n');
            }
        }
        System.err.print(dump);
        System.err.flush();
        fail(why + " (thread dumps on stderr)");
    }
}
