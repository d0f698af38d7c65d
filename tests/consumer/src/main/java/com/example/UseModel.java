package com.example;

import com.orvo.Model.Attribute;
import com.orvo.Model.Namespace;
import com.orvo.mof.Extent;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Repository;
import com.orvo.mof.VisibilityKind;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A program of a project that depends on com.orvo:model-raw and
 * com.orvo:model-repository: builds a class with an attribute through the raw
 * classes, reads it back, does the same through the Java API, and prints
 * where libModel_java.so and libModel_api.so were loaded from.  Exits 1 when a
 * result is off.
 */
public final class UseModel {
    private static final int EXTENT = 1, PUBLIC = 0, INSTANCE_LEVEL = 0;

    private UseModel() {}

    public static void main(String[] args) throws IOException {
        int shop = com.orvo.Model.Package.xinitModelPackage(EXTENT);
        com.orvo.Model.Package.xModelPackage_construct(shop, "Shop", "", false, false, false, PUBLIC);
        int item = com.orvo.Model.Class.xinitModelClass(EXTENT);
        com.orvo.Model.Class.xModelClass_construct(item, "Item", "", false, false, false, PUBLIC, false);
        Namespace.xModelNamespace_add_contents(shop, item, -1);
        int price = Attribute.xinitModelAttribute(EXTENT);
        Attribute.xModelAttribute_construct(price, "price", "", INSTANCE_LEVEL, PUBLIC, 0, true, false);
        Namespace.xModelNamespace_add_contents(item, price, -1);

        int found = Namespace.xModelNamespace_resolveQualifiedName(shop, "Item::price");
        String name = found == 0 ? null : com.orvo.Model.ModelElement.xModelModelElement_get_qualifiedName(found);
        System.out.println("Java consumer on Java " + System.getProperty("java.version")
                + ": resolveQualifiedName(Shop, \"Item::price\") = " + name);
        System.out.println("libModel_java.so loaded from: " + loadedFrom("libModel_java.so"));
        if (found != price || !"Shop::Item::price".equals(name)) {
            System.exit(1);
        }

        Extent extent = Repository.get().createExtent("consumer");
        MofPackage store = extent.createPackage("Store", "", false, false, false, VisibilityKind.PUBLIC_VIS);
        MofClass order = extent.createClass("Order", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        store.getContents().add(order);
        String qualified = extent.resolve("Store::Order").map(ModelElement::getQualifiedName).orElse(null);
        System.out.println("Java API: resolve(\"Store::Order\") = " + qualified);
        System.out.println("libModel_api.so loaded from: " + loadedFrom("libModel_api.so"));
        if (!"Store::Order".equals(qualified)) {
            System.exit(1);
        }
    }

    /** The folder the process mapped the named library from. */
    private static String loadedFrom(String library) throws IOException {
        for (String line : Files.readAllLines(Path.of("/proc/self/maps"))) {
            int path = line.indexOf('/');
            if (path >= 0 && line.endsWith("/" + library)) {
                return Path.of(line.substring(path)).getParent().toString();
            }
        }
        return "(not mapped)";
    }
}
