package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.AggregationKind;
import com.orvo.mof.Association;
import com.orvo.mof.AssociationEnd;
import com.orvo.mof.Attribute;
import com.orvo.mof.DataType;
import com.orvo.mof.Extent;
import com.orvo.mof.GeneralizableElement;
import com.orvo.mof.LoadResult;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofException;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.Operation;
import com.orvo.mof.Parameter;
import com.orvo.mof.Reference;
import com.orvo.mof.TCKind;
import com.orvo.mof.VisibilityKind;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The three tasks of a metamodel author, end to end through the API. */
class TasksTest {
    @TempDir
    Path dir;

    // ---- (a) read a metamodel ----

    @Test
    void loadListAndCountTheUmlMetamodel() throws Exception {
        Extent uml = Fixtures.freshExtent("uml");
        List<MofPackage> packages = uml.load(Fixtures.umlMetamodel());
        assertEquals(List.of("UML", "Data_Types", "Core", "Common_Behavior", "Use_Cases", "State_Machines",
                "Collaborations", "Activity_Graphs", "Model_Management"), names(packages));

        List<String> listing = new ArrayList<>();
        List<String> withName = new ArrayList<>();
        for (MofClass c : uml.allOf(MofClass.class)) {
            List<String> attributes = new ArrayList<>();
            for (ModelElement e : c.getContents()) {
                if (e instanceof Attribute) {
                    attributes.add(e.getName());
                }
            }
            listing.add(c.getQualifiedName() + " " + attributes + " < " + names(c.getSupertypes()));
            if (attributes.contains("name")) {
                withName.add(c.getName());
            }
        }
        assertEquals(120, listing.size());
        assertTrue(listing.contains("Core::ModelElement [name, visibility, isSpecification] < [Element]"), listing.toString());
        assertEquals(List.of("ModelElement"), withName);
        assertEquals(122, uml.allOf(Association.class).size());
        assertEquals(75, uml.allOf(Attribute.class).size());

        MofClass attribute = (MofClass) uml.resolve("Core::Attribute").orElseThrow();
        assertEquals(List.of("StructuralFeature", "Feature", "ModelElement", "Element"), names(attribute.allSupertypes()));
        assertEquals(List.of(attribute), uml.find(MofClass.class, "name", "Attribute"));
        Attribute lower = (Attribute) uml.resolve("Data_Types::MultiplicityRange::lower").orElseThrow();
        assertEquals(Multiplicity.ONE, lower.getMultiplicity().orElseThrow());
        assertEquals("Integer", lower.getType().orElseThrow().getName());
    }

    // ---- (b) build a metamodel, save it, read it back ----

    /** Two packages, data types, classes with attributes, an association with references, an operation. */
    static MofPackage buildLibrary(Extent x) {
        MofPackage common = x.createPackage("Common", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        DataType string = x.createDataType("String", "", false, true, false, VisibilityKind.PUBLIC_VIS,
                x.createPrimitiveNode(TCKind.TK_STRING));
        DataType integer = x.createDataType("Integer", "", false, true, false, VisibilityKind.PUBLIC_VIS,
                x.createPrimitiveNode(TCKind.TK_LONG));
        common.getContents().addAll(List.of(string, integer));
        MofPackage library = x.createPackage("Library", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        library.getContents().add(common);
        MofClass item = x.createClass("Item", "", false, false, true, VisibilityKind.PUBLIC_VIS, false);
        MofClass book = x.createClass("Book", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass member = x.createClass("Member", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        library.getContents().addAll(List.of(item, book, member));
        book.getSupertypes().add(item);
        x.attribute("title").type(string).addTo(item);
        x.attribute("year").type(integer).multiplicity(Multiplicity.OPTIONAL).addTo(item);
        x.attribute("authors").type(string).multiplicity(Multiplicity.ONE_OR_MORE.ordered()).addTo(book);
        x.association("Loan")
                .end("borrower", member, Multiplicity.OPTIONAL)
                .end("loaned", item, Multiplicity.MANY, AggregationKind.NONE)
                .reference(book, "borrower", "borrower")
                .reference(member, "loans", "loaned")
                .addTo(library);
        MofException notAvailable = x.createException("NotAvailable", "", com.orvo.mof.ScopeKind.INSTANCE_LEVEL, VisibilityKind.PUBLIC_VIS);
        member.getContents().add(notAvailable);
        x.operation("borrow").parameter("item", item).parameter("days", integer).returns(integer)
                .raises(notAvailable).addTo(member);
        return library;
    }

    @Test
    void loadGivesTheWarningsOfTheRead() throws Exception {
        Fixtures.assumeExtension("ModelRepository_lastWarnings");
        Path file = dir.resolve("warned.xmi");
        Files.writeString(file, "<?xml version='1.0'?>\n"
                + "<XMI xmi.version='1.2' xmlns:Model='org.omg.xmi.namespace.Model'><XMI.content>\n"
                + "<Model:Package xmi.id='p' name='P'><Model:Namespace.contents>`\n"
                + "<Model:PrimitiveType xmi.id='r' name='Real'/></Model:Namespace.contents></Model:Package>\n"
                + "</XMI.content></XMI>\n");
        LoadResult read = Fixtures.freshExtent("warned").load(file);
        assertEquals(List.of("P"), names(read));
        assertEquals(List.of("3:62: text where only elements belong, read past: '`'",
                "4:1: PrimitiveType 'Real' read as double: a real of any precision held as a double"), read.warnings());
        assertEquals(List.of(), Fixtures.freshExtent("uml").load(Fixtures.umlMetamodel()).warnings());
    }

    @Test
    void buildSaveAndReadBackASmallMetamodel() throws Exception {
        Extent built = Fixtures.freshExtent("built");
        MofPackage library = buildLibrary(built);
        Path file = dir.resolve("library.xmi");
        built.save(library, file);

        Extent read = Fixtures.freshExtent("read");
        List<MofPackage> packages = read.load(file);
        assertEquals(List.of("Library"), names(packages));
        assertEquals(describe(built), describe(read));

        Association loan = (Association) read.resolve("Library::Loan").orElseThrow();
        AssociationEnd borrower = (AssociationEnd) loan.lookupElement("borrower").orElseThrow();
        assertEquals("loaned", borrower.otherEnd().orElseThrow().getName());
        Reference loans = (Reference) read.resolve("Library::Member::loans").orElseThrow();
        assertEquals(borrower.otherEnd(), loans.getReferencedEnd());
        assertEquals(Multiplicity.MANY, loans.getMultiplicity().orElseThrow());
        Operation borrow = (Operation) read.resolve("Library::Member::borrow").orElseThrow();
        assertEquals(List.of("NotAvailable"), names(borrow.getExceptions()));
        assertEquals(List.of("item", "days", "result"), names(borrow.findElementsByType(Parameter.class, false)));
    }

    /** Every element's qualified name with its class and the values that tell elements apart. */
    static Map<String, String> describe(Extent x) {
        Map<String, String> out = new TreeMap<>();
        for (ModelElement e : x.allOf(ModelElement.class)) {
            StringBuilder d = new StringBuilder(e.elementType().mofName());
            if (e instanceof com.orvo.mof.TypedElement) {
                ((com.orvo.mof.TypedElement) e).getType().ifPresent(t -> d.append(" : ").append(t.getQualifiedName()));
            }
            if (e instanceof com.orvo.mof.StructuralFeature) {
                d.append(" ").append(((com.orvo.mof.StructuralFeature) e).getMultiplicity().orElseThrow());
            }
            if (e instanceof GeneralizableElement) {
                d.append(" < ").append(names(((GeneralizableElement) e).getSupertypes()));
            }
            out.put(e.getQualifiedName(), d.toString());
        }
        return out;
    }

    // ---- (c) edit a loaded metamodel and save it ----

    @Test
    void editALoadedMetamodelAndSaveIt() throws Exception {
        Extent uml = Fixtures.freshExtent("edit");
        uml.load(Fixtures.umlMetamodel());
        MofClass attribute = (MofClass) uml.resolve("Core::Attribute").orElseThrow();
        attribute.setName("Property");
        MofPackage core = (MofPackage) uml.resolve("Core").orElseThrow();
        MofPackage dataTypes = (MofPackage) uml.resolve("Data_Types").orElseThrow();
        ModelElement moved = uml.resolve("Core::Comment").orElseThrow();
        dataTypes.getContents().add(moved);
        MofClass constraint = (MofClass) uml.resolve("Core::Constraint").orElseThrow();
        constraint.getSupertypes().remove(constraint.getSupertypes().get(0));
        boolean deletes = Fixtures.REPOSITORY.extensions().contains("ModelRepository_delete");
        if (deletes) {
            uml.resolve("Core::Stereotype").orElseThrow().delete();
        }
        Path file = dir.resolve("core.xmi");
        uml.save(core, file);
        assertTrue(Files.size(file) > 0);

        Extent back = Fixtures.freshExtent("edited");
        back.load(file);
        assertTrue(back.resolve("Core::Property").isPresent());
        assertFalse(back.resolve("Core::Attribute").isPresent());
        assertFalse(back.resolve("Core::Comment").isPresent());
        assertEquals(List.of(), ((MofClass) back.resolve("Core::Constraint").orElseThrow()).getSupertypes());
        assertEquals(!deletes, back.resolve("Core::Stereotype").isPresent());
    }

    static List<String> names(List<? extends ModelElement> elements) {
        List<String> out = new ArrayList<>();
        for (ModelElement e : elements) {
            out.add(e.getName());
        }
        return out;
    }
}
