package com.orvo.e2e;

import com.orvo.Model.ModelArray;
import com.orvo.Model.ModelList;
import com.orvo.Model.ModelSet;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;

/** Element type codes and the few collection steps every test needs. */
final class Coll {
    static final int ANY = 14;
    static final int MULTIPLICITY_TYPE = 17;
    static final int STRUCT_MEMBER = 20;
    static final int TC_NODE = 21;
    static final int STRUCT_NODE = 22;
    static final int ENUM_NODE = 28;
    static final int MODEL_ELEMENT = 30;
    static final int TAG = 31;
    static final int CONSTRAINT = 32;
    static final int IMPORT = 33;
    static final int EXCEPTION = 36;
    static final int OPERATION = 37;
    static final int STRUCTURAL_FEATURE = 38;
    static final int REFERENCE = 39;
    static final int ATTRIBUTE = 40;
    static final int TYPED_ELEMENT = 41;
    static final int PARAMETER = 43;
    static final int ASSOCIATION_END = 44;
    static final int NAMESPACE = 46;
    static final int GENERALIZABLE_ELEMENT = 47;
    static final int PACKAGE = 48;
    static final int CLASSIFIER = 49;
    static final int ASSOCIATION = 50;
    static final int DATA_TYPE = 51;
    static final int CLASS = 52;

    /** A walk stops here at the latest, so a collection that never ends fails a test instead of hanging it. */
    private static final int WALK_LIMIT = 100_000;

    private Coll() {}

    /** The elements of any collection, read the way Java reads them: lookupAt from 0 until it gives 0. */
    static List<Integer> walk(int collection, int code) {
        return walkWith(ModelSet::xModelSet_lookupAt, collection, code);
    }

    /** The same walk through the list and array functions. */
    static List<Integer> walkAsList(int collection, int code) {
        return walkWith(ModelList::xModelList_lookupAt, collection, code);
    }

    static List<Integer> walkAsArray(int collection, int code) {
        return walkWith(ModelArray::xModelArray_lookupAt, collection, code);
    }

    /** One of the three lookupAt methods: (collection, index, code) to element. */
    private interface LookupAt {
        int at(int collection, int index, int code);
    }

    private static List<Integer> walkWith(LookupAt lookupAt, int collection, int code) {
        List<Integer> elements = new ArrayList<>();
        for (int i = 0; i < WALK_LIMIT; i++) {
            int element = lookupAt.at(collection, i, code);
            if (element == 0) {
                return elements;
            }
            elements.add(element);
        }
        throw new AssertionError("collection " + collection + " has no end");
    }

    /** The handles as init takes them: decimal numbers separated by spaces. */
    static String text(int... handles) {
        return Arrays.stream(handles).mapToObj(Integer::toString).collect(Collectors.joining(" "));
    }

    static int list(int code, int... handles) {
        return ModelList.xModelList_init(0, 0, text(handles), false, code);
    }

    static int set(int code, int... handles) {
        return ModelSet.xModelSet_init(0, 0, text(handles), code);
    }

    static List<Integer> handles(int... handles) {
        return Arrays.stream(handles).boxed().collect(Collectors.toList());
    }
}
