package com.orvo.mof;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * Type codes in words, as IDL writes them: {@code long}, {@code string<20>},
 * {@code sequence<long, 10>}, {@code enum Color {red, green}},
 * {@code struct Point {x, y}}, {@code alias Name = string},
 * {@code objref Book}; what the wrappers' {@code toString} shows.
 */
final class TypeCodes {
    private TypeCodes() {}

    /** How deep nested codes are written out; below that, "...". */
    private static final int DEPTH = 4;

    /** The type code in words; never raises (a node it cannot read shows as its type name). */
    static String describe(TcNode node) {
        try {
            return describe(node, DEPTH);
        } catch (RuntimeException unreadable) {
            return node.elementType().mofName();
        }
    }

    private static String describe(TcNode node, int depth) {
        if (depth == 0) {
            return "...";
        }
        if (node instanceof PrimitiveNode p) {
            try {
                return p.getTkId().name().substring(3).toLowerCase(Locale.ROOT);
            } catch (IllegalArgumentException unknown) {
                return "an unknown kind";  // a tkId the repository holds unchecked
            }
        }
        if (node instanceof StringNode s) {
            return (s.isWide() ? "wstring" : "string") + (s.getLength() > 0 ? "<" + s.getLength() + ">" : "");
        }
        if (node instanceof SequenceNode s) {
            return "sequence<" + s.getType().map(t -> describe(t, depth - 1)).orElse("?")
                    + (s.getLength() > 0 ? ", " + s.getLength() : "") + ">";
        }
        if (node instanceof EnumNode e) {
            return "enum " + e.getName() + " {" + String.join(", ", e.getMembers()) + "}";
        }
        if (node instanceof StructNode s) {
            List<String> members = new ArrayList<>();
            for (StructMember m : s.getMembers()) {
                members.add(m.getName());
            }
            return "struct " + s.getName() + " {" + String.join(", ", members) + "}";
        }
        if (node instanceof AliasNode a) {
            return "alias " + a.getName() + a.getType().map(t -> " = " + describe(t, depth - 1)).orElse("");
        }
        if (node instanceof ObjRefNode o) {
            return "objref " + o.getName();
        }
        if (node instanceof IntegerNode i) {
            return "integer " + i.getMinValue() + ".." + i.getMaxValue();
        }
        return node.elementType().mofName();
    }
}
