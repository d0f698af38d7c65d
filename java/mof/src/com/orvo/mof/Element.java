package com.orvo.mof;

import java.util.List;

/**
 * An element of the repository: a model element, a value record or a type
 * node, named by its handle.
 *
 * <p>Wrappers are immutable and safe to share between threads; two wrappers
 * are equal when they name the same handle. A wrapper holds no state of its
 * own: every getter asks the repository, every setter changes it at once. A
 * wrapper of a deleted element raises {@link RepositoryException} on use.
 *
 * <p>Multi-valued features are live views ({@link java.util.List} for
 * ordered features, {@link java.util.Collection} otherwise) over the
 * repository's collection: each call asks the repository, and iterating
 * makes no collection of the repository. A view is weakly consistent when
 * another thread changes the feature: it never throws
 * {@link java.util.ConcurrentModificationException}, an iterator may or may
 * not see a change made after it started, never sees an element twice
 * unless it was moved, and ends early when elements before it were removed.
 */
public interface Element {
    /**
     * The repository's handle of this element, for use with the raw natives of com.orvo.Model.
     *
     * @return the handle
     */
    int handle();

    /**
     * The element type (class) of this element.
     *
     * @return its type
     */
    ElementType elementType();

    /**
     * The metaclass of this element: its type with its features, for reflective access.
     *
     * @return the metaclass
     */
    default MetaClass metaClass() {
        return MetaClass.of(elementType());
    }

    /**
     * Reads a feature by name, as the typed getter would.
     *
     * @param feature the feature name, e.g. {@code "name"}
     * @return the value: a boxed value, an enum, an Optional for a reference, a live view for a multi-valued feature
     * @throws IllegalArgumentException when the type has no feature of that name
     * @throws RepositoryException when the repository rejects the read
     */
    default Object get(String feature) {
        return metaClass().feature(feature).get(this);
    }

    /**
     * Sets a feature by name, as the typed setter would; null clears a reference.
     *
     * @param feature the feature name
     * @param value the value, of the feature's {@link MetaFeature#valueType()}
     * @throws IllegalArgumentException when the type has no feature of that name or it cannot be set
     * @throws ClassCastException when the value is of another type
     * @throws RepositoryException when the repository rejects the value
     */
    default void set(String feature, Object value) {
        metaClass().feature(feature).set(this, value);
    }

    /**
     * Deletes this element and everything it contains, with every link to them.
     *
     * @return how many elements went
     * @throws RepositoryException when the repository refuses (e.g. the element is already gone)
     * @throws UnsupportedOperationException when the model interface library gives no delete
     */
    default int delete() {
        return Repository.deleteElement(handle());
    }

    /**
     * Checks the well-formedness rules on this element and everything it contains.
     *
     * @return the violations found, empty when every rule holds
     * @throws RepositoryException when the repository rejects the call
     * @throws UnsupportedOperationException when the model interface library gives no verify
     */
    default List<Violation> verify() {
        return Violation.verify(handle());
    }
}
