package com.orvo.tests;

import com.orvo.probe.Call;
import com.orvo.probe.Probe;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Set;

/** The calls the double recorded, written "name[arg, arg]" for readable comparisons. */
final class Recorded {
    private Recorded() {}

    /** What the doubles of the support and the text conversion library note. */
    private static final Set<String> OTHER_LIBRARIES = Set.of("destructString", "UTF16toUTF8", "UTF8toUTF16");

    /** The calls of the model interface library alone. */
    static List<String> modelCalls() {
        return Probe.calls().stream()
                .filter(c -> !OTHER_LIBRARIES.contains(c.name()))
                .map(Call::toString)
                .toList();
    }

    /** Where each destructString call pointed, in order. */
    static List<Long> releases() {
        return Probe.calls().stream()
                .filter(c -> c.name().equals("destructString"))
                .map(c -> c.textPointers().get(0))
                .toList();
    }

    static String call(String function, List<String> args) {
        return function + args;
    }

    static String call(String function, String... args) {
        return call(function, List.of(args));
    }

    /** How a Java argument reaches C: booleans as 0/1 flags, chars and ASCII Strings as their bytes. */
    static String cForm(Object javaValue) {
        if (javaValue instanceof Integer i) {
            return "i:" + i;
        }
        if (javaValue instanceof Boolean b) {
            return b ? "f:1" : "f:0";
        }
        if (javaValue instanceof Double d) {
            return "r:" + String.format("%016x", Double.doubleToRawLongBits(d));
        }
        if (javaValue instanceof String || javaValue instanceof Character) {
            return "t:" + hex(javaValue.toString().getBytes(StandardCharsets.US_ASCII));
        }
        throw new IllegalArgumentException("no C form for " + javaValue);
    }

    static String hex(byte[] bytes) {
        StringBuilder out = new StringBuilder();
        for (byte b : bytes) {
            out.append(String.format("%02x", b & 0xFF));
        }
        return out.toString();
    }

    static byte[] bytes(String hex) {
        byte[] bytes = new byte[hex.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }
}
