import com.orvo.mof.AggregationKind;
import com.orvo.mof.Association;
import com.orvo.mof.Attribute;
import com.orvo.mof.DataType;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.ModelExtent;
import com.orvo.mof.ModelObject;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofException;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.Namespace;
import com.orvo.mof.Repository;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.TCKind;
import com.orvo.mof.XmiException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * The three tasks of a metamodel author through the Java API com.orvo.mof:
 * (a) read the UML 1.4 metamodel and list its classes, (b) build a small
 * metamodel, save it as XMI and read it back, (c) edit the loaded metamodel
 * and save it; then (d) read a UML 1.4 model of the metamodel (../shared/m1),
 * list some of its classes, save it and read it back. It checks its own
 * results and exits non-zero when one is off.
 *
 *   examples/run.sh <build dir> [uml-1.4-metamodel.xmi]
 */
public final class MofExample {
    private static int failures;

    public static void main(String[] args) throws Exception {
        Path uml = Path.of(args.length > 0 ? args[0] : "../shared/xmi/uml-1.4-metamodel.xmi");
        Path dir = Files.createTempDirectory("mof-example");
        Repository repository = Repository.get();

        System.out.println("== (a) the UML 1.4 metamodel ==");
        Extent metamodel = repository.createExtent("uml");
        List<MofPackage> packages = metamodel.load(uml);
        System.out.println(packages.size() + " packages: " + names(packages));
        int withName = 0;
        for (MofClass c : metamodel.allOf(MofClass.class)) {
            if (c.getContainer().orElseThrow().getName().equals("Core")) {
                System.out.println("  " + c.getName() + " < " + names(c.getSupertypes()) + " " + names(attributes(c)));
            }
            if (names(attributes(c)).contains("name")) {
                withName++;
            }
        }
        int associations = metamodel.allOf(Association.class).size();
        System.out.println(withName + " class(es) with an attribute 'name'; " + associations + " associations");
        check(packages.size() == 9 && associations == 122 && withName == 1, "the UML metamodel's counts");

        System.out.println("== (b) a metamodel built, saved and read back ==");
        Extent built = repository.createExtent("library");
        MofPackage library = buildLibrary(built);
        Path file = dir.resolve("library.xmi");
        built.save(library, file);
        Extent readBack = repository.createExtent("library read back");
        MofPackage read = readBack.load(file).get(0);
        System.out.println("wrote " + Files.size(file) + " bytes; read back " + read.getName() + ": "
                + names(List.copyOf(read.getContents())));
        Attribute authors = (Attribute) readBack.resolve("Library::Book::authors").orElseThrow();
        System.out.println("Book::authors " + authors.getMultiplicity().orElseThrow() + " of "
                + authors.getType().orElseThrow().getName());
        check(names(List.copyOf(read.getContents())).equals(names(List.copyOf(library.getContents()))),
                "the package read back holds what was written");

        System.out.println("== (c) the UML metamodel edited and saved ==");
        MofClass attribute = (MofClass) metamodel.resolve("Core::Attribute").orElseThrow();
        attribute.setName("Property");
        Namespace dataTypes = (Namespace) metamodel.resolve("Data_Types").orElseThrow();
        dataTypes.getContents().add(metamodel.resolve("Core::Comment").orElseThrow());
        MofClass constraint = (MofClass) metamodel.resolve("Core::Constraint").orElseThrow();
        constraint.getSupertypes().clear();
        if (repository.extensions().contains("ModelRepository_delete")) {
            int gone = metamodel.resolve("Core::Stereotype").orElseThrow().delete();
            System.out.println("deleted Core::Stereotype: " + gone + " elements and records went");
        }
        MofPackage core = (MofPackage) metamodel.resolve("Core").orElseThrow();
        metamodel.save(core, dir.resolve("core.xmi"));
        System.out.println("saved Core: " + Files.size(dir.resolve("core.xmi")) + " bytes");

        System.out.println("== mistakes raise with the repository's reason ==");
        try {
            metamodel.find(MofClass.class, "nmae", "Class");
            check(false, "a find by a misspelt feature raises");
        } catch (RepositoryException e) {
            System.out.println("refused: " + e.getMessage());
        }
        try {
            metamodel.load(dir.resolve("missing.xmi"));
            check(false, "a missing file raises");
        } catch (XmiException e) {
            System.out.println("refused: " + e.codeName() + ": " + e.reason());
        }
        System.out.println("== (d) a UML 1.4 model: objects of the metamodel's classes ==");
        List<MofPackage> umlPackages = repository.createExtent("uml for models").load(uml);
        ModelExtent model = repository.instantiate(umlPackages);
        Path umlModel = uml.toAbsolutePath().getParent().resolveSibling("m1").resolve("argouml-uml14-everything.xmi");
        List<String> warnings = model.load(umlModel);
        List<ModelObject> classes = model.allOfClass("Core::Class", false);
        for (ModelObject c : classes.subList(0, Math.min(4, classes.size()))) {
            List<String> features = c.list("feature", ModelObject.class).stream()
                    .map(f -> f.get("name", String.class).orElse("")).toList();
            System.out.println(c.get("name", String.class).filter(n -> !n.isEmpty()).orElse("(unnamed)") + " " + features);
        }
        check(classes.size() == 12 && warnings.isEmpty(), "the model's 12 classes, read without a warning");
        Path modelFile = dir.resolve("model.xmi");
        model.save(modelFile);
        ModelExtent again = repository.instantiate(umlPackages);
        again.load(modelFile);
        check(again.allOfClass("Core::Class", false).size() == 12, "saved as XMI 1.2 and read back: 12 classes");
        for (Path p : List.of(file, dir.resolve("core.xmi"), modelFile, dir)) {
            Files.deleteIfExists(p);
        }
        System.exit(failures == 0 ? 0 : 1);
    }

    /** Two packages, data types, classes with attributes, an association with references, an operation. */
    static MofPackage buildLibrary(Extent x) {
        MofPackage library = x.newPackage("Library").build();
        MofPackage common = x.newPackage("Common").addTo(library);
        DataType string = x.newDataType("String").isLeaf(true)
                .typeCode(x.newPrimitiveNode().tkId(TCKind.TK_STRING).build()).addTo(common);
        DataType integer = x.newDataType("Integer").isLeaf(true)
                .typeCode(x.newPrimitiveNode().tkId(TCKind.TK_LONG).build()).addTo(common);
        MofClass item = x.newClass("Item").isAbstract(true).addTo(library);
        MofClass book = x.newClass("Book").supertypes(item).addTo(library);
        MofClass member = x.newClass("Member").addTo(library);
        x.attribute("title").type(string).addTo(item);
        x.attribute("authors").type(string).multiplicity(Multiplicity.ONE_OR_MORE.ordered()).addTo(book);
        x.association("Loan")
                .end("borrower", member, Multiplicity.OPTIONAL)
                .end("loaned", item, Multiplicity.MANY, AggregationKind.NONE)
                .reference(book, "borrower", "borrower")
                .reference(member, "loans", "loaned")
                .addTo(library);
        MofException notAvailable = x.newException("NotAvailable").parameter("reason", string).addTo(member);
        x.operation("borrow").parameter("item", item).returns(integer).raises(notAvailable).addTo(member);
        return library;
    }

    static List<ModelElement> attributes(MofClass c) {
        return c.findElementsByType(Attribute.class, false).stream().map(ModelElement.class::cast).toList();
    }

    static List<String> names(List<? extends ModelElement> elements) {
        return elements.stream().map(ModelElement::getName).toList();
    }

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) {
            failures++;
        }
    }
}
