package com.orvo.mof;

import java.lang.invoke.MethodHandles;
import java.lang.invoke.VarHandle;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.Arrays;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;
import java.util.concurrent.atomic.AtomicReferenceArray;

/**
 * Values read from the repository, kept in the Java heap with the write
 * epoch at which they were read. The repository advances its epoch on every
 * carried-out write, whoever makes it (this API, the raw natives, C code),
 * so a value kept at the epoch still current is the value the repository
 * would answer now.
 *
 * <p>A read takes the epoch, calls the native, takes the epoch again, and
 * keeps the value only when both agree: the native then ran with no write
 * carried out around it. A read whose epoch matches an entry answers from the
 * entry without a JNI call. A write makes entries stale; an entry whose
 * epoch is stale still answers when its element's write stamp (the epoch of
 * the last write that changed what the element's features answer, kept by
 * the repository per handle) is not newer than the entry: the entry is then
 * restamped to the current epoch. Values that depend on other elements
 * (derived ones, a multiplicity read from its record) carry {@link #GLOBAL}
 * in their feature number and go stale with any write.
 *
 * <p>Values of single-valued features live in one direct-mapped table of
 * entries {handle, feature, epoch, value}, indexed by a hash of handle and
 * feature: a new entry replaces whatever held its slot, so the memory is
 * bounded by the table's size, and a hit allocates nothing. Entries are
 * immutable (final fields), so a slot is written and read without locks: a
 * thread that sees an entry sees it whole.
 *
 * <p>The items of a view's feature live in a second, small table of
 * snapshots, bounded by a budget of items held in all of them.
 */
final class ReadCache {
    private ReadCache() {}

    /** The epoch passed around when nothing may be cached: no entry has it. */
    static final long OFF = -1;

    private static final VarHandle LONGS = MethodHandles.byteBufferViewVarHandle(long[].class, ByteOrder.nativeOrder());

    /** The repository's epoch, 8 bytes; null when the model interface library gives none. */
    private static final ByteBuffer EPOCH = epochBuffer();

    /** In a feature number: the value goes stale with any write, not only with its element's. */
    static final int GLOBAL = 1 << 30;

    /** How many handles a chunk of write stamps covers, as a power of two; 0 without the stamps. */
    private static final int STAMP_BITS = EPOCH != null && Companion.has(Companion.WRITE_STAMPS)
            ? Companion.writeStampChunkBits() : 0;
    /** The chunks of write stamps obtained so far, by chunk; null without the stamps. */
    private static final AtomicReferenceArray<ByteBuffer> STAMPS = STAMP_BITS > 0 && STAMP_BITS < 31
            ? new AtomicReferenceArray<>(1 << (31 - STAMP_BITS)) : null;

    /**
     * A value found current is moved forward to the epoch of the read only
     * when few writes came since it was kept: where writes are rare that
     * spares the next reads the stamp, and where they never pause (the epoch
     * far ahead at every read) the store would be wasted, and readers storing
     * into shared entries measurably slow such a writer down.
     */
    private static final long RESTAMP_WITHIN = 64;

    /** Texts longer than this are not kept: their copy, not the call, is what a read of them costs. */
    static final int LONGEST_TEXT = 256;

    private static final int SLOTS = slots(Integer.getInteger("com.orvo.mof.cache.entries", 1 << 16));
    private static final int SHIFT = 32 - Integer.numberOfTrailingZeros(SLOTS);
    private static final Entry[] VALUES = new Entry[SLOTS];

    private static final int SNAPSHOT_SLOTS = 256;
    private static final long SNAPSHOT_BUDGET = Math.max(0, Long.getLong("com.orvo.mof.cache.items", 2_000_000));
    private static final AtomicReferenceArray<Snapshot> SNAPSHOTS = new AtomicReferenceArray<>(SNAPSHOT_SLOTS);
    private static final AtomicLong SNAPSHOT_ITEMS = new AtomicLong();

    /** The features of views are numbered apart from those the generator numbers. */
    private static final AtomicInteger NEXT_VIEW_FEATURE = new AtomicInteger(1 << 20);

    private static volatile boolean enabled = EPOCH != null && !"false".equals(System.getProperty("com.orvo.mof.cache"));

    /**
     * A value of a feature of an element, current at {@code epoch}. A read
     * that finds the element unchanged since then moves the epoch forward in
     * place, so that no entry is allocated per read while writes go on
     * elsewhere ({@code movedTo}; the epoch it was made at stays final, so
     * that an entry published without a lock is seen whole). Any epoch ever
     * stored is one at which the value was current, so a racing store of an
     * older one only costs a later check.
     */
    private static final class Entry {
        final int handle;
        final int feature;
        final long epoch;
        volatile long movedTo;
        final Object value;

        Entry(int handle, int feature, long epoch, Object value) {
            this.handle = handle;
            this.feature = feature;
            this.epoch = epoch;
            this.value = value;
        }
    }

    /**
     * The items of a view's feature, current at {@code epoch} (moved forward
     * in place, as an entry's); the array is never changed or handed out.
     */
    static final class Snapshot {
        final int handle;
        final int feature;
        final long epoch;
        volatile long movedTo;
        final Element[] items;

        Snapshot(int handle, int feature, long epoch, Element[] items) {
            this.handle = handle;
            this.feature = feature;
            this.epoch = epoch;
            this.items = items;
        }
    }

    private static ByteBuffer epochBuffer() {
        ByteBuffer b = Companion.has(Companion.WRITE_EPOCH) ? Companion.writeEpoch() : null;
        return b == null ? null : b.order(ByteOrder.nativeOrder());
    }

    private static int slots(int wanted) {
        int n = Math.max(16, Math.min(wanted, 1 << 26));
        return Integer.highestOneBit(n) == n ? n : Integer.highestOneBit(n) << 1;
    }

    /** Whether the model interface library gives the write epoch, which caching needs. */
    static boolean available() {
        return EPOCH != null;
    }

    /** The repository's write epoch, read with acquire order: a memory read, no JNI call. */
    static long writeEpoch() {
        if (EPOCH == null) {
            throw new UnsupportedOperationException("writeEpoch: " + Companion.missing(Companion.WRITE_EPOCH));
        }
        return (long) LONGS.getAcquire(EPOCH, 0);
    }

    /** The epoch to read at, or {@link #OFF} when caching is off. */
    static long epoch() {
        return enabled ? (long) LONGS.getAcquire(EPOCH, 0) : OFF;
    }

    static boolean isEnabled() {
        return enabled;
    }

    /** Turns caching on or off; off also lets go of everything kept. */
    static void setEnabled(boolean on) {
        if (on && EPOCH == null) {
            throw new UnsupportedOperationException("caching: " + Companion.missing(Companion.WRITE_EPOCH));
        }
        enabled = on;
        if (!on) {
            Arrays.fill(VALUES, null);
            Arrays.fill(ANSWERS, null);
            for (int i = 0; i < SNAPSHOT_SLOTS; i++) {
                drop(i, SNAPSHOTS.get(i));
            }
        }
    }

    /** A number for a view's feature, to key its size and snapshot with. */
    static int newViewFeature() {
        return NEXT_VIEW_FEATURE.getAndIncrement();
    }

    private static int slot(int handle, int feature) {
        return (handle * 0x9E3779B9 ^ feature * 0x7FEB352D) >>> SHIFT;
    }

    /**
     * The write stamp of an element: the epoch of the last write that changed
     * what its features answer; {@code Long.MAX_VALUE} when unknown (no stamps,
     * no such chunk yet). Read after the epoch the caller took.
     */
    static long stamp(int handle) {
        if (STAMPS == null || handle <= 0) {
            return Long.MAX_VALUE;
        }
        int chunk = handle >>> STAMP_BITS;
        ByteBuffer b = STAMPS.get(chunk);
        if (b == null) {
            b = Companion.writeStamps(chunk);  // once per chunk of handles: its address never changes
            if (b == null) {
                return Long.MAX_VALUE;
            }
            b = b.order(ByteOrder.nativeOrder());
            STAMPS.compareAndSet(chunk, null, b);
        }
        return (long) LONGS.getAcquire(b, (handle & ((1 << STAMP_BITS) - 1)) << 3);
    }

    /**
     * Whether what was kept for the element at {@code kept} is current at
     * {@code epoch} (taken before this call): the epoch has not moved, or no
     * write since changed the element.
     */
    static boolean current(int handle, int feature, long kept, long epoch) {
        return kept == epoch || (kept < epoch && (feature & GLOBAL) == 0 && stamp(handle) <= kept);
    }

    /** The value kept for the feature of the element at the epoch; null when none is. */
    static Object get(int handle, int feature, long epoch) {
        if (epoch == OFF) {
            return null;
        }
        int i = slot(handle, feature);
        Entry e = VALUES[i];
        if (e == null || e.handle != handle || e.feature != feature) {
            return null;
        }
        long kept = Math.max(e.epoch, e.movedTo);
        if (kept == epoch) {
            return e.value;
        }
        if (!current(handle, feature, kept, epoch)) {
            return null;
        }
        if (epoch - kept < RESTAMP_WITHIN) {
            e.movedTo = epoch;  // the next read at this epoch skips the stamp
        }
        return e.value;
    }

    /** Keeps a value (not null) read after {@code epoch} was taken, if no write was carried out since. */
    static void put(int handle, int feature, long epoch, Object value) {
        if (epoch != OFF && (long) LONGS.getAcquire(EPOCH, 0) == epoch) {
            VALUES[slot(handle, feature)] = new Entry(handle, feature, epoch, value);
        }
    }

    /** A text is kept when it is short. */
    static void putText(int handle, int feature, long epoch, String value) {
        if (value.length() <= LONGEST_TEXT) {
            put(handle, feature, epoch, value);
        }
    }

    // ---- snapshots of views ----

    /** The most items a snapshot may hold; a longer walk keeps none. */
    static long snapshotLimit() {
        return SNAPSHOT_BUDGET;
    }

    private static int snapshotSlot(int handle, int feature) {
        return (handle * 0x9E3779B9 ^ feature * 0x7FEB352D) >>> 24;
    }

    /** The items of the view's feature kept at the epoch; null when none are. */
    static Element[] items(int handle, int feature, long epoch) {
        if (epoch == OFF) {
            return null;
        }
        int i = snapshotSlot(handle, feature);
        Snapshot s = SNAPSHOTS.get(i);
        if (s == null || s.handle != handle || s.feature != feature) {
            return null;
        }
        long kept = Math.max(s.epoch, s.movedTo);
        if (kept == epoch) {
            return s.items;
        }
        if (!current(handle, feature, kept, epoch)) {
            return null;
        }
        if (epoch - kept < RESTAMP_WITHIN) {
            s.movedTo = epoch;
        }
        return s.items;
    }

    /**
     * Keeps the items of a walk that started after {@code epoch} was taken,
     * if no write changed the element's features since (writes elsewhere may
     * have moved the epoch: a long walk under a busy writer is still kept)
     * and the budget has room: first by letting go of stale snapshots.
     */
    static void putItems(int handle, int feature, long epoch, Element[] items) {
        if (epoch == OFF || items.length > SNAPSHOT_BUDGET
                || !current(handle, feature, epoch, (long) LONGS.getAcquire(EPOCH, 0))) {
            return;
        }
        int i = snapshotSlot(handle, feature);
        Snapshot old = SNAPSHOTS.get(i);
        long held = SNAPSHOT_ITEMS.get() - (old == null ? 0 : old.items.length);
        if (held + items.length > SNAPSHOT_BUDGET) {
            for (int k = 0; k < SNAPSHOT_SLOTS; k++) {
                Snapshot s = SNAPSHOTS.get(k);
                if (s != null && Math.max(s.epoch, s.movedTo) != epoch) {
                    drop(k, s);
                }
            }
            old = SNAPSHOTS.get(i);
            held = SNAPSHOT_ITEMS.get() - (old == null ? 0 : old.items.length);
            if (held + items.length > SNAPSHOT_BUDGET) {
                return;
            }
        }
        Snapshot s = new Snapshot(handle, feature, epoch, items);
        if (SNAPSHOTS.compareAndSet(i, old, s)) {
            SNAPSHOT_ITEMS.addAndGet(items.length - (old == null ? 0 : old.items.length));
        }
    }

    private static void drop(int slot, Snapshot s) {
        if (s != null && SNAPSHOTS.compareAndSet(slot, s, null)) {
            SNAPSHOT_ITEMS.addAndGet(-s.items.length);
        }
    }

    // ---- answers of queries ----

    private static final int ANSWER_SLOTS = 1 << 14;
    private static final int ANSWER_SHIFT = 32 - 14;
    private static final Answer[] ANSWERS = new Answer[ANSWER_SLOTS];

    /**
     * The answer of an operation of an element (with its one text argument,
     * or none), current at {@code epoch} (moved forward in place, as an
     * entry's) while none of the elements it depends on was written since:
     * the operation's description says which (this element, the answer's
     * elements, the supertypes).
     */
    private static final class Answer {
        final int handle;
        final int operation;
        final String argument;
        final long epoch;
        volatile long movedTo;
        final Object value;
        final int[] dependsOn;

        Answer(int handle, int operation, String argument, long epoch, Object value, int[] dependsOn) {
            this.handle = handle;
            this.operation = operation;
            this.argument = argument;
            this.epoch = epoch;
            this.value = value;
            this.dependsOn = dependsOn;
        }
    }

    private static int answerSlot(int handle, int operation, String argument) {
        int h = handle * 0x9E3779B9 ^ operation * 0x7FEB352D ^ (argument == null ? 0 : argument.hashCode() * 0x2545F491);
        return h >>> ANSWER_SHIFT;
    }

    /** The answer kept for the operation of the element with that argument at the epoch; null when none is. */
    static Object answer(int handle, int operation, String argument, long epoch) {
        if (epoch == OFF) {
            return null;
        }
        Answer a = ANSWERS[answerSlot(handle, operation, argument)];
        if (a == null || a.handle != handle || a.operation != operation
                || (a.argument != argument && (a.argument == null || !a.argument.equals(argument)))) {
            return null;
        }
        long kept = Math.max(a.epoch, a.movedTo);
        if (kept == epoch) {
            return a.value;
        }
        if (kept > epoch) {
            return null;
        }
        for (int dependency : a.dependsOn) {
            if (stamp(dependency) > kept) {
                return null;
            }
        }
        if (epoch - kept < RESTAMP_WITHIN) {
            a.movedTo = epoch;
        }
        return a.value;
    }

    /** Keeps an answer computed after {@code epoch} was taken, if no write was carried out since. */
    static void putAnswer(int handle, int operation, String argument, long epoch, Object value, int[] dependsOn) {
        if (epoch != OFF && (long) LONGS.getAcquire(EPOCH, 0) == epoch) {
            ANSWERS[answerSlot(handle, operation, argument)] = new Answer(handle, operation, argument, epoch, value,
                    dependsOn);
        }
    }

    /** How many items the snapshots hold now, for the benchmark's memory figure. */
    static long snapshotItems() {
        return SNAPSHOT_ITEMS.get();
    }

    /** How many value entries the table has room for. */
    static int capacity() {
        return SLOTS;
    }
}
