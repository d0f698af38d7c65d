package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.Attribute;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.ScopeKind;
import com.orvo.mof.ElementType;
import com.orvo.mof.VisibilityKind;
import com.orvo.mof.XmiException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;

/** Ordinary mistakes, each raising with its reason, and nothing changed by them. */
class MistakesTest {
    @TempDir
    static Path dir;

    /** A class Book with an attribute title, a package P holding Book, a second class Other. */
    static final class Model {
        final Extent x = Fixtures.freshExtent("mistakes");
        final MofPackage p = x.createPackage("P", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        final MofClass book = x.createClass("Book", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        final MofClass other = x.createClass("Other", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        final Attribute title = x.attribute("title").type(book).addTo(book);

        Model() {
            p.getContents().addAll(List.of(book, other));
        }
    }

    static final String DANGLING = "<?xml version='1.0'?>\n"
            + "<XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'>\n"
            + "<XMI.content>\n"
            + "<Model:Package xmi.id='a0' name='P'>\n"
            + "  <Model:GeneralizableElement.supertypes><Model:Package xmi.idref='nowhere'/>"
            + "</Model:GeneralizableElement.supertypes>\n"
            + "</Model:Package>\n</XMI.content>\n</XMI>\n";

    private record Mistake(String name, boolean needsCount, Class<? extends Throwable> raises, String reason,
            Step step) {}

    private interface Step {
        void run(Model m) throws Exception;
    }

    private static Mistake mistake(String name, String reason, Step step) {
        return new Mistake(name, true, RepositoryException.class, reason, step);
    }

    private static final List<Mistake> MISTAKES = List.of(
            new Mistake("a misspelt feature name in a find", false, RepositoryException.class,
                    "cannot find Class elements by 'nmae': Class has no attribute 'nmae'; its attributes are name, ",
                    m -> m.x.find(MofClass.class, "nmae", "Book")),
            new Mistake("a find by a feature of another kind", false, RepositoryException.class,
                    "isAbstract of GeneralizableElement holds a Boolean",
                    m -> m.x.find(MofClass.class, "isAbstract", "yes")),
            mistake("the same supertype twice", "ModelGeneralizableElement_add_supertypes", m -> {
                m.book.getSupertypes().add(m.other);
                m.book.getSupertypes().add(m.other);
            }),
            mistake("a supertype of another kind", "ModelGeneralizableElement_add_supertypes",
                    m -> m.book.getSupertypes().add(m.p)),
            mistake("a generalization cycle", "ModelGeneralizableElement_add_supertypes", m -> {
                m.book.getSupertypes().add(m.other);
                m.other.getSupertypes().add(m.book);
            }),
            mistake("a containment cycle", "ModelNamespace_add_contents", m -> m.p.getContents().add(m.p)),
            mistake("a made-up handle", "handle 2000000000 names no element",
                    m -> Fixtures.REPOSITORY.element(2_000_000_000)),
            new Mistake("a handle of the wrong class", false, RepositoryException.class, "names P::Book::title, an Attribute, not a Class",
                    m -> Fixtures.REPOSITORY.element(m.title.handle(), MofClass.class)),
            new Mistake("set type to a non-Classifier by name", false, IllegalArgumentException.class,
                    "cannot set the type of P::Book::title: type of TypedElement takes a Classifier, not P::Book::title, an Attribute", m -> m.title.set("type", m.title)),
            new Mistake("a misspelt feature name by name", false, IllegalArgumentException.class,
                    "Attribute has no feature 'nmae'", m -> m.title.get("nmae")),
            new Mistake("an abstract class created", false, IllegalArgumentException.class, "abstract",
                    m -> m.x.create(ModelElement.class)),
            new Mistake("a wrong element type code", false, IllegalArgumentException.class, "code 99",
                    m -> ElementType.of(99)),
            new Mistake("a list index past the end", false, IndexOutOfBoundsException.class, "5",
                    m -> m.p.getContents().get(5)),
            new Mistake("adding to a read-only view", false, UnsupportedOperationException.class, "read-only",
                    m -> m.other.getSubtypes().add(m.book)),
            new Mistake("a bad XMI path", false, XmiException.class, "cannot open",
                    m -> m.x.load(dir.resolve("missing.xmi"))),
            new Mistake("saving into a folder", false, XmiException.class, "XMI_E_OPEN",
                    m -> m.x.save(m.p, dir)),
            new Mistake("an XMI file naming an unknown id", false, XmiException.class, "at 5:",
                    m -> m.x.load(write("dangling.xmi", DANGLING))),
            nullArgument("an extent named null", "name", m -> Fixtures.REPOSITORY.createExtent(null)),
            nullArgument("resolve of null", "qualifiedName", m -> m.x.resolve(null)),
            nullArgument("load of null", "file", m -> m.x.load(null)),
            nullArgument("save of a null package", "pkg", m -> m.x.save(null, dir.resolve("null.xmi"))),
            nullArgument("a find by a null text", "value", m -> m.x.find(MofClass.class, "name", (String) null)),
            nullArgument("a null added to a view", "element", m -> m.p.getContents().add(null)),
            nullArgument("a flag set to null by name", "isAbstract", m -> m.book.set("isAbstract", null)),
            nullArgument("a lookup of null", "name", m -> m.p.lookupElement(null)),
            nullArgument("a creation with a null literal", "visibility",
                    m -> m.x.createClass("C", "", false, false, false, null, false)),
            nullArgument("a creation with a null name", "name",
                    m -> m.x.createClass(null, "", false, false, false, VisibilityKind.PUBLIC_VIS, false)),
            nullArgument("a builder started with a null name", "name", m -> m.x.newClass(null)),
            nullArgument("a builder given a null value", "type", m -> m.x.newReference("r").type(null)),
            nullArgument("a typed resolve of null", "qualifiedName", m -> m.x.resolve(null, MofClass.class)),
            nullArgument("a resolve below a namespace of null", "qualifiedName", m -> m.p.resolveQualifiedName(null)));

    private static Mistake nullArgument(String name, String reason, Step step) {
        return new Mistake(name, false, NullPointerException.class, reason, step);
    }

    static Path write(String name, String text) throws Exception {
        return Files.writeString(dir.resolve(name), text);
    }

    @TestFactory
    Stream<DynamicTest> eachMistakeRaisesWithItsReason() {
        return MISTAKES.stream().map(mk -> DynamicTest.dynamicTest(mk.name(), () -> {
            if (mk.needsCount()) {
                Fixtures.assumeRejectionCount();
            }
            Model m = new Model();
            List<ModelElement> before = m.x.allOf(ModelElement.class);
            Executable step = () -> mk.step().run(m);
            Throwable t = assertThrows(mk.raises(), step);
            assertTrue(t.getMessage().contains(mk.reason()), () -> "reason: " + t.getMessage());
            assertEquals(before, m.x.allOf(ModelElement.class));
            assertEquals(List.of("title"), TasksTest.names(List.copyOf(m.book.getContents())));
        }));
    }

    /** A mistake and the whole message it raises, in a user's words: the elements, the feature, why, the function. */
    private record Message(String name, Step step, java.util.function.Function<Model, String> message) {}

    private static final List<Message> MESSAGES = List.of(
            new Message("a generalization cycle", m -> {
                m.book.getSupertypes().add(m.other);
                m.other.getSupertypes().add(m.book);
            }, m -> "cannot add P::Book to the supertypes of P::Other: it would make a generalization cycle"
                    + " (ModelGeneralizableElement_add_supertypes)"),
            new Message("the same supertype twice", m -> {
                m.book.getSupertypes().add(m.other);
                m.book.getSupertypes().add(m.other);
            }, m -> "cannot add P::Other to the supertypes of P::Book: it is among them already"
                    + " (ModelGeneralizableElement_add_supertypes)"),
            new Message("a supertype of another kind", m -> m.book.getSupertypes().add(m.p),
                    m -> "cannot add P to the supertypes of P::Book: it is a supertype of another kind"
                            + " (ModelGeneralizableElement_add_supertypes)"),
            new Message("a containment cycle", m -> m.p.getContents().add(m.p),
                    m -> "cannot add P to the contents of P: it would make a containment cycle (ModelNamespace_add_contents)"),
            new Message("a read of a deleted element", m -> {
                m.other.delete();
                m.other.getName();
            }, m -> "cannot read the name of the Class #" + m.other.handle() + ": it was deleted (ModelModelElement_get_name)"),
            new Message("a deleted element added", m -> {
                m.other.delete();
                m.p.getContents().add(m.other);
            }, m -> "cannot add the Class #" + m.other.handle() + " to the contents of P: it was deleted"
                    + " (ModelNamespace_add_contents)"),
            new Message("a deleted handle asked for", m -> {
                m.other.delete();
                Fixtures.REPOSITORY.element(m.other.handle());
            }, m -> "handle " + m.other.handle() + " names no element: the Class #" + m.other.handle() + " was deleted"),
            new Message("a handle of the wrong class", m -> Fixtures.REPOSITORY.element(m.title.handle(), MofClass.class),
                    m -> "handle " + m.title.handle() + " names P::Book::title, an Attribute, not a Class"),
            new Message("a misspelt feature in a find", m -> m.x.find(MofClass.class, "nmae", "Book"),
                    m -> "cannot find Class elements by 'nmae': Class has no attribute 'nmae'; its attributes are name,"
                            + " annotation, qualifiedName, isRoot, isLeaf, isAbstract, visibility, isSingleton"),
            new Message("a find by a reference", m -> m.x.find(MofClass.class, "contents", "Book"),
                    m -> "cannot find Class elements by 'contents': Class has no attribute 'contents' (it is a"
                            + " multi-valued feature); its attributes are name, annotation, qualifiedName, isRoot, isLeaf,"
                            + " isAbstract, visibility, isSingleton"),
            new Message("a find by a value of another kind", m -> m.x.find(MofClass.class, "isAbstract", "yes"),
                    m -> "cannot find Class elements by isAbstract with a String: isAbstract of GeneralizableElement holds"
                            + " a Boolean"),
            new Message("a typed resolve of another type", m -> m.x.resolve("P::Book::title", MofClass.class),
                    m -> "P::Book::title is an Attribute, not a Class"),
            new Message("an add to the read-only end of a link", m -> m.other.getSubtypes().add(m.book),
                    m -> "the subtypes of P::Other are read-only: change the supertypes of the element at the other end"),
            new Message("a repeat put into a list", m -> m.p.getContents().set(0, m.other), m -> "P::Other is among the contents of P already, which hold no repeats: sort them, or remove it first"
                    + " (Collections.swap and reverse go through a repeat)"),
            new Message("an element released as a collection", m -> Fixtures.REPOSITORY.release(m.title.handle()),
                    m -> "cannot release the collection #" + m.title.handle() + ": it is an object, not a collection"
                            + " (ModelRepository_release)"));

    @TestFactory
    Stream<DynamicTest> eachMistakeSaysWhichElementWhichFeatureAndWhy() {
        return MESSAGES.stream().map(mk -> DynamicTest.dynamicTest(mk.name(), () -> {
            Fixtures.assumeRejectionCount();
            Model m = new Model();
            Throwable t = assertThrows(RuntimeException.class, () -> mk.step().run(m));
            assertEquals(mk.message().apply(m), t.getMessage());
            if (t instanceof RepositoryException r && !r.repositoryReason().isEmpty()) {
                assertTrue(t.getMessage().endsWith("(" + r.repositoryReason().substring(0, r.repositoryReason().indexOf(':'))
                        + ")"), "the repository's function ends the message");
            }
        }));
    }

    /** Mistakes the API sees itself: raised before anything is written, so the write epoch stays. */
    private static final List<Mistake> CHECKED_FIRST = List.of(
            new Mistake("a reference naming no end of its association", false, IllegalStateException.class,
                    "names no end of A: nope", m -> m.x.association("A")
                            .end("a", m.book, Multiplicity.ONE).end("b", m.other, Multiplicity.MANY)
                            .reference(m.book, "r", "nope").addTo(m.p)),
            new Mistake("an association with one end", false, IllegalStateException.class, "has 1",
                    m -> m.x.association("A").end("a", m.book, Multiplicity.ONE).addTo(m.p)),
            new Mistake("an attribute added to null", false, NullPointerException.class, "owner",
                    m -> m.x.attribute("a").type(m.book).addTo(null)),
            new Mistake("an operation added to null", false, NullPointerException.class, "owner",
                    m -> m.x.operation("o").addTo(null)),
            new Mistake("a creation with a null literal", false, NullPointerException.class, "visibility",
                    m -> m.x.createAttribute("a", "", ScopeKind.INSTANCE_LEVEL, null, Multiplicity.ONE, true, false)));

    @TestFactory
    Stream<DynamicTest> javaSideChecksComeBeforeAnythingIsCreated() {
        return CHECKED_FIRST.stream().map(mk -> DynamicTest.dynamicTest(mk.name(), () -> {
            Fixtures.assumeExtension("ModelRepository_writeEpoch");
            Model m = new Model();
            long epoch = Fixtures.REPOSITORY.writeEpoch();
            Throwable t = assertThrows(mk.raises(), () -> mk.step().run(m));
            assertTrue(t.getMessage().contains(mk.reason()), () -> "reason: " + t.getMessage());
            assertEquals(epoch, Fixtures.REPOSITORY.writeEpoch(), "nothing was written");
        }));
    }

    @TestFactory
    Stream<DynamicTest> xmiFailuresCarryCodeAndPosition() {
        return Stream.of(
                DynamicTest.dynamicTest("dangling reference", () -> {
                    Extent x = Fixtures.freshExtent("xmi");
                    XmiException e = assertThrows(XmiException.class, () -> x.load(write("d.xmi", DANGLING)));
                    assertEquals(-8, e.code());
                    assertEquals("XMI_E_DANGLING", e.codeName());
                    assertEquals(5, e.line().orElseThrow());
                    assertTrue(e.column().isPresent());
                }),
                DynamicTest.dynamicTest("not well-formed", () -> {
                    Extent x = Fixtures.freshExtent("xmi");
                    XmiException e = assertThrows(XmiException.class, () -> x.load(write("s.xmi", "<?xml version='1.0'?>\n<XMI xmi.version='1.1'>\n<XMI.content>\n</XMI>\n")));
                    assertEquals(-4, e.code());
                    assertTrue(e.line().isPresent(), e.reason());
                    assertEquals(List.of(), x.allOf(ModelElement.class));
                }));
    }

    @TestFactory
    Stream<DynamicTest> legitimateEmptyAnswersAreEmpty() {
        Model m = new Model();
        return Stream.of(
                DynamicTest.dynamicTest("lookup of a name not there", () -> assertTrue(m.p.lookupElement("none").isEmpty())),
                DynamicTest.dynamicTest("no container", () -> assertTrue(m.p.getContainer().isEmpty())),
                DynamicTest.dynamicTest("no multiplicity held", () -> assertTrue(
                        m.x.create(Attribute.class).getMultiplicity().isEmpty())),
                DynamicTest.dynamicTest("find with no match", () -> assertEquals(List.of(),
                        m.x.find(MofClass.class, "name", "Nothing"))),
                DynamicTest.dynamicTest("resolve of a name not there", () -> assertTrue(m.x.resolve("P::None").isEmpty())),
                DynamicTest.dynamicTest("a multiplicity read back", () -> assertEquals(Multiplicity.ONE,
                        m.title.getMultiplicity().orElseThrow())));
    }
}
