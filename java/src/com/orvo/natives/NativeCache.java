package com.orvo.natives;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The native libraries of one platform that a jar carries, and their copy in
 * a per-user cache folder.
 *
 * <p>The jar's folder for the platform holds the libraries and {@value #MANIFEST},
 * which lists each library's SHA-256 and file name in load order (each after
 * those it needs). The copies go into {@code <cache root>/orvo-model/<SHA-256
 * of that list>/}: both folders must be the user's own, mode 0700 and no
 * symbolic link; each file is written under a temporary name and renamed into
 * place, and is used only while its content matches the list. So another
 * user's folder, a link planted in a shared folder, a file changed in the
 * cache or two JVMs extracting at once never make a library other than the
 * jar's own be loaded.
 */
final class NativeCache {
    /** The list of libraries in the jar's folder for a platform. */
    static final String MANIFEST = "libraries.sha256";
    /** The folder under the cache root that holds one folder per set of libraries. */
    static final String CACHE_FOLDER = "orvo-model";

    private static final Pattern LINE = Pattern.compile("([0-9a-f]{64})  ([A-Za-z0-9_+.-]+)");
    private static final FileAttribute<Set<PosixFilePermission>> OWNER_ONLY =
            PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
    private static final int OTHERS_WRITE = 0002;
    private static final int STICKY = 01000;

    /** Where the libraries' bytes come from: the jar's resources, or a test's. */
    interface Source {
        /** The named file of the platform's folder; null when there is none. */
        InputStream open(String file) throws IOException;
    }

    /** One library of the list: its file name and the SHA-256 of its content. */
    record Library(String file, String sha256) {}

    private final Source source;
    private final List<Library> libraries;
    private final String id;

    private NativeCache(Source source, List<Library> libraries, String id) {
        this.source = source;
        this.libraries = libraries;
        this.id = id;
    }

    /**
     * Reads the list of libraries from the source.
     *
     * @return empty when the source has no list (no libraries for this platform)
     * @throws IOException when the list cannot be read or is malformed
     */
    static Optional<NativeCache> read(Source source) throws IOException {
        byte[] manifest;
        try (InputStream in = source.open(MANIFEST)) {
            if (in == null) {
                return Optional.empty();
            }
            manifest = in.readAllBytes();
        }
        List<Library> libraries = new ArrayList<>();
        String[] lines = new String(manifest, StandardCharsets.UTF_8).split("\n");
        for (int i = 0; i < lines.length; i++) {
            if (lines[i].isBlank()) {
                continue;
            }
            Matcher m = LINE.matcher(lines[i]);
            if (!m.matches() || m.group(2).startsWith(".")) {
                throw new IOException("line " + (i + 1) + " of " + MANIFEST
                        + " is not \"<sha256>  <file name>\": " + lines[i]);
            }
            libraries.add(new Library(m.group(2), m.group(1)));
        }
        if (libraries.isEmpty()) {
            throw new IOException(MANIFEST + " lists no library");
        }
        return Optional.of(new NativeCache(source, List.copyOf(libraries), sha256(manifest)));
    }

    /** The libraries in load order. */
    List<Library> libraries() {
        return libraries;
    }

    /** The libraries to load, in order, for the one named: it and those listed before it. */
    List<Library> upTo(String file) {
        for (int i = 0; i < libraries.size(); i++) {
            if (libraries.get(i).file().equals(file)) {
                return libraries.subList(0, i + 1);
            }
        }
        return List.of();
    }

    /** The folder of this set of libraries under a cache root. */
    Path folder(Path cacheRoot) {
        return cacheRoot.resolve(CACHE_FOLDER).resolve(id);
    }

    /**
     * Makes sure the cache folder holds a checked copy of every library and
     * returns the folder. Nobody but the user can change the folder, so the
     * copies stay as checked until they are loaded.
     *
     * @throws IOException when a folder is not safe to use, or a library cannot
     *     be written or does not match its hash
     */
    Path extract(Path cacheRoot) throws IOException {
        Files.createDirectories(cacheRoot);
        refuseOpenToOthers(cacheRoot);
        Path folder = folder(cacheRoot);
        ownFolder(folder.getParent());
        ownFolder(folder);
        for (Library library : libraries) {
            Path file = folder.resolve(library.file());
            if (!matches(file, library)) {
                write(folder, library);
            }
        }
        return folder;
    }

    private void write(Path folder, Library library) throws IOException {
        Path part = Files.createTempFile(folder, "." + library.file() + ".", ".part", OWNER_ONLY);
        try {
            MessageDigest digest = newDigest();
            try (InputStream in = source.open(library.file());
                 OutputStream out = Files.newOutputStream(part, StandardOpenOption.WRITE,
                         StandardOpenOption.TRUNCATE_EXISTING, LinkOption.NOFOLLOW_LINKS)) {
                if (in == null) {
                    throw new IOException("the jar lists " + library.file() + " but does not hold it");
                }
                byte[] buffer = new byte[1 << 16];
                for (int n; (n = in.read(buffer)) > 0; ) {
                    digest.update(buffer, 0, n);
                    out.write(buffer, 0, n);
                }
            }
            if (!HexFormat.of().formatHex(digest.digest()).equals(library.sha256())) {
                throw new IOException("the jar's " + library.file()
                        + " does not match its hash in " + MANIFEST + ": the jar is damaged");
            }
            // The rename replaces whatever stood there, a link included, at once:
            // another JVM sees the old file or the whole new one.
            Files.move(part, folder.resolve(library.file()),
                    StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(part);
        }
    }

    /** Whether the file is a regular file (not a link) of this user whose content has the hash. */
    private static boolean matches(Path file, Library library) throws IOException {
        Map<String, Object> attributes;
        try {
            attributes = Files.readAttributes(file, "unix:uid,isRegularFile", LinkOption.NOFOLLOW_LINKS);
        } catch (NoSuchFileException e) {
            return false;
        }
        if (!(Boolean) attributes.get("isRegularFile") || (Integer) attributes.get("uid") != userId()) {
            return false;
        }
        try (InputStream in = Files.newInputStream(file, LinkOption.NOFOLLOW_LINKS)) {
            MessageDigest digest = newDigest();
            byte[] buffer = new byte[1 << 16];
            for (int n; (n = in.read(buffer)) > 0; ) {
                digest.update(buffer, 0, n);
            }
            return HexFormat.of().formatHex(digest.digest()).equals(library.sha256());
        }
    }

    /** Creates the folder, mode 0700, or checks the one there: this user's, 0700, no link. */
    private static void ownFolder(Path folder) throws IOException {
        try {
            Files.createDirectory(folder, OWNER_ONLY);
        } catch (FileAlreadyExistsException e) {
            // checked below like any folder found there
        }
        Map<String, Object> a = Files.readAttributes(folder, "unix:uid,mode,isDirectory,isSymbolicLink",
                LinkOption.NOFOLLOW_LINKS);
        if ((Boolean) a.get("isSymbolicLink")) {
            throw new IOException(folder + " is a symbolic link; remove it");
        }
        if (!(Boolean) a.get("isDirectory")) {
            throw new IOException(folder + " is not a folder; remove it");
        }
        int uid = (Integer) a.get("uid");
        if (uid != userId()) {
            throw new IOException(folder + " belongs to user id " + uid + ", not to this user (id "
                    + userId() + "); remove it");
        }
        int mode = (Integer) a.get("mode") & 07777;
        if ((mode & 0077) != 0) {
            throw new IOException(String.format("%s is open to other users (mode %04o, not 0700); remove it",
                    folder, mode));
        }
    }

    /** Refuses a cache root that anyone may rename things in (world-writable and not sticky, as /tmp is). */
    private static void refuseOpenToOthers(Path root) throws IOException {
        int mode = (Integer) Files.getAttribute(root, "unix:mode");
        if ((mode & OTHERS_WRITE) != 0 && (mode & STICKY) == 0) {
            throw new IOException(String.format(
                    "%s is writable by every user and not sticky (mode %04o); set XDG_CACHE_HOME to a folder of your own",
                    root, mode & 07777));
        }
    }

    static String sha256(byte[] bytes) {
        return HexFormat.of().formatHex(newDigest().digest(bytes));
    }

    private static MessageDigest newDigest() {
        try {
            return MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("this JVM has no SHA-256", e);
        }
    }

    private static int userId = -1;

    /** The user id this JVM runs as: the owner of its own /proc entry, or of a file it creates. */
    private static synchronized int userId() throws IOException {
        if (userId < 0) {
            Path self = Path.of("/proc/self");
            if (Files.exists(self)) {
                userId = (Integer) Files.getAttribute(self, "unix:uid");
            } else {
                Path probe = Files.createTempFile("orvo-model-user", ".tmp");
                try {
                    userId = (Integer) Files.getAttribute(probe, "unix:uid");
                } finally {
                    Files.delete(probe);
                }
            }
        }
        return userId;
    }
}
