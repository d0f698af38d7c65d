package com.orvo.tests;

import java.lang.reflect.Method;
import java.util.List;

/**
 * Loads libModel_java and calls every native method of com.orvo.Model once,
 * printing one line per class and a total. Any method that does not link, or
 * throws, ends the program with that error.
 *
 *   java -Djava.library.path=LIB -cp CLASSES:RAW_CLASSES com.orvo.tests.CallEveryMethod
 */
public final class CallEveryMethod {
    /** The element type code the collection methods are called with: ModelElement. */
    private static final int COLLECTION_CODE = 30;

    private CallEveryMethod() {}

    public static void main(String[] args) throws Throwable {
        List<Class<?>> classes = NativeMethods.classes();
        int total = 0;
        for (Class<?> c : classes) {
            List<Method> methods = NativeMethods.nativeMethods(c);
            for (Method m : methods) {
                NativeMethods.call(m, NativeMethods.arguments(m, COLLECTION_CODE));
            }
            System.out.println(c.getSimpleName() + ": " + methods.size() + " native methods called");
            total += methods.size();
        }
        System.out.println("All " + classes.size() + " classes: " + total + " native methods called");
    }
}
