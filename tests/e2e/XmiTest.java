package com.orvo.e2e;

import static com.orvo.e2e.Coll.walk;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.Model.Association;
import com.orvo.Model.AssociationEnd;
import com.orvo.Model.Attribute;
import com.orvo.Model.DataType;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.Import;
import com.orvo.Model.ModelElement;
import com.orvo.Model.Namespace;
import com.orvo.Model.Package;
import com.orvo.Model.Reference;
import com.orvo.Model.Tag;
import com.orvo.Model.TypedElement;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The UML 1.4 metamodel, written by another tool, read and walked through the native methods. */
class XmiTest {
    private static final String METAMODEL = System.getProperty("model.uml.xmi");
    private static final int EXTENT = 4001;

    private static int count(int found) {
        return walk(found, Coll.MODEL_ELEMENT).size();
    }

    @Test
    void theRealMetamodelReadsWithItsCountsAndWalks() throws Exception {
        int first = Package.xModelPackage_internalize(0, METAMODEL, EXTENT);
        assertTrue(first > 0, "internalize gives the first outermost element");
        assertEquals("UML", ModelElement.xModelModelElement_get_name(first));

        assertEquals(244, count(AssociationEnd.xModelAssociationEnd_find_all(EXTENT, false)));
        assertEquals(165, count(Reference.xModelReference_find_all(EXTENT, false)));
        assertEquals(122, count(Association.xModelAssociation_find_all(EXTENT, false)));
        assertEquals(120, count(com.orvo.Model.Class.xModelClass_find_all(EXTENT, false)));
        assertEquals(75, count(Attribute.xModelAttribute_find_all(EXTENT, false)));
        assertEquals(38, count(Tag.xModelTag_find_all(EXTENT, false)));
        assertEquals(26, count(Import.xModelImport_find_all(EXTENT, false)));
        assertEquals(15, count(DataType.xModelDataType_find_all(EXTENT, false)));
        assertEquals(814, count(ModelElement.xModelModelElement_find_all(EXTENT, true)));

        List<String> outermost = new ArrayList<>();
        int dataTypes = 0;
        for (int p : walk(Package.xModelPackage_find_all(EXTENT, false), Coll.MODEL_ELEMENT)) {
            if (ModelElement.xModelModelElement_isNull_container(p)) {
                outermost.add(ModelElement.xModelModelElement_get_name(p));
                dataTypes = outermost.get(outermost.size() - 1).equals("Data_Types") ? p : dataTypes;
            }
        }
        assertEquals(List.of("UML", "Data_Types", "Core", "Common_Behavior", "Use_Cases", "State_Machines",
                "Collaborations", "Activity_Graphs", "Model_Management"), outermost);

        // Qualified names resolve from the outermost package, and links lead where they should.
        int lower = Namespace.xModelNamespace_resolveQualifiedName(dataTypes, "MultiplicityRange::lower");
        assertEquals("Data_Types::MultiplicityRange::lower", ModelElement.xModelModelElement_get_qualifiedName(lower));
        int type = TypedElement.xModelTypedElement_get_type(lower);
        assertTrue(type > 0, "lower has a type");
        assertEquals("Data_Types::Integer", ModelElement.xModelModelElement_get_qualifiedName(type));
        assertEquals(Namespace.xModelNamespace_resolveQualifiedName(dataTypes, "Multiplicity"),
                Namespace.xModelNamespace_lookupElement(dataTypes, "Multiplicity"));
        for (int r : walk(Reference.xModelReference_find_all(EXTENT, false), Coll.MODEL_ELEMENT)) {
            int referenced = Reference.xModelReference_get_referencedEnd(r);
            assertEquals(AssociationEnd.xModelAssociationEnd_otherEnd(referenced),
                    Reference.xModelReference_get_exposedEnd(r), "the exposed end is derived");
        }
        int classes = com.orvo.Model.Class.xModelClass_find_all(EXTENT, false);
        int withSupertypes = 0;
        for (int c : walk(classes, Coll.MODEL_ELEMENT)) {
            withSupertypes += GeneralizableElement.xModelGeneralizableElement_size_supertypes(c) > 0 ? 1 : 0;
        }
        assertTrue(withSupertypes > 100, "most classes specialize another");

        // Written back and read again, it has the same elements.
        Path copy = Files.createTempFile("uml-metamodel", ".xmi");
        try {
            assertEquals(814, Package.xModelPackage_externalize(first, copy.toString()));
            int again = Package.xModelPackage_internalize(0, copy.toString(), EXTENT + 1);
            assertTrue(again > 0);
            assertEquals(814, count(ModelElement.xModelModelElement_find_all(EXTENT + 1, true)));
        } finally {
            new File(copy.toString()).delete();
        }
    }

    @Test
    void aFileThatCannotBeReadChangesNothing() {
        int before = count(ModelElement.xModelModelElement_find_all(EXTENT + 2, true));
        assertEquals(-2, Package.xModelPackage_internalize(0, METAMODEL + ".missing", EXTENT + 2));
        assertEquals(-1, Package.xModelPackage_internalize(0, null, EXTENT + 2));
        assertEquals(before, count(ModelElement.xModelModelElement_find_all(EXTENT + 2, true)));
    }
}
