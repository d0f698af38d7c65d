package com.orvo.e2e;

import static com.orvo.e2e.Coll.handles;
import static com.orvo.e2e.Coll.walk;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import com.orvo.Model.ModelArray;
import com.orvo.Model.ModelList;
import com.orvo.Model.ModelSet;
import com.orvo.Model.Namespace;
import java.util.List;
import org.junit.jupiter.api.Test;

/** Walking, copying and combining collections through ModelSet, ModelArray and ModelList. */
class CollectionTest {
    private final LibraryModel m = new LibraryModel();
    private static final int ELEMENT = Coll.MODEL_ELEMENT;

    @Test
    void aFeaturesCollectionIsOneLiveHandle() {
        int contents = Namespace.xModelNamespace_get_contents(m.types);
        assertEquals(contents, Namespace.xModelNamespace_get_contents(m.types), "the same handle on every call");
        List<Integer> before = walk(contents, ELEMENT);
        int extra = m.dataType(m.types, "Date", m.integerNode);
        assertEquals(before.size() + 1, walk(contents, ELEMENT).size(), "shows the current elements");
        assertEquals(extra, ModelList.xModelList_last(contents, ELEMENT));
        assertEquals(m.address, ModelList.xModelList_first(contents, ELEMENT));
        // Every kind's lookupAt reads it.
        assertEquals(walk(contents, ELEMENT), Coll.walkAsList(contents, ELEMENT));
        assertEquals(walk(contents, ELEMENT), Coll.walkAsArray(contents, ELEMENT));
        // A collection of a narrower element type reads through a wider one.
        int dataTypes = Coll.list(Coll.DATA_TYPE, m.address, m.genre);
        assertEquals(handles(m.address, m.genre), walk(dataTypes, ELEMENT));
        assertEquals(handles(m.address, m.genre), walk(dataTypes, Coll.CLASSIFIER));
        assertEquals(0, ModelSet.xModelSet_lookupAt(contents, -1, ELEMENT));
        assertEquals(0, ModelSet.xModelSet_lookupAt(contents, 5, ELEMENT));
    }

    @Test
    void copiesAreIndependent() {
        int contents = Namespace.xModelNamespace_get_contents(m.types);
        int copy = ModelList.xModelList_copy(contents, ELEMENT);
        assertNotEquals(contents, copy);
        assertEquals(walk(contents, ELEMENT), walk(copy, ELEMENT));
        Namespace.xModelNamespace_remove_contents(m.types, m.genre);
        assertEquals(handles(m.address, m.genre, m.isbn, m.authors), walk(copy, ELEMENT));
        assertEquals(handles(m.address, m.isbn, m.authors), walk(contents, ELEMENT));
        int setCopy = ModelSet.xModelSet_copy(copy, ELEMENT);
        int arrayCopy = ModelArray.xModelArray_copy(copy, ELEMENT);
        assertEquals(walk(copy, ELEMENT), walk(setCopy, ELEMENT));
        assertEquals(walk(copy, ELEMENT), walk(arrayCopy, ELEMENT));
    }

    @Test
    void initReadsHandlesFromText() {
        int a = m.item, b = m.book, c = m.journal;
        assertEquals(handles(a, b, c), walk(ModelList.xModelList_init(a, 0, b + " " + c, false, ELEMENT), ELEMENT), "first, then the text");
        assertEquals(handles(b, c), walk(ModelList.xModelList_init(0, 0, b + "," + c, false, ELEMENT), ELEMENT), "0 adds no first");
        assertEquals(handles(b, c), walk(ModelList.xModelList_init(0, 0, b + ", " + c, false, ELEMENT), ELEMENT));
        assertEquals(handles(a, b, a), walk(ModelList.xModelList_init(a, 0, b + " " + a, false, ELEMENT), ELEMENT), "a list keeps repeats");
        assertEquals(handles(a, b), walk(ModelList.xModelList_init(a, 0, b + " " + a, true, ELEMENT), ELEMENT), "unless unique");
        assertEquals(handles(a, b), walk(ModelSet.xModelSet_init(a, 0, b + " " + a + " " + b, ELEMENT), ELEMENT), "a set has none");
        assertEquals(handles(a, b, a), walk(ModelArray.xModelArray_init(a, 0, b + " " + a, ELEMENT), ELEMENT));
        assertEquals(handles(a), walk(ModelSet.xModelSet_init(a, 0, null, ELEMENT), ELEMENT), "NULL text: none");
        assertEquals(handles(a), walk(ModelArray.xModelArray_init(a, 0, "", ELEMENT), ELEMENT));
        assertEquals(handles(b), walk(ModelArray.xModelArray_init(b, 12345, "", ELEMENT), ELEMENT), "the second slot is not read");
        int empty = ModelList.xModelList_init(0, 0, "", false, ELEMENT);
        assertNotEquals(0, empty);
        assertEquals(0, ModelList.xModelList_first(empty, ELEMENT));
        assertEquals(0, ModelList.xModelList_last(empty, ELEMENT));
        assertEquals(handles(m.exactlyOne, m.many),
                walk(ModelSet.xModelSet_init(m.exactlyOne, 0, Integer.toString(m.many), Coll.MULTIPLICITY_TYPE), Coll.MULTIPLICITY_TYPE));
    }

    @Test
    void unionAndIntersectionAreNewSetsInOrder() {
        int left = Coll.list(ELEMENT, m.book, m.item, m.journal);
        int right = Coll.set(ELEMENT, m.member, m.journal, m.book);
        int union = ModelSet.xModelSet_getUnion(left, right, ELEMENT);
        assertEquals(handles(m.book, m.item, m.journal, m.member), walk(union, ELEMENT));
        int intersection = ModelSet.xModelSet_getIntersection(left, right, ELEMENT);
        assertEquals(handles(m.book, m.journal), walk(intersection, ELEMENT), "in the order of the first");
        assertEquals(handles(m.journal, m.book), walk(ModelSet.xModelSet_getIntersection(right, left, ELEMENT), ELEMENT));
        int repeats = Coll.list(ELEMENT, m.item, m.book, m.item);
        assertEquals(handles(m.item, m.book), walk(ModelSet.xModelSet_getUnion(repeats, repeats, ELEMENT), ELEMENT),
                "a set, even of a list with repeats");
        int empty = Coll.set(ELEMENT);
        assertEquals(List.of(), walk(ModelSet.xModelSet_getIntersection(left, empty, ELEMENT), ELEMENT));
        assertEquals(walk(left, ELEMENT), walk(ModelSet.xModelSet_getUnion(left, empty, ELEMENT), ELEMENT));
        // The inputs are left as they were.
        assertEquals(handles(m.book, m.item, m.journal), walk(left, ELEMENT));
        assertEquals(handles(m.member, m.journal, m.book), walk(right, ELEMENT));
        // A feature's collection combines like any other.
        int classes = Namespace.xModelNamespace_findElementsByType(m.library, Coll.CLASS, false);
        int subtypesOfItem = com.orvo.Model.GeneralizableElement.xModelGeneralizableElement_get_subtypes(m.item);
        assertEquals(handles(m.book, m.journal), walk(ModelSet.xModelSet_getIntersection(classes, subtypesOfItem, ELEMENT), ELEMENT));
    }
}
