package com.example;

import com.orvo.Model.Attribute;
import com.orvo.Model.ModelElement;
import com.orvo.Model.Namespace;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A program of a project that depends on com.orvo:model-raw: builds a class
 * with an attribute through the raw classes, reads it back, and prints where
 * libModel_java.so was loaded from.  Exits 1 when a result is off.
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
        String name = found == 0 ? null : ModelElement.xModelModelElement_get_qualifiedName(found);
        System.out.println("Java consumer on Java " + System.getProperty("java.version")
                + ": resolveQualifiedName(Shop, \"Item::price\") = " + name);
        System.out.println("libModel_java.so loaded from: " + loadedFrom("libModel_java.so"));
        if (found != price || !"Shop::Item::price".equals(name)) {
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
