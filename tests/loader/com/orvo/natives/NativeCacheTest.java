package com.orvo.natives;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Stream;
import org.junit.jupiter.api.Named;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The cache folder of the native libraries: what may stand in it, planted by
 * another user or left by another JVM, and what the loader does with it. The
 * libraries here are made-up bytes: what is checked is which bytes end up
 * under which name, not loading them.
 */
class NativeCacheTest {
    private static final int NOBODY = 65534;

    @TempDir
    Path root;

    /** A jar's folder for one platform: libraries in load order and their list. */
    private static final class Jar implements NativeCache.Source {
        final Map<String, byte[]> files = new LinkedHashMap<>();
        String manifest;

        Jar library(String name, String content) {
            files.put(name, content.getBytes(StandardCharsets.UTF_8));
            return this;
        }

        Jar listed() {
            StringBuilder list = new StringBuilder();
            files.forEach((name, bytes) -> list.append(NativeCache.sha256(bytes)).append("  ").append(name).append('\n'));
            manifest = list.toString();
            return this;
        }

        @Override
        public java.io.InputStream open(String file) {
            if (file.equals(NativeCache.MANIFEST)) {
                return manifest == null ? null : new ByteArrayInputStream(manifest.getBytes(StandardCharsets.UTF_8));
            }
            byte[] bytes = files.get(file);
            return bytes == null ? null : new ByteArrayInputStream(bytes);
        }

        NativeCache cache() throws IOException {
            return NativeCache.read(this).orElseThrow();
        }
    }

    private static Jar jar() {
        return new Jar().library("libOrvoText.so", "text").library("libOrvoModel.so", "model")
                .library("libModel_java.so", "bridge").listed();
    }

    private static String content(Path file) throws IOException {
        return Files.readString(file);
    }

    private static int mode(Path path) throws IOException {
        return (Integer) Files.getAttribute(path, "unix:mode", LinkOption.NOFOLLOW_LINKS) & 07777;
    }

    private static boolean isRoot() throws IOException {
        return (Integer) Files.getAttribute(Path.of("/proc/self"), "unix:uid") == 0;
    }

    private static void chmod(Path path, String permissions) throws IOException {
        Files.setPosixFilePermissions(path, PosixFilePermissions.fromString(permissions));
    }

    @Test
    void extractsEachLibraryOnceIntoFoldersOnlyTheUserCanReach() throws Exception {
        NativeCache cache = jar().cache();
        Path folder = cache.extract(root);

        assertEquals(root.resolve("orvo-model"), folder.getParent());
        assertEquals(0700, mode(folder.getParent()));
        assertEquals(0700, mode(folder));
        assertEquals("bridge", content(folder.resolve("libModel_java.so")));
        assertEquals(java.util.Set.of("libOrvoText.so", "libOrvoModel.so", "libModel_java.so"),
                java.util.Set.of(folder.toFile().list()));

        Object inode = Files.getAttribute(folder.resolve("libOrvoModel.so"), "unix:ino");
        assertEquals(folder, cache.extract(root));
        assertEquals(inode, Files.getAttribute(folder.resolve("libOrvoModel.so"), "unix:ino"),
                "a good copy is used as it is, not written again");
    }

    @Test
    void loadsALibraryAfterThoseListedBeforeIt() throws Exception {
        NativeCache cache = jar().cache();
        assertEquals(List.of("libOrvoText.so", "libOrvoModel.so"),
                cache.upTo("libOrvoModel.so").stream().map(NativeCache.Library::file).toList());
        assertEquals(List.of(), cache.upTo("libOther.so"));
    }

    @Test
    void anotherSetOfLibrariesGetsAFolderOfItsOwn() throws Exception {
        Path first = jar().cache().extract(root);
        Path second = new Jar().library("libModel_java.so", "bridge 2").listed().cache().extract(root);
        assertFalse(first.equals(second));
        assertEquals("bridge", content(first.resolve("libModel_java.so")));
    }

    /** A cache folder that must not be used, made by {@code plant} before the extraction. */
    record Planted(String why, Plant plant) {}

    interface Plant {
        void into(Path root, Path folder) throws IOException;
    }

    static Stream<Named<Planted>> unsafeFolders() {
        return Stream.of(
                Named.of("the cache folder is a link to a folder of the user's own", new Planted("symbolic link",
                        (root, folder) -> {
                            Path elsewhere = Files.createDirectory(root.resolve("elsewhere"),
                                    PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
                            Files.createSymbolicLink(folder.getParent(), elsewhere);
                        })),
                Named.of("the set's folder is a link", new Planted("symbolic link", (root, folder) -> {
                    Files.createDirectories(folder.getParent());
                    chmod(folder.getParent(), "rwx------");
                    Files.createSymbolicLink(folder, Files.createDirectory(root.resolve("elsewhere")));
                })),
                Named.of("the set's folder is a link to nowhere", new Planted("symbolic link", (root, folder) -> {
                    Files.createDirectories(folder.getParent());
                    chmod(folder.getParent(), "rwx------");
                    Files.createSymbolicLink(folder, root.resolve("missing"));
                })),
                Named.of("the cache folder is open to other users", new Planted("open to other users",
                        (root, folder) -> chmod(Files.createDirectories(folder.getParent()), "rwxr-xr-x"))),
                Named.of("the set's folder is writable by the group", new Planted("open to other users",
                        (root, folder) -> {
                            chmod(Files.createDirectories(folder), "rwxrwx---");
                            chmod(folder.getParent(), "rwx------");
                        })),
                Named.of("the cache folder is a file", new Planted("not a folder",
                        (root, folder) -> Files.writeString(folder.getParent(), "x"))),
                Named.of("the cache root is writable by everyone and not sticky", new Planted("writable by every user",
                        (root, folder) -> chmod(root, "rwxrwxrwx"))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("unsafeFolders")
    void refusesAFolderThatIsNotTheUsersOwn(Planted planted) throws Exception {
        NativeCache cache = jar().cache();
        Path folder = cache.folder(root);
        planted.plant().into(root, folder);

        IOException refused = assertThrows(IOException.class, () -> cache.extract(root));
        assertTrue(refused.getMessage().contains(planted.why()), refused.getMessage());
        try (Stream<Path> all = Files.walk(root)) {
            assertFalse(all.anyMatch(p -> p.getFileName().toString().startsWith("lib")
                    || p.getFileName().toString().endsWith(".part")), "nothing was written");
        }
    }

    @ParameterizedTest(name = "the {0} belongs to another user")
    @ValueSource(strings = {"cache folder", "set's folder"})
    void refusesAFolderOfAnotherUser(String which) throws Exception {
        assumeTrue(isRoot(), "only root can give a folder to another user");
        NativeCache cache = jar().cache();
        Path folder = cache.folder(root);
        Files.createDirectories(folder);
        chmod(folder, "rwx------");
        chmod(folder.getParent(), "rwx------");
        Path theirs = which.equals("cache folder") ? folder.getParent() : folder;
        Files.setAttribute(theirs, "unix:uid", NOBODY, LinkOption.NOFOLLOW_LINKS);

        IOException refused = assertThrows(IOException.class, () -> cache.extract(root));
        assertTrue(refused.getMessage().contains("belongs to user id " + NOBODY), refused.getMessage());
    }

    @Test
    void acceptsAStickyCacheRootLikeTmp() throws Exception {
        chmod(root, "rwxrwxrwx");
        Files.setAttribute(root, "unix:mode", 01777);
        assertEquals("bridge", content(jar().cache().extract(root).resolve("libModel_java.so")));
    }

    static Stream<Named<Plant>> plantedLibraries() {
        return Stream.of(
                Named.of("a link to another file", (root, file) -> {
                    Path other = Files.writeString(root.resolve("other.so"), "not ours");
                    Files.createSymbolicLink(file, other);
                }),
                Named.of("a link to nowhere", (root, file) -> Files.createSymbolicLink(file, root.resolve("gone"))),
                Named.of("a file of other content", (root, file) -> Files.writeString(file, "tampered")),
                Named.of("a file cut short", (root, file) -> Files.writeString(file, "mod")),
                Named.of("a folder", (root, file) -> Files.createDirectory(file)));
    }

    @ParameterizedTest(name = "{0} in place of a cached library never gets loaded")
    @MethodSource("plantedLibraries")
    void replacesWhateverStandsUnderALibrarysName(Plant plant) throws Exception {
        NativeCache cache = jar().cache();
        Path folder = cache.extract(root);
        Path file = folder.resolve("libOrvoModel.so");
        Files.delete(file);
        plant.into(root, file);

        if (Files.isDirectory(file, LinkOption.NOFOLLOW_LINKS)) {
            // A folder cannot be renamed over: the extraction fails rather than load something else.
            assertThrows(IOException.class, () -> cache.extract(root));
            return;
        }
        cache.extract(root);
        assertTrue(Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS));
        assertEquals("model", content(file));
        if (Files.exists(root.resolve("other.so"))) {
            assertEquals("not ours", content(root.resolve("other.so")), "the link's target is left alone");
        }
    }

    @Test
    void replacesACopyOfAnotherUser() throws Exception {
        assumeTrue(isRoot(), "only root can give a file to another user");
        NativeCache cache = jar().cache();
        Path file = cache.extract(root).resolve("libOrvoModel.so");
        Files.setAttribute(file, "unix:uid", NOBODY, LinkOption.NOFOLLOW_LINKS);
        cache.extract(root);
        assertEquals(0, (Integer) Files.getAttribute(file, "unix:uid", LinkOption.NOFOLLOW_LINKS));
    }

    @Test
    void refusesAJarWhoseLibraryDoesNotMatchItsList() throws Exception {
        Jar damaged = jar();
        damaged.files.put("libOrvoModel.so", "damaged".getBytes(StandardCharsets.UTF_8));
        NativeCache cache = damaged.cache();

        IOException refused = assertThrows(IOException.class, () -> cache.extract(root));
        assertTrue(refused.getMessage().contains("does not match its hash"), refused.getMessage());
        Path folder = cache.folder(root);
        assertFalse(Files.exists(folder.resolve("libOrvoModel.so")));
        try (Stream<Path> left = Files.list(folder)) {
            assertFalse(left.anyMatch(p -> p.toString().endsWith(".part")), "no partial file is left");
        }
    }

    @ParameterizedTest(name = "list line \"{0}\"")
    @ValueSource(strings = {"../libEvil.so", "sub/libEvil.so", ".hidden.so", "/tmp/libEvil.so", ""})
    void refusesAListNamingAFileOutsideTheFolder(String name) {
        Jar jar = new Jar();
        jar.manifest = NativeCache.sha256(new byte[0]) + "  " + name + "\n";
        assertThrows(IOException.class, () -> NativeCache.read(jar));
    }

    @Test
    void refusesAListWithAMalformedHash() {
        Jar jar = new Jar();
        jar.manifest = "abc  libModel_java.so\n";
        assertThrows(IOException.class, () -> NativeCache.read(jar));
    }

    @Test
    void aJarWithoutAListHasNoLibrariesForThePlatform() throws Exception {
        assertTrue(NativeCache.read(new Jar()).isEmpty());
    }

    @Test
    void manyExtractingAtOnceAllGetTheJarsCopies() throws Exception {
        NativeCache cache = jar().cache();
        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            List<Callable<Path>> extractions = new ArrayList<>();
            for (int i = 0; i < 16; i++) {
                extractions.add(() -> cache.extract(root));
            }
            for (Future<Path> done : pool.invokeAll(extractions)) {
                Path folder = done.get();
                for (NativeCache.Library library : cache.libraries()) {
                    assertEquals(library.sha256(), NativeCache.sha256(Files.readAllBytes(folder.resolve(library.file()))));
                }
            }
        } finally {
            pool.shutdown();
        }
        try (Stream<Path> left = Files.list(cache.folder(root))) {
            assertEquals(3, left.count(), "the three libraries and no partial file");
        }
    }

    @Test
    void theErrorTellsBothWaysAndWhatEachTried() {
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class,
                () -> NativeLibraries.load("OrvoNoSuchLibrary"));
        String message = error.getMessage();
        for (String part : List.of("libOrvoNoSuchLibrary.so", "from java.library.path",
                System.getProperty("java.library.path"), "from the jar",
                "native/" + NativeLibraries.platform() + "/", "Put the folder that holds")) {
            assertTrue(message.contains(part), "missing \"" + part + "\" in: " + message);
        }
    }

    @Test
    void thisMachinesPlatformHasANormalizedName() {
        assumeTrue(System.getProperty("os.name").equals("Linux") && System.getProperty("os.arch").equals("amd64"));
        assertEquals("linux-x86_64", NativeLibraries.platform());
    }

    @Test
    void writesNothingButWhatTheListNames() throws Exception {
        Jar jar = jar();
        jar.files.put("libExtra.so", "not listed".getBytes(StandardCharsets.UTF_8));
        Path folder = jar.cache().extract(root);
        assertFalse(Files.exists(folder.resolve("libExtra.so")));
        assertArrayEquals(new byte[] {'t', 'e', 'x', 't'}, Files.readAllBytes(folder.resolve("libOrvoText.so")));
    }
}
