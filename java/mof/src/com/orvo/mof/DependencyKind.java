package com.orvo.mof;

/** The kinds of dependency that {@link ModelElement#findRequiredElements} follows. */
public enum DependencyKind {
    /** An element's constraints. */
    CONSTRAINT("constraint"),
    /** An element's container. */
    CONTAINER("container"),
    /** An operation's exceptions. */
    SIGNATURE("signature"),
    /** A namespace's contents. */
    CONTENTS("contents"),
    /** A typed element's type. */
    TYPE_DEFINITION("type definition"),
    /** A reference's ends. */
    REFERENCED_ENDS("referenced ends"),
    /** A tag's elements. */
    TAGGED_ELEMENTS("tagged elements"),
    /** An import's namespace. */
    IMPORT("import"),
    /** A generalizable element's supertypes. */
    SPECIALIZATION("specialization"),
    /** Follow the kinds given transitively. */
    INDIRECT("indirect"),
    /** Every kind. */
    ALL("all");

    private final String text;

    DependencyKind(String text) {
        this.text = text;
    }

    /**
     * The repository's text of this kind, e.g. {@code "type definition"}.
     *
     * @return the text
     */
    public String text() {
        return text;
    }
}
