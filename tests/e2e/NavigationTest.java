package com.orvo.e2e;

import static com.orvo.e2e.Coll.handles;
import static com.orvo.e2e.Coll.walk;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.Model.AliasNode;
import com.orvo.Model.AssociationEnd;
import com.orvo.Model.Classifier;
import com.orvo.Model.Constant;
import com.orvo.Model.Constraint;
import com.orvo.Model.DataType;
import com.orvo.Model.EnumNode;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.Import;
import com.orvo.Model.ModelElement;
import com.orvo.Model.MultiplicityType;
import com.orvo.Model.Namespace;
import com.orvo.Model.Operation;
import com.orvo.Model.Parameter;
import com.orvo.Model.PrimitiveNode;
import com.orvo.Model.Reference;
import com.orvo.Model.SequenceNode;
import com.orvo.Model.StringNode;
import com.orvo.Model.StructMember;
import com.orvo.Model.StructNode;
import com.orvo.Model.StructuralFeature;
import com.orvo.Model.Tag;
import com.orvo.Model.TypedElement;
import com.orvo.Model.any;
import java.util.Arrays;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.Test;

/** The metamodel as built: what each element holds, and both ends of every link. */
class NavigationTest {
    private final LibraryModel m = new LibraryModel();

    private static List<Integer> contents(int namespace) {
        return walk(Namespace.xModelNamespace_get_contents(namespace), Coll.MODEL_ELEMENT);
    }

    private static String qualifiedName(int element) {
        return ModelElement.xModelModelElement_get_qualifiedName(element);
    }

    @Test
    void containmentHasBothEndsInInsertionOrder() {
        assertEquals(handles(m.commonImport, m.types, m.item, m.book, m.journal, m.member, m.loan, m.maxLoans, m.idlPrefix),
                contents(m.library));
        assertEquals(handles(m.address, m.genre, m.isbn, m.authors), contents(m.types));
        assertEquals(handles(m.title, m.year), contents(m.item), "attributes linked from their own end");
        assertEquals(handles(m.memberName, m.memberAddress, m.memberLoans, m.notAvailable, m.borrow, m.loanLimit),
                contents(m.member));
        assertEquals(handles(m.borrowItem, m.borrowDays, m.borrowResult), contents(m.borrow));
        for (int ns : new int[] {m.common, m.library, m.types, m.item, m.book, m.member, m.loan, m.borrow, m.notAvailable}) {
            for (int e : contents(ns)) {
                assertEquals(ns, ModelElement.xModelModelElement_get_container(e), "container of " + qualifiedName(e));
            }
        }
        assertTrue(ModelElement.xModelModelElement_isNull_container(m.library));
        assertEquals(0, ModelElement.xModelModelElement_get_container(m.library));
        assertEquals(9, Namespace.xModelNamespace_size_contents(m.library));
        assertEquals(m.book, Namespace.xModelNamespace_get_contents_loc(m.library, 3));
        assertTrue(Namespace.xModelNamespace_contains_contents(m.library, m.book));
        assertFalse(Namespace.xModelNamespace_contains_contents(m.library, m.title), "contents are direct only");
    }

    @Test
    void qualifiedNamesJoinTheContainersNames() {
        Object[][] table = {
            {m.library, "Library"},
            {m.types, "Library::Types"},
            {m.address, "Library::Types::Address"},
            {m.title, "Library::Item::title"},
            {m.bookBorrower, "Library::Book::borrower"},
            {m.loanedEnd, "Library::Loan::loaned"},
            {m.borrowDays, "Library::Member::borrow::days"},
            {m.notAvailableReason, "Library::Member::NotAvailable::reason"},
            {m.stringType, "Common::String"},
        };
        assertAll(Arrays.stream(table).map(row -> () ->
                assertEquals(row[1], qualifiedName((Integer) row[0]))));
    }

    @Test
    void attributesReadBackAsConstructed() {
        assertEquals("Book", ModelElement.xModelModelElement_get_name(m.book));
        assertEquals("class Book", ModelElement.xModelModelElement_get_annotation(m.book));
        assertTrue(GeneralizableElement.xModelGeneralizableElement_get_isAbstract(m.item));
        assertFalse(GeneralizableElement.xModelGeneralizableElement_get_isAbstract(m.book));
        assertTrue(GeneralizableElement.xModelGeneralizableElement_get_isLeaf(m.stringType));
        assertEquals(LibraryModel.PUBLIC, GeneralizableElement.xModelGeneralizableElement_get_visibility(m.book));
        assertTrue(StructuralFeature.xModelStructuralFeature_get_isChangeable(m.title));
        assertEquals(LibraryModel.RETURN, Parameter.xModelParameter_get_direction(m.borrowResult));
        assertFalse(Operation.xModelOperation_get_isQuery(m.borrow));
        assertTrue(AssociationEnd.xModelAssociationEnd_get_isNavigable(m.loanedEnd));
        assertEquals(LibraryModel.DEFERRED, Constraint.xModelConstraint_get_evaluationPolicy(m.loanLimit));
        assertEquals("OCL", Constraint.xModelConstraint_get_language(m.loanLimit));

        // Every text result is a fresh copy; NULL clears a text attribute.
        ModelElement.xModelModelElement_set_annotation(m.book, "a bound work");
        assertEquals("a bound work", ModelElement.xModelModelElement_get_annotation(m.book));
        ModelElement.xModelModelElement_set_annotation(m.book, null);
        assertNull(ModelElement.xModelModelElement_get_annotation(m.book));
        ModelElement.xModelModelElement_set_name(m.journal, "Periodical");
        assertEquals("Library::Periodical", qualifiedName(m.journal));
        assertEquals("Library::Periodical::issue", qualifiedName(m.issue), "qualified names follow renames");
        // Non-ASCII names travel as UTF-8 and come back unchanged.
        // A character outside the BMP crosses as two 3-byte surrogates (modified UTF-8).
        String name = "Zeitschrift\u00e4\u20ac\uD83D\uDCDA";
        ModelElement.xModelModelElement_set_name(m.journal, name);
        assertEquals(name, ModelElement.xModelModelElement_get_name(m.journal));
        assertEquals(m.journal, Namespace.xModelNamespace_lookupElement(m.library, name));
    }

    @Test
    void castsAcceptTheClassAndItsSuperclassesOnly() {
        assertEquals(m.book, com.orvo.Model.Class.xModelClass_cast(m.book));
        assertEquals(m.book, Classifier.xModelClassifier_cast(m.book));
        assertEquals(m.book, Namespace.xModelNamespace_cast(m.book));
        assertEquals(m.book, ModelElement.xModelModelElement_cast(m.book));
        assertEquals(0, DataType.xModelDataType_cast(m.book));
        assertEquals(m.title, StructuralFeature.xModelStructuralFeature_cast(m.title));
        assertEquals(m.title, TypedElement.xModelTypedElement_cast(m.title));
        assertEquals(0, Namespace.xModelNamespace_cast(m.title));
        assertEquals(m.borrow, Namespace.xModelNamespace_cast(m.borrow), "an operation is a namespace");
        assertEquals(0, ModelElement.xModelModelElement_cast(m.exactlyOne), "a value record is no model element");
        assertEquals(m.exactlyOne, MultiplicityType.xModelMultiplicityType_cast(m.exactlyOne));
        assertEquals(m.addressNode, com.orvo.Model.TcNode.xModelTcNode_cast(m.addressNode));
    }

    @Test
    void generalizationHasBothEnds() {
        assertEquals(handles(m.item), walk(GeneralizableElement.xModelGeneralizableElement_get_supertypes(m.book), Coll.GENERALIZABLE_ELEMENT));
        assertEquals(handles(m.book, m.journal), walk(GeneralizableElement.xModelGeneralizableElement_get_subtypes(m.item), Coll.GENERALIZABLE_ELEMENT));
        assertTrue(GeneralizableElement.xModelGeneralizableElement_contains_subtypes(m.item, m.journal));
        assertTrue(GeneralizableElement.xModelGeneralizableElement_isNull_supertypes(m.item));

        // RareBook specializes Book and Collectible, both of which specialize Item.
        int collectible = m.classOf(m.library, "Collectible", true);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(collectible, m.item, -1);
        int rareBook = m.classOf(m.library, "RareBook", false);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(rareBook, m.book, -1);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(rareBook, collectible, -1);
        assertEquals(handles(m.book, m.item, collectible),
                walk(GeneralizableElement.xModelGeneralizableElement_allSupertypes(rareBook), Coll.GENERALIZABLE_ELEMENT),
                "depth first, each once");
        assertEquals(List.of(), walk(GeneralizableElement.xModelGeneralizableElement_allSupertypes(m.item), Coll.GENERALIZABLE_ELEMENT));

        // Changing one end changes the other.
        GeneralizableElement.xModelGeneralizableElement_flush_supertypes(rareBook);
        assertFalse(GeneralizableElement.xModelGeneralizableElement_contains_subtypes(m.book, rareBook));
        assertFalse(GeneralizableElement.xModelGeneralizableElement_contains_subtypes(collectible, rareBook));
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(rareBook, collectible, -1);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(rareBook, m.book, 0);
        assertEquals(handles(m.book, collectible), walk(GeneralizableElement.xModelGeneralizableElement_get_supertypes(rareBook), Coll.GENERALIZABLE_ELEMENT),
                "location 0 inserts in front");
        GeneralizableElement.xModelGeneralizableElement_remove_supertypes(rareBook, m.book);
        assertEquals(handles(collectible, m.item),
                walk(GeneralizableElement.xModelGeneralizableElement_allSupertypes(rareBook), Coll.GENERALIZABLE_ELEMENT));
        assertEquals(handles(m.book, m.journal, collectible),
                walk(GeneralizableElement.xModelGeneralizableElement_get_subtypes(m.item), Coll.GENERALIZABLE_ELEMENT));
    }
    @Test
    void typesAndMultiplicitiesAreSharedRecords() {
        assertEquals(m.stringType, TypedElement.xModelTypedElement_get_type(m.title));
        // The order of a read-only end is not the caller's: compare as sets.
        assertEquals(Set.of(m.title, m.memberName, m.notAvailableReason),
                Set.copyOf(walk(Classifier.xModelClassifier_get_typedElements(m.stringType), Coll.TYPED_ELEMENT)));
        assertEquals(Set.of(m.borrowItem, m.memberLoans, m.loanedEnd),
                Set.copyOf(walk(Classifier.xModelClassifier_get_typedElements(m.item), Coll.TYPED_ELEMENT)));
        assertEquals(3, Classifier.xModelClassifier_size_typedElements(m.item));
        assertTrue(Classifier.xModelClassifier_contains_typedElements(m.item, m.memberLoans));

        assertEquals(m.exactlyOne, StructuralFeature.xModelStructuralFeature_get_multiplicity(m.title));
        assertEquals(m.exactlyOne, StructuralFeature.xModelStructuralFeature_get_multiplicity(m.isbnAttribute), "one record, shared");
        assertEquals(m.many, AssociationEnd.xModelAssociationEnd_get_multiplicity(m.loanedEnd));
        assertEquals(m.exactlyOne, Parameter.xModelParameter_get_multiplicity(m.borrowItem));
        int authors = StructuralFeature.xModelStructuralFeature_get_multiplicity(m.authorsAttribute);
        assertEquals(1, MultiplicityType.xModelMultiplicityType_get_lower(authors));
        assertEquals(LibraryModel.UNBOUNDED, MultiplicityType.xModelMultiplicityType_get_upper(authors));
        assertTrue(MultiplicityType.xModelMultiplicityType_get_is_ordered(authors));
        assertFalse(MultiplicityType.xModelMultiplicityType_get_is_unique(authors));

        // A changed record shows through every feature that holds it.
        MultiplicityType.xModelMultiplicityType_set_upper(m.optional, 2);
        assertEquals(2, MultiplicityType.xModelMultiplicityType_get_upper(
                StructuralFeature.xModelStructuralFeature_get_multiplicity(m.year)));

        // Moving a typed element to another type updates both classifiers.
        TypedElement.xModelTypedElement_set_type(m.year, m.stringType);
        assertFalse(Classifier.xModelClassifier_contains_typedElements(m.integerType, m.year));
        assertTrue(Classifier.xModelClassifier_contains_typedElements(m.stringType, m.year));
        TypedElement.xModelTypedElement_flush_type(m.year);
        assertTrue(TypedElement.xModelTypedElement_isNull_type(m.year));
        assertFalse(Classifier.xModelClassifier_contains_typedElements(m.stringType, m.year));
    }

    @Test
    void typeCodesAreTypeDescriptionTrees() {
        int struct = StructNode.xModelStructNode_cast(DataType.xModelDataType_get_typeCode(m.address));
        assertEquals(m.addressNode, struct);
        assertEquals("IDL:Library/Types/Address:1.0", StructNode.xModelStructNode_get_id(struct));
        assertEquals("Address", StructNode.xModelStructNode_get_name(struct));
        List<Integer> members = walk(StructNode.xModelStructNode_get_members(struct), Coll.STRUCT_MEMBER);
        assertEquals(handles(m.streetMember, m.numberMember), members);
        assertEquals("number", StructMember.xModelStructMember_get_name(members.get(1)));
        assertEquals(LibraryModel.TK_LONG, PrimitiveNode.xModelPrimitiveNode_get_tkId(StructMember.xModelStructMember_get_type(members.get(1))));
        assertEquals(m.numberMember, StructNode.xModelStructNode_get_members_loc(struct, 1));

        int enumeration = DataType.xModelDataType_get_typeCode(m.genre);
        assertEquals(3, EnumNode.xModelEnumNode_size_members(enumeration));
        assertEquals("science", EnumNode.xModelEnumNode_get_members_loc(enumeration, 1));
        assertTrue(EnumNode.xModelEnumNode_contains_members(enumeration, "history"));
        assertFalse(EnumNode.xModelEnumNode_contains_members(enumeration, "History"), "names compare byte for byte");
        EnumNode.xModelEnumNode_add_members(enumeration, "poetry", 0);
        EnumNode.xModelEnumNode_remove_members(enumeration, "science");
        assertEquals(List.of("poetry", "fiction", "history"), List.of(
                EnumNode.xModelEnumNode_get_members_loc(enumeration, 0),
                EnumNode.xModelEnumNode_get_members_loc(enumeration, 1),
                EnumNode.xModelEnumNode_get_members_loc(enumeration, 2)));
        assertNull(EnumNode.xModelEnumNode_get_members_loc(enumeration, 3));

        int alias = DataType.xModelDataType_get_typeCode(m.isbn);
        assertEquals("ISBN", AliasNode.xModelAliasNode_get_name(alias));
        assertEquals(13, StringNode.xModelStringNode_get_length(AliasNode.xModelAliasNode_get_type(alias)));
        int sequence = DataType.xModelDataType_get_typeCode(m.authors);
        assertEquals("Authors", SequenceNode.xModelSequenceNode_get_name(sequence));
        assertEquals(0, SequenceNode.xModelSequenceNode_get_length(sequence));
        assertEquals(m.stringNode, SequenceNode.xModelSequenceNode_get_type(sequence));
        assertEquals(m.stringNode, DataType.xModelDataType_get_typeCode(m.stringType), "one node serves two types");
    }

    @Test
    void associationEndsAndReferencesHaveBothEnds() {
        assertEquals(handles(m.borrowerEnd, m.loanedEnd), contents(m.loan));
        assertEquals(m.loanedEnd, AssociationEnd.xModelAssociationEnd_otherEnd(m.borrowerEnd));
        assertEquals(m.borrowerEnd, AssociationEnd.xModelAssociationEnd_otherEnd(m.loanedEnd));
        assertEquals(m.member, TypedElement.xModelTypedElement_get_type(m.borrowerEnd));

        assertEquals(m.borrowerEnd, Reference.xModelReference_get_referencedEnd(m.bookBorrower));
        assertEquals(m.loanedEnd, Reference.xModelReference_get_exposedEnd(m.bookBorrower));
        assertEquals(handles(m.bookBorrower), walk(AssociationEnd.xModelAssociationEnd_get_referent(m.borrowerEnd), Coll.REFERENCE));
        assertEquals(handles(m.memberLoans), walk(AssociationEnd.xModelAssociationEnd_get_referrer(m.borrowerEnd), Coll.REFERENCE));
        assertEquals(handles(m.memberLoans), walk(AssociationEnd.xModelAssociationEnd_get_referent(m.loanedEnd), Coll.REFERENCE));
        assertEquals(handles(m.bookBorrower), walk(AssociationEnd.xModelAssociationEnd_get_referrer(m.loanedEnd), Coll.REFERENCE));

        Reference.xModelReference_flush_referencedEnd(m.bookBorrower);
        assertTrue(Reference.xModelReference_isNull_referencedEnd(m.bookBorrower));
        assertTrue(AssociationEnd.xModelAssociationEnd_isNull_referent(m.borrowerEnd));
        Reference.xModelReference_set_exposedEnd(m.bookBorrower, m.borrowerEnd);
        assertFalse(AssociationEnd.xModelAssociationEnd_contains_referrer(m.loanedEnd, m.bookBorrower));
        assertEquals(Set.of(m.memberLoans, m.bookBorrower),
                Set.copyOf(walk(AssociationEnd.xModelAssociationEnd_get_referrer(m.borrowerEnd), Coll.REFERENCE)));

        // An end outside an association has no other end.
        ModelElement.xModelModelElement_flush_container(m.loanedEnd);
        assertEquals(0, AssociationEnd.xModelAssociationEnd_otherEnd(m.borrowerEnd));
        assertEquals(0, AssociationEnd.xModelAssociationEnd_otherEnd(m.loanedEnd));
    }

    @Test
    void operationsExceptionsAndParameters() {
        assertEquals(handles(m.notAvailable), walk(Operation.xModelOperation_get_exceptions(m.borrow), Coll.EXCEPTION));
        assertEquals(handles(m.borrow), walk(com.orvo.Model.Exception.xModelException_get_operations(m.notAvailable), Coll.OPERATION));
        assertEquals(handles(m.notAvailableReason), contents(m.notAvailable));

        int overdue = m.exception(m.member, "Overdue");
        Operation.xModelOperation_add_exceptions(m.borrow, overdue, 0);
        assertEquals(handles(overdue, m.notAvailable), walk(Operation.xModelOperation_get_exceptions(m.borrow), Coll.EXCEPTION));
        assertEquals(overdue, Operation.xModelOperation_get_exceptions_loc(m.borrow, 0));
        Operation.xModelOperation_remove_exceptions_loc(m.borrow, 1);
        assertTrue(com.orvo.Model.Exception.xModelException_isNull_operations(m.notAvailable));
        assertEquals(1, com.orvo.Model.Exception.xModelException_size_operations(overdue));
        assertEquals(handles(m.borrowResult),
                walk(Parameter.xModelParameter_find_integer(m.extent, "direction", LibraryModel.RETURN, false), Coll.PARAMETER));
    }

    @Test
    void valuesConstraintsTagsAndImports() {
        int value = Constant.xModelConstant_get_value(m.maxLoans);
        assertEquals(m.maxLoansValue, value);
        assertEquals("long", any.xModelany_get_type(value));
        assertEquals(5, any.xModelany_get_intVal(value));

        int expression = Constraint.xModelConstraint_get_expression(m.loanLimit);
        assertEquals("self.loans->size() <= MaxLoans", any.xModelany_get_strVal(expression));
        assertEquals(handles(m.member), walk(Constraint.xModelConstraint_get_constrainedElements(m.loanLimit), Coll.MODEL_ELEMENT));
        assertEquals(handles(m.loanLimit), walk(ModelElement.xModelModelElement_get_constraints(m.member), Coll.CONSTRAINT));
        ModelElement.xModelModelElement_add_constraints(m.book, m.loanLimit);
        assertEquals(handles(m.member, m.book), walk(Constraint.xModelConstraint_get_constrainedElements(m.loanLimit), Coll.MODEL_ELEMENT),
                "linked from the element's end");

        assertEquals("org.omg.mof.idl_prefix", Tag.xModelTag_get_tagId(m.idlPrefix));
        List<Integer> values = walk(Tag.xModelTag_get_values(m.idlPrefix), Coll.ANY);
        assertEquals(handles(m.idlPrefixValue), values);
        assertEquals("orvo.com", any.xModelany_get_strVal(values.get(0)));
        assertEquals(handles(m.idlPrefix), walk(ModelElement.xModelModelElement_get_tag(m.library), Coll.TAG));
        Tag.xModelTag_add_values(m.idlPrefix, m.anyString("orvo.org"));
        assertEquals(2, Tag.xModelTag_size_values(m.idlPrefix));
        Tag.xModelTag_remove_elements(m.idlPrefix, m.library);
        assertTrue(ModelElement.xModelModelElement_isNull_tag(m.library));

        assertEquals(m.common, Import.xModelImport_get_importedNamespace(m.commonImport));
        assertEquals(handles(m.commonImport), walk(Namespace.xModelNamespace_get_importer(m.common), Coll.IMPORT));
        Import.xModelImport_flush_importedNamespace(m.commonImport);
        assertTrue(Namespace.xModelNamespace_isNull_importer(m.common));
    }

    @Test
    void containmentEditsKeepBothEnds() {
        // A new container moves the element.
        ModelElement.xModelModelElement_set_container(m.year, m.book);
        assertEquals(handles(m.title), contents(m.item));
        assertEquals(m.year, Namespace.xModelNamespace_get_contents_loc(m.book, 4));
        // add_contents before a location; out-of-range locations append.
        int shelf = m.pkg(0, "Shelf");
        int a = m.classOf(shelf, "A", false);
        int b = m.classOf(shelf, "B", false);
        int c = m.classOf(0, "C", false);
        Namespace.xModelNamespace_add_contents(shelf, c, 1);
        assertEquals(handles(a, c, b), contents(shelf));
        int d = m.classOf(0, "D", false);
        Namespace.xModelNamespace_add_contents(shelf, d, 99);
        assertEquals(handles(a, c, b, d), contents(shelf));
        Namespace.xModelNamespace_remove_contents_loc(shelf, 0);
        assertEquals(0, ModelElement.xModelModelElement_get_container(a));
        Namespace.xModelNamespace_remove_contents(shelf, b);
        assertEquals(handles(c, d), contents(shelf));
        // set replaces all contents with those of a collection.
        Namespace.xModelNamespace_set_contents(shelf, Coll.list(Coll.MODEL_ELEMENT, b, a));
        assertEquals(handles(b, a), contents(shelf));
        assertTrue(ModelElement.xModelModelElement_isNull_container(c));
        // A feature's own live collection given back to it, or to another namespace.
        Namespace.xModelNamespace_set_contents(shelf, Namespace.xModelNamespace_get_contents(shelf));
        assertEquals(handles(b, a), contents(shelf));
        int cupboard = m.pkg(0, "Cupboard");
        Namespace.xModelNamespace_set_contents(cupboard, Namespace.xModelNamespace_get_contents(shelf));
        assertEquals(handles(b, a), contents(cupboard), "moved");
        assertEquals(handles(), contents(shelf));
        assertEquals(cupboard, ModelElement.xModelModelElement_get_container(a));
        Namespace.xModelNamespace_flush_contents(cupboard);
        assertTrue(Namespace.xModelNamespace_isNull_contents(cupboard));
        assertTrue(ModelElement.xModelModelElement_isNull_container(b));
    }

    @Test
    void dependenciesAndMofOperations() {
        int specialization = com.orvo.Model.DependencyKindSet.xinitModelDependencyKindSet(m.extent);
        com.orvo.Model.DependencyKindSet.xModelDependencyKindSet_construct(specialization);
        com.orvo.Model.DependencyKindSet.xModelDependencyKindSet_set_kind(specialization, "specialization");
        assertTrue(walk(ModelElement.xModelModelElement_findRequiredElements(m.book, specialization, false), Coll.MODEL_ELEMENT)
                .contains(m.item));
        assertTrue(ModelElement.xModelModelElement_isRequiredBecause(m.title, m.stringType), "type definition");
        assertTrue(ModelElement.xModelModelElement_isRequiredBecause(m.title, m.booleanType),
                "indirect: container Library imports Common, which contains Boolean");
        assertFalse(ModelElement.xModelModelElement_isRequiredBecause(m.stringType, m.book), "Common needs nothing of Library");
        assertTrue(ModelElement.xModelModelElement_isVisible(m.title, m.book));
        assertFalse(ModelElement.xModelModelElement_isFrozen(m.library));

        // requiredElements / dependent is a link like the others.
        ModelElement.xModelModelElement_add_requiredElements(m.journal, m.genre);
        assertEquals(handles(m.journal), walk(ModelElement.xModelModelElement_get_dependent(m.genre), Coll.MODEL_ELEMENT));
    }

    @Test
    void duplicateCopiesValuesButNoLinks() {
        int other = LibraryModel.freshExtent();
        int copy = ModelElement.xModelModelElement_duplicate(m.title, other);
        assertTrue(copy != 0 && copy != m.title);
        assertEquals("title", ModelElement.xModelModelElement_get_name(copy));
        assertEquals(m.exactlyOne, StructuralFeature.xModelStructuralFeature_get_multiplicity(copy), "records are shared");
        assertEquals(0, ModelElement.xModelModelElement_get_container(copy));
        assertEquals(0, TypedElement.xModelTypedElement_get_type(copy), "type is a link");
        assertEquals(copy, ModelElement.xModelModelElement_find_name(other, "title"));
        assertEquals(m.title, ModelElement.xModelModelElement_find_name(m.extent, "title"));
        assertEquals(copy, com.orvo.Model.Attribute.xModelAttribute_cast(copy));
        // Links may cross extents.
        ModelElement.xModelModelElement_set_container(copy, m.book);
        assertTrue(Namespace.xModelNamespace_contains_contents(m.book, copy));
    }
}
