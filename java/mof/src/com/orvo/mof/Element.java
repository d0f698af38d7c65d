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
 * makes no collection of the repository. A feature holds no repeats: an
 * {@code add} of an element it holds is refused (a {@code Collection} answers
 * false, a {@code List} raises), and {@code List.set} of an element held at
 * another index raises {@link IllegalArgumentException}. Adding to a
 * {@code contents} moves the element out of its old container. A refused
 * call changes nothing: {@code set} puts nothing out before the new element
 * is in, and {@code sort} and {@code replaceAll} work out the new order in
 * Java first and put the list back as it was when the repository refuses a
 * step. {@code Collections.swap} and {@code Collections.reverse}, which go
 * through a repeat, are refused by the first {@code set} and change nothing;
 * sort instead.
 *
 * <p>An iterator walks the feature by index. When another thread changes the
 * feature, a view is weakly consistent: it never throws
 * {@link java.util.ConcurrentModificationException}; an iterator may or may
 * not see a change made after it started; each element removed before its
 * position makes it skip one element, each one added before its position
 * makes it see one element again, and it ends where the feature ends at that
 * moment. On its own thread an iterator fails fast instead: when that thread
 * changed the elements before the iterator's position through this API
 * (other than by the iterator's own {@code remove}), its next step throws
 * {@code ConcurrentModificationException}, unless the feature is empty by
 * then. Remove through the iterator, or iterate over
 * {@code List.copyOf(view)}.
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
     * @param value the value, of the feature's {@link MetaFeature#valueType()}; null only for a reference
     *        (clears it) or a text (holds none)
     * @throws IllegalArgumentException when the type has no feature of that name, it cannot be set, or the
     *         value is of another type
     * @throws NullPointerException for a null feature name, or a null value of another feature
     * @throws RepositoryException when the repository rejects the value
     */
    default void set(String feature, Object value) {
        metaClass().feature(feature).set(this, value);
    }

    /**
     * Deletes this element and everything it contains, with every link to them. An element deleted
     * already (by an earlier {@code delete}, or with its container) is no error: nothing more goes and
     * the answer is 0, so that a group of elements may be deleted in any order.
     *
     * @return how many elements went (with the records only they held); 0 when this one was gone already
     * @throws RepositoryException when the repository refuses
     * @throws UnsupportedOperationException when the model interface library gives no delete
     */
    default int delete() {
        return Repository.deleteElement(handle(), elementType());
    }

    /**
     * Whether the repository still holds this element: false once it was deleted (by itself, with its
     * container, or with its extent). Every other use of a wrapper of a deleted element raises
     * {@link RepositoryException}. One native call; the answer may change at once when other threads
     * delete.
     *
     * @return true while the element exists
     */
    default boolean exists() {
        return Reasons.exists(handle(), elementType().code());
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
