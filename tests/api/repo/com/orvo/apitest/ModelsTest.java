package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.Extent;
import com.orvo.mof.ModelCreator;
import com.orvo.mof.ModelExtent;
import com.orvo.mof.ModelFormat;
import com.orvo.mof.ModelObject;
import com.orvo.mof.ModelViolation;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Repository;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.XmiException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Model objects through the API: the two worked examples of docs/java-api.md
 * ("Models"), as they are written there, then the rules a model object
 * keeps. Skipped while the model interface library holds no models.
 */
class ModelsTest {
    @TempDir
    Path dir;

    @BeforeEach
    void needModels() {
        Fixtures.assumeExtension("ModelRepository_instantiate");
    }

    // ---- (a) load a UML 1.4 model, list its classes with their attributes and operations ----

    @Test
    void listTheClassesOfAUmlModel() throws Exception {
        Fixtures.assumeModels();
        Repository repository = Repository.get();
        Extent uml = repository.createExtent("UML 1.4 " + dir);
        ModelExtent model = repository.instantiate(uml.load(Fixtures.shared("xmi/uml-1.4-metamodel.xmi")));
        List<String> warnings = model.load(Fixtures.shared("m1/argouml-uml14-everything.xmi"));
        List<String> lines = new ArrayList<>();
        for (ModelObject c : model.allOfClass("Core::Class", false)) {
            List<String> attributes = new ArrayList<>();
            List<String> operations = new ArrayList<>();
            for (ModelObject f : c.list("feature", ModelObject.class)) {
                String name = f.get("name", String.class).orElse("");
                switch (f.metaClass().getQualifiedName()) {
                    case "Core::Attribute" -> attributes.add(name);
                    case "Core::Operation" -> operations.add(name + "()");
                    default -> { }
                }
            }
            lines.add(c.get("name", String.class).orElse("(unnamed)") + " " + attributes + " " + operations);
        }
        lines.forEach(System.out::println);

        assertEquals(List.of(), warnings);
        assertEquals(12, lines.size());
        assertEquals(3, model.allOfClass("Core::Attribute", false).size());
        assertEquals(5, model.allOfClass("Core::Operation", false).size());
        // Both ends of each link: a feature's owner is the class listing it.
        for (ModelObject c : model.allOfClass("Core::Class", false)) {
            for (ModelObject f : c.list("feature", ModelObject.class)) {
                assertEquals(Optional.of(c), f.get("owner"));
                assertEquals(Optional.of(c), f.container());
                assertTrue(c.contents().contains(f));
            }
        }
    }

    // ---- the same model as EMF's XMI, told by its content when read back ----

    @Test
    void aUmlModelSavedAsEmfsXmiAndLoadedBackByItsContent() throws Exception {
        Fixtures.assumeModels();
        Fixtures.assumeExtension("ModelRepository_writeModelEmf");
        Repository repository = Repository.get();
        Extent uml = repository.createExtent("UML 1.4 for EMF " + dir);
        List<MofPackage> metamodel = uml.load(Fixtures.shared("xmi/uml-1.4-metamodel.xmi")).packages();
        ModelExtent model = repository.instantiate(metamodel);
        model.load(Fixtures.shared("m1/argouml-uml14-everything.xmi"));
        Path emf = dir.resolve("model.xmi");
        assertEquals(List.of(), model.save(emf, ModelFormat.EMF_XMI));
        assertTrue(Files.readString(emf).contains("xmi:version=\"2.0\""));
        assertEquals(Optional.of(ModelFormat.EMF_XMI), ModelFormat.byContent(emf));
        assertEquals(Optional.of(ModelFormat.XMI), ModelFormat.byContent(Fixtures.shared("m1/argouml-uml14-everything.xmi")));

        ModelExtent back = repository.instantiate(metamodel);
        assertEquals(List.of(), back.load(emf));
        assertEquals(model.allOfClass("Core::ModelElement", true).size(), back.allOfClass("Core::ModelElement", true).size());
        for (ModelObject c : back.allOfClass("Core::Class", false)) {
            for (ModelObject f : c.list("feature", ModelObject.class)) {
                assertEquals(Optional.of(c), f.container());
            }
        }
        XmiException refused = assertThrows(XmiException.class,
                () -> back.load(Fixtures.shared("m1/cwm-olap-foodmart.xmi"), ModelFormat.EMF_XMI));
        assertTrue(refused.getMessage().contains("not EMF's XMI of this metamodel"), refused.getMessage());
    }

    // ---- (b) build a small CWM relational schema and save it ----

    /** A catalog holding a schema holding a table with three columns, saved when a file is given. */
    static ModelExtent buildSchema(Optional<Path> saved) throws XmiException {
        Repository repository = Repository.get();
        Extent cwmMetamodel = repository.createExtent("CWM 1.1 " + saved + " " + NEXT.incrementAndGet());
        ModelExtent cwm = repository.instantiate(cwmMetamodel.load(Fixtures.shared("xmi/cwm-1.1-metamodel.xmi")));
        ModelObject catalog = cwm.create("Relational::Catalog", Map.of("name", "SHOP"));
        ModelObject schema = cwm.create("Relational::Schema", Map.of("name", "SALES"));
        catalog.list("ownedElement").add(schema);
        ModelObject integer = cwm.create("Relational::SQLSimpleType", Map.of("name", "INTEGER", "numericPrecision", 10));
        ModelObject varchar = cwm.create("Relational::SQLSimpleType",
                Map.of("name", "VARCHAR", "characterMaximumLength", 80));
        ModelObject customer = cwm.create("Relational::Table",
                Map.of("name", "CUSTOMER", "isTemporary", false, "isSystem", false));
        schema.list("ownedElement").addAll(List.of(integer, varchar, customer));
        customer.list("feature").add(cwm.create("Relational::Column",
                Map.of("name", "ID", "isNullable", "columnNoNulls", "type", integer)));
        customer.list("feature").add(cwm.create("Relational::Column",
                Map.of("name", "NAME", "isNullable", "columnNoNulls", "length", 80, "type", varchar)));
        customer.list("feature").add(cwm.create("Relational::Column",
                Map.of("name", "EMAIL", "isNullable", "columnNullable", "type", varchar)));
        if (saved.isPresent()) {
            cwm.save(saved.get());
        }
        return cwm;
    }

    private static final java.util.concurrent.atomic.AtomicInteger NEXT = new java.util.concurrent.atomic.AtomicInteger();

    @Test
    void buildACwmSchemaSaveItAndReadItBack() throws Exception {
        Fixtures.assumeModels();
        Path file = dir.resolve("shop.xmi");
        ModelExtent cwm = buildSchema(Optional.of(file));

        ModelExtent back = Repository.get().instantiate(cwm.packages());
        assertEquals(List.of(), back.load(file));
        MofClass table = back.metaClass("Relational::Table").orElseThrow();
        ModelObject customer = back.find(table, "name", "CUSTOMER").get(0);
        List<String> columns = new ArrayList<>();
        for (ModelObject column : customer.list("feature", ModelObject.class)) {
            ModelObject type = column.get("type", ModelObject.class).orElseThrow();
            columns.add(column.get("name").orElseThrow() + " " + type.get("name").orElseThrow() + " "
                    + column.get("isNullable").orElseThrow());
        }
        assertEquals(List.of("ID INTEGER columnNoNulls", "NAME VARCHAR columnNoNulls", "EMAIL VARCHAR columnNullable"),
                columns);
        assertEquals(Optional.of(80), customer.list("feature", ModelObject.class).get(1).get("length"));
        ModelObject schema = customer.container().orElseThrow();
        assertEquals(Optional.of("SALES"), schema.get("name"));
        assertEquals(Optional.of("SHOP"), schema.container().orElseThrow().get("name"));
        assertEquals(8, back.allOfClass("Core::ModelElement", true).size());
        // What is read is written back: read, written, read and written again, the same bytes.
        Path again = dir.resolve("again.xmi");
        back.save(again);
        ModelExtent third = Repository.get().instantiate(cwm.packages());
        third.load(again);
        Path thrice = dir.resolve("thrice.xmi");
        third.save(thrice);
        assertEquals(Files.readString(again), Files.readString(thrice));
        // A file of another metamodel is refused with its place, and nothing is made.
        XmiException refused = assertThrows(XmiException.class,
                () -> third.load(Fixtures.shared("m1/argouml-uml14-everything.xmi")));
        assertTrue(refused.line().isPresent(), refused.getMessage());
        assertEquals(8, third.allOfClass("Core::ModelElement", true).size());
    }

    // ---- the rules a model object keeps ----

    @Test
    void readsAndWritesAreTypedByTheFeature() throws Exception {
        ModelExtent cwm = buildSchema(Optional.empty());
        ModelObject column = cwm.create("Relational::Column");
        assertEquals(Optional.empty(), column.get("length"));
        assertFalse(column.isSet("length"));
        column.set("length", 12);
        assertEquals(Optional.of(12), column.get("length", Integer.class));
        column.set("isNullable", "columnNullableUnknown");
        assertEquals(Optional.of("columnNullableUnknown"), column.get("isNullable"));
        column.unset("length");
        assertEquals(Optional.empty(), column.get("length"));
        assertTrue(column.toString().startsWith("Relational::Column"), column.toString());
        MofClass feature = cwm.metaClass("Core::Feature").orElseThrow();
        assertTrue(column.isInstanceOf(feature, true));
        assertFalse(column.isInstanceOf(feature, false));
        assertTrue(column.isInstanceOf(column.metaClass(), false));
        assertSame(cwm, Repository.get().modelExtent(cwm.id()));
        assertEquals(cwm, column.extent());
        // texts beyond ASCII, a NUL and a character beyond the BMP among them, in one creation and back
        String name = "Straße \u0000 \uD834\uDD1E €";
        assertEquals(Optional.of(name), cwm.create("Relational::Column", Map.of("name", name)).get("name"));

        record Mistake(String name, Class<? extends Exception> thrown, String message, Runnable call) {}
        List<Mistake> mistakes = List.of(
                new Mistake("a value of another type", IllegalArgumentException.class,
                        "Relational::Column.length takes Integer, not String", () -> column.set("length", "long")),
                new Mistake("a feature the class lacks", IllegalArgumentException.class,
                        "Relational::Column has no feature 'colour'", () -> column.get("colour")),
                new Mistake("get of a multi-valued feature", IllegalArgumentException.class,
                        "is multi-valued: read it with list(\"taggedValue\")", () -> column.get("taggedValue")),
                new Mistake("an abstract class", RepositoryException.class, "Core::ModelElement",
                        () -> cwm.create("Core::ModelElement")),
                new Mistake("a change to the metamodel while an extent instantiates it", RepositoryException.class,
                        "frozen", () -> cwm.metaClass("Relational::Table").orElseThrow().setName("Sheet")),
                new Mistake("a class the metamodel lacks", IllegalArgumentException.class,
                        "has no class 'Relational::Sheet'", () -> cwm.create("Relational::Sheet")),
                new Mistake("an object of another extent", IllegalArgumentException.class, "takes objects of",
                        () -> column.set("type", Repository.get().instantiate(cwm.packages())
                                .create("Relational::SQLSimpleType"))));
        for (Mistake m : mistakes) {
            Exception e = assertThrows(m.thrown(), m.call()::run, m.name());
            assertTrue(e.getMessage().contains(m.message()), m.name() + ": " + e.getMessage());
        }
        assertEquals(Optional.empty(), column.get("length"));
        // A metamodel file instantiated in one call: an extent of its own, a model extent of it.
        ModelExtent fromFile = Repository.get().instantiate(Fixtures.shared("xmi/cwm-1.1-metamodel.xmi"));
        assertEquals(cwm.packages().size(), fromFile.packages().size());
        assertTrue(fromFile.metaClass("Relational::Table").isPresent());
    }

    @Test
    void aCreatorMakesObjectsWithTheValuesOfItsFeatures() throws Exception {
        ModelExtent cwm = buildSchema(Optional.empty());
        ModelObject customer = cwm.allOfClass("Relational::Table", false).get(0);
        ModelObject integer = cwm.find(cwm.metaClass("Relational::SQLSimpleType").orElseThrow(), "name", "INTEGER")
                .get(0);
        ModelCreator columns = cwm.creator("Relational::Column", "name", "isNullable", "length", "scale", "type",
                "owner", "taggedValue");
        assertEquals(List.of("name", "isNullable", "length", "scale", "type", "owner", "taggedValue"),
                columns.features());
        ModelObject tag = cwm.create("Core::TaggedValue", Map.of("tag", "unit", "value", "cm"));
        ModelObject total = columns.create("TOTAL €", "columnNullable", 12, -2, integer, customer, List.of(tag));
        // a null leaves its feature unset; the same creator again, its buffers reused
        ModelObject note = columns.create("NOTE", null, null, null, null, customer, null);
        assertEquals(Optional.of("TOTAL €"), total.get("name"));
        assertEquals(Optional.of("columnNullable"), total.get("isNullable"));
        assertEquals(Optional.of(12), total.get("length"));
        assertEquals(Optional.of(-2), total.get("scale"));
        assertEquals(Optional.of(integer), total.get("type"));
        assertEquals(List.of(tag), total.list("taggedValue"));
        assertEquals(List.of("ID", "NAME", "EMAIL", "TOTAL €", "NOTE"), names(customer.list("feature", ModelObject.class)));
        assertEquals(Optional.of("NOTE"), note.get("name"));
        assertFalse(note.isSet("length"));
        assertFalse(note.isSet("type"));

        int before = cwm.allOfClass("Relational::Column", false).size();
        ModelCreator abstractOnes = cwm.creator("Core::ModelElement", "name");
        record Mistake(String name, Class<? extends Exception> thrown, String message, Runnable call) {}
        List<Mistake> mistakes = List.of(
                new Mistake("a feature the class lacks", IllegalArgumentException.class,
                        "Relational::Column has no feature 'colour'", () -> cwm.creator("Relational::Column", "colour")),
                new Mistake("fewer values than features", IllegalArgumentException.class,
                        "a creator of Relational::Column takes 7 values [name, isNullable, length", () -> columns.create("X")),
                new Mistake("a value of another type", IllegalArgumentException.class,
                        "Relational::Column.length takes Integer, not Long 12",
                        () -> columns.create("X", null, 12L, null, null, null, null)),
                new Mistake("an object of another extent", IllegalArgumentException.class, "takes objects of",
                        () -> columns.create("X", null, null, null, Repository.get().instantiate(cwm.packages())
                                .create("Relational::SQLSimpleType"), null, null)),
                new Mistake("an abstract class", RepositoryException.class, "creating a Core::ModelElement with {name=X}",
                        () -> abstractOnes.create("X")));
        for (Mistake m : mistakes) {
            Exception e = assertThrows(m.thrown(), m.call()::run, m.name());
            assertTrue(e.getMessage().contains(m.message()), m.name() + ": " + e.getMessage());
        }
        assertEquals(before, cwm.allOfClass("Relational::Column", false).size());
        cwm.drop();
        assertThrows(IllegalStateException.class, () -> columns.create("X", null, null, null, null, null, null));
    }

    @Test
    void movingAPartUpdatesBothContainersAsReadThroughTheCache() throws Exception {
        ModelExtent cwm = buildSchema(Optional.empty());
        ModelObject customer = cwm.allOfClass("Relational::Table", false).get(0);
        ModelObject orders = cwm.create("Relational::Table", Map.of("name", "ORDERS", "isTemporary", false));
        List<ModelObject> from = customer.list("feature", ModelObject.class);
        List<ModelObject> to = orders.list("feature", ModelObject.class);
        ModelObject id = from.get(0);
        // read once, so that what follows must see through what the cache keeps
        assertEquals(Optional.of(customer), id.get("owner"));
        assertEquals(3, from.size());
        // Table has several supertypes (Classifier is a Namespace and a GeneralizableElement)
        to.add(id);
        assertEquals(List.of("NAME", "EMAIL"), names(from));
        assertEquals(List.of("ID"), names(to));
        assertEquals(Optional.of(orders), id.get("owner"));
        assertEquals(Optional.of(orders), id.container());
        assertFalse(customer.contents().contains(id));
        to.set(0, from.get(1));
        assertEquals(List.of("NAME"), names(from));
        assertEquals(List.of("EMAIL"), names(to));
        assertEquals(Optional.empty(), id.container());
        assertTrue(id.exists());
    }

    private static List<Object> names(List<ModelObject> objects) {
        List<Object> out = new ArrayList<>();
        for (ModelObject o : objects) {
            out.add(o.get("name").orElseThrow());
        }
        return out;
    }

    @Test
    void deleteVerifyAndDrop() throws Exception {
        ModelExtent cwm = buildSchema(Optional.empty());
        ModelObject table = cwm.allOfClass("Relational::Table", false).get(0);
        ModelObject column = table.list("feature", ModelObject.class).get(0);
        // A column left without its required values: verify names it.
        ModelObject loose = cwm.create("Relational::Column", Map.of("name", "LOOSE"));
        List<ModelViolation> found = cwm.verify();
        assertTrue(found.stream().anyMatch(v -> v.object().equals(Optional.of(loose))
                || v.description().contains("Relational::Column " + loose.handle())), found.toString());
        assertEquals(4, table.delete());
        assertFalse(column.exists());
        assertTrue(loose.exists());
        assertThrows(RepositoryException.class, () -> column.get("name"));
        assertTrue(cwm.drop() > 0);
        assertFalse(loose.exists());
        assertThrows(IllegalStateException.class, () -> cwm.create("Relational::Column"));
    }
}
