package com.orvo.natives;

import java.io.IOException;
import java.net.URL;
import java.nio.file.Path;
import java.security.CodeSource;
import java.util.HashSet;
import java.util.Locale;
import java.util.Optional;
import java.util.Set;

/**
 * Loads the JNI libraries of the Orvo model repository into this JVM: the
 * bridge {@code Model_java} of the classes of {@code com.orvo.Model}, and any
 * other JNI library the project ships.
 *
 * <p>A library on {@code java.library.path} wins: it is loaded with
 * {@link System#loadLibrary}, and the libraries it needs are found beside it.
 * Otherwise the copies that the jar carries under {@code native/<platform>/}
 * (for example {@code native/linux-x86_64/}) are extracted once into
 * {@code $XDG_CACHE_HOME/orvo-model/<hash>/} (by default
 * {@code ~/.cache/orvo-model/<hash>/}), checked, and loaded with
 * {@link System#load} in dependency order. All libraries of a JVM come one
 * way: once one came from the jar, the others come from the same copy.
 */
public final class NativeLibraries {
    private static final Set<String> loadedNames = new HashSet<>();
    private static final Set<String> loadedFiles = new HashSet<>();
    private static boolean fromLibraryPath;
    private static Path fromCache;

    private NativeLibraries() {}

    /**
     * Loads one of the project's JNI libraries, by its name without the
     * platform's prefix and suffix ({@code "Model_java"} for
     * {@code libModel_java.so}), once per JVM.
     *
     * @param name the library's name
     * @throws UnsatisfiedLinkError when neither {@code java.library.path} nor
     *     the jar gives a library that loads; the message tells what each way
     *     tried and why it failed
     */
    public static synchronized void load(String name) {
        if (loadedNames.contains(name)) {
            return;
        }
        String file = System.mapLibraryName(name);
        UnsatisfiedLinkError onPath = null;
        if (fromCache == null) {
            try {
                System.loadLibrary(name);
                loadedNames.add(name);
                fromLibraryPath = true;
                return;
            } catch (UnsatisfiedLinkError e) {
                onPath = e;
            }
        }
        String fromJar;
        if (fromLibraryPath) {
            fromJar = "not tried: the libraries loaded before came from java.library.path,"
                    + " and copies from the jar cannot be mixed with them";
        } else {
            try {
                loadFromJar(file);
                loadedNames.add(name);
                return;
            } catch (IOException | UnsatisfiedLinkError | UnsupportedOperationException e) {
                fromJar = e.getMessage();
            }
        }
        UnsatisfiedLinkError error = new UnsatisfiedLinkError(
                "cannot load the native library " + name + " (" + file + ") for " + platform() + ":\n"
                        + "  from java.library.path: " + pathAttempt(onPath) + "\n"
                        + "  from the jar " + jarLocation() + ": " + fromJar + "\n"
                        + "Put the folder that holds " + file + " and the libraries it needs on"
                        + " java.library.path, or use the jar built for this platform");
        if (onPath != null) {
            error.initCause(onPath);
        }
        throw error;
    }

    private static String pathAttempt(UnsatisfiedLinkError onPath) {
        if (onPath == null) {
            return "not tried: the libraries loaded before came from " + fromCache;
        }
        String path = System.getProperty("java.library.path");
        String message = String.valueOf(onPath.getMessage());
        return message.contains(path) ? message : message + " (java.library.path is \"" + path + "\")";
    }

    private static void loadFromJar(String file) throws IOException {
        String folder = "/native/" + platform() + "/";
        NativeCache.Source source = entry -> NativeLibraries.class.getResourceAsStream(folder + entry);
        Optional<NativeCache> found = NativeCache.read(source);
        if (found.isEmpty()) {
            throw new IOException("it carries no native libraries for " + platform()
                    + " (no " + folder.substring(1) + NativeCache.MANIFEST + ")");
        }
        NativeCache cache = found.get();
        if (cache.upTo(file).isEmpty()) {
            throw new IOException(folder.substring(1) + " holds no " + file);
        }
        Path cacheRoot = cacheRoot();
        Path copies;
        try {
            copies = cache.extract(cacheRoot);
        } catch (IOException e) {
            throw new IOException("cannot use the cache folder " + cache.folder(cacheRoot) + ": "
                    + e.getMessage(), e);
        }
        for (NativeCache.Library library : cache.upTo(file)) {
            if (loadedFiles.add(library.file())) {
                System.load(copies.resolve(library.file()).toString());
                fromCache = copies;
            }
        }
    }

    /** {@code $XDG_CACHE_HOME} when it is an absolute path, otherwise {@code ~/.cache}. */
    static Path cacheRoot() {
        String xdg = System.getenv("XDG_CACHE_HOME");
        if (xdg != null && !xdg.isEmpty() && Path.of(xdg).isAbsolute()) {
            return Path.of(xdg);
        }
        return Path.of(System.getProperty("user.home"), ".cache");
    }

    /** The folder name of this platform's libraries in the jar, e.g. {@code linux-x86_64}. */
    static String platform() {
        String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
        if (os.startsWith("linux")) {
            os = "linux";
        } else if (os.startsWith("mac") || os.startsWith("darwin")) {
            os = "macos";
        } else if (os.startsWith("windows")) {
            os = "windows";
        } else {
            os = os.replaceAll("[^a-z0-9]", "");
        }
        String arch = System.getProperty("os.arch", "").toLowerCase(Locale.ROOT);
        switch (arch) {
            case "amd64", "x86_64", "x64" -> arch = "x86_64";
            case "aarch64", "arm64" -> arch = "aarch64";
            default -> arch = arch.replaceAll("[^a-z0-9_]", "");
        }
        return os + "-" + arch;
    }

    private static String jarLocation() {
        CodeSource code = NativeLibraries.class.getProtectionDomain().getCodeSource();
        URL location = code == null ? null : code.getLocation();
        return location == null ? "(unknown location)" : location.getPath();
    }

}
