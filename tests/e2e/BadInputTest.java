package com.orvo.e2e;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.Model.AssociationEnd;
import com.orvo.Model.Attribute;
import com.orvo.Model.Constant;
import com.orvo.Model.Constraint;
import com.orvo.Model.DataType;
import com.orvo.Model.EnumNode;
import com.orvo.Model.Feature;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.Import;
import com.orvo.Model.ModelArray;
import com.orvo.Model.ModelElement;
import com.orvo.Model.ModelList;
import com.orvo.Model.ModelSet;
import com.orvo.Model.MultiplicityType;
import com.orvo.Model.Namespace;
import com.orvo.Model.Operation;
import com.orvo.Model.Parameter;
import com.orvo.Model.Reference;
import com.orvo.Model.StructNode;
import com.orvo.Model.StructuralFeature;
import com.orvo.Model.Tag;
import com.orvo.Model.TypedElement;
import com.orvo.Model.any;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;

/**
 * Calls that cannot be carried out: each returns the failure value of its
 * type (0, false, null; a void call just returns) and leaves everything a
 * caller can read of the model as it was.
 */
class BadInputTest {
    /** The failure value of a void call. */
    private static final Object RETURNS = "returns";
    /** A find that finds nothing: no collection (0) or an empty one. */
    private static final Object NOTHING_FOUND = "nothing found";

    private record Row(String what, Supplier<Object> call, Object failure) {}

    private final LibraryModel m = new LibraryModel();
    private final List<Row> rows = new ArrayList<>();

    private void row(String what, Object failure, Supplier<Object> call) {
        rows.add(new Row(what, call, failure));
    }

    private void voidRow(String what, Runnable call) {
        rows.add(new Row(what, () -> {
            call.run();
            return RETURNS;
        }, RETURNS));
    }

    @TestFactory
    Stream<DynamicTest> badInputGivesTheFailureValueAndChangesNothing() {
        handlesOfTheWrongKind();
        cycles();
        repeatsAndAbsentees();
        locationsOutOfRange();
        invalidCodes();
        nullTexts();
        badCollections();
        return rows.stream().map(row -> DynamicTest.dynamicTest(row.what(), () -> {
            String before = Snapshot.of(m.extent);
            Object result = row.call().get();
            if (row.failure() == NOTHING_FOUND) {
                assertTrue(result.equals(0) || Coll.walk((Integer) result, Coll.MODEL_ELEMENT).isEmpty(),
                        "found something: " + result);
            } else {
                assertEquals(row.failure(), result);
            }
            assertEquals(before, Snapshot.of(m.extent), "the model changed");
        }));
    }

    private void handlesOfTheWrongKind() {
        int collection = Coll.list(Coll.MODEL_ELEMENT, m.book);
        // Handles that name nothing, or an object that is not what the call needs.
        Map<String, Integer> bad = new LinkedHashMap<>();
        bad.put("0", 0);
        bad.put("-1", -1);
        bad.put("MIN_VALUE", Integer.MIN_VALUE);
        bad.put("MAX_VALUE", Integer.MAX_VALUE);
        bad.put("a collection", collection);
        bad.put("an any", m.maxLoansValue);
        bad.put("a multiplicity record", m.exactlyOne);
        bad.put("a type node", m.addressNode);
        bad.put("an attribute", m.title);
        bad.put("a package", m.library);
        bad.forEach((label, h) -> {
            if (h != m.title && h != m.library) {
                row("get_name of " + label, null, () -> ModelElement.xModelModelElement_get_name(h));
                row("get_qualifiedName of " + label, null, () -> ModelElement.xModelModelElement_get_qualifiedName(h));
                voidRow("set_name of " + label, () -> ModelElement.xModelModelElement_set_name(h, "Renamed"));
                voidRow("add_contents of " + label + " to Library",
                        () -> Namespace.xModelNamespace_add_contents(m.library, h, -1));
                row("cast to ModelElement of " + label, 0, () -> ModelElement.xModelModelElement_cast(h));
                row("duplicate of " + label, 0, () -> ModelElement.xModelModelElement_duplicate(h, m.extent));
            }
            if (h != m.library) {
                row("get_contents of " + label, 0, () -> Namespace.xModelNamespace_get_contents(h));
                row("lookupElement in " + label, 0, () -> Namespace.xModelNamespace_lookupElement(h, "Book"));
                row("resolveQualifiedName in " + label, 0, () -> Namespace.xModelNamespace_resolveQualifiedName(h, "Book"));
                row("nameIsValid in " + label, false, () -> Namespace.xModelNamespace_nameIsValid(h, "fresh"));
                voidRow("add_contents of Book to " + label, () -> Namespace.xModelNamespace_add_contents(h, m.book, -1));
                row("get_isSingleton of " + label, false, () -> com.orvo.Model.Class.xModelClass_get_isSingleton(h));
                voidRow("set_isSingleton of " + label, () -> com.orvo.Model.Class.xModelClass_set_isSingleton(h, true));
                voidRow("Class construct of " + label, () -> com.orvo.Model.Class.xModelClass_construct(
                        h, "X", "x", true, true, true, LibraryModel.PRIVATE, true));
                row("allSupertypes of " + label, 0, () -> GeneralizableElement.xModelGeneralizableElement_allSupertypes(h));
                voidRow("add_supertypes of " + label + " to Book",
                        () -> GeneralizableElement.xModelGeneralizableElement_add_supertypes(m.book, h, -1));
            }
            if (h != m.title) {
                row("otherEnd of " + label, 0, () -> AssociationEnd.xModelAssociationEnd_otherEnd(h));
                row("get_isDerived of " + label, false, () -> Attribute.xModelAttribute_get_isDerived(h));
                voidRow("set_isDerived of " + label, () -> Attribute.xModelAttribute_set_isDerived(h, true));
                voidRow("add_exceptions of " + label, () -> Operation.xModelOperation_add_exceptions(m.borrow, h, -1));
            }
            if (h != m.exactlyOne) {
                row("get_lower of " + label, 0, () -> MultiplicityType.xModelMultiplicityType_get_lower(h));
                voidRow("set_upper of " + label, () -> MultiplicityType.xModelMultiplicityType_set_upper(h, 7));
            }
            if (h != m.maxLoansValue) {
                row("get_strVal of " + label, null, () -> any.xModelany_get_strVal(h));
                voidRow("set_intVal of " + label, () -> any.xModelany_set_intVal(h, 7));
            }
            if (h != 0) {
                // 0 is "no object"; every other handle here is of the wrong kind for these references.
                if (h != m.exactlyOne) {
                    voidRow("set_multiplicity to " + label, () -> StructuralFeature.xModelStructuralFeature_set_multiplicity(m.title, h));
                }
                if (h != m.maxLoansValue) {
                    voidRow("set_value of a constant to " + label, () -> Constant.xModelConstant_set_value(m.maxLoans, h));
                    voidRow("set_expression to " + label, () -> Constraint.xModelConstraint_set_expression(m.loanLimit, h));
                    voidRow("add_values of a tag: " + label, () -> Tag.xModelTag_add_values(m.idlPrefix, h));
                }
                if (h != m.addressNode) {
                    voidRow("set_typeCode to " + label, () -> DataType.xModelDataType_set_typeCode(m.address, h));
                }
                if (h != m.library) {
                    voidRow("set_container of Book to " + label, () -> ModelElement.xModelModelElement_set_container(m.book, h));
                    voidRow("set_importedNamespace to " + label, () -> Import.xModelImport_set_importedNamespace(m.commonImport, h));
                }
                voidRow("set_type to " + label, () -> TypedElement.xModelTypedElement_set_type(m.title, h));
                voidRow("set_referencedEnd to " + label, () -> Reference.xModelReference_set_referencedEnd(m.bookBorrower, h));
            }
        });
        voidRow("a Class as supertype of a DataType",
                () -> GeneralizableElement.xModelGeneralizableElement_add_supertypes(m.stringType, m.item, -1));
        voidRow("an AssociationEnd typed by a type node",
                () -> TypedElement.xModelTypedElement_set_type(m.loanedEnd, m.stringNode));
        voidRow("set_contents from a collection of records",
                () -> Namespace.xModelNamespace_set_contents(m.types, Coll.list(Coll.MULTIPLICITY_TYPE, m.exactlyOne, m.many)));
    }

    private void cycles() {
        voidRow("Library into Book", () -> Namespace.xModelNamespace_add_contents(m.book, m.library, -1));
        voidRow("Library into Types", () -> ModelElement.xModelModelElement_set_container(m.library, m.types));
        voidRow("Book into itself", () -> Namespace.xModelNamespace_add_contents(m.book, m.book, -1));
        voidRow("Types into itself", () -> ModelElement.xModelModelElement_set_container(m.types, m.types));
        voidRow("set_contents of Types holding Library",
                () -> Namespace.xModelNamespace_set_contents(m.types, Coll.list(Coll.MODEL_ELEMENT, m.address, m.library)));
        voidRow("Book as supertype of Item",
                () -> GeneralizableElement.xModelGeneralizableElement_add_supertypes(m.item, m.book, -1));
        voidRow("Item as its own supertype",
                () -> GeneralizableElement.xModelGeneralizableElement_add_supertypes(m.item, m.item, -1));
        voidRow("set_supertypes of Item to Journal and Member",
                () -> GeneralizableElement.xModelGeneralizableElement_set_supertypes(m.item, Coll.list(Coll.MODEL_ELEMENT, m.member, m.journal)));
    }

    /** A link that is already there is not made twice; one that is not there cannot be removed. */
    private void repeatsAndAbsentees() {
        voidRow("Item again as supertype of Book", () -> GeneralizableElement.xModelGeneralizableElement_add_supertypes(m.book, m.item, -1));
        voidRow("Member again constrained by LoanLimit", () -> Constraint.xModelConstraint_add_constrainedElements(m.loanLimit, m.member));
        voidRow("Library again tagged", () -> Tag.xModelTag_add_elements(m.idlPrefix, m.library));
        voidRow("NotAvailable again raised", () -> Operation.xModelOperation_add_exceptions(m.borrow, m.notAvailable, 0));
        voidRow("remove_contents of an element contained elsewhere", () -> Namespace.xModelNamespace_remove_contents(m.library, m.title));
        voidRow("remove_supertypes of a class that is none", () -> GeneralizableElement.xModelGeneralizableElement_remove_supertypes(m.book, m.journal));
        voidRow("remove_members of a member that is none", () -> EnumNode.xModelEnumNode_remove_members(m.genreNode, "poetry"));
    }

    private void locationsOutOfRange() {
        for (int location : new int[] {9, 10, -1, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
            row("get_contents_loc " + location, 0, () -> Namespace.xModelNamespace_get_contents_loc(m.library, location));
            voidRow("remove_contents_loc " + location, () -> Namespace.xModelNamespace_remove_contents_loc(m.library, location));
        }
        row("get_exceptions_loc 1", 0, () -> Operation.xModelOperation_get_exceptions_loc(m.borrow, 1));
        voidRow("remove_supertypes_loc 1", () -> GeneralizableElement.xModelGeneralizableElement_remove_supertypes_loc(m.book, 1));
        voidRow("remove_members_loc 2 of a struct", () -> StructNode.xModelStructNode_remove_members_loc(m.addressNode, 2));
        row("get_members_loc 3 of an enum", null, () -> EnumNode.xModelEnumNode_get_members_loc(m.genreNode, 3));
        row("get_members_loc -1 of an enum", null, () -> EnumNode.xModelEnumNode_get_members_loc(m.genreNode, -1));
        voidRow("remove_members_loc 3 of an enum", () -> EnumNode.xModelEnumNode_remove_members_loc(m.genreNode, 3));
        row("get_tag_loc 1", 0, () -> ModelElement.xModelModelElement_get_tag_loc(m.library, 1));
    }

    private void invalidCodes() {
        for (int code : new int[] {4, -1, 99}) {
            voidRow("visibility " + code, () -> GeneralizableElement.xModelGeneralizableElement_set_visibility(m.book, code));
            voidRow("import visibility " + code, () -> Import.xModelImport_set_visibility(m.commonImport, code));
            voidRow("aggregation " + code, () -> AssociationEnd.xModelAssociationEnd_set_aggregation(m.loanedEnd, code));
            voidRow("direction " + code, () -> Parameter.xModelParameter_set_direction(m.borrowDays, code));
        }
        voidRow("visibility 3", () -> GeneralizableElement.xModelGeneralizableElement_set_visibility(m.book, 3));
        voidRow("aggregation 3", () -> AssociationEnd.xModelAssociationEnd_set_aggregation(m.loanedEnd, 3));
        voidRow("scope 2", () -> Feature.xModelFeature_set_scope(m.title, 2));
        voidRow("feature visibility 3", () -> Feature.xModelFeature_set_visibility(m.title, 3));
        voidRow("evaluationPolicy 2", () -> Constraint.xModelConstraint_set_evaluationPolicy(m.loanLimit, 2));
        voidRow("Attribute construct with scope 5", () -> Attribute.xModelAttribute_construct(
                m.title, "t", "", 5, LibraryModel.PUBLIC, m.exactlyOne, true, false));
        for (int code : new int[] {13, 53, 0, -30}) {
            row("findElementsByType code " + code, 0, () -> Namespace.xModelNamespace_findElementsByType(m.library, code, true));
            row("ModelSet lookupAt code " + code, 0,
                    () -> ModelSet.xModelSet_lookupAt(Namespace.xModelNamespace_get_contents(m.library), 0, code));
            row("ModelList init code " + code, 0, () -> ModelList.xModelList_init(m.book, 0, "", false, code));
            row("ModelArray copy code " + code, 0,
                    () -> ModelArray.xModelArray_copy(Namespace.xModelNamespace_get_contents(m.library), code));
        }
        // Objects of abstract classes and negative extents are not made.
        row("init ModelElement", 0, () -> ModelElement.xinitModelModelElement(m.extent));
        row("init Namespace", 0, () -> Namespace.xinitModelNamespace(m.extent));
        row("init GeneralizableElement", 0, () -> GeneralizableElement.xinitModelGeneralizableElement(m.extent));
        row("init Classifier", 0, () -> com.orvo.Model.Classifier.xinitModelClassifier(m.extent));
        row("init Feature", 0, () -> Feature.xinitModelFeature(m.extent));
        row("init BehavioralFeature", 0, () -> com.orvo.Model.BehavioralFeature.xinitModelBehavioralFeature(m.extent));
        row("init TypedElement", 0, () -> TypedElement.xinitModelTypedElement(m.extent));
        row("init StructuralFeature", 0, () -> StructuralFeature.xinitModelStructuralFeature(m.extent));
        row("init Class in extent -1", 0, () -> com.orvo.Model.Class.xinitModelClass(-1));
        row("init any in extent MIN_VALUE", 0, () -> any.xinitModelany(Integer.MIN_VALUE));
        row("duplicate into extent -1", 0, () -> ModelElement.xModelModelElement_duplicate(m.book, -1));
    }

    private void nullTexts() {
        row("lookupElement NULL", 0, () -> Namespace.xModelNamespace_lookupElement(m.library, null));
        row("lookupElementExtended NULL", 0, () -> GeneralizableElement.xModelGeneralizableElement_lookupElementExtended(m.book, null));
        row("resolveQualifiedName NULL", 0, () -> Namespace.xModelNamespace_resolveQualifiedName(m.library, null));
        row("nameIsValid NULL", false, () -> Namespace.xModelNamespace_nameIsValid(m.library, null));
        row("find_name NULL", 0, () -> ModelElement.xModelModelElement_find_name(m.extent, null));
        row("find_string NULL value", NOTHING_FOUND, () -> ModelElement.xModelModelElement_find_string(m.extent, "name", null, true));
        row("find_string NULL feature", 0, () -> ModelElement.xModelModelElement_find_string(m.extent, null, "Book", true));
        row("find_string unknown feature", 0, () -> ModelElement.xModelModelElement_find_string(m.extent, "colour", "Book", true));
        row("find_integer of a boolean feature", 0,
                () -> GeneralizableElement.xModelGeneralizableElement_find_integer(m.extent, "isAbstract", 1, true));
        row("find_boolean of an int feature", 0,
                () -> GeneralizableElement.xModelGeneralizableElement_find_boolean(m.extent, "visibility", true, true));
        row("find_all in extent -1", NOTHING_FOUND, () -> ModelElement.xModelModelElement_find_all(-1, true));
        row("contains_members NULL", false, () -> EnumNode.xModelEnumNode_contains_members(m.genreNode, null));
        voidRow("add_members NULL", () -> EnumNode.xModelEnumNode_add_members(m.genreNode, null, -1));
        voidRow("remove_members NULL", () -> EnumNode.xModelEnumNode_remove_members(m.genreNode, null));
    }

    private void badCollections() {
        int classes = Coll.list(Coll.CLASS, m.item, m.book);
        int records = Coll.list(Coll.MULTIPLICITY_TYPE, m.exactlyOne);
        row("init naming nothing", 0, () -> ModelList.xModelList_init(0, 0, m.book + " 2147483646", false, Coll.MODEL_ELEMENT));
        row("init with a record among elements", 0, () -> ModelSet.xModelSet_init(m.book, 0, Integer.toString(m.exactlyOne), Coll.MODEL_ELEMENT));
        row("init with an attribute among classes", 0, () -> ModelArray.xModelArray_init(m.title, 0, Integer.toString(m.book), Coll.CLASS));
        row("init with text that is no number", 0, () -> ModelList.xModelList_init(0, 0, m.book + "x", false, Coll.MODEL_ELEMENT));
        row("init with a negative number", 0, () -> ModelSet.xModelSet_init(0, 0, "-5", Coll.MODEL_ELEMENT));
        row("lookupAt of 0", 0, () -> ModelSet.xModelSet_lookupAt(0, 0, Coll.MODEL_ELEMENT));
        row("lookupAt of an object", 0, () -> ModelList.xModelList_lookupAt(m.book, 0, Coll.MODEL_ELEMENT));
        row("lookupAt of records as elements", 0, () -> ModelSet.xModelSet_lookupAt(records, 0, Coll.MODEL_ELEMENT));
        row("copy of an object", 0, () -> ModelSet.xModelSet_copy(m.book, Coll.MODEL_ELEMENT));
        row("first of an object", 0, () -> ModelList.xModelList_first(m.book, Coll.MODEL_ELEMENT));
        row("last of -1", 0, () -> ModelList.xModelList_last(-1, Coll.MODEL_ELEMENT));
        row("union with an object", 0, () -> ModelSet.xModelSet_getUnion(classes, m.book, Coll.CLASS));
        row("intersection of -1", 0, () -> ModelSet.xModelSet_getIntersection(-1, classes, Coll.CLASS));
        row("union of records and classes", 0, () -> ModelSet.xModelSet_getUnion(records, classes, Coll.CLASS));
    }
}
