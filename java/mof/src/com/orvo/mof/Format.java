package com.orvo.mof;

/**
 * The file formats {@link Extent#load(java.nio.file.Path, Format)} reads and
 * {@link Extent#save(MofPackage, java.nio.file.Path, Format)} writes.
 */
public enum Format {
    /** XMI 1.1 of the MOF 1.3 Model (read: XMI 1.0, 1.1, 1.2, MOF 1.3 and 1.4); see docs/xmi.md. */
    XMI,
    /** EMF's Ecore: XMI 2.0 of Ecore, a root {@code ecore:EPackage} or {@code xmi:XMI}; see docs/ecore.md. */
    ECORE;

    /** The namespace of Ecore. */
    static final String ECORE_NS = "http://www.eclipse.org/emf/2002/Ecore";

    /**
     * The format to write a file in by its name: Ecore for a name ending in {@code .ecore}, else XMI.
     *
     * @param file the file
     * @return the format
     */
    public static Format byName(java.nio.file.Path file) {
        java.nio.file.Path name = file.getFileName();
        return name != null && name.toString().endsWith(".ecore") ? ECORE : XMI;
    }
}
