package com.orvo.mof;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * Builds an operation with its parameters, return type and exceptions:
 * <pre>{@code
 * extent.operation("borrow").parameter("item", item).returns(bool).raises(notAvailable).addTo(member);
 * }</pre>
 * When the repository refuses a step, what the builder made goes again (where the library can delete).
 * Adding to the owner's contents moves nothing out of another container: the builder's elements are new.
 */
public final class OperationBuilder {
    private record Param(String name, DirectionKind direction, Classifier type, Multiplicity multiplicity) {}

    private final Extent extent;
    private final String name;
    private final List<Param> parameters = new ArrayList<>();
    private final List<MofException> exceptions = new ArrayList<>();
    private String annotation = "";
    private boolean query;
    private ScopeKind scope = ScopeKind.INSTANCE_LEVEL;
    private VisibilityKind visibility = VisibilityKind.PUBLIC_VIS;

    OperationBuilder(Extent extent, String name) {
        this.extent = extent;
        this.name = name;
    }

    /**
     * The operation's annotation.
     *
     * @param annotation the text
     * @return this builder
     */
    public OperationBuilder annotation(String annotation) {
        this.annotation = annotation;
        return this;
    }

    /**
     * Whether the operation only reads.
     *
     * @param query the flag
     * @return this builder
     */
    public OperationBuilder query(boolean query) {
        this.query = query;
        return this;
    }

    /**
     * The operation's scope (default instance level).
     *
     * @param scope the scope
     * @return this builder
     */
    public OperationBuilder scope(ScopeKind scope) {
        this.scope = Objects.requireNonNull(scope, "scope");
        return this;
    }

    /**
     * The operation's visibility (default public).
     *
     * @param visibility the visibility
     * @return this builder
     */
    public OperationBuilder visibility(VisibilityKind visibility) {
        this.visibility = Objects.requireNonNull(visibility, "visibility");
        return this;
    }

    /**
     * An in parameter of exactly one value.
     *
     * @param name the parameter's name
     * @param type its type
     * @return this builder
     */
    public OperationBuilder parameter(String name, Classifier type) {
        return parameter(name, DirectionKind.IN_DIR, type, Multiplicity.ONE);
    }

    /**
     * A parameter.
     *
     * @param name the parameter's name
     * @param direction in, out or inout
     * @param type its type
     * @param multiplicity its multiplicity
     * @return this builder
     */
    public OperationBuilder parameter(String name, DirectionKind direction, Classifier type, Multiplicity multiplicity) {
        parameters.add(new Param(Objects.requireNonNull(name, "name"), Objects.requireNonNull(direction, "direction"),
                Objects.requireNonNull(type, "type"), Objects.requireNonNull(multiplicity, "multiplicity")));
        return this;
    }

    /**
     * The return type: a parameter named {@code result} of direction return.
     *
     * @param type the type returned
     * @return this builder
     */
    public OperationBuilder returns(Classifier type) {
        return parameter("result", DirectionKind.RETURN_DIR, type, Multiplicity.ONE);
    }

    /**
     * An exception the operation raises.
     *
     * @param exception the exception
     * @return this builder
     */
    public OperationBuilder raises(MofException exception) {
        exceptions.add(Objects.requireNonNull(exception, "exception"));
        return this;
    }

    /**
     * Creates the operation with its parameters and adds it to the namespace.
     *
     * @param owner the class that gets the operation
     * @return the operation
     * @throws RepositoryException when the repository rejects a value
     */
    public Operation addTo(Namespace owner) {
        Objects.requireNonNull(owner, "owner");
        Operation op = extent.createOperation(name, annotation, scope, visibility, query);
        try {
            owner.getContents().add(op);
            for (Param p : parameters) {
                Parameter made = extent.createParameter(p.name(), "", p.direction(), p.multiplicity());
                op.getContents().add(made);
                made.setType(p.type());
            }
            op.getExceptions().addAll(exceptions);
        } catch (RuntimeException refused) {
            Access.discard(op.handle());
            throw refused;
        }
        return op;
    }
}
