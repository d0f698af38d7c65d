package com.orvo.mof;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Makes objects of one class with values of the same features, each in
 * one call into the repository: the features were resolved once, by
 * {@link ModelExtent#creator(MofClass, String...)}, and each creation's
 * values are written into buffers the creator keeps, so that a creation
 * looks nothing up by name and makes no map, list or text of its own.
 *
 * <pre>{@code
 * ModelCreator attributes = model.creator("Core::Attribute", "name", "visibility", "owner", "type");
 * ModelObject id = attributes.create("id", "vk_private", customer, integer);
 * ModelObject note = attributes.create("note", "vk_public", customer, null);  // no type
 * }</pre>
 *
 * A creator may be shared by threads: its creations take turns.
 */
public final class ModelCreator {
    private final ModelExtent extent;
    private final MofClass cls;
    private final ModelFeature[] features;
    private final ModelCreationValues values;

    ModelCreator(ModelExtent extent, MofClass cls, ModelFeature[] features) {
        this.extent = extent;
        this.cls = cls;
        this.features = features;
        this.values = new ModelCreationValues(extent);
    }

    /**
     * The class of the objects it makes.
     *
     * @return the class
     */
    public MofClass metaClass() {
        return cls;
    }

    /**
     * The names of the features its values are for, in order.
     *
     * @return an immutable list
     */
    public List<String> features() {
        List<String> names = new ArrayList<>();
        for (ModelFeature f : features) {
            names.add(f.name);
        }
        return Collections.unmodifiableList(names);
    }

    /**
     * Creates an object with these values, one for each of the creator's
     * features in turn, as {@link ModelExtent#create(MofClass, java.util.Map)}
     * would (a collection's values for a multi-valued feature, objects of the
     * extent, enumeration literals as Strings); a {@code null} leaves its
     * feature unset. Refused as a whole: then nothing is made.
     *
     * @param values the values, as many as the creator has features
     * @return the new object
     * @throws IllegalArgumentException for a count of values other than the features', or a value of another type
     * @throws RepositoryException when the repository refuses
     */
    public synchronized ModelObject create(Object... values) {
        extent.live();
        if (values.length != features.length) {
            throw new IllegalArgumentException("a creator of " + cls.getQualifiedName() + " takes " + features.length
                    + " values " + features() + ", not " + values.length);
        }
        ModelCreationValues v = this.values;
        v.clear();
        for (int i = 0; i < values.length; i++) {
            if (values[i] != null) {
                v.add(features[i], values[i]);
            }
        }
        return extent.createWith(cls, v, () -> "creating a " + cls.getQualifiedName() + " with " + described(values));
    }

    /** The values by feature, for the message of a refusal. */
    private String described(Object[] values) {
        List<String> pairs = new ArrayList<>();
        for (int i = 0; i < values.length; i++) {
            if (values[i] != null) {
                pairs.add(features[i].name + "=" + values[i]);
            }
        }
        return "{" + String.join(", ", pairs) + "}";
    }

    /** {@code ModelCreator of Core::Attribute [name, visibility, owner, type]}. */
    @Override
    public String toString() {
        return "ModelCreator of " + cls.getQualifiedName() + " " + features();
    }
}
