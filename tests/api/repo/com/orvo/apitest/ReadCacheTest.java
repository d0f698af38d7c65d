package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.orvo.mof.Attribute;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.ScopeKind;
import com.orvo.mof.VisibilityKind;
import java.util.ArrayList;
import java.util.Iterator;
import java.util.List;
import java.util.Optional;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLongArray;
import java.util.function.Supplier;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The read cache: every kind of write, through the API or the raw natives,
 * shows at the next read; readers on many threads never see a value older
 * than a write that was over before their read began.
 */
class ReadCacheTest {
    @BeforeEach
    void needsTheEpoch() {
        Fixtures.assumeExtension("ModelRepository_writeEpoch");
        Fixtures.REPOSITORY.setCaching(true);
    }

    @AfterEach
    void cachingBackOn() {
        Fixtures.REPOSITORY.setCaching(true);
    }

    /** A read, then a write, then the same read: the cached answer before, the new one after. */
    private record Case(String name, Supplier<Object> read, Runnable write, Object before, Object after) {}

    @Test
    void everyKindOfWriteShowsAtTheNextRead() {
        Extent x = Fixtures.freshExtent("cache");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        MofClass c = x.createClass("C", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass d = x.createClass("D", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        Attribute a = x.createAttribute("a", "", ScopeKind.INSTANCE_LEVEL, VisibilityKind.PUBLIC_VIS, Multiplicity.ONE, true, false);
        a.setType(c);
        String longText = "x".repeat(10_000);
        List<Case> cases = List.of(
                new Case("text set through the API", c::getName, () -> c.setName("C2"), "C", "C2"),
                new Case("text set through the raw natives", c::getName,
                        () -> com.orvo.Model.ModelElement.xModelModelElement_set_name(c.handle(), "C3"), "C2", "C3"),
                new Case("a long text, not kept, still right", c::getAnnotation,
                        () -> c.setAnnotation(longText), "", longText),
                new Case("a derived text after its container changed", c::getQualifiedName,
                        () -> c.setContainer(p), "C3", "P::C3"),
                new Case("flag", c::isAbstract, () -> c.setAbstract(true), false, true),
                new Case("code read as an enum", c::getVisibility,
                        () -> c.setVisibility(VisibilityKind.PRIVATE_VIS), VisibilityKind.PUBLIC_VIS, VisibilityKind.PRIVATE_VIS),
                new Case("reference", a::getType, () -> a.setType(d), Optional.of(c), Optional.of(d)),
                new Case("reference cleared", a::getType, a::clearType, Optional.of(d), Optional.empty()),
                new Case("multiplicity rewritten in its record", a::getMultiplicity,
                        () -> a.setMultiplicity(Multiplicity.MANY), Optional.of(Multiplicity.ONE), Optional.of(Multiplicity.MANY)),
                new Case("a write to another element", c::getName, () -> d.setName("D2"), "C3", "C3"),
                new Case("view size after a link from the other end", () -> p.getContents().size(),
                        () -> d.setContainer(p), 1, 2),
                new Case("view walk after a removal", () -> TasksTest.names(p.getContents()),
                        () -> p.getContents().remove(c), List.of("C3", "D2"), List.of("D2")),
                new Case("view get(i) after an insertion", () -> p.getContents().get(0),
                        () -> p.getContents().add(0, c), d, c));
        for (Case k : cases) {
            assertEquals(k.before(), k.read().get(), k.name() + ": before");
            assertEquals(k.before(), k.read().get(), k.name() + ": before, again (from the cache)");
            long epoch = Fixtures.REPOSITORY.writeEpoch();
            k.write().run();
            assertEquals(k.after(), k.read().get(), k.name() + ": after");
            assertEquals(k.after(), k.read().get(), k.name() + ": after, again");
            if (!k.before().equals(k.after())) {
                assertNotEquals(epoch, Fixtures.REPOSITORY.writeEpoch(), k.name() + ": the write advanced the epoch");
            }
        }
        d.delete();
        assertThrows(RepositoryException.class, d::getName, "a deleted element's cached name is not answered");
    }

    /**
     * Kept answers of queries (lookups by name, allSupertypes): every write
     * that changes what they answer shows at the next query, even one to an
     * element other than the one asked (a content renamed, a supertype's
     * supertype added), while a write elsewhere leaves the kept answer.
     */
    @Test
    void keptQueriesFollowEveryWriteTheyDependOn() {
        Extent x = Fixtures.freshExtent("queries");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        MofClass a = x.createClass("A", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass b = x.createClass("B", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass c = x.createClass("C", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass top = x.createClass("Top", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass elsewhere = x.createClass("Elsewhere", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        Attribute inB = x.createAttribute("inB", "", ScopeKind.INSTANCE_LEVEL, VisibilityKind.PUBLIC_VIS, Multiplicity.ONE, true, false);
        a.setContainer(p);
        c.getSupertypes().add(b);
        inB.setContainer(b);
        List<Case> cases = List.of(
                new Case("a lookup after a content was renamed to the name", () -> p.lookupElement("X"),
                        () -> a.setName("X"), Optional.empty(), Optional.of(a)),
                new Case("a lookup after the found content was renamed away", () -> p.lookupElement("X"),
                        () -> a.setName("A"), Optional.of(a), Optional.empty()),
                new Case("a lookup after a content was added", () -> p.lookupElement("B"),
                        () -> b.setContainer(p), Optional.empty(), Optional.of(b)),
                new Case("a lookup after a write elsewhere", () -> p.lookupElement("B"),
                        () -> elsewhere.setName("E2"), Optional.of(b), Optional.of(b)),
                new Case("allSupertypes after a supertype's supertype was added", c::allSupertypes,
                        () -> b.getSupertypes().add(top), List.of(b), List.of(b, top)),
                new Case("allSupertypes after a write elsewhere", c::allSupertypes,
                        () -> elsewhere.setName("E3"), List.of(b, top), List.of(b, top)),
                new Case("an extended lookup after a supertype's content was renamed", () -> c.lookupElementExtended("y"),
                        () -> inB.setName("y"), Optional.empty(), Optional.of(inB)),
                new Case("an extended lookup after the supertype was removed", () -> c.lookupElementExtended("y"),
                        () -> c.getSupertypes().remove(b), Optional.of(inB), Optional.empty()));
        for (Case k : cases) {
            assertEquals(k.before(), k.read().get(), k.name() + ": before");
            assertEquals(k.before(), k.read().get(), k.name() + ": before, again (from the cache)");
            k.write().run();
            assertEquals(k.after(), k.read().get(), k.name() + ": after");
            assertEquals(k.after(), k.read().get(), k.name() + ": after, again");
        }
        // Asked often, a namespace answers from a map of its contents by name: of two of
        // one name the lowest handle, as the repository answers; a rename shows at once.
        MofClass twin = x.createClass("B", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        twin.setContainer(p);
        for (int i = 0; i < 20; i++) {
            assertEquals(Optional.of(b), p.lookupElement("B"), "the lowest handle of two named B, lookup " + i);
            assertEquals(Optional.empty(), p.lookupElement("nothing"), "a name none bears, lookup " + i);
        }
        b.setName("B1");
        assertEquals(Optional.of(twin), p.lookupElement("B"), "after the rename of the first B");
        assertEquals(Optional.of(b), p.lookupElement("B1"));
    }

    /**
     * A hit answers the String it kept; a read from the repository makes a
     * new one. A write to one element leaves another's values and views
     * answered from the cache (its write stamp is older than what was kept),
     * while a derived value goes stale with a write to any element.
     */
    @Test
    void aWriteToOneElementLeavesTheOthersCached() {
        Fixtures.assumeExtension("ModelRepository_writeStamps");
        Extent x = Fixtures.freshExtent("stamps");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        MofClass a = x.createClass("A", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        MofClass b = x.createClass("B", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        b.setContainer(p);
        String name = b.getName();
        assertSame(name, b.getName(), "a hit");
        assertEquals(List.of("B"), TasksTest.names(p.getContents()), "the walk that leaves a snapshot");
        ModelElement first = p.getContents().get(0);
        assertEquals("P::B", b.getQualifiedName());

        a.setName("A2");
        assertSame(name, b.getName(), "B's name answered from the cache after a write to A");
        assertSame(first, p.getContents().get(0), "P's snapshot answered after a write to A");
        assertEquals(1, p.getContents().size());

        p.setName("Q");
        assertSame(name, b.getName(), "B's name answered from the cache after a rename of its container");
        assertEquals("Q::B", b.getQualifiedName(), "a derived value goes stale with a write to another element");

        a.setContainer(p);
        assertEquals(List.of("B", "A2"), TasksTest.names(p.getContents()), "a link from the other end stales P's views");
        assertEquals(2, p.getContents().size());
        b.setName("B2");
        assertEquals("B2", b.getName());
        assertEquals("Q::B2", b.getQualifiedName());
        a.delete();
        assertEquals(List.of("B2"), TasksTest.names(p.getContents()), "a delete stales its container's views");
        assertThrows(RepositoryException.class, a::getName, "a deleted element's cached name is not answered");
    }

    @Test
    void anIteratorOverASnapshotContinuesLiveAfterAWrite() {
        Extent x = Fixtures.freshExtent("snapshot");
        MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        for (int i = 0; i < 4; i++) {
            p.getContents().add(x.createClass("C" + i, "", false, false, false, VisibilityKind.PUBLIC_VIS, false));
        }
        assertEquals(List.of("C0", "C1", "C2", "C3"), TasksTest.names(p.getContents()), "the walk that leaves a snapshot");
        Iterator<ModelElement> it = p.getContents().iterator();
        assertEquals("C0", it.next().getName());
        it.remove();
        assertEquals("C1", it.next().getName(), "after a removal through the iterator");
        p.getContents().remove(2);
        assertEquals("C2", it.next().getName(), "the removal elsewhere seen at the same position");
        assertFalse(it.hasNext());
        assertEquals(List.of("C1", "C2"), TasksTest.names(p.getContents()));
    }

    @Test
    void theSwitchTurnsCachingOffAndOnWithTheSameAnswers() {
        Extent x = Fixtures.freshExtent("switch");
        MofClass c = x.createClass("C", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        assertTrue(Fixtures.REPOSITORY.isCaching());
        assertEquals("C", c.getName());
        Fixtures.REPOSITORY.setCaching(false);
        assertFalse(Fixtures.REPOSITORY.isCaching());
        c.setName("uncached");
        assertEquals("uncached", c.getName());
        Fixtures.REPOSITORY.setCaching(true);
        assertEquals("uncached", c.getName());
        c.setName("cached");
        assertEquals("cached", c.getName());
    }

    /**
     * One writer renames a few elements in turn, noting in a ledger, per
     * element, the number of each name before the write starts and after it
     * is over. Readers on other threads note the finished number before each
     * read and the started number after it: the name read must lie between.
     */
    @Test
    void readersOnManyThreadsNeverSeeANameOlderThanAFinishedWrite() throws Exception {
        Extent x = Fixtures.freshExtent("ledger");
        int elements = 2;
        MofClass[] classes = new MofClass[elements];
        for (int i = 0; i < elements; i++) {
            classes[i] = x.createClass("e" + i + "-0", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        }
        MofClass unrelated = x.createClass("unrelated", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        AtomicLongArray started = new AtomicLongArray(elements);
        AtomicLongArray finished = new AtomicLongArray(elements);
        AtomicBoolean done = new AtomicBoolean();
        ConcurrentLinkedQueue<String> faults = new ConcurrentLinkedQueue<>();
        long deadline = System.nanoTime() + 10_000_000_000L;  // ends the run early on a slow machine; asserts nothing

        Thread writer = new Thread(() -> {
            try {
                for (long n = 1; n <= 100_000 && System.nanoTime() < deadline; n++) {
                    int k = (int) (n % elements);
                    long number = started.get(k) + 1;
                    started.set(k, number);
                    classes[k].setName("e" + k + "-" + number);
                    finished.set(k, number);
                    if (n % 16 == 0) {
                        unrelated.setAbstract(n % 32 == 0);  // writes elsewhere make entries stale too
                    }
                }
            } catch (RuntimeException e) {
                faults.add("writer: " + e);
            } finally {
                done.set(true);
            }
        });
        List<Thread> readers = new ArrayList<>();
        for (int r = 0; r < 4; r++) {
            int seed = r;
            readers.add(new Thread(() -> {
                long reads = 0;
                while ((!done.get() || reads < 1_000) && faults.size() < 10) {
                    int k = (int) ((reads++ * 7 + seed) % elements);
                    long floor = finished.get(k);
                    String name = classes[k].getName();
                    long ceiling = started.get(k);
                    String prefix = "e" + k + "-";
                    if (!name.startsWith(prefix)) {
                        faults.add("element " + k + " read as '" + name + "'");
                        continue;
                    }
                    long number = Long.parseLong(name.substring(prefix.length()));
                    if (number < floor || number > ceiling) {
                        faults.add("element " + k + ": read " + number + ", written " + floor + " to " + ceiling);
                    }
                }
            }));
        }
        readers.forEach(Thread::start);
        writer.start();
        writer.join();
        for (Thread t : readers) {
            t.join();
        }
        if (!faults.isEmpty()) {
            fail(String.join("\n", faults));
        }
        for (int k = 0; k < elements; k++) {
            assertEquals("e" + k + "-" + finished.get(k), classes[k].getName(), "the last name of element " + k);
        }
    }
}
