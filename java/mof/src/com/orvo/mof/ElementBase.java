package com.orvo.mof;

/** What every wrapper holds: its handle. Equal by handle. */
abstract class ElementBase implements Element {
    private final int handle;

    ElementBase(int handle) {
        this.handle = handle;
    }

    @Override
    public final int handle() {
        return handle;
    }

    @Override
    public final boolean equals(Object other) {
        return other instanceof ElementBase && ((ElementBase) other).handle == handle;
    }

    @Override
    public final int hashCode() {
        return handle;
    }

    @Override
    public final String toString() {
        return elementType().mofName() + "#" + handle;
    }
}
