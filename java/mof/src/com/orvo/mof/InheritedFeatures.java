package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The features of a class with those it inherits, in MOF's order: the
 * supertypes' first, depth first along the supertypes in their order (each
 * supertype once, its own supertypes before it), then the class's own; each
 * classifier's in contents order. {@link MofClass} has these.
 */
public interface InheritedFeatures extends GeneralizableElement {
    /**
     * The attributes of this class and of its supertypes, the inherited ones first.
     *
     * @return an immutable list
     * @throws RepositoryException when the repository rejects a read
     */
    default List<Attribute> allAttributes() {
        return inherited(this, Attribute.class);
    }

    /**
     * The references of this class and of its supertypes, the inherited ones first.
     *
     * @return an immutable list
     * @throws RepositoryException when the repository rejects a read
     */
    default List<Reference> allReferences() {
        return inherited(this, Reference.class);
    }

    /**
     * The operations of this class and of its supertypes, the inherited ones first.
     *
     * @return an immutable list
     * @throws RepositoryException when the repository rejects a read
     */
    default List<Operation> allOperations() {
        return inherited(this, Operation.class);
    }

    private static <T extends ModelElement> List<T> inherited(GeneralizableElement start, Class<T> type) {
        List<T> out = new ArrayList<>();
        collect(start, type, out, new HashSet<>());
        return Collections.unmodifiableList(out);
    }

    private static <T extends ModelElement> void collect(GeneralizableElement g, Class<T> type, List<T> out,
            Set<GeneralizableElement> seen) {
        if (!seen.add(g)) {
            return;
        }
        for (GeneralizableElement s : g.getSupertypes()) {
            collect(s, type, out, seen);
        }
        out.addAll(g.findElementsByType(type, false));
    }
}
