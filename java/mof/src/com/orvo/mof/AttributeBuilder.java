package com.orvo.mof;

import java.util.Objects;

/**
 * Builds an attribute: {@code extent.attribute("title").type(string).multiplicity(Multiplicity.ONE).addTo(book)}.
 * Defaults: instance level, public, changeable, not derived, exactly one.
 * When the repository refuses a step, what the builder made goes again (where the library can delete).
 * Adding to the owner's contents moves nothing out of another container: the builder's elements are new.
 */
public final class AttributeBuilder {
    private final Extent extent;
    private final String name;
    private String annotation = "";
    private Classifier type;
    private Multiplicity multiplicity = Multiplicity.ONE;
    private ScopeKind scope = ScopeKind.INSTANCE_LEVEL;
    private VisibilityKind visibility = VisibilityKind.PUBLIC_VIS;
    private boolean changeable = true;
    private boolean derived;

    AttributeBuilder(Extent extent, String name) {
        this.extent = extent;
        this.name = name;
    }

    /**
     * The attribute's type.
     *
     * @param type a data type or class
     * @return this builder
     */
    public AttributeBuilder type(Classifier type) {
        this.type = Objects.requireNonNull(type, "type");
        return this;
    }

    /**
     * The attribute's multiplicity.
     *
     * @param multiplicity the multiplicity
     * @return this builder
     */
    public AttributeBuilder multiplicity(Multiplicity multiplicity) {
        this.multiplicity = Objects.requireNonNull(multiplicity, "multiplicity");
        return this;
    }

    /**
     * The attribute's annotation.
     *
     * @param annotation the text
     * @return this builder
     */
    public AttributeBuilder annotation(String annotation) {
        this.annotation = annotation;
        return this;
    }

    /**
     * The attribute's scope.
     *
     * @param scope the scope
     * @return this builder
     */
    public AttributeBuilder scope(ScopeKind scope) {
        this.scope = Objects.requireNonNull(scope, "scope");
        return this;
    }

    /**
     * The attribute's visibility.
     *
     * @param visibility the visibility
     * @return this builder
     */
    public AttributeBuilder visibility(VisibilityKind visibility) {
        this.visibility = Objects.requireNonNull(visibility, "visibility");
        return this;
    }

    /**
     * Whether the attribute may be changed.
     *
     * @param changeable the flag
     * @return this builder
     */
    public AttributeBuilder changeable(boolean changeable) {
        this.changeable = changeable;
        return this;
    }

    /**
     * Whether the attribute is derived.
     *
     * @param derived the flag
     * @return this builder
     */
    public AttributeBuilder derived(boolean derived) {
        this.derived = derived;
        return this;
    }

    /**
     * Creates the attribute in the extent and adds it to the owner's contents.
     *
     * @param owner the class or data type that gets the attribute
     * @return the attribute
     * @throws RepositoryException when the repository rejects a value (the type, the owner, the name)
     */
    public Attribute addTo(Classifier owner) {
        Objects.requireNonNull(owner, "owner");
        Attribute a = extent.createAttribute(name, annotation, scope, visibility, multiplicity, changeable, derived);
        try {
            if (type != null) {
                a.setType(type);
            }
            owner.getContents().add(a);
        } catch (RuntimeException refused) {
            Access.discard(a.handle());
            throw refused;
        }
        return a;
    }
}
