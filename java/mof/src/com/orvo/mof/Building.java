package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;

/** What the generated builders share: their checks, the parameters of a behavioral feature, and undoing. */
final class Building {
    private Building() {}

    /** A parameter a builder adds to the operation or exception it builds. */
    record Parameter(String name, DirectionKind direction, Classifier type, Multiplicity multiplicity) {
        Parameter {
            Objects.requireNonNull(name, "name");
            Objects.requireNonNull(direction, "direction");
            Objects.requireNonNull(type, "type");
            Objects.requireNonNull(multiplicity, "multiplicity");
        }
    }

    /** The items given to a builder, checked: no null array, no null item. */
    @SafeVarargs
    static <T> List<T> listOf(String feature, T... items) {
        Objects.requireNonNull(items, feature);
        List<T> out = new ArrayList<>(items.length);
        for (T item : items) {
            out.add(Objects.requireNonNull(item, feature));
        }
        return Collections.unmodifiableList(out);
    }

    /** Creates the parameter and puts it into the feature's contents, then gives it its type. */
    static void addParameter(ExtentCreation extent, BehavioralFeature owner, Parameter p) {
        com.orvo.mof.Parameter made = extent.createParameter(p.name(), "", p.direction(), p.multiplicity());
        try {
            owner.getContents().add(made);
            made.setType(p.type());
        } catch (RuntimeException refused) {
            Access.discard(made.handle());
            throw refused;
        }
    }

    /**
     * Deletes what a builder made when a later step was refused: the
     * elements it was given for its contents are moved out first, so that
     * they survive (without a container); what it made itself (parameters)
     * goes with it.
     */
    static void discard(Element made, List<? extends ModelElement> taken) {
        if (made instanceof Namespace && !taken.isEmpty()) {
            try {
                ((Namespace) made).getContents().removeAll(taken);
            } catch (RuntimeException ignored) {
                // the delete below takes what is left
            }
        }
        Access.discard(made.handle());
    }
}
