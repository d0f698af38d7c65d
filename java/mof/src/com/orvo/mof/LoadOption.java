package com.orvo.mof;

/** How {@link ModelExtent#load(java.nio.file.Path, LoadOption...)} reads a model file. */
public enum LoadOption {
    /**
     * Skip the elements and attributes the metamodel does not have, each kind
     * reported as a warning with its count, instead of refusing the file.
     */
    SKIP_UNKNOWN
}
