package com.orvo.tests;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URISyntaxException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Set;
import java.util.jar.JarEntry;
import java.util.jar.JarFile;

/** The native methods of com.orvo.Model, found by reflection, and a way to call each one. */
public final class NativeMethods {
    static final String PACKAGE = "com.orvo.Model";
    static final Set<String> COLLECTION_CLASSES = Set.of("ModelSet", "ModelArray", "ModelList");

    private NativeMethods() {}

    /**
     * The public classes of com.orvo.Model, by name, from the jar (or folder)
     * they were loaded from. None is initialised here: the native library is
     * loaded by the first call.
     */
    public static List<Class<?>> classes() throws IOException, ClassNotFoundException {
        ClassLoader loader = NativeMethods.class.getClassLoader();
        File origin = codeSource(Class.forName(PACKAGE + ".ModelElement", false, loader));
        String folder = PACKAGE.replace('.', '/') + "/";
        List<String> entries = new ArrayList<>();
        if (origin.isDirectory()) {
            String[] files = new File(origin, folder).list();
            for (String file : files == null ? new String[0] : files) {
                entries.add(folder + file);
            }
        } else {
            try (JarFile jar = new JarFile(origin)) {
                jar.stream().map(JarEntry::getName).forEach(entries::add);
            }
        }
        List<Class<?>> classes = new ArrayList<>();
        for (String entry : entries) {
            if (!entry.startsWith(folder) || !entry.endsWith(".class") || entry.contains("$")) {
                continue;
            }
            String name = entry.substring(folder.length(), entry.length() - ".class".length());
            if (name.contains("/")) {
                continue;
            }
            Class<?> c = Class.forName(PACKAGE + "." + name, false, loader);
            if (Modifier.isPublic(c.getModifiers())) {
                classes.add(c);
            }
        }
        classes.sort(Comparator.comparing(Class::getSimpleName));
        return classes;
    }

    private static File codeSource(Class<?> c) throws IOException {
        try {
            return Path.of(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toFile();
        } catch (URISyntaxException e) {
            throw new IOException("cannot locate the classes of " + PACKAGE, e);
        }
    }

    /** The native methods a class declares, by name. */
    public static List<Method> nativeMethods(Class<?> c) {
        List<Method> methods = new ArrayList<>();
        for (Method m : c.getDeclaredMethods()) {
            if (Modifier.isNative(m.getModifiers())) {
                methods.add(m);
            }
        }
        methods.sort(Comparator.comparing(Method::getName));
        return methods;
    }

    public static boolean isCollection(Class<?> c) {
        return COLLECTION_CLASSES.contains(c.getSimpleName());
    }

    /**
     * Arguments for a call of the method, a different value at each position;
     * the element type code of a collection method is {@code code}.
     */
    public static Object[] arguments(Method method, int code) {
        Class<?>[] types = method.getParameterTypes();
        Object[] args = new Object[types.length];
        for (int i = 0; i < types.length; i++) {
            args[i] = argument(types[i], i);
        }
        if (isCollection(method.getDeclaringClass())) {
            args[types.length - 1] = code;
        }
        return args;
    }

    /** 101, -102, 103, ...; true, false, ...; "s0", "s1", ...; 0.5, 1.5, ...; 'A', 'B', ... */
    static Object argument(Class<?> type, int position) {
        if (type == int.class) {
            return position % 2 == 0 ? 101 + position : -(101 + position);
        }
        if (type == boolean.class) {
            return position % 2 == 0;
        }
        if (type == String.class) {
            return "s" + position;
        }
        if (type == double.class) {
            return position + 0.5;
        }
        if (type == char.class) {
            return (char) ('A' + position);
        }
        throw new IllegalArgumentException("no argument of type " + type);
    }

    /** Calls the static method; whatever it throws is thrown as it is. */
    public static Object call(Method method, Object... args) throws Throwable {
        try {
            return method.invoke(null, args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }
}
