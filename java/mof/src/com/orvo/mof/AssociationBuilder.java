package com.orvo.mof;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * Builds an association with its two ends and the references that expose them:
 * <pre>{@code
 * extent.association("Loan")
 *       .end("borrower", member, Multiplicity.OPTIONAL)
 *       .end("loaned", item, Multiplicity.MANY)
 *       .reference(book, "borrower", "borrower")   // Book::borrower gives the borrower end
 *       .addTo(library);
 * }</pre>
 * The builder's own checks (two ends, each reference naming one of them, no null) come before anything is
 * created; when the repository refuses a step, what the builder made goes again (where the library can
 * delete). Adding the association to a package's contents moves nothing else; the ends go into the
 * association's contents, each reference into its owner's.
 */
public final class AssociationBuilder {
    private record End(String name, Classifier type, Multiplicity multiplicity, AggregationKind aggregation) {}

    private record Ref(Classifier owner, String name, String end) {}

    private final Extent extent;
    private final String name;
    private final List<End> ends = new ArrayList<>();
    private final List<Ref> references = new ArrayList<>();
    private String annotation = "";
    private VisibilityKind visibility = VisibilityKind.PUBLIC_VIS;
    private boolean root;
    private boolean leaf;
    private boolean isAbstract;
    private boolean derived;

    AssociationBuilder(Extent extent, String name) {
        this.extent = extent;
        this.name = name;
    }

    /**
     * The association's annotation.
     *
     * @param annotation the text
     * @return this builder
     */
    public AssociationBuilder annotation(String annotation) {
        this.annotation = annotation;
        return this;
    }

    /**
     * The association's visibility (default public).
     *
     * @param visibility the visibility
     * @return this builder
     */
    public AssociationBuilder visibility(VisibilityKind visibility) {
        this.visibility = Objects.requireNonNull(visibility, "visibility");
        return this;
    }

    /**
     * Whether the association is derived (default false).
     *
     * @param derived the flag
     * @return this builder
     */
    public AssociationBuilder derived(boolean derived) {
        this.derived = derived;
        return this;
    }

    /**
     * Whether the association is a root: it may have no supertypes (default false).
     *
     * @param root the flag
     * @return this builder
     */
    public AssociationBuilder isRoot(boolean root) {
        this.root = root;
        return this;
    }

    /**
     * Whether the association is a leaf: it may have no subtypes (default false).
     *
     * @param leaf the flag
     * @return this builder
     */
    public AssociationBuilder isLeaf(boolean leaf) {
        this.leaf = leaf;
        return this;
    }

    /**
     * Whether the association is abstract (default false).
     *
     * @param isAbstract the flag
     * @return this builder
     */
    public AssociationBuilder isAbstract(boolean isAbstract) {
        this.isAbstract = isAbstract;
        return this;
    }

    /**
     * An end, navigable, changeable, without aggregation.
     *
     * @param name the end's name
     * @param type the class at this end
     * @param multiplicity how many of them per instance at the other end
     * @return this builder
     */
    public AssociationBuilder end(String name, Classifier type, Multiplicity multiplicity) {
        return end(name, type, multiplicity, AggregationKind.NONE);
    }

    /**
     * An end with its aggregation.
     *
     * @param name the end's name
     * @param type the class at this end
     * @param multiplicity how many of them per instance at the other end
     * @param aggregation the aggregation
     * @return this builder
     */
    public AssociationBuilder end(String name, Classifier type, Multiplicity multiplicity, AggregationKind aggregation) {
        ends.add(new End(Objects.requireNonNull(name, "name"), Objects.requireNonNull(type, "type"),
                Objects.requireNonNull(multiplicity, "multiplicity"), Objects.requireNonNull(aggregation, "aggregation")));
        return this;
    }

    /**
     * A reference in a class that gives the elements at one end; it exposes the other end.
     *
     * @param owner the class that gets the reference
     * @param name the reference's name
     * @param end the name of the end it gives
     * @return this builder
     */
    public AssociationBuilder reference(Classifier owner, String name, String end) {
        references.add(new Ref(Objects.requireNonNull(owner, "owner"), Objects.requireNonNull(name, "name"),
                Objects.requireNonNull(end, "end")));
        return this;
    }

    /**
     * Creates the association, its ends and references, and adds it to the namespace.
     *
     * @param container the package that gets the association
     * @return the association
     * @throws IllegalStateException when there are not exactly two ends, or a reference names no end (nothing
     *         is created then)
     * @throws RepositoryException when the repository rejects a value
     */
    public Association addTo(Namespace container) {
        Objects.requireNonNull(container, "container");
        if (ends.size() != 2) {
            throw new IllegalStateException("an association has two ends; " + name + " has " + ends.size());
        }
        // every Java-side check before anything is created
        int[] given = new int[references.size()];
        for (int k = 0; k < given.length; k++) {
            Ref r = references.get(k);
            given[k] = ends.get(0).name().equals(r.end()) ? 0 : ends.get(1).name().equals(r.end()) ? 1 : -1;
            if (given[k] < 0) {
                throw new IllegalStateException("reference " + r.name() + " names no end of " + name + ": " + r.end()
                        + " (the ends are " + ends.get(0).name() + " and " + ends.get(1).name() + ")");
            }
        }
        Association a = extent.createAssociation(name, annotation, root, leaf, isAbstract, visibility, derived);
        List<Reference> refs = new ArrayList<>();
        try {
            container.getContents().add(a);
            List<AssociationEnd> made = new ArrayList<>();
            for (End e : ends) {
                AssociationEnd end = extent.createAssociationEnd(e.name(), "", true, e.aggregation(), e.multiplicity(), true);
                a.getContents().add(end);
                made.add(end);
                end.setType(e.type());
            }
            for (int k = 0; k < given.length; k++) {
                Ref r = references.get(k);
                int i = given[k];
                End at = ends.get(i);
                Reference ref = extent.createReference(r.name(), "", ScopeKind.INSTANCE_LEVEL, VisibilityKind.PUBLIC_VIS,
                        at.multiplicity(), true);
                refs.add(ref);
                ref.setType(at.type());
                ref.setReferencedEnd(made.get(i));
                ref.setExposedEnd(made.get(1 - i));
                r.owner().getContents().add(ref);
            }
        } catch (RuntimeException refused) {
            for (Reference ref : refs) {
                Access.discard(ref.handle());
            }
            Access.discard(a.handle());
            throw refused;
        }
        return a;
    }
}
