/**
 * The Java API of the MOF 1.3 model repository: typed model elements, live
 * {@code java.util} views of multi-valued features, extents, finds, XMI
 * load and save, delete, verify and reflective access.
 *
 * <p>Start with {@link com.orvo.mof.Repository#get()}. Every rejected call
 * raises {@link com.orvo.mof.RepositoryException} with the repository's
 * reason; XMI failures raise {@link com.orvo.mof.XmiException}. See
 * docs/java-api.md for a guide.
 */
package com.orvo.mof;
