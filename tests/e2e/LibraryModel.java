package com.orvo.e2e;

import com.orvo.Model.AliasNode;
import com.orvo.Model.Association;
import com.orvo.Model.AssociationEnd;
import com.orvo.Model.Attribute;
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
import com.orvo.Model.Tag;
import com.orvo.Model.TypedElement;
import com.orvo.Model.any;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A small lending-library metamodel, built through the native methods in an
 * extent of its own, so that finds over the extent see only this model.
 *
 * Common:   String, Integer, Boolean (primitive type codes)
 * Library:  import of Common; package Types (Address struct, Genre enum,
 *           ISBN alias of string<13>, Authors sequence of string);
 *           Item (abstract: title, year), Book and Journal (subtypes of
 *           Item), Member (name, address, the operation borrow raising
 *           NotAvailable, the constraint LoanLimit); the association Loan
 *           (ends borrower and loaned, exposed by the references
 *           Book::borrower and Member::loans); the constant MaxLoans; the
 *           tag IdlPrefix on Library.
 */
final class LibraryModel {
    // MOF 1.3 enumeration codes.
    static final int PUBLIC = 0, PROTECTED = 1, PRIVATE = 2;
    static final int INSTANCE_LEVEL = 0, CLASSIFIER_LEVEL = 1;
    static final int AGGREGATION_NONE = 0, AGGREGATION_SHARED = 1, AGGREGATION_COMPOSITE = 2;
    static final int IN = 0, OUT = 1, INOUT = 2, RETURN = 3;
    static final int IMMEDIATE = 0, DEFERRED = 1;
    static final int UNBOUNDED = -1;
    // Kinds of primitive type codes (the CORBA TCKind values).
    static final int TK_LONG = 3, TK_BOOLEAN = 8, TK_STRING = 18;

    private static final AtomicInteger NEXT_EXTENT = new AtomicInteger(100);

    /** A fresh extent, unused by any other test of this run. */
    static int freshExtent() {
        return NEXT_EXTENT.getAndIncrement();
    }

    final int extent = freshExtent();

    // multiplicity records
    final int exactlyOne = multiplicity(1, 1, false, true);
    final int optional = multiplicity(0, 1, false, true);
    final int many = multiplicity(0, UNBOUNDED, false, true);
    final int orderedOneOrMore = multiplicity(1, UNBOUNDED, true, false);

    // package Common and its primitive data types
    final int common = pkg(0, "Common");
    final int stringNode = primitiveNode(TK_STRING);
    final int stringType = dataType(common, "String", stringNode);
    final int integerNode = primitiveNode(TK_LONG);
    final int integerType = dataType(common, "Integer", integerNode);
    final int booleanNode = primitiveNode(TK_BOOLEAN);
    final int booleanType = dataType(common, "Boolean", booleanNode);

    // package Library
    final int library = pkg(0, "Library");
    final int commonImport = importOf(library, "Common", common);
    final int types = pkg(library, "Types");

    final int streetMember = structMember("street", stringNode);
    final int numberMember = structMember("number", integerNode);
    final int addressMembers = Coll.list(Coll.STRUCT_MEMBER, streetMember, numberMember);
    final int addressNode = structNode("IDL:Library/Types/Address:1.0", "Address", addressMembers);
    final int address = dataType(types, "Address", addressNode);

    final int genreNode = enumNode("IDL:Library/Types/Genre:1.0", "Genre", "fiction", "science", "history");
    final int genre = dataType(types, "Genre", genreNode);

    final int isbnStringNode = stringNode(13);
    final int isbnNode = aliasNode("IDL:Library/Types/ISBN:1.0", "ISBN", isbnStringNode);
    final int isbn = dataType(types, "ISBN", isbnNode);

    final int authorsNode = sequenceNode("Authors", 0, stringNode);
    final int authors = dataType(types, "Authors", authorsNode);

    final int item = classOf(library, "Item", true);
    final int title = attribute(item, "title", stringType, exactlyOne);
    final int year = attribute(item, "year", integerType, optional);

    final int book = classOf(library, "Book", false);
    final int isbnAttribute = attribute(book, "isbn", isbn, exactlyOne);
    final int genreAttribute = attribute(book, "genre", genre, optional);
    final int authorsAttribute = attribute(book, "authors", authors, orderedOneOrMore);

    final int journal = classOf(library, "Journal", false);
    final int issue = attribute(journal, "issue", integerType, exactlyOne);

    final int member = classOf(library, "Member", false);
    final int memberName = attribute(member, "name", stringType, exactlyOne);
    final int memberAddress = attribute(member, "address", address, optional);

    final int loan = association(library, "Loan");
    final int borrowerEnd = associationEnd(loan, "borrower", member, optional, AGGREGATION_NONE);
    final int loanedEnd = associationEnd(loan, "loaned", item, many, AGGREGATION_NONE);
    final int bookBorrower = reference(book, "borrower", member, optional, borrowerEnd, loanedEnd);
    final int memberLoans = reference(member, "loans", item, many, loanedEnd, borrowerEnd);

    final int notAvailable = exception(member, "NotAvailable");
    final int notAvailableReason = parameter(notAvailable, "reason", OUT, stringType, exactlyOne);
    final int borrow = operation(member, "borrow", notAvailable);
    final int borrowItem = parameter(borrow, "item", IN, item, exactlyOne);
    final int borrowDays = parameter(borrow, "days", IN, integerType, exactlyOne);
    final int borrowResult = parameter(borrow, "result", RETURN, booleanType, exactlyOne);

    final int loanLimitExpression = anyString("self.loans->size() <= MaxLoans");
    final int loanLimit = constraint(member, "LoanLimit", loanLimitExpression, member);

    final int maxLoansValue = anyLong(5);
    final int maxLoans = constant(library, "MaxLoans", integerType, maxLoansValue);

    final int idlPrefixValue = anyString("orvo.com");
    final int idlPrefix = tag(library, "IdlPrefix", "org.omg.mof.idl_prefix", idlPrefixValue, library);

    LibraryModel() {
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(book, item, -1);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(journal, item, -1);
    }

    // ---- builders, each one init + construct + the links ----

    int multiplicity(int lower, int upper, boolean ordered, boolean unique) {
        int h = MultiplicityType.xinitModelMultiplicityType(extent);
        MultiplicityType.xModelMultiplicityType_construct(h, lower, upper, ordered, unique);
        return h;
    }

    int pkg(int container, String name) {
        int h = com.orvo.Model.Package.xinitModelPackage(extent);
        com.orvo.Model.Package.xModelPackage_construct(h, name, "package " + name, false, false, false, PUBLIC);
        if (container != 0) {
            Namespace.xModelNamespace_add_contents(container, h, -1);
        }
        return h;
    }

    int importOf(int container, String name, int imported) {
        int h = Import.xinitModelImport(extent);
        Import.xModelImport_construct(h, name, "", PUBLIC, false);
        Import.xModelImport_set_importedNamespace(h, imported);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int primitiveNode(int kind) {
        int h = PrimitiveNode.xinitModelPrimitiveNode(extent);
        PrimitiveNode.xModelPrimitiveNode_construct(h, kind);
        return h;
    }

    int stringNode(int length) {
        int h = StringNode.xinitModelStringNode(extent);
        StringNode.xModelStringNode_construct(h, length);
        return h;
    }

    int structMember(String name, int type) {
        int h = StructMember.xinitModelStructMember(extent);
        StructMember.xModelStructMember_construct(h, name, type);
        return h;
    }

    int structNode(String id, String name, int members) {
        int h = StructNode.xinitModelStructNode(extent);
        StructNode.xModelStructNode_construct(h, id, name, members);
        return h;
    }

    int enumNode(String id, String name, String... members) {
        int h = EnumNode.xinitModelEnumNode(extent);
        EnumNode.xModelEnumNode_construct(h, id, name);
        for (String m : members) {
            EnumNode.xModelEnumNode_add_members(h, m, -1);
        }
        return h;
    }

    int aliasNode(String id, String name, int type) {
        int h = AliasNode.xinitModelAliasNode(extent);
        AliasNode.xModelAliasNode_construct(h, id, name, type);
        return h;
    }

    int sequenceNode(String name, int length, int type) {
        int h = SequenceNode.xinitModelSequenceNode(extent);
        SequenceNode.xModelSequenceNode_construct(h, name, length, type);
        return h;
    }

    int dataType(int container, String name, int typeCode) {
        int h = DataType.xinitModelDataType(extent);
        DataType.xModelDataType_construct(h, name, "", false, true, false, PUBLIC, typeCode);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int classOf(int container, String name, boolean isAbstract) {
        int h = com.orvo.Model.Class.xinitModelClass(extent);
        com.orvo.Model.Class.xModelClass_construct(h, name, "class " + name, false, false, isAbstract, PUBLIC, false);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    /** Linked from the attribute's end (set_container), the other classes from the namespace's. */
    int attribute(int container, String name, int type, int multiplicity) {
        int h = Attribute.xinitModelAttribute(extent);
        Attribute.xModelAttribute_construct(h, name, "", INSTANCE_LEVEL, PUBLIC, multiplicity, true, false);
        TypedElement.xModelTypedElement_set_type(h, type);
        ModelElement.xModelModelElement_set_container(h, container);
        return h;
    }

    int association(int container, String name) {
        int h = Association.xinitModelAssociation(extent);
        Association.xModelAssociation_construct(h, name, "", false, false, false, PUBLIC, false);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int associationEnd(int association, String name, int type, int multiplicity, int aggregation) {
        int h = AssociationEnd.xinitModelAssociationEnd(extent);
        AssociationEnd.xModelAssociationEnd_construct(h, name, "", true, aggregation, multiplicity, true);
        TypedElement.xModelTypedElement_set_type(h, type);
        Namespace.xModelNamespace_add_contents(association, h, -1);
        return h;
    }

    int reference(int container, String name, int type, int multiplicity, int referencedEnd, int exposedEnd) {
        int h = Reference.xinitModelReference(extent);
        Reference.xModelReference_construct(h, name, "", INSTANCE_LEVEL, PUBLIC, multiplicity, true);
        TypedElement.xModelTypedElement_set_type(h, type);
        Reference.xModelReference_set_referencedEnd(h, referencedEnd);
        Reference.xModelReference_set_exposedEnd(h, exposedEnd);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int exception(int container, String name) {
        int h = com.orvo.Model.Exception.xinitModelException(extent);
        com.orvo.Model.Exception.xModelException_construct(h, name, "", INSTANCE_LEVEL, PUBLIC);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int operation(int container, String name, int raises) {
        int h = Operation.xinitModelOperation(extent);
        Operation.xModelOperation_construct(h, name, "", INSTANCE_LEVEL, PUBLIC, false);
        Operation.xModelOperation_add_exceptions(h, raises, -1);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int parameter(int container, String name, int direction, int type, int multiplicity) {
        int h = Parameter.xinitModelParameter(extent);
        Parameter.xModelParameter_construct(h, name, "", direction, multiplicity);
        TypedElement.xModelTypedElement_set_type(h, type);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int anyString(String text) {
        int h = any.xinitModelany(extent);
        any.xModelany_construct(h);
        any.xModelany_set_type(h, "string");
        any.xModelany_set_strVal(h, text);
        return h;
    }

    int anyLong(int value) {
        int h = any.xinitModelany(extent);
        any.xModelany_construct(h);
        any.xModelany_set_type(h, "long");
        any.xModelany_set_intVal(h, value);
        return h;
    }

    int constraint(int container, String name, int expression, int constrained) {
        int h = Constraint.xinitModelConstraint(extent);
        Constraint.xModelConstraint_construct(h, name, "", expression, "OCL", DEFERRED);
        Constraint.xModelConstraint_add_constrainedElements(h, constrained);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int constant(int container, String name, int type, int value) {
        int h = Constant.xinitModelConstant(extent);
        Constant.xModelConstant_construct(h, name, "", value);
        TypedElement.xModelTypedElement_set_type(h, type);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    int tag(int container, String name, String tagId, int value, int tagged) {
        int h = Tag.xinitModelTag(extent);
        Tag.xModelTag_construct(h, name, "", tagId, Coll.list(Coll.ANY, value));
        Tag.xModelTag_add_elements(h, tagged);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }
}
