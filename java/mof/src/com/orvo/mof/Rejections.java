package com.orvo.mof;

import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Tells a rejected call from one that was carried out: the repository counts
 * the rejections of each native thread; a call is rejected when the count
 * changed across it.
 *
 * A platform thread reads its count through a direct buffer over the
 * repository's own counter (no JNI call). A virtual thread may run on another
 * carrier, with another count, at its next call, so it asks for the count by
 * a JNI call each time; the call and the reads around it run on one carrier,
 * since a virtual thread only leaves its carrier when it blocks.
 */
final class Rejections {
    private Rejections() {}

    /** Whether the library counts rejections at all. */
    static final boolean COUNTED = Companion.has(Companion.REJECTION_COUNT);

    private static final boolean BUFFERED = Companion.has(Companion.REJECTION_COUNTER);

    /** Thread.isVirtual, on JDKs that have it. */
    private static final MethodHandle IS_VIRTUAL = isVirtualHandle();

    private static final ThreadLocal<Counter> COUNTER = ThreadLocal.withInitial(Rejections::counterOfThisThread);

    /**
     * The calling thread's count, read with {@link Counter#get()}, and the
     * number of writes the thread made through the API (which lets an
     * iterator tell a change made by its own thread).
     */
    static final class Counter {
        private final ByteBuffer buffer;
        /** Writes made through the API by the thread this counter belongs to; only that thread changes it. */
        int writes;

        Counter(ByteBuffer buffer) {
            this.buffer = buffer;
        }

        int get() {
            ByteBuffer b = buffer;
            if (b != null) {
                return b.getInt(0);
            }
            return COUNTED ? Companion.rejectionCount() : 0;
        }

        /** Counts a write about to be made and gives the count of rejections before it. */
        int startWrite() {
            writes++;
            return get();
        }

        /**
         * Raises when the count moved from {@code before}: the call just made on {@code subject} (a handle, or
         * the extent of a find or creation) was rejected.
         */
        void check(int before, int subject) {
            if (get() != before) {
                throw rejected(subject);
            }
        }
    }

    static Counter counter() {
        return COUNTER.get();
    }

    private static Counter counterOfThisThread() {
        if (!BUFFERED || isVirtual(Thread.currentThread())) {
            return new Counter(null);
        }
        ByteBuffer b = Companion.rejectionCounter();
        return new Counter(b == null ? null : b.order(ByteOrder.nativeOrder()));
    }

    static boolean isVirtual(Thread t) {
        if (IS_VIRTUAL == null) {
            return false;
        }
        try {
            return (boolean) IS_VIRTUAL.invokeExact(t);
        } catch (Throwable e) {
            throw new IllegalStateException(e);
        }
    }

    private static MethodHandle isVirtualHandle() {
        try {
            return MethodHandles.publicLookup().findVirtual(Thread.class, "isVirtual", MethodType.methodType(boolean.class));
        } catch (NoSuchMethodException | IllegalAccessException e) {
            return null;
        }
    }

    /**
     * The exception for the call just rejected on {@code subject} (a handle, or the extent of a find or
     * creation; 0 for none): the repository's reason in a user's words, the function at the end.
     */
    static RepositoryException rejected(int subject) {
        String reason = Companion.has(Companion.LAST_REJECTION) ? Companion.lastRejection() : null;
        if (reason == null || reason.isEmpty()) {
            return new RepositoryException("the call was rejected; " + Companion.missing(Companion.LAST_REJECTION)
                    + " to say why", "");
        }
        return new RepositoryException(Reasons.explain(reason, subject), reason);
    }

    /** The exception for a failure seen only in a result (0 or null), when rejections are not counted. */
    static RepositoryException failed(String what) {
        String last = Companion.has(Companion.LAST_REJECTION) ? Companion.lastRejection() : null;
        return new RepositoryException(what + " failed"
                + (last == null || last.isEmpty() ? "" : "; the thread's last rejection: " + last) + " ("
                + Companion.missing(Companion.REJECTION_COUNT) + " to tell this call's rejection apart)");
    }
}
