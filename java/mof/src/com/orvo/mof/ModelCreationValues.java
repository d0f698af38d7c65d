package com.orvo.mof;

import java.util.Arrays;
import java.util.Collection;

/**
 * The values of one creation as {@link ModelNatives#createWith} takes
 * them: a feature number per value, and the values' texts one after the
 * other in modified UTF-8, each ended by a 0 byte (an object as its handle
 * in decimal, data as setText reads it). Written straight into arrays that
 * are kept from one creation to the next ({@link #clear()}), so that a
 * creation makes no String, list or map of its own; not for two threads at
 * once.
 */
final class ModelCreationValues {
    private static final byte[] TRUE = {'t', 'r', 'u', 'e'};
    private static final byte[] FALSE = {'f', 'a', 'l', 's', 'e'};

    private final ModelExtent extent;
    int[] features = new int[8];
    int count;
    byte[] texts = new byte[256];
    int length;

    ModelCreationValues(ModelExtent extent) {
        this.extent = extent;
    }

    void clear() {
        count = 0;
        length = 0;
    }

    /** A feature's value: each of a collection's values for a multi-valued feature, else the one value. */
    void add(ModelFeature f, Object value) {
        if (f.isMulti() && value instanceof Collection) {
            for (Object one : (Collection<?>) value) {
                addOne(f, one);
            }
        } else {
            addOne(f, value);
        }
    }

    private void addOne(ModelFeature f, Object value) {
        if (value == null) {
            throw new NullPointerException("the value of " + f);
        }
        if (count == features.length) {
            features = Arrays.copyOf(features, count * 2);
        }
        features[count++] = f.number;
        switch (f.kind) {
            case ModelNatives.OBJECT:
                putNumber(extent.handleOf(f, value));
                break;
            case ModelNatives.BOOLEAN:
                if (!(value instanceof Boolean)) {
                    throw f.wrongType(value);
                }
                putBytes((Boolean) value ? TRUE : FALSE);
                break;
            case ModelNatives.INTEGER:
            case ModelNatives.LONG:
                if (value instanceof Integer || value instanceof Short || value instanceof Byte
                        || (value instanceof Long && f.kind == ModelNatives.LONG)) {
                    putNumber(((Number) value).longValue());
                } else {
                    throw f.wrongType(value);
                }
                break;
            case ModelNatives.STRING:
            case ModelNatives.ENUM:
                if (value instanceof String) {
                    putText((String) value);
                    break;
                }
                putText(f.toText(value));
                break;
            default:
                putText(f.toText(value));
        }
        room(1);
        texts[length++] = 0;
    }

    private void room(int bytes) {
        if (length + bytes > texts.length) {
            texts = Arrays.copyOf(texts, Math.max(texts.length * 2, length + bytes));
        }
    }

    private void putBytes(byte[] bytes) {
        room(bytes.length);
        System.arraycopy(bytes, 0, texts, length, bytes.length);
        length += bytes.length;
    }

    /** A whole number in decimal, as Long.toString writes it. */
    private void putNumber(long n) {
        if (n == Long.MIN_VALUE) {
            putText(Long.toString(n));
            return;
        }
        room(20);
        if (n < 0) {
            texts[length++] = '-';
            n = -n;
        }
        int digits = 1;
        for (long rest = n / 10; rest != 0; rest /= 10) {
            digits++;
        }
        for (int at = length + digits - 1; at >= length; at--) {
            texts[at] = (byte) ('0' + n % 10);
            n /= 10;
        }
        length += digits;
    }

    /** A text in the JNI's modified UTF-8: U+0000 as two bytes, so that 0 ends it. */
    private void putText(String t) {
        int n = t.length();
        room(n * 3);
        byte[] out = texts;
        int at = length;
        for (int k = 0; k < n; k++) {
            char c = t.charAt(k);
            if (c != 0 && c < 0x80) {
                out[at++] = (byte) c;
            } else if (c < 0x800) {
                out[at++] = (byte) (0xC0 | (c >> 6));
                out[at++] = (byte) (0x80 | (c & 0x3F));
            } else {
                out[at++] = (byte) (0xE0 | (c >> 12));
                out[at++] = (byte) (0x80 | ((c >> 6) & 0x3F));
                out[at++] = (byte) (0x80 | (c & 0x3F));
            }
        }
        length = at;
    }
}
