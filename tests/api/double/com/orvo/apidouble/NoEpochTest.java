package com.orvo.apidouble;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.orvo.mof.MofClass;
import com.orvo.mof.Repository;
import com.orvo.probe.Call;
import com.orvo.probe.Probe;
import java.util.List;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** Without a write epoch nothing may be cached: every read reaches the library, and caching cannot be turned on. */
class NoEpochTest {
    static final Repository REPOSITORY = Repository.get();

    @BeforeEach
    void reset() {
        Probe.reset();
    }

    @Test
    void everyReadReachesTheLibraryAndCachingStaysOff() {
        assertFalse(REPOSITORY.isCaching());
        assertThrows(UnsupportedOperationException.class, () -> REPOSITORY.setCaching(true));
        assertThrows(UnsupportedOperationException.class, REPOSITORY::writeEpoch);
        REPOSITORY.setCaching(false);
        Probe.scriptInt(7);
        MofClass c = REPOSITORY.createExtent("uncached").create(MofClass.class);
        Probe.reset();
        c.isAbstract();
        c.isAbstract();
        c.getContents().size();
        c.getContents().size();
        List<String> calls = Probe.calls().stream().map(Call::name).toList();
        assertEquals(List.of("ModelGeneralizableElement_get_isAbstract", "ModelGeneralizableElement_get_isAbstract",
                "ModelNamespace_size_contents", "ModelNamespace_size_contents"), calls);
    }
}
