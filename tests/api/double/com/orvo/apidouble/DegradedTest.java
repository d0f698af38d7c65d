package com.orvo.apidouble;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.Extent;
import com.orvo.mof.MofClass;
import com.orvo.mof.Repository;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.XmiException;
import com.orvo.probe.Call;
import com.orvo.probe.Probe;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The API behind a model interface library that gives none of the
 * repository extensions (the recording double): it still works, a failure it
 * can see still raises and says the library gives no reason, and what needs
 * an extension raises UnsupportedOperationException.
 */
class DegradedTest {
    static final Repository REPOSITORY = Repository.get();

    @BeforeEach
    void reset() {
        Probe.reset();
    }

    static List<String> modelCalls() {
        return Probe.calls().stream().map(Call::name).filter(n -> !n.equals("destructString")
                && !n.startsWith("UTF")).toList();
    }

    @Test
    void noExtensionIsFound() {
        assertEquals(java.util.Set.of(), REPOSITORY.extensions());
    }

    @Test
    void creationAndSettersReachTheLibrary() {
        Probe.scriptInt(7);
        MofClass c = REPOSITORY.createExtent("made").create(MofClass.class);
        assertEquals(7, c.handle());
        c.setName("Book");
        assertEquals(List.of("initModelClass", "ModelModelElement_set_name"), modelCalls());
    }

    @Test
    void aFailureSeenInAResultRaisesSayingThereIsNoReason() {
        Extent x = REPOSITORY.createExtent("failing");
        Probe.scriptInt(0);
        RepositoryException e = assertThrows(RepositoryException.class, () -> x.create(MofClass.class));
        assertTrue(e.getMessage().contains("gives no ModelRepository_rejectionCount"), e.getMessage());
        assertThrows(RepositoryException.class, () -> x.allOf(MofClass.class));
        Probe.scriptInt(7);
        com.orvo.mof.MofPackage p = x.create(com.orvo.mof.MofPackage.class);
        Probe.scriptInt(-2);
        XmiException xmi = assertThrows(XmiException.class, () -> x.save(p, Path.of("any.xmi")));
        assertEquals(-2, xmi.code());
        assertTrue(xmi.reason().contains("gives no ModelRepository_lastRejection"), xmi.reason());
    }

    @Test
    void whatNeedsAnExtensionIsUnsupported() {
        Probe.scriptInt(7);
        Extent x = REPOSITORY.createExtent("unsupported");
        MofClass c = x.create(MofClass.class);
        UnsupportedOperationException delete = assertThrows(UnsupportedOperationException.class, c::delete);
        assertTrue(delete.getMessage().contains("gives no ModelRepository_delete"), delete.getMessage());
        assertThrows(UnsupportedOperationException.class, () -> REPOSITORY.release(12));
        assertThrows(UnsupportedOperationException.class, () -> REPOSITORY.drop(x));
        assertThrows(UnsupportedOperationException.class, c::verify);
        assertThrows(UnsupportedOperationException.class, x::verify);
        assertThrows(UnsupportedOperationException.class, REPOSITORY::writeEpoch);
        assertTrue(REPOSITORY.extents().contains(x), "the extents this API created");
        // a library without models: instantiating says which function it lacks
        com.orvo.mof.MofPackage p = x.create(com.orvo.mof.MofPackage.class);
        UnsupportedOperationException models = assertThrows(UnsupportedOperationException.class,
                () -> REPOSITORY.instantiate(p));
        assertTrue(models.getMessage().contains("gives no ModelRepository_instantiate"), models.getMessage());
    }
}
