package com.orvo.probe;

import java.util.ArrayList;
import java.util.List;

/**
 * One call recorded by the double: the function's name, and its arguments as
 * the C side received them, each written as one of
 * <ul>
 * <li>{@code i:-5} an int,
 * <li>{@code f:1} a flag,
 * <li>{@code r:7ff8000000000123} a double by its raw bits,
 * <li>{@code t:c3a9} a text by its bytes in hex ({@code t:} for ""),
 * <li>{@code t:null} a NULL text.
 * </ul>
 * {@code textPointers} holds, for each text argument in order, where it was
 * (0 for NULL).
 */
public record Call(String name, List<String> args, List<Long> textPointers) {

    static Call parse(String line) {
        String[] fields = line.split(" ");
        List<String> args = new ArrayList<>();
        List<Long> pointers = new ArrayList<>();
        for (int i = 1; i < fields.length; i++) {
            String field = fields[i];
            int at = field.indexOf('@');
            if (field.startsWith("t:") && at >= 0) {
                args.add(field.substring(0, at));
                pointers.add(Long.parseUnsignedLong(field.substring(at + 1), 16));
            } else {
                args.add(field);
                if (field.equals("t:null")) {
                    pointers.add(0L);
                }
            }
        }
        return new Call(fields[0], List.copyOf(args), List.copyOf(pointers));
    }

    @Override
    public String toString() {
        return name + args;
    }
}
