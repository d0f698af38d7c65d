package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;

/**
 * A well-formedness rule that does not hold, as the repository's verify reports it.
 *
 * @param kind the rule broken, e.g. {@code "name collision"}
 * @param description what is wrong, in words
 * @param element the element in error, when there is one
 */
public record Violation(String kind, String description, Optional<ModelElement> element) {
    /** The records of a verify result read, deleted and the list released. */
    static List<Violation> read(int list) {
        if (list == 0) {
            throw Rejections.rejected(0);
        }
        List<Violation> out = new ArrayList<>();
        try {
            for (int i = 0;; i++) {
                int r = Access.lookupAt(list, i, ElementType.VIOLATION_TYPE.code());
                if (r == 0) {
                    break;
                }
                out.add(new Violation(
                        Access.text(r, com.orvo.Model.ViolationType::xModelViolationType_get_errorKind),
                        Access.text(r, com.orvo.Model.ViolationType::xModelViolationType_get_errorDescription),
                        Access.reference(r, com.orvo.Model.ViolationType::xModelViolationType_get_elementInError,
                                ModelElement.class)));
                Companion.delete(r);
            }
        } finally {
            Access.releaseQuietly(list);
        }
        return Collections.unmodifiableList(out);
    }

    static List<Violation> verify(int element) {
        if (!Companion.has(Companion.VERIFY)) {
            throw new UnsupportedOperationException("verify: " + Companion.missing(Companion.VERIFY));
        }
        return read(Access.integer(element, h -> Companion.verify(h, true)));
    }

    @Override
    public String toString() {
        return kind + ": " + description + element.map(e -> " (" + e + ")").orElse("");
    }
}
