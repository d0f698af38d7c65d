package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.Attribute;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.VisibilityKind;
import java.nio.file.Path;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Stream;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestFactory;
import org.junit.jupiter.api.function.Executable;

/** delete, release and dropped extents. */
class LifetimeTest {
    @Test
    void deleteTakesTheContentsAndBothLinkEnds() {
        Fixtures.assumeExtension("ModelRepository_delete");
        Extent x = Fixtures.freshExtent("delete");
        MofPackage p = TasksTest.buildLibrary(x);
        MofClass item = (MofClass) x.resolve("Library::Item").orElseThrow();
        MofClass book = (MofClass) x.resolve("Library::Book").orElseThrow();
        Attribute title = (Attribute) item.lookupElement("title").orElseThrow();
        int elements = x.allOf(ModelElement.class).size();

        assertTrue(item.delete() >= 3, "Item with its two attributes (and the records they alone hold)");
        assertEquals(elements - 3, x.allOf(ModelElement.class).size());
        assertEquals(List.of(), book.getSupertypes(), "the other end of the generalization");
        assertTrue(p.lookupElement("Item").isEmpty(), "the container's contents");
        assertEquals(List.of(), x.find(MofClass.class, "name", "Item"), "the finds");
        assertTrue(x.findByName("title").isEmpty());
        RepositoryException gone = assertThrows(RepositoryException.class, title::getName);
        assertTrue(gone.getMessage().contains(Integer.toString(title.handle())), gone.getMessage());
        assertFalse(item.exists());
        assertEquals(0, item.delete(), "deleted twice: nothing more goes");
        MofClass again = x.createClass("Item", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        assertFalse(again.handle() == item.handle(), "a deleted handle is never issued again");
    }

    @Test
    void deletesNeedNoOrderAndWrappersSayWhetherTheyExist() {
        Fixtures.assumeExtension("ModelRepository_delete");
        Extent x = Fixtures.freshExtent("delete in any order");
        TasksTest.buildLibrary(x);
        MofClass item = x.resolve("Library::Item", MofClass.class).orElseThrow();
        MofClass book = x.resolve("Library::Book", MofClass.class).orElseThrow();
        Attribute title = (Attribute) item.lookupElement("title").orElseThrow();
        assertTrue(item.exists() && title.exists());

        // the class first, then one of its former contents
        int gone = 0;
        for (ModelElement e : List.of(item, title)) {
            gone += e.delete();
        }
        assertTrue(gone >= 3, "Item with its two attributes");
        assertFalse(item.exists());
        assertFalse(title.exists());
        assertTrue(book.exists());
        assertEquals(0, title.delete(), "gone already: nothing more goes");

        RepositoryException asked = assertThrows(RepositoryException.class, () -> Fixtures.REPOSITORY.element(item.handle()));
        assertTrue(asked.getMessage().contains("was deleted"), asked.getMessage());
        assertThrows(RepositoryException.class, () -> Fixtures.REPOSITORY.element(title.handle(), Attribute.class));
        assertTrue(x.resolve("Library::Item").isEmpty());
    }

    @Test
    void queriesReleaseTheirResults() {
        Fixtures.assumeExtension("ModelRepository_release");
        Extent x = Fixtures.freshExtent("release");
        TasksTest.buildLibrary(x);
        MofClass book = (MofClass) x.resolve("Library::Book").orElseThrow();
        int collection = com.orvo.Model.GeneralizableElement.xModelGeneralizableElement_allSupertypes(book.handle());
        Fixtures.REPOSITORY.release(collection);
        RepositoryException twice = assertThrows(RepositoryException.class, () -> Fixtures.REPOSITORY.release(collection));
        assertTrue(twice.getMessage().contains(Integer.toString(collection)), twice.getMessage());
        int live = com.orvo.Model.Namespace.xModelNamespace_get_contents(book.handle());
        assertThrows(RepositoryException.class, () -> Fixtures.REPOSITORY.release(live), "a feature's own collection");
        for (int i = 0; i < 10_000; i++) {
            assertEquals(1, book.allSupertypes().size());
        }
    }

    @Test
    void everyWriteAdvancesTheEpochAndReadsDoNot() {
        Fixtures.assumeExtension("ModelRepository_writeEpoch");
        Extent x = Fixtures.freshExtent("epoch");
        MofClass c = x.createClass("C", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        long before = Fixtures.REPOSITORY.writeEpoch();
        c.getName();
        assertEquals(before, Fixtures.REPOSITORY.writeEpoch());
        c.setName("D");
        assertTrue(Fixtures.REPOSITORY.writeEpoch() > before);
    }

    @Test
    void aDroppedExtentIsEmptyAndUnlisted() {
        Fixtures.assumeExtension("ModelRepository_dropExtent");
        Extent x = Fixtures.freshExtent("drop");
        MofPackage p = TasksTest.buildLibrary(x);
        assertTrue(Fixtures.REPOSITORY.extents().contains(x));
        int elements = x.allOf(ModelElement.class).size();
        assertTrue(Fixtures.REPOSITORY.drop(x) >= elements, "the model elements and the records");
        assertFalse(Fixtures.REPOSITORY.extents().contains(x));
        assertEquals(List.of(), Fixtures.REPOSITORY.extent(x.id()).allOf(ModelElement.class),
                "the number, wrapped afresh, holds nothing");
        assertThrows(RepositoryException.class, p::getName);
    }

    @TestFactory
    Stream<DynamicTest> aDroppedExtentRaisesOnEveryUse() {
        Fixtures.assumeExtension("ModelRepository_dropExtent");
        Extent x = Fixtures.freshExtent("dropped");
        MofPackage p = TasksTest.buildLibrary(x);
        Fixtures.REPOSITORY.drop(x);
        Map<String, Executable> uses = new LinkedHashMap<>();
        uses.put("create", () -> x.create(MofClass.class));
        uses.put("a typed creator", () -> x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS));
        uses.put("allOf", () -> x.allOf(ModelElement.class));
        uses.put("find", () -> x.find(MofClass.class, "name", "Item"));
        uses.put("findByName", () -> x.findByName("Item"));
        uses.put("resolve", () -> x.resolve("Library"));
        uses.put("packages", x::packages);
        uses.put("load", () -> x.load(Path.of("nowhere.xmi")));
        uses.put("save", () -> x.save(p, Path.of("nowhere.xmi")));
        uses.put("verify", x::verify);
        uses.put("a builder", () -> x.attribute("a"));
        uses.put("a second drop", () -> Fixtures.REPOSITORY.drop(x));
        return uses.entrySet().stream().map(use -> DynamicTest.dynamicTest(use.getKey(), () -> {
            IllegalStateException e = assertThrows(IllegalStateException.class, use.getValue());
            assertTrue(e.getMessage().contains("'" + x.name() + "' was dropped"), e.getMessage());
            assertTrue(x.isDropped());
            assertFalse(Fixtures.REPOSITORY.extents().contains(x));
            assertTrue(Fixtures.REPOSITORY.extents().stream().noneMatch(e2 -> e2.id() == x.id()), "nothing was made in it");
        }));
    }
}
