package com.orvo.e2e;

import static com.orvo.e2e.Coll.handles;
import static com.orvo.e2e.Coll.walk;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.Model.Attribute;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.ModelElement;
import com.orvo.Model.MultiplicityType;
import com.orvo.Model.Namespace;
import com.orvo.Model.Parameter;
import com.orvo.Model.StructuralFeature;
import com.orvo.Model.any;
import java.util.List;
import java.util.Set;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/** Name lookups, qualified-name resolution, finds by type and by attribute value. */
class LookupAndFindTest {
    private final LibraryModel m = new LibraryModel();

    private static Executable same(int expected, int actual, String what) {
        return () -> assertEquals(expected, actual, what);
    }

    @Test
    void lookupsFollowContentsAndSupertypes() {
        assertAll(
                same(m.book, Namespace.xModelNamespace_lookupElement(m.library, "Book"), "lookupElement"),
                same(m.types, Namespace.xModelNamespace_lookupElement(m.library, "Types"), "a nested package"),
                same(m.commonImport, Namespace.xModelNamespace_lookupElement(m.library, "Common"), "the import, by its name"),
                same(0, Namespace.xModelNamespace_lookupElement(m.library, "Address"), "direct contents only"),
                same(0, Namespace.xModelNamespace_lookupElement(m.library, "book"), "byte for byte"),
                same(0, Namespace.xModelNamespace_lookupElement(m.book, "title"), "not inherited"),
                same(m.title, GeneralizableElement.xModelGeneralizableElement_lookupElementExtended(m.book, "title"), "inherited"),
                same(m.isbnAttribute, GeneralizableElement.xModelGeneralizableElement_lookupElementExtended(m.book, "isbn"), "own"),
                same(0, GeneralizableElement.xModelGeneralizableElement_lookupElementExtended(m.item, "isbn"), "not from subtypes"),
                same(0, Namespace.xModelNamespace_lookupElement(m.library, ""), "empty name"));

        assertAll(
                () -> assertTrue(Namespace.xModelNamespace_nameIsValid(m.book, "pages")),
                () -> assertFalse(Namespace.xModelNamespace_nameIsValid(m.book, "isbn"), "taken in Book"),
                () -> assertFalse(Namespace.xModelNamespace_nameIsValid(m.book, "title"), "taken in a supertype"),
                () -> assertTrue(Namespace.xModelNamespace_nameIsValid(m.item, "isbn"), "subtypes do not count"),
                () -> assertFalse(Namespace.xModelNamespace_nameIsValid(m.book, "")));

        // The indexes follow renames and moves.
        ModelElement.xModelModelElement_set_name(m.book, "Volume");
        assertEquals(0, Namespace.xModelNamespace_lookupElement(m.library, "Book"));
        assertEquals(m.book, Namespace.xModelNamespace_lookupElement(m.library, "Volume"));
        ModelElement.xModelModelElement_set_container(m.book, m.types);
        assertEquals(0, Namespace.xModelNamespace_lookupElement(m.library, "Volume"));
        assertEquals(m.book, Namespace.xModelNamespace_resolveQualifiedName(m.library, "Types::Volume"));
    }

    @Test
    void qualifiedNamesResolveFromTheContentsOfANamespace() {
        Object[][] table = {
            {m.library, "Types::Address", m.address},
            {m.library, "Book::borrower", m.bookBorrower},
            {m.library, "Member::borrow::days", m.borrowDays},
            {m.library, "Item", m.item},
            {m.types, "ISBN", m.isbn},
            {m.common, "Integer", m.integerType},
            {m.library, "Book::title", 0},       // contents, not inherited features
            {m.library, "Types::Nothing", 0},
            {m.library, "Types::", 0},
            {m.library, "::Types", 0},
            {m.library, "Library::Item", 0},     // the path starts below the namespace
            {m.library, "", 0},
        };
        assertAll(Stream.of(table).map(row -> same((Integer) row[2],
                Namespace.xModelNamespace_resolveQualifiedName((Integer) row[0], (String) row[1]),
                "resolve \"" + row[1] + "\"")));
        // Every element's qualified name resolves back to it from the top.
        for (int e : walk(Namespace.xModelNamespace_get_contents(m.member), Coll.MODEL_ELEMENT)) {
            String qualified = ModelElement.xModelModelElement_get_qualifiedName(e);
            assertEquals(e, Namespace.xModelNamespace_resolveQualifiedName(m.library, qualified.substring("Library::".length())));
        }
    }

    @Test
    void elementsByType() {
        assertEquals(handles(m.item, m.book, m.journal, m.member),
                walk(Namespace.xModelNamespace_findElementsByType(m.library, Coll.CLASS, false), Coll.MODEL_ELEMENT));
        assertEquals(handles(m.item, m.book, m.journal, m.member, m.loan),
                walk(Namespace.xModelNamespace_findElementsByType(m.library, Coll.CLASSIFIER, true), Coll.MODEL_ELEMENT));
        assertEquals(List.of(), walk(Namespace.xModelNamespace_findElementsByType(m.library, Coll.CLASSIFIER, false), Coll.MODEL_ELEMENT),
                "no direct instances of an abstract class");
        assertEquals(handles(m.isbnAttribute, m.genreAttribute, m.authorsAttribute),
                walk(Namespace.xModelNamespace_findElementsByType(m.book, Coll.ATTRIBUTE, false), Coll.MODEL_ELEMENT));
        assertEquals(Set.of(m.isbnAttribute, m.genreAttribute, m.authorsAttribute, m.bookBorrower, m.title, m.year),
                Set.copyOf(walk(GeneralizableElement.xModelGeneralizableElement_findElementsByTypeExtended(m.book, Coll.STRUCTURAL_FEATURE, true),
                        Coll.MODEL_ELEMENT)));
    }

    @Test
    void findAllCoversTheExtentOnly() {
        assertEquals(Set.of(m.title, m.year, m.isbnAttribute, m.genreAttribute, m.authorsAttribute, m.issue, m.memberName, m.memberAddress),
                Set.copyOf(walk(Attribute.xModelAttribute_find_all(m.extent, false), Coll.ATTRIBUTE)));
        assertEquals(List.of(), walk(ModelElement.xModelModelElement_find_all(m.extent, false), Coll.MODEL_ELEMENT),
                "ModelElement is abstract");
        List<Integer> all = walk(ModelElement.xModelModelElement_find_all(m.extent, true), Coll.MODEL_ELEMENT);
        assertEquals(Set.copyOf(all).size(), all.size(), "a set");
        assertTrue(all.containsAll(handles(m.library, m.common, m.title, m.loan, m.loanedEnd, m.idlPrefix, m.loanLimit, m.commonImport)));
        assertEquals(4, walk(MultiplicityType.xModelMultiplicityType_find_all(m.extent, false), Coll.MULTIPLICITY_TYPE).size());
        assertEquals(List.of(), walk(ModelElement.xModelModelElement_find_all(LibraryModel.freshExtent(), true), Coll.MODEL_ELEMENT),
                "a new extent is empty");
    }

    @Test
    void findByAttributeValue() {
        assertAll(
                () -> assertEquals(handles(m.title),
                        walk(ModelElement.xModelModelElement_find_string(m.extent, "name", "title", true), Coll.MODEL_ELEMENT)),
                () -> assertEquals(Set.of(m.memberName),
                        Set.copyOf(walk(ModelElement.xModelModelElement_find_string(m.extent, "name", "name", true), Coll.MODEL_ELEMENT))),
                () -> assertEquals(handles(m.book),
                        walk(ModelElement.xModelModelElement_find_string(m.extent, "annotation", "class Book", true), Coll.MODEL_ELEMENT)),
                () -> assertEquals(handles(m.item),
                        walk(GeneralizableElement.xModelGeneralizableElement_find_boolean(m.extent, "isAbstract", true, true), Coll.GENERALIZABLE_ELEMENT)),
                () -> assertEquals(handles(m.borrowResult),
                        walk(Parameter.xModelParameter_find_integer(m.extent, "direction", LibraryModel.RETURN, false), Coll.PARAMETER)),
                () -> assertEquals(Set.of(m.many, m.orderedOneOrMore),
                        Set.copyOf(walk(MultiplicityType.xModelMultiplicityType_find_integer(m.extent, "upper", LibraryModel.UNBOUNDED, false), Coll.MULTIPLICITY_TYPE))),
                () -> assertEquals(handles(m.maxLoansValue),
                        walk(any.xModelany_find_integer(m.extent, "intVal", 5, false), Coll.ANY)),
                () -> assertEquals(Set.of(m.loanLimitExpression, m.idlPrefixValue),
                        Set.copyOf(walk(any.xModelany_find_string(m.extent, "type", "string", false), Coll.ANY))));

        // An inherited attribute is searched too.
        StructuralFeature.xModelStructuralFeature_set_isChangeable(m.issue, false);
        assertEquals(handles(m.issue), walk(Attribute.xModelAttribute_find_boolean(m.extent, "isChangeable", false, false), Coll.ATTRIBUTE));

        // No match is an empty set, not a failure.
        int none = ModelElement.xModelModelElement_find_string(m.extent, "name", "Nobody", true);
        assertNotEquals(0, none);
        assertEquals(List.of(), walk(none, Coll.MODEL_ELEMENT));

        // The indexes follow changes.
        ModelElement.xModelModelElement_set_name(m.year, "title");
        assertEquals(Set.of(m.title, m.year),
                Set.copyOf(walk(ModelElement.xModelModelElement_find_string(m.extent, "name", "title", true), Coll.MODEL_ELEMENT)));
        ModelElement.xModelModelElement_set_name(m.title, null);
        assertEquals(handles(m.year), walk(ModelElement.xModelModelElement_find_string(m.extent, "name", "title", true), Coll.MODEL_ELEMENT));
    }

    @Test
    void realsCompareAsIeeeNumbers() {
        int extent = LibraryModel.freshExtent();
        int negativeZero = anyReal(extent, -0.0);
        anyReal(extent, Double.NaN);
        int oneAndAHalf = anyReal(extent, 1.5);
        assertEquals(handles(negativeZero), walk(any.xModelany_find_real(extent, "floatVal", 0.0, false), Coll.ANY), "-0.0 == 0.0");
        assertEquals(handles(negativeZero), walk(any.xModelany_find_real(extent, "floatVal", -0.0, false), Coll.ANY));
        assertEquals(List.of(), walk(any.xModelany_find_real(extent, "floatVal", Double.NaN, false), Coll.ANY), "NaN equals nothing");
        assertEquals(handles(oneAndAHalf), walk(any.xModelany_find_real(extent, "floatVal", 1.5, false), Coll.ANY));
    }

    private static int anyReal(int extent, double value) {
        int h = any.xinitModelany(extent);
        any.xModelany_construct(h);
        any.xModelany_set_type(h, "double");
        any.xModelany_set_floatVal(h, value);
        return h;
    }

    @Test
    void findNameGivesTheFirstOfThatName() {
        assertEquals(m.book, ModelElement.xModelModelElement_find_name(m.extent, "Book"));
        assertEquals(0, ModelElement.xModelModelElement_find_name(m.extent, "Nobody"));
        // Two elements named "borrower": the end made first has the lower handle.
        int first = Math.min(m.borrowerEnd, m.bookBorrower);
        assertEquals(first, ModelElement.xModelModelElement_find_name(m.extent, "borrower"));
    }
}
