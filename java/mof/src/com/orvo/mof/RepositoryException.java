package com.orvo.mof;

/**
 * A call the repository rejected. The message says, in a user's words, which
 * element (by its qualified name), which feature and why, with the
 * repository's function at the end, e.g. {@code cannot add Shop::Item to the
 * supertypes of Shop::Book: it would make a generalization cycle
 * (ModelGeneralizableElement_add_supertypes)}; {@link #repositoryReason()}
 * is the repository's own text. Nothing was changed by the rejected call.
 */
public class RepositoryException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /** The repository's own text, "" when the message is the API's. */
    private final String repositoryReason;

    /**
     * An exception whose message is the reason.
     *
     * @param reason the reason text
     */
    public RepositoryException(String reason) {
        this(reason, "");
    }

    /**
     * An exception with a message in a user's words and the repository's own reason beside it.
     *
     * @param message the message
     * @param repositoryReason the repository's text, e.g.
     *        {@code ModelGeneralizableElement_add_supertypes: e 2274 would make a generalization cycle}
     */
    public RepositoryException(String message, String repositoryReason) {
        super(message);
        this.repositoryReason = repositoryReason == null ? "" : repositoryReason;
    }

    /**
     * The reason: the message.
     *
     * @return the reason text
     */
    public String reason() {
        return getMessage();
    }

    /**
     * The repository's own text of the rejection, naming its function and the handles, e.g.
     * {@code ModelGeneralizableElement_add_supertypes: e 2274 would make a generalization cycle}.
     *
     * @return the text, empty when the API found the fault itself
     */
    public String repositoryReason() {
        return repositoryReason;
    }
}
