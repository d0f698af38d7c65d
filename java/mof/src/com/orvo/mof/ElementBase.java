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

    /**
     * The Java type, the qualified name of a named model element, and the
     * handle: {@code MofClass Core::Attribute (#121)}; {@code MofClass #121
     * (deleted)} once the repository knows the handle no more. A type code
     * shows what it describes: {@code SequenceNode sequence<long, 10> (#9)}.
     * Never throws.
     */
    @Override
    public final String toString() {
        String type = elementType().javaType().getSimpleName();
        if (this instanceof TcNode) {
            return type + " " + TypeCodes.describe((TcNode) this) + " (#" + handle + ")";
        }
        if (!(this instanceof ModelElement)) {
            return type + " #" + handle;
        }
        String name;
        try {
            name = ((ModelElement) this).getQualifiedName();
        } catch (RuntimeException gone) {
            return type + " #" + handle + " (deleted)";
        }
        return name.isEmpty() ? type + " #" + handle : type + " " + name + " (#" + handle + ")";
    }
}
