package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.Extent;
import com.orvo.mof.Format;
import com.orvo.mof.LoadResult;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.XmiException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Ecore files through the API: the format chosen by content and name, or given, and what is refused. */
class EcoreTest {
    @TempDir
    Path dir;

    private static List<String> names(List<MofPackage> packages) {
        List<String> out = new ArrayList<>();
        packages.forEach(p -> out.add(p.getName()));
        return out;
    }

    @Test
    void aMetamodelSavedAsEcoreLoadsBackByItsContent() throws Exception {
        Fixtures.assumeExtension("ModelRepository_writeEcore");
        Extent uml = Fixtures.freshExtent("uml");
        List<MofPackage> packages = uml.load(Fixtures.umlMetamodel());
        Path ecore = dir.resolve("uml.ecore");
        uml.save(packages.get(0), ecore);
        assertTrue(Files.readString(ecore).contains("xsi:type=\"ecore:EClass\" name=\"Attribute\""));
        // The same bytes under a name that says nothing: the content decides.
        Path plain = dir.resolve("uml.model");
        Files.copy(ecore, plain);
        Extent back = Fixtures.freshExtent("back");
        List<String> written = names(back.load(plain));
        // The package saved, and the outermost packages its links reach.
        assertEquals(new java.util.TreeSet<>(names(packages)), new java.util.TreeSet<>(written));
        assertEquals(uml.allOf(MofClass.class).size(), back.allOf(MofClass.class).size());
        assertTrue(back.resolve("Core::Attribute").isPresent());
        assertEquals(List.of(), back.load(ecore).warnings());
    }

    @Test
    void theFormatGivenWins() throws Exception {
        Fixtures.assumeExtension("ModelRepository_writeEcore");
        Extent uml = Fixtures.freshExtent("given");
        List<MofPackage> packages = uml.load(Fixtures.umlMetamodel());
        Path file = dir.resolve("uml.xmi");
        uml.save(packages.get(1), file, Format.ECORE);
        assertTrue(Files.readString(file).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<"));
        XmiException wrong = assertThrows(XmiException.class, () -> Fixtures.freshExtent("wrong").load(file, Format.XMI));
        assertTrue(wrong.reason().contains("XMI"), wrong.reason());
        assertEquals(names(packages.subList(1, 2)), names(Fixtures.freshExtent("right").load(file, Format.ECORE)));
    }

    @Test
    void anEcoreDataTypeWithoutInstanceClassIsAWarning() throws Exception {
        Fixtures.assumeExtension("ModelRepository_readEcore");
        Path file = dir.resolve("family.ecore");
        Files.writeString(file, "<ecore:EPackage xmlns:ecore='http://www.eclipse.org/emf/2002/Ecore'"
                + " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' name='Family'>"
                + "<eClassifiers xsi:type='ecore:EDataType' name='String'/></ecore:EPackage>");
        LoadResult read = Fixtures.freshExtent("family").load(file);
        assertEquals(List.of("Family"), names(read));
        assertEquals(1, read.warnings().size());
        assertTrue(read.warnings().get(0).startsWith("1:"), read.warnings().get(0));
        assertTrue(read.warnings().get(0).contains("EDataType 'String' has no instance class"));
    }

    /** A file neither XMI 1.x nor Ecore: the reason says what it is, and what is accepted. */
    @Test
    void aFileOfNeitherFormatIsRefusedWithWhatItIs() throws Exception {
        String[][] cases = {
            {"<?xml version='1.0'?>\n<!-- a note -->\n<foo a='1'/>", "an XML document whose root is <foo>"},
            {"<xmi:XMI xmlns:xmi='http://www.omg.org/XMI' xmlns:uml='http://www.eclipse.org/uml2/5.0.0/UML'/>",
                "an XMI 2 document of namespace http://www.eclipse.org/uml2/5.0.0/UML"},
            {"just text", "not an XML document"},
        };
        for (String[] c : cases) {
            Path file = dir.resolve("case.ecore");
            Files.writeString(file, c[0], StandardCharsets.UTF_8);
            XmiException e = assertThrows(XmiException.class, () -> Fixtures.freshExtent("neither").load(file));
            assertTrue(e.reason().contains(c[1]) && e.reason().contains("accepted: XMI 1.x"), e.reason());
            assertEquals(-6, e.code());
        }
    }
}
