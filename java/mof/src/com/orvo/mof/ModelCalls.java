package com.orvo.mof;

import java.util.function.IntSupplier;
import java.util.function.LongSupplier;
import java.util.function.Supplier;

/**
 * The calls of the model API into {@link ModelNatives}, each checked by the
 * rejection count as every call of the API is; a rejection is raised with
 * what was asked (an object, a feature) before the repository's reason.
 */
final class ModelCalls {
    private ModelCalls() {}

    /** A read: its answer, or the rejection raised. */
    static int read(IntSupplier call, Supplier<String> what) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        int v = call.getAsInt();
        if (c.get() != before) {
            throw refused(what.get());
        }
        return v;
    }

    static long readLong(LongSupplier call, Supplier<String> what) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        long v = call.getAsLong();
        if (c.get() != before) {
            throw refused(what.get());
        }
        return v;
    }

    static <T> T readObject(Supplier<T> call, Supplier<String> what) {
        Rejections.Counter c = Rejections.counter();
        int before = c.get();
        T v = call.get();
        if (c.get() != before) {
            throw refused(what.get());
        }
        return v;
    }

    /** A write: its answer, or the rejection raised (a 0 answer is one too, where rejections are not counted). */
    static int write(IntSupplier call, Supplier<String> what) {
        Rejections.Counter c = Rejections.counter();
        int before = c.startWrite();
        int v = call.getAsInt();
        if (c.get() != before || (v == 0 && !Rejections.COUNTED)) {
            throw refused(what.get());
        }
        return v;
    }

    /**
     * The exception for the call just rejected: what was asked, then why;
     * the repository's own text beside it ({@link RepositoryException#repositoryReason()}).
     */
    static RepositoryException refused(String what) {
        RepositoryException rejected = Rejections.rejected(0);
        return new RepositoryException(what + ": " + reason(rejected), rejected.repositoryReason());
    }

    /** The reason of the call just rejected, as {@link #refused(String)} words it. */
    static String reason() {
        return reason(Rejections.rejected(0));
    }

    /**
     * The repository's reason without the function's name it starts with
     * ({@code ModelRepository_setText: }), which says nothing to a user of
     * this API.
     */
    private static String reason(RepositoryException rejected) {
        String reason = rejected.repositoryReason().isEmpty() ? rejected.getMessage() : rejected.repositoryReason();
        int colon = reason.indexOf(": ");
        if (colon > 0 && reason.substring(0, colon).matches("[A-Za-z_][A-Za-z0-9_]*")) {
            return reason.substring(colon + 2);
        }
        return reason;
    }
}
