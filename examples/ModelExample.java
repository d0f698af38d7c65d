import com.orvo.Model.AssociationEnd;
import com.orvo.Model.Attribute;
import com.orvo.Model.DataType;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.Import;
import com.orvo.Model.ModelElement;
import com.orvo.Model.ModelList;
import com.orvo.Model.MultiplicityType;
import com.orvo.Model.Namespace;
import com.orvo.Model.Operation;
import com.orvo.Model.Parameter;
import com.orvo.Model.PrimitiveNode;
import com.orvo.Model.Reference;
import com.orvo.Model.StructuralFeature;
import com.orvo.Model.TypedElement;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Builds a small lending-library metamodel in the repository, prints its
 * containment tree, runs a few queries and shows a rejected call.
 *
 * Run it with examples/run.sh <build dir>: that puts <build>/lib on
 * java.library.path and sets MODEL_REPOSITORY_TRACE=1, so the repository
 * prints the reason of the rejected call on stderr.
 */
public final class ModelExample {
    // Codes of the MOF 1.3 enumerations and of the collection element types.
    private static final int PUBLIC = 0;
    private static final int INSTANCE_LEVEL = 0;
    private static final int IN = 0, RETURN = 3;
    private static final int UNBOUNDED = -1;
    private static final int MODEL_ELEMENT = 30, GENERALIZABLE_ELEMENT = 47;
    private static final int TK_LONG = 3, TK_BOOLEAN = 8, TK_STRING = 18;

    private static final int EXTENT = 1;
    private static final int READ_BACK = 2;
    private static int failures;

    private ModelExample() {}

    public static void main(String[] args) {
        // ---- build ----
        int common = newPackage("Common");
        int string = newDataType(common, "String", TK_STRING);
        int integer = newDataType(common, "Integer", TK_LONG);
        int bool = newDataType(common, "Boolean", TK_BOOLEAN);

        int one = newMultiplicity(1, 1);
        int optional = newMultiplicity(0, 1);
        int many = newMultiplicity(0, UNBOUNDED);
        int oneOrMore = newMultiplicity(1, UNBOUNDED);

        int library = newPackage("Library");
        int commonImport = Import.xinitModelImport(EXTENT);
        Import.xModelImport_construct(commonImport, "Common", "", PUBLIC, false);
        Import.xModelImport_set_importedNamespace(commonImport, common);
        Namespace.xModelNamespace_add_contents(library, commonImport, -1);

        int item = newClass(library, "Item", true);
        newAttribute(item, "title", string, one);
        newAttribute(item, "year", integer, optional);
        int book = newClass(library, "Book", false);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(book, item, -1);
        newAttribute(book, "isbn", string, one);
        newAttribute(book, "authors", string, oneOrMore);
        int novel = newClass(library, "Novel", false);
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(novel, book, -1);
        newAttribute(novel, "genre", string, optional);
        int member = newClass(library, "Member", false);
        newAttribute(member, "name", string, one);

        int loan = com.orvo.Model.Association.xinitModelAssociation(EXTENT);
        com.orvo.Model.Association.xModelAssociation_construct(loan, "Loan", "who has borrowed what", false, false, false, PUBLIC, false);
        Namespace.xModelNamespace_add_contents(library, loan, -1);
        int borrower = newEnd(loan, "borrower", member, optional);
        int loaned = newEnd(loan, "loaned", item, many);
        newReference(book, "borrower", member, optional, borrower, loaned);
        newReference(member, "loans", item, many, loaned, borrower);

        int notAvailable = com.orvo.Model.Exception.xinitModelException(EXTENT);
        com.orvo.Model.Exception.xModelException_construct(notAvailable, "NotAvailable", "", INSTANCE_LEVEL, PUBLIC);
        Namespace.xModelNamespace_add_contents(member, notAvailable, -1);
        int borrow = Operation.xinitModelOperation(EXTENT);
        Operation.xModelOperation_construct(borrow, "borrow", "", INSTANCE_LEVEL, PUBLIC, false);
        Operation.xModelOperation_add_exceptions(borrow, notAvailable, -1);
        Namespace.xModelNamespace_add_contents(member, borrow, -1);
        newParameter(borrow, "item", IN, item, one);
        newParameter(borrow, "days", IN, integer, one);
        newParameter(borrow, "result", RETURN, bool, one);

        // ---- the containment tree ----
        System.out.println("Containment tree:");
        Map<Integer, String> kinds = kinds(EXTENT);
        String built = tree(common, 1, kinds) + tree(library, 1, kinds);
        System.out.print(built);

        // ---- queries ----
        System.out.println();
        System.out.println("Queries:");
        int found = Namespace.xModelNamespace_lookupElement(library, "Book");
        show("lookupElement(Library, \"Book\")", found);
        check(found == book, "lookupElement finds Book");

        int isbn = Namespace.xModelNamespace_resolveQualifiedName(library, "Book::isbn");
        show("resolveQualifiedName(Library, \"Book::isbn\")", isbn);
        check(isbn != 0 && "isbn".equals(ModelElement.xModelModelElement_get_name(isbn)), "resolveQualifiedName finds isbn");

        int inherited = GeneralizableElement.xModelGeneralizableElement_lookupElementExtended(novel, "title");
        show("lookupElementExtended(Novel, \"title\")", inherited);
        check(inherited != 0, "lookupElementExtended finds the inherited title");

        boolean valid = Namespace.xModelNamespace_nameIsValid(novel, "title");
        System.out.println("  nameIsValid(Novel, \"title\") = " + valid + "   (taken by Item::title)");
        check(!valid, "nameIsValid rejects an inherited name");

        List<Integer> titled = walk(ModelElement.xModelModelElement_find_string(EXTENT, "name", "title", true), MODEL_ELEMENT);
        System.out.println("  find_string(name = \"title\") = " + names(titled));
        check(titled.size() == 1, "find_string finds one title");

        List<Integer> supertypes = walk(GeneralizableElement.xModelGeneralizableElement_allSupertypes(novel), GENERALIZABLE_ELEMENT);
        System.out.println("  allSupertypes(Novel) = " + names(supertypes));
        check(supertypes.equals(List.of(book, item)), "allSupertypes of Novel are Book, Item");

        int other = AssociationEnd.xModelAssociationEnd_otherEnd(borrower);
        show("otherEnd(Library::Loan::borrower)", other);
        check(other == loaned, "otherEnd of borrower is loaned");

        // ---- to a file and back ----
        System.out.println();
        String file = args.length > 0 ? args[0] : System.getProperty("java.io.tmpdir") + "/model-example.xmi";
        int written = com.orvo.Model.Package.xModelPackage_externalize(library, file);
        System.out.println("Library written to " + file + " as XMI: " + written
                + " model elements, with the Common package it uses.");
        check(written > 0, "externalize writes the package");
        int first = com.orvo.Model.Package.xModelPackage_internalize(0, file, READ_BACK);
        System.out.println("Read back into a fresh extent:");
        Map<Integer, String> readKinds = kinds(READ_BACK);
        StringBuilder read = new StringBuilder();
        for (int p : walk(com.orvo.Model.Package.xModelPackage_find_all(READ_BACK, false), MODEL_ELEMENT)) {
            if (ModelElement.xModelModelElement_isNull_container(p)) {
                read.append(tree(p, 1, readKinds));
            }
        }
        System.out.print(read);
        check(first > 0 && read.toString().equals(tree(library, 1, kinds) + tree(common, 1, kinds)),
                "the model read back is the model written");

        // ---- a rejected call ----
        System.out.println();
        System.out.println("A rejected call: making Item a subtype of Book, which already specializes Item.");
        System.out.println("The repository refuses the cycle and changes nothing; with MODEL_REPOSITORY_TRACE=1");
        System.out.println("it prints the reason on stderr:");
        System.out.flush();
        GeneralizableElement.xModelGeneralizableElement_add_supertypes(item, book, -1);
        List<Integer> itemSupertypes = walk(GeneralizableElement.xModelGeneralizableElement_get_supertypes(item), GENERALIZABLE_ELEMENT);
        System.out.println("  supertypes(Item) afterwards = " + names(itemSupertypes));
        check(itemSupertypes.isEmpty(), "the cycle is refused");

        System.out.println();
        System.out.println(failures == 0 ? "All results as expected." : failures + " result(s) not as expected.");
        System.exit(failures == 0 ? 0 : 1);
    }

    // ---- building ----

    private static int newPackage(String name) {
        int h = com.orvo.Model.Package.xinitModelPackage(EXTENT);
        com.orvo.Model.Package.xModelPackage_construct(h, name, "", false, false, false, PUBLIC);
        return h;
    }

    private static int newDataType(int container, String name, int kind) {
        int typeCode = PrimitiveNode.xinitModelPrimitiveNode(EXTENT);
        PrimitiveNode.xModelPrimitiveNode_construct(typeCode, kind);
        int h = DataType.xinitModelDataType(EXTENT);
        DataType.xModelDataType_construct(h, name, "", false, true, false, PUBLIC, typeCode);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    private static int newMultiplicity(int lower, int upper) {
        int h = MultiplicityType.xinitModelMultiplicityType(EXTENT);
        MultiplicityType.xModelMultiplicityType_construct(h, lower, upper, false, true);
        return h;
    }

    private static int newClass(int container, String name, boolean isAbstract) {
        int h = com.orvo.Model.Class.xinitModelClass(EXTENT);
        com.orvo.Model.Class.xModelClass_construct(h, name, "", false, false, isAbstract, PUBLIC, false);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    private static int newAttribute(int container, String name, int type, int multiplicity) {
        int h = Attribute.xinitModelAttribute(EXTENT);
        Attribute.xModelAttribute_construct(h, name, "", INSTANCE_LEVEL, PUBLIC, multiplicity, true, false);
        TypedElement.xModelTypedElement_set_type(h, type);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    private static int newEnd(int association, String name, int type, int multiplicity) {
        int h = AssociationEnd.xinitModelAssociationEnd(EXTENT);
        AssociationEnd.xModelAssociationEnd_construct(h, name, "", true, 0, multiplicity, true);
        TypedElement.xModelTypedElement_set_type(h, type);
        Namespace.xModelNamespace_add_contents(association, h, -1);
        return h;
    }

    private static int newReference(int container, String name, int type, int multiplicity, int referencedEnd, int exposedEnd) {
        int h = Reference.xinitModelReference(EXTENT);
        Reference.xModelReference_construct(h, name, "", INSTANCE_LEVEL, PUBLIC, multiplicity, true);
        TypedElement.xModelTypedElement_set_type(h, type);
        Reference.xModelReference_set_referencedEnd(h, referencedEnd);
        Reference.xModelReference_set_exposedEnd(h, exposedEnd);
        Namespace.xModelNamespace_add_contents(container, h, -1);
        return h;
    }

    private static int newParameter(int operation, String name, int direction, int type, int multiplicity) {
        int h = Parameter.xinitModelParameter(EXTENT);
        Parameter.xModelParameter_construct(h, name, "", direction, multiplicity);
        TypedElement.xModelTypedElement_set_type(h, type);
        Namespace.xModelNamespace_add_contents(operation, h, -1);
        return h;
    }

    // ---- reading ----

    /** A collection's elements: lookupAt from 0 until it gives 0. */
    private static List<Integer> walk(int collection, int code) {
        List<Integer> elements = new ArrayList<>();
        for (int e; (e = ModelList.xModelList_lookupAt(collection, elements.size(), code)) != 0; ) {
            elements.add(e);
        }
        return elements;
    }

    private static String names(List<Integer> elements) {
        List<String> names = new ArrayList<>();
        for (int e : elements) {
            names.add(ModelElement.xModelModelElement_get_qualifiedName(e));
        }
        return names.toString();
    }

    /**
     * The class of every element of the extent, from find_all of each class
     * that occurs in the tree.
     */
    private static Map<Integer, String> kinds(int extent) {
        Map<Integer, String> kinds = new HashMap<>();
        String[] names = {"package", "import", "class", "data type", "association", "association end",
            "attribute", "reference", "operation", "exception", "parameter"};
        int[] found = {
            com.orvo.Model.Package.xModelPackage_find_all(extent, false),
            Import.xModelImport_find_all(extent, false),
            com.orvo.Model.Class.xModelClass_find_all(extent, false),
            DataType.xModelDataType_find_all(extent, false),
            com.orvo.Model.Association.xModelAssociation_find_all(extent, false),
            AssociationEnd.xModelAssociationEnd_find_all(extent, false),
            Attribute.xModelAttribute_find_all(extent, false),
            Reference.xModelReference_find_all(extent, false),
            Operation.xModelOperation_find_all(extent, false),
            com.orvo.Model.Exception.xModelException_find_all(extent, false),
            Parameter.xModelParameter_find_all(extent, false),
        };
        for (int i = 0; i < names.length; i++) {
            for (int e : walk(found[i], MODEL_ELEMENT)) {
                kinds.put(e, names[i]);
            }
        }
        return kinds;
    }

    /** One line per element: its qualified name, then its type and multiplicity or what kind of element it is. */
    private static String tree(int element, int depth, Map<Integer, String> kinds) {
        StringBuilder out = new StringBuilder("  ".repeat(depth) + ModelElement.xModelModelElement_get_qualifiedName(element)
                + describe(element, kinds.getOrDefault(element, "")) + "\n");
        if (NAMESPACES.contains(kinds.get(element))) {
            for (int child : walk(Namespace.xModelNamespace_get_contents(element), MODEL_ELEMENT)) {
                out.append(tree(child, depth + 1, kinds));
            }
        }
        return out.toString();
    }

    private static final List<String> NAMESPACES =
            List.of("package", "class", "data type", "association", "operation", "exception");

    private static String describe(int e, String kind) {
        switch (kind) {
            case "attribute":
            case "reference":
                return typeOf(e) + " " + multiplicity(StructuralFeature.xModelStructuralFeature_get_multiplicity(e))
                        + (kind.equals("reference") ? "  (reference)" : "");
            case "association end":
                return typeOf(e) + " " + multiplicity(AssociationEnd.xModelAssociationEnd_get_multiplicity(e)) + "  (association end)";
            case "parameter":
                String[] directions = {"in", "out", "inout", "return"};
                return typeOf(e) + " " + multiplicity(Parameter.xModelParameter_get_multiplicity(e))
                        + "  (" + directions[Parameter.xModelParameter_get_direction(e)] + " parameter)";
            case "import":
                return "  (import of " + ModelElement.xModelModelElement_get_name(Import.xModelImport_get_importedNamespace(e)) + ")";
            case "operation":
                return "  (operation, raises " + names(walk(Operation.xModelOperation_get_exceptions(e), MODEL_ELEMENT)) + ")";
            case "class":
                List<Integer> supertypes = walk(GeneralizableElement.xModelGeneralizableElement_get_supertypes(e), GENERALIZABLE_ELEMENT);
                String isAbstract = GeneralizableElement.xModelGeneralizableElement_get_isAbstract(e) ? "abstract " : "";
                return "  (" + isAbstract + "class" + (supertypes.isEmpty() ? "" : ", supertypes " + names(supertypes)) + ")";
            default:
                return "  (" + kind + ")";
        }
    }

    private static String typeOf(int typedElement) {
        return " : " + ModelElement.xModelModelElement_get_name(TypedElement.xModelTypedElement_get_type(typedElement));
    }

    private static String multiplicity(int m) {
        int upper = MultiplicityType.xModelMultiplicityType_get_upper(m);
        return "[" + MultiplicityType.xModelMultiplicityType_get_lower(m) + ".." + (upper == UNBOUNDED ? "*" : Integer.toString(upper)) + "]";
    }

    private static void show(String query, int result) {
        System.out.println("  " + query + " = " + (result == 0 ? "0 (none)" : ModelElement.xModelModelElement_get_qualifiedName(result)));
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.out.println("  UNEXPECTED: " + what + " does not hold");
        }
    }
}
