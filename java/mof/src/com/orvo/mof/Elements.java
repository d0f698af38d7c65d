package com.orvo.mof;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicReferenceArray;

/**
 * Wrappers from handles. The class of an element never changes and an
 * element's handle is never issued again, so the class found for a handle is
 * kept in a table by handle (a byte per handle, in pages of 64 Ki handles
 * made on first use); a handle seen for the first time is classified by
 * casts, from the root of its tree down to its own class.
 */
final class Elements {
    private Elements() {}

    private static final int PAGE_BITS = 16;
    private static final int PAGE_SIZE = 1 << PAGE_BITS;
    private static final AtomicReferenceArray<byte[]> PAGES = new AtomicReferenceArray<>(1 << (31 - PAGE_BITS));

    private static final ElementType[] ROOTS;
    private static final ElementType[][] CHILDREN;

    static {
        ElementType[] all = ElementType.values();
        List<ElementType> roots = new ArrayList<>();
        List<List<ElementType>> children = new ArrayList<>();
        for (int i = 0; i < all.length; i++) {
            children.add(new ArrayList<>());
        }
        for (ElementType t : all) {
            if (t.supertypes().isEmpty()) {
                roots.add(t);
            }
            for (ElementType s : t.supertypes()) {
                children.get(s.ordinal()).add(t);
            }
        }
        ROOTS = roots.toArray(new ElementType[0]);
        CHILDREN = new ElementType[all.length][];
        for (int i = 0; i < all.length; i++) {
            CHILDREN[i] = children.get(i).toArray(new ElementType[0]);
        }
    }

    /** The wrapper of an element's handle (not 0). */
    static Element wrap(int h) {
        return Wrappers.wrap(codeOf(h), h);
    }

    /**
     * The wrapper of a handle given by the caller, checked to name an element
     * still: a handle whose class is noted may have been deleted since.
     */
    static Element wrapExisting(int h) {
        int known = knownCode(h);
        if (known != 0 && !Reasons.exists(h, known)) {
            throw new RepositoryException("handle " + h + " names no element: the "
                    + ElementType.of(known).mofName() + " #" + h + " was deleted");
        }
        return known != 0 ? Wrappers.wrap(known, h) : wrap(h);
    }

    /** The code noted for a handle, 0 when none is: no native call. */
    static int knownCode(int h) {
        if (h <= 0) {
            return 0;
        }
        byte[] page = PAGES.get(h >>> PAGE_BITS);
        return page == null ? 0 : page[h & (PAGE_SIZE - 1)];
    }

    /** The wrapper of a handle whose type is known, which is noted for later. */
    static Element remember(int h, ElementType type) {
        note(h, type.code());
        return Wrappers.wrap(type.code(), h);
    }

    static int codeOf(int h) {
        if (h <= 0) {
            throw new RepositoryException("no element has handle " + h);
        }
        byte[] page = PAGES.get(h >>> PAGE_BITS);
        if (page != null) {
            int code = page[h & (PAGE_SIZE - 1)];
            if (code != 0) {
                return code;
            }
        }
        int code = classify(h);
        note(h, code);
        return code;
    }

    private static void note(int h, int code) {
        int p = h >>> PAGE_BITS;
        byte[] page = PAGES.get(p);
        if (page == null) {
            PAGES.compareAndSet(p, null, new byte[PAGE_SIZE]);
            page = PAGES.get(p);
        }
        page[h & (PAGE_SIZE - 1)] = (byte) code;
    }

    /** Its class by casts: the root that accepts it, then down while a subtype does. */
    private static int classify(int h) {
        ElementType found = null;
        try {
            for (ElementType root : ROOTS) {
                if (accepts(root, h)) {
                    found = root;
                    break;
                }
            }
        } catch (RepositoryException unknown) {
            // the probing cast's reason names the cast, not what the caller asked
            throw new RepositoryException("handle " + h + " names no element (never issued, a collection's, or deleted)");
        }
        if (found == null) {
            throw new RepositoryException("handle " + h + " names no element (it is no object of a known type)");
        }
        for (boolean deeper = true; deeper;) {
            deeper = false;
            for (ElementType child : CHILDREN[found.ordinal()]) {
                if (accepts(child, h)) {
                    found = child;
                    deeper = true;
                    break;
                }
            }
        }
        return found.code();
    }

    private static boolean accepts(ElementType t, int h) {
        return Access.integer(h, Wrappers.CAST[t.ordinal()]) != 0;
    }

    /** The code to read a collection of that Java type with: its root's, which reads every collection of the tree. */
    static int readCode(Class<? extends Element> type) {
        if (type == Element.class) {
            return ElementType.MODEL_ELEMENT.code();
        }
        ElementType t = ElementType.of(type);
        while (!t.supertypes().isEmpty()) {
            t = t.supertypes().get(0);
        }
        return t.code();
    }
}
