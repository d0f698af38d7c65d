package com.orvo.mof;

/**
 * A call the repository rejected: the message is the repository's reason,
 * e.g. {@code ModelClass_construct: h 4 is a Attribute, not a Class}.
 * Nothing was changed by the rejected call.
 */
public class RepositoryException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /**
     * An exception carrying the repository's reason.
     *
     * @param reason the reason text
     */
    public RepositoryException(String reason) {
        super(reason);
    }

    /**
     * The repository's reason for the rejection.
     *
     * @return the reason text
     */
    public String reason() {
        return getMessage();
    }
}
