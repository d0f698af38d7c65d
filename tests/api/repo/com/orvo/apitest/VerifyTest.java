package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.AssociationEnd;
import com.orvo.mof.AggregationKind;
import com.orvo.mof.Extent;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.Violation;
import com.orvo.mof.VisibilityKind;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import org.junit.jupiter.api.Test;

/** verify on a metamodel with one fault of each rule, and on a sound one. */
class VerifyTest {
    @Test
    void aSoundMetamodelHasNoViolations() throws Exception {
        Fixtures.assumeExtension("ModelRepository_verify");
        Extent x = Fixtures.freshExtent("sound");
        MofPackage p = TasksTest.buildLibrary(x);
        assertEquals(List.of(), p.verify());
        assertEquals(List.of(), x.verify());
    }

    @Test
    void eachFaultIsReportedWithItsElement() {
        Fixtures.assumeExtension("ModelRepository_verify");
        Extent x = Fixtures.freshExtent("faults");
        MofPackage p = TasksTest.buildLibrary(x);
        MofClass item = (MofClass) x.resolve("Library::Item").orElseThrow();
        // names that collide
        MofClass twin = x.createClass("Book", "", false, false, false, VisibilityKind.PUBLIC_VIS, false);
        p.getContents().add(twin);
        // a typed element without a type
        x.attribute("untyped").addTo(item);
        // a multiplicity with lower above upper
        x.attribute("bounds").type(item).multiplicity(new Multiplicity(3, 2, false, false)).addTo(item);
        // an association with two composite ends
        com.orvo.mof.Association loan = (com.orvo.mof.Association) x.resolve("Library::Loan").orElseThrow();
        for (var e : loan.getContents()) {
            ((AssociationEnd) e).setAggregation(AggregationKind.COMPOSITE);
        }
        List<Violation> found = p.verify();
        Set<Violation.Kind> kinds = new TreeSet<>();
        Set<String> elements = new TreeSet<>();
        for (Violation v : found) {
            assertTrue(!v.description().isEmpty(), v.toString());
            kinds.add(v.kind());
            v.element().ifPresent(e -> elements.add(e.getName()));
        }
        assertEquals(4, found.size(), found.toString());
        assertEquals(4, kinds.size(), found.toString());
        assertFalse(kinds.contains(Violation.Kind.OTHER), found.toString());
        assertTrue(elements.containsAll(Set.of("Library", "untyped", "bounds", "Loan")), found.toString());
        assertEquals(found.size(), x.verify().size());
    }
}
