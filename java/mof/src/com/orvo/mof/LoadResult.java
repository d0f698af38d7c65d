package com.orvo.mof;

import java.util.AbstractList;
import java.util.List;
import java.util.RandomAccess;

/**
 * What {@link Extent#load(java.nio.file.Path)} read: the outermost packages of the file, as the list load
 * has always returned, and beside them the warnings of the read.
 *
 * <p>A warning names something the read went past or could not keep as the file says, with its line and
 * column, e.g. {@code 58:11: text where only elements belong, read past: '`'} or
 * {@code 21:9: PrimitiveType 'Real' read as double: a real of any precision held as a double}. A file read
 * without a word has none.
 */
public final class LoadResult extends AbstractList<MofPackage> implements RandomAccess {
    private final List<MofPackage> packages;
    private final List<String> warnings;

    LoadResult(List<MofPackage> packages, List<String> warnings) {
        this.packages = List.copyOf(packages);
        this.warnings = List.copyOf(warnings);
    }

    /**
     * The outermost packages the file held (this list itself).
     *
     * @return an immutable list
     */
    public List<MofPackage> packages() {
        return packages;
    }

    /**
     * The warnings of the read, in file order, each {@code line:column: what}; empty when there were none.
     *
     * @return an immutable list
     */
    public List<String> warnings() {
        return warnings;
    }

    /**
     * The package at a place in the file's order.
     *
     * @param index from 0
     * @return the package
     * @throws IndexOutOfBoundsException when there is no package at that place
     */
    @Override
    public MofPackage get(int index) {
        return packages.get(index);
    }

    /**
     * How many outermost packages the file held.
     *
     * @return the number
     */
    @Override
    public int size() {
        return packages.size();
    }
}
