package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Optional;

/**
 * A well-formedness rule that does not hold, as the repository's verify reports it.
 *
 * @param kind the rule broken, e.g. {@link Kind#NAME_COLLISION}
 * @param kindName the repository's name of the rule, e.g. {@code "name-collision"}
 * @param description what is wrong, in words
 * @param element the element in error, when there is one
 */
public record Violation(Kind kind, String kindName, String description, Optional<ModelElement> element) {
    /** The well-formedness rules the repository checks (docs/java-api.md, "Validation"). */
    public enum Kind {
        /** A model element has an empty name. */
        MISSING_NAME("missing-name"),
        /** Two or more contents of a namespace bear the same name. */
        NAME_COLLISION("name-collision"),
        /** A content bears the name of a content of a supertype. */
        INHERITED_NAME_COLLISION("inherited-name-collision"),
        /** A supertype is of another class than its subtype. */
        SUPERTYPE_KIND("supertype-kind"),
        /** A supertype appears twice. */
        REPEATED_SUPERTYPE("repeated-supertype"),
        /** An element is among its own supertypes. */
        SUPERTYPE_CYCLE("supertype-cycle"),
        /** An association holds other than exactly two ends. */
        ASSOCIATION_ENDS("association-ends"),
        /** Both ends of an association are composite. */
        TWO_COMPOSITE_ENDS("two-composite-ends"),
        /** A reference has no referenced end. */
        REFERENCE_END_MISSING("reference-end-missing"),
        /** A reference's type and its referenced end's type differ. */
        REFERENCE_TYPE("reference-type"),
        /** A reference's exposed end is missing, is its referenced end, or is in another association. */
        REFERENCE_EXPOSED_END("reference-exposed-end"),
        /** A feature, end or parameter has no multiplicity. */
        MISSING_MULTIPLICITY("missing-multiplicity"),
        /** A bound is negative (only an upper bound may be -1, unbounded). */
        NEGATIVE_BOUND("negative-bound"),
        /** An upper bound is 0. */
        UPPER_ZERO("upper-zero"),
        /** A lower bound is above the upper bound. */
        LOWER_ABOVE_UPPER("lower-above-upper"),
        /** A typed element has no type. */
        MISSING_TYPE("missing-type"),
        /** A typed element's type is an association. */
        ASSOCIATION_AS_TYPE("association-as-type"),
        /** An association end's type is not a class. */
        END_TYPE("end-type"),
        /** A rule this API does not know (a newer repository): see {@link Violation#kindName()}. */
        OTHER("");

        private final String text;

        Kind(String text) {
            this.text = text;
        }

        /**
         * The repository's name of the rule.
         *
         * @return e.g. {@code "name-collision"}; "" for {@link #OTHER}
         */
        public String text() {
            return text;
        }

        /**
         * The kind of a repository's name of a rule.
         *
         * @param text e.g. {@code "name-collision"}
         * @return the kind, {@link #OTHER} for a name this API does not know
         */
        public static Kind of(String text) {
            for (Kind k : values()) {
                if (k.text.equals(text) && k != OTHER) {
                    return k;
                }
            }
            return OTHER;
        }
    }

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
                String kind = Access.text(r, com.orvo.Model.ViolationType::xModelViolationType_get_errorKind);
                out.add(new Violation(Kind.of(kind), kind,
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
        return kindName + ": " + description + element.map(e -> " (" + e + ")").orElse("");
    }
}
