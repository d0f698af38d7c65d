package com.orvo.mof;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Optional;
import java.util.regex.Pattern;

/**
 * The file formats of a model, which {@link ModelExtent#load(Path, ModelFormat, LoadOption...)} reads
 * and {@link ModelExtent#save(Path, ModelFormat)} writes.
 */
public enum ModelFormat {
    /** XMI 1.x, as UML and CWM tools write it (read: 1.0, 1.1, 1.2; written: 1.2); see docs/xmi.md. */
    XMI,
    /**
     * EMF's XMI 2: the model as EMF saves dynamic objects of the Ecore packages that
     * {@link Extent#save(MofPackage, Path, Format)} writes of the metamodel; see docs/ecore.md.
     */
    EMF_XMI;

    private static final int HEAD = 64 * 1024;
    private static final Pattern XMI2_ROOT = Pattern.compile(
            "^<(?:xmi:XMI[\\s>/].*\\bxmlns:xmi\\s*=\\s*[\"']http://www\\.omg\\.org/XMI[\"']"
                    + "|[^>]*\\bxmi:version\\s*=\\s*[\"']2)", Pattern.DOTALL);

    /**
     * A file's format by its content: EMF's XMI for a root {@code xmi:XMI} of XMI 2's namespace or a root
     * with {@code xmi:version="2.0"}, else XMI 1.x. Only the start of the file is read.
     *
     * @param file the file
     * @return the format; empty when the file cannot be read (the read then says why)
     */
    public static Optional<ModelFormat> byContent(Path file) {
        byte[] head;
        try (InputStream in = Files.newInputStream(file)) {
            head = in.readNBytes(HEAD);
        } catch (IOException | RuntimeException e) {
            return Optional.empty();
        }
        String text = new String(head, StandardCharsets.ISO_8859_1);
        int at = 0;
        for (;;) {
            at = text.indexOf('<', at);
            if (at < 0 || at + 1 >= text.length()) {
                return Optional.of(XMI);
            }
            char next = text.charAt(at + 1);
            if (next != '?' && next != '!') {
                break;
            }
            at++;
        }
        int close = text.indexOf('>', at);
        String tag = close < 0 ? text.substring(at) : text.substring(at, close + 1);
        return Optional.of(XMI2_ROOT.matcher(tag).find() ? EMF_XMI : XMI);
    }
}
