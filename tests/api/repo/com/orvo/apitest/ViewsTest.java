package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.DependencyKind;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.VisibilityKind;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The live views: what they answer while the feature changes, reflective access, equality. */
class ViewsTest {
    @Test
    void aViewSeesChangesMadeElsewhereAndIteratorsRemove() {
        Extent x = Fixtures.freshExtent("views");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        List<ModelElement> contents = p.getContents();
        List<MofClass> made = new ArrayList<>();
        for (int i = 0; i < 5; i++) {
            MofClass c = x.createClass("C" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
            c.setContainer(p);
            made.add(c);
        }
        assertEquals(made, contents, "set from the other end, seen in the view");
        contents.remove(made.get(4));
        contents.add(1, made.get(4));
        assertEquals(List.of("C0", "C4", "C1", "C2", "C3"), TasksTest.names(contents));
        for (Iterator<ModelElement> it = contents.iterator(); it.hasNext();) {
            if (it.next().getName().compareTo("C2") < 0) {
                it.remove();
            }
        }
        assertEquals(List.of("C4", "C2", "C3"), TasksTest.names(contents));
        assertTrue(made.get(0).getContainer().isEmpty(), "removed at both ends");
        Iterator<ModelElement> shrinking = contents.iterator();
        shrinking.next();
        contents.clear();
        assertFalse(shrinking.hasNext() && shrinking.next() != null && shrinking.hasNext(),
                "an iterator over a shrunk view ends, without an exception");
    }

    @Test
    void iteratingWhileAnotherThreadChangesTheViewNeverThrows() throws Exception {
        Extent x = Fixtures.freshExtent("concurrent");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        List<MofClass> steady = new ArrayList<>();
        for (int i = 0; i < 50; i++) {
            MofClass c = x.createClass("S" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
            p.getContents().add(c);
            steady.add(c);
        }
        MofClass churn = x.createClass("churn", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        java.util.concurrent.atomic.AtomicBoolean stop = new java.util.concurrent.atomic.AtomicBoolean();
        Thread writer = new Thread(() -> {
            while (!stop.get()) {
                p.getContents().add(0, churn);
                p.getContents().remove(churn);
            }
        });
        writer.start();
        try {
            for (int round = 0; round < 300; round++) {
                List<ModelElement> seen = new ArrayList<>();
                for (ModelElement e : p.getContents()) {
                    seen.add(e);
                }
                seen.remove(churn);
                assertTrue(steady.containsAll(seen) && seen.size() >= steady.size() - 1,
                        "at most the element at the iterator's position is skipped");
            }
        } finally {
            stop.set(true);
            writer.join();
        }
    }

    @Test
    void queryResultsAreImmutableJavaLists() {
        Extent x = Fixtures.freshExtent("queries");
        TasksTest.buildLibrary(x);
        MofClass item = (MofClass) x.resolve("Library::Item").orElseThrow();
        MofClass book = (MofClass) x.resolve("Library::Book").orElseThrow();
        MofClass member = (MofClass) x.resolve("Library::Member").orElseThrow();
        assertEquals(List.of(item), book.findRequiredElements(java.util.Set.of(DependencyKind.SPECIALIZATION), false));
        assertTrue(book.findRequiredElements(java.util.Set.of(DependencyKind.ALL), true).contains(item));
        List<MofClass> union = Fixtures.REPOSITORY.union(MofClass.class, List.of(item, book), List.of(book, member));
        assertEquals(List.of(item, book, member), union);
        assertEquals(List.of(book), Fixtures.REPOSITORY.intersection(MofClass.class, List.of(item, book), List.of(member, book)));
        org.junit.jupiter.api.Assertions.assertThrows(UnsupportedOperationException.class, () -> union.add(item));
        assertEquals(List.of(item), x.find(MofClass.class, "isAbstract", true), "a flag, found through Class's own find");
        member.setVisibility(VisibilityKind.PRIVATE_VIS);
        assertEquals(List.of(member), x.find(MofClass.class, "visibility", VisibilityKind.PRIVATE_VIS.code()),
                "a code, found through GeneralizableElement's find and kept to classes");
    }

    @Test
    void wrappersCompareByHandleAndReflectiveAccessMatchesTheGetters() {
        Extent x = Fixtures.freshExtent("reflect");
        MofClass c = x.createClass("C", "note", false, true, false, VisibilityKind.PRIVATE_VIS, false);
        assertEquals(c, Fixtures.REPOSITORY.element(c.handle()));
        assertEquals(c.hashCode(), Fixtures.REPOSITORY.element(c.handle()).hashCode());
        assertEquals("note", c.get("annotation"));
        assertEquals(Boolean.TRUE, c.get("isLeaf"));
        assertEquals(VisibilityKind.PRIVATE_VIS, c.get("visibility"));
        c.set("name", "D");
        c.set("isAbstract", true);
        assertEquals("D", c.getName());
        assertTrue(c.isAbstract());
        assertEquals("Class", c.metaClass().name());
        assertTrue(c.metaClass().features().stream().anyMatch(f -> f.name().equals("supertypes")));
    }
}
