/**
 * The Java API of the MOF 1.3 model repository: typed model elements, live
 * {@code java.util} views of multi-valued features, extents, finds, a
 * builder for every element type ({@code extent.newClass("Book")...addTo(pkg)}),
 * XMI load and save, delete, verify and reflective access.
 *
 * <p>Start with {@link com.orvo.mof.Repository#get()}. Every rejected call
 * raises {@link com.orvo.mof.RepositoryException} saying which element (its
 * qualified name), which feature and why; XMI failures raise
 * {@link com.orvo.mof.XmiException}. See docs/java-api.md for a guide.
 *
 * <p><b>Null arguments.</b> Every public method and constructor of this
 * package, the generated ones included, raises
 * {@link java.lang.NullPointerException} naming the parameter for a null
 * argument, before anything is changed, unless its documentation allows
 * null: a text ({@code setName(null)}, a {@code String} of a typed creator or
 * builder other than a model element's name) then holds no text, and an {@code AnyValue}, {@code TcNode},
 * {@code Multiplicity} or list argument of a typed creator gives none. A
 * reference is emptied with its {@code clear} method, not set to null.
 *
 * <p><b>Views.</b> Multi-valued features are live views that hold no
 * repeats; adding to a {@code contents} moves the element out of its old
 * container; a refused change leaves the view as it was; an iterator fails
 * fast when its own thread shifts the view under it (see
 * {@link com.orvo.mof.Element}).
 */
package com.orvo.mof;
