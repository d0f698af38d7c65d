package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.DependencyKind;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.VisibilityKind;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.ConcurrentModificationException;
import java.util.Iterator;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestFactory;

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
                "an iterator over a view emptied under it ends, without an exception");
    }

    @Test
    void anIteratorFailsFastWhenItsOwnThreadShiftsTheView() {
        Extent x = Fixtures.freshExtent("fail-fast");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        for (int i = 0; i < 4; i++) {
            p.getContents().add(x.createClass("C" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false));
        }
        List<ModelElement> contents = p.getContents();
        for (ModelElement e : contents) {
            e.setName(e.getName() + "x");  // writes that move nothing
        }
        assertEquals(List.of("C0x", "C1x", "C2x", "C3x"), TasksTest.names(contents));
        assertThrows(ConcurrentModificationException.class, () -> {
            for (ModelElement e : contents) {
                contents.remove(e);  // would skip every other element
            }
        });
        assertThrows(ConcurrentModificationException.class, () -> {
            for (ModelElement e : contents) {
                contents.add(0, x.createClass("new", "", false, false, false, VisibilityKind.PUBLIC_VIS, false));
            }
        }, "an element added before the position would be seen again");
    }

    /** A package P holding C3 C1 C4 C0 C2, and Sub with the supertype Sup. */
    static final class Lists {
        final Extent x = Fixtures.freshExtent("lists");
        final MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        final MofClass sub = x.createClass("Sub", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        final MofClass sup = x.createClass("Sup", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        final MofClass loose = x.createClass("Loose", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);

        Lists() {
            for (int i : new int[] {3, 1, 4, 0, 2}) {
                p.getContents().add(x.createClass("C" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false));
            }
            sub.getSupertypes().add(sup);
        }
    }

    private record Refused(String name, Class<? extends Throwable> raises, java.util.function.Consumer<Lists> step) {}

    private static final List<Refused> REFUSED = List.of(
            new Refused("set to an element held at another index", IllegalArgumentException.class,
                    l -> l.p.getContents().set(0, l.p.getContents().get(1))),
            new Refused("set making a generalization cycle", RepositoryException.class,
                    l -> l.sub.getSupertypes().set(0, l.sub)),
            new Refused("set making a containment cycle", RepositoryException.class,
                    l -> l.p.getContents().set(2, l.p)),
            new Refused("set to null", NullPointerException.class, l -> l.p.getContents().set(0, null)),
            new Refused("add of null", NullPointerException.class, l -> l.p.getContents().add(null)),
            new Refused("Collections.swap", IllegalArgumentException.class, l -> Collections.swap(l.p.getContents(), 0, 4)),
            new Refused("Collections.reverse", IllegalArgumentException.class, l -> Collections.reverse(l.p.getContents())),
            new Refused("sort by a comparator that throws", IllegalStateException.class,
                    l -> l.p.getContents().sort((a, b) -> {
                        throw new IllegalStateException("no order");
                    })),
            new Refused("replaceAll answering a repeat", IllegalArgumentException.class,
                    l -> l.p.getContents().replaceAll(e -> l.loose)),
            new Refused("replaceAll with a containment cycle at the end", RepositoryException.class,
                    l -> l.p.getContents().replaceAll(e -> e.getName().equals("C2") ? l.p
                            : e.getName().equals("C3") ? l.loose : e)));

    @TestFactory
    Stream<DynamicTest> aRefusedListChangeChangesNothing() {
        return REFUSED.stream().map(r -> DynamicTest.dynamicTest(r.name(), () -> {
            Lists l = new Lists();
            List<ModelElement> contents = List.copyOf(l.p.getContents());
            assertThrows(r.raises(), () -> r.step().accept(l));
            assertEquals(contents, l.p.getContents());
            assertEquals(List.of(l.sup), l.sub.getSupertypes());
            for (ModelElement e : contents) {
                assertEquals(l.p, e.getContainer().orElseThrow());
            }
            assertTrue(l.loose.getContainer().isEmpty());
        }));
    }

    @Test
    void setSortAndReplaceAllWorkOnALiveList() {
        Lists l = new Lists();
        List<ModelElement> contents = l.p.getContents();
        contents.sort(Comparator.comparing(ModelElement::getName));
        assertEquals(List.of("C0", "C1", "C2", "C3", "C4"), TasksTest.names(contents));
        contents.sort(Comparator.comparing(ModelElement::getName));
        assertEquals(List.of("C0", "C1", "C2", "C3", "C4"), TasksTest.names(contents), "sorted again: no change");
        ModelElement c2 = contents.get(2);
        assertEquals(c2, contents.set(2, l.loose));
        assertEquals(List.of("C0", "C1", "Loose", "C3", "C4"), TasksTest.names(contents));
        assertTrue(c2.getContainer().isEmpty(), "the old element is out at both ends");
        assertEquals(l.p, l.loose.getContainer().orElseThrow());
        contents.replaceAll(e -> e.equals(l.loose) ? c2 : e);
        assertEquals(List.of("C0", "C1", "C2", "C3", "C4"), TasksTest.names(contents));
        assertTrue(l.loose.getContainer().isEmpty());
        MofClass other = l.x.createClass("Other", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        l.sub.getSupertypes().add(other);
        l.sub.getSupertypes().sort(Comparator.comparing(ModelElement::getName));
        assertEquals(List.of(other, l.sup), l.sub.getSupertypes());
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

    @Test
    void aTextListSetsSoundlyToo() {
        Extent x = Fixtures.freshExtent("labels");
        List<String> labels = x.createEnumNode("IDL:Color:1.0", "Color").getMembers();
        labels.addAll(List.of("red", "green", "blue"));
        assertThrows(IllegalArgumentException.class, () -> labels.set(0, "green"), "a repeat");
        assertThrows(NullPointerException.class, () -> labels.set(0, null));
        assertThrows(IllegalArgumentException.class, () -> labels.sort(Comparator.naturalOrder()),
                "sorting goes through a repeat");
        assertEquals(List.of("red", "green", "blue"), labels);
        assertEquals("green", labels.set(1, "yellow"));
        assertEquals(List.of("red", "yellow", "blue"), labels);
    }

    @Test
    void wrappersPrintTheirTypeNameAndHandle() {
        Extent x = Fixtures.freshExtent("print");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        MofClass c = x.createClass("C", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        p.getContents().add(c);
        assertEquals("MofClass P::C (#" + c.handle() + ")", c.toString());
        assertEquals("MofPackage P (#" + p.handle() + ")", p.toString());
        MofClass unnamed = x.create(MofClass.class);
        assertEquals("MofClass #" + unnamed.handle(), unnamed.toString());
        var m = x.createMultiplicityType(0, 1, false, false);
        assertEquals("MultiplicityType #" + m.handle(), m.toString());
        c.setName("D");
        assertEquals("MofClass P::D (#" + c.handle() + ")", c.toString(), "nothing stale kept");
        Fixtures.assumeExtension("ModelRepository_delete");
        p.delete();
        assertEquals("MofClass #" + c.handle() + " (deleted)", c.toString());
    }
}
