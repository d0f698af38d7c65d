package com.orvo.mof;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Optional;

/**
 * Tells a file's format by its root element, read from the file's first
 * bytes: {@code <XMI>} of no namespace is XMI 1.x, {@code ecore:EPackage}
 * or an XMI 2 root declaring Ecore's namespace is Ecore. Only the start of
 * the file is looked at, and nothing is opened but the file.
 */
final class FormatSniffer {
    private static final int HEAD = 64 * 1024;
    private static final String XMI2_NS = "http://www.omg.org/XMI";
    static final String ACCEPTED =
            "accepted: XMI 1.x of the MOF Model (root <XMI>), or Ecore (root ecore:EPackage, or xmi:XMI holding them)";

    /** What a file is: a format, or a description of what it is instead. */
    static final class Verdict {
        final Optional<Format> format;
        final String what;

        Verdict(Format format, String what) {
            this.format = Optional.ofNullable(format);
            this.what = what;
        }
    }

    private FormatSniffer() {
    }

    /**
     * The format of a file by its content; empty when it cannot be read (the reader then says why).
     */
    static Optional<Verdict> sniff(Path file) {
        byte[] head;
        try (InputStream in = Files.newInputStream(file)) {
            head = in.readNBytes(HEAD);
        } catch (IOException | RuntimeException e) {
            return Optional.empty();
        }
        return Optional.of(verdict(decode(head)));
    }

    private static String decode(byte[] b) {
        if (b.length >= 2 && (b[0] & 0xFF) == 0xFE && (b[1] & 0xFF) == 0xFF) {
            return new String(b, 2, b.length - 2, StandardCharsets.UTF_16BE);
        }
        if (b.length >= 2 && (b[0] & 0xFF) == 0xFF && (b[1] & 0xFF) == 0xFE) {
            return new String(b, 2, b.length - 2, StandardCharsets.UTF_16LE);
        }
        if (b.length >= 2 && b[0] == 0 && b[1] == '<') {
            return new String(b, StandardCharsets.UTF_16BE);
        }
        if (b.length >= 2 && b[0] == '<' && b[1] == 0) {
            return new String(b, StandardCharsets.UTF_16LE);
        }
        // The markup is ASCII in every encoding the readers take.
        return new String(b, StandardCharsets.ISO_8859_1);
    }

    static Verdict verdict(String text) {
        int i = 0;
        int n = text.length();
        if (n > 0 && text.charAt(0) == '\uFEFF') {
            i = 1;
        }
        if (text.startsWith("\u00EF\u00BB\u00BF", i)) {
            i += 3;
        }
        for (;;) {
            while (i < n && Character.isWhitespace(text.charAt(i))) {
                i++;
            }
            if (i >= n || text.charAt(i) != '<') {
                return new Verdict(null, i >= n ? "an empty file" : "not an XML document");
            }
            if (text.startsWith("<?", i)) {
                i = skipPast(text, i, "?>");
            } else if (text.startsWith("<!--", i)) {
                i = skipPast(text, i, "-->");
            } else if (text.startsWith("<!", i)) {
                i = skipDeclaration(text, i);
            } else {
                break;
            }
            if (i < 0) {
                return new Verdict(null, "an XML document whose root is not in its first " + HEAD + " bytes");
            }
        }
        int end = i + 1;
        while (end < n && !Character.isWhitespace(text.charAt(end)) && text.charAt(end) != '>'
                && text.charAt(end) != '/') {
            end++;
        }
        String qname = text.substring(i + 1, end);
        Map<String, String> namespaces = namespaces(text, end);
        int colon = qname.indexOf(':');
        String prefix = colon < 0 ? "" : qname.substring(0, colon);
        String local = qname.substring(colon + 1);
        String uri = namespaces.get(prefix);
        if (local.equals("XMI") && uri == null) {
            return new Verdict(Format.XMI, "XMI 1.x");
        }
        if (local.equals("EPackage") && Format.ECORE_NS.equals(uri)) {
            return new Verdict(Format.ECORE, "Ecore");
        }
        if (local.equals("XMI") && uri != null && uri.startsWith(XMI2_NS)) {
            if (namespaces.containsValue(Format.ECORE_NS)) {
                return new Verdict(Format.ECORE, "Ecore");
            }
            StringBuilder others = new StringBuilder();
            for (Map.Entry<String, String> e : namespaces.entrySet()) {
                String u = e.getValue();
                if (!u.startsWith(XMI2_NS) && !u.equals("http://www.w3.org/2001/XMLSchema-instance")) {
                    others.append(others.length() == 0 ? "" : ", ").append(u);
                }
            }
            return new Verdict(null, others.length() == 0 ? "an XMI 2 document of no metamodel namespace"
                    : "an XMI 2 document of namespace " + others);
        }
        return new Verdict(null, "an XML document whose root is <" + qname + ">"
                + (uri == null ? "" : " of namespace " + uri));
    }

    private static int skipPast(String text, int from, String end) {
        int at = text.indexOf(end, from);
        return at < 0 ? -1 : at + end.length();
    }

    /** Past a declaration such as a DOCTYPE, with its internal subset in brackets. */
    private static int skipDeclaration(String text, int from) {
        int depth = 0;
        for (int i = from + 2; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '[') {
                depth++;
            } else if (c == ']') {
                depth--;
            } else if (c == '>' && depth <= 0) {
                return i + 1;
            }
        }
        return -1;
    }

    /** The namespace declarations of the start tag that goes on at {@code from}: prefix ("" default) to URI. */
    private static Map<String, String> namespaces(String text, int from) {
        Map<String, String> out = new LinkedHashMap<>();
        int close = text.indexOf('>', from);
        String tag = close < 0 ? text.substring(from) : text.substring(from, close);
        java.util.regex.Matcher m = java.util.regex.Pattern
                .compile("xmlns(?::([^\\s=]+))?\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')").matcher(tag);
        while (m.find()) {
            out.put(m.group(1) == null ? "" : m.group(1), m.group(2) != null ? m.group(2) : m.group(3));
        }
        return out;
    }
}
