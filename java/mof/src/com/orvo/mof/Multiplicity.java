package com.orvo.mof;

/**
 * The multiplicity of a structural feature, parameter or association end.
 * The bounds are not checked here; {@link Element#verify()} reports a lower
 * bound above the upper one, an upper bound of 0 and negative bounds.
 *
 * @param lower the lower bound
 * @param upper the upper bound, {@link #UNBOUNDED} for none
 * @param isOrdered whether the values are ordered
 * @param isUnique whether the values hold no repeats
 */
public record Multiplicity(int lower, int upper, boolean isOrdered, boolean isUnique) {
    /** The upper bound of an unbounded multiplicity. */
    public static final int UNBOUNDED = -1;
    /** Exactly one: 1..1. */
    public static final Multiplicity ONE = new Multiplicity(1, 1, false, false);
    /** Zero or one: 0..1. */
    public static final Multiplicity OPTIONAL = new Multiplicity(0, 1, false, false);
    /** Any number: 0..*. */
    public static final Multiplicity MANY = new Multiplicity(0, UNBOUNDED, false, false);
    /** At least one: 1..*. */
    public static final Multiplicity ONE_OR_MORE = new Multiplicity(1, UNBOUNDED, false, false);

    /**
     * The same bounds, ordered.
     *
     * @return an ordered multiplicity
     */
    public Multiplicity ordered() {
        return new Multiplicity(lower, upper, true, isUnique);
    }

    /**
     * The same bounds, unique.
     *
     * @return a unique multiplicity
     */
    public Multiplicity unique() {
        return new Multiplicity(lower, upper, isOrdered, true);
    }

    /**
     * Whether more than one value is allowed.
     *
     * @return true for an upper bound above 1 or unbounded
     */
    public boolean isMultiValued() {
        return upper == UNBOUNDED || upper > 1;
    }

    @Override
    public String toString() {
        return lower + ".." + (upper == UNBOUNDED ? "*" : Integer.toString(upper))
                + (isOrdered ? " ordered" : "") + (isUnique ? " unique" : "");
    }
}
