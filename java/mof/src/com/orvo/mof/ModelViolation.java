package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;

/**
 * A rule of its metamodel that a model does not keep (a multiplicity bound, a
 * required value, one container), as {@link ModelExtent#verify()} reports it.
 *
 * @param kind the rule broken, e.g. {@code "lower-bound"}
 * @param description what is wrong, naming the object and the feature
 * @param object the object in error, when there is one
 */
public record ModelViolation(String kind, String description, Optional<ModelObject> object) {
    /** The records of a verify result read, deleted and the list released. */
    static List<ModelViolation> read(ModelExtent extent, int list) {
        if (list == 0) {
            throw ModelCalls.refused("verifying " + extent);
        }
        List<ModelViolation> out = new ArrayList<>();
        try {
            for (int i = 0;; i++) {
                int r = Access.lookupAt(list, i, ElementType.VIOLATION_TYPE.code());
                if (r == 0) {
                    break;
                }
                int o = Access.integer(r, com.orvo.Model.ViolationType::xModelViolationType_get_elementInError);
                out.add(new ModelViolation(
                        Access.text(r, com.orvo.Model.ViolationType::xModelViolationType_get_errorKind),
                        Access.text(r, com.orvo.Model.ViolationType::xModelViolationType_get_errorDescription),
                        o == 0 ? Optional.empty() : Optional.of(extent.wrap(o))));
                Companion.delete(r);
            }
        } finally {
            Access.releaseQuietly(list);
        }
        return Collections.unmodifiableList(out);
    }

    @Override
    public String toString() {
        return kind + ": " + description;
    }
}
