package com.orvo.apitest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.orvo.mof.AggregationKind;
import com.orvo.mof.AssociationEnd;
import com.orvo.mof.Attribute;
import com.orvo.mof.Constant;
import com.orvo.mof.DataType;
import com.orvo.mof.DirectionKind;
import com.orvo.mof.EnumNode;
import com.orvo.mof.Extent;
import com.orvo.mof.Import;
import com.orvo.mof.ModelElement;
import com.orvo.mof.MofClass;
import com.orvo.mof.MofException;
import com.orvo.mof.MofPackage;
import com.orvo.mof.Multiplicity;
import com.orvo.mof.MultiplicityType;
import com.orvo.mof.Operation;
import com.orvo.mof.Parameter;
import com.orvo.mof.PrimitiveNode;
import com.orvo.mof.RepositoryException;
import com.orvo.mof.ScopeKind;
import com.orvo.mof.SequenceNode;
import com.orvo.mof.StringNode;
import com.orvo.mof.TCKind;
import com.orvo.mof.VisibilityKind;
import java.util.List;
import java.util.Optional;
import org.junit.jupiter.api.Test;

/** The generated builders, the typed resolve, the inherited features and type codes in words. */
class BuildersTest {
    @Test
    void valuesByNameAndMofDefaultsForTheRest() {
        Extent x = Fixtures.freshExtent("builders");
        MofPackage shop = x.newPackage("Shop").annotation("a shop").build();
        PrimitiveNode text = x.newPrimitiveNode().tkId(TCKind.TK_STRING).build();
        DataType string = x.newDataType("String").typeCode(text).isLeaf(true).addTo(shop);
        MofClass item = x.newClass("Item").isAbstract(true).addTo(shop);
        MofClass book = x.newClass("Book").supertypes(item).addTo(shop);

        assertEquals("a shop", shop.getAnnotation());
        assertEquals(Optional.of(text), string.getTypeCode().map(t -> (PrimitiveNode) t));
        assertTrue(item.isAbstract());
        assertEquals(List.of(false, false, false, false, VisibilityKind.PUBLIC_VIS),
                List.of(book.isAbstract(), book.isRoot(), book.isLeaf(), book.isSingleton(), book.getVisibility()));
        assertEquals(List.of(item), book.getSupertypes());
        assertEquals(Optional.of(shop), book.getContainer());

        MofException bad = x.newException("Bad").parameter("why", string).addTo(shop);
        Parameter why = (Parameter) bad.getContents().get(0);
        assertEquals(List.of("why", DirectionKind.IN_DIR, Multiplicity.ONE, string),
                List.of(why.getName(), why.getDirection(), why.getMultiplicity().orElseThrow(), why.getType().orElseThrow()));
        assertEquals(ScopeKind.INSTANCE_LEVEL, bad.getScope());

        MofPackage common = x.newPackage("Common").build();
        Import imported = x.newImport("Common").importedNamespace(common).addTo(shop);
        assertEquals(List.of(Optional.of(common), false, VisibilityKind.PUBLIC_VIS),
                List.of(imported.getImportedNamespace(), imported.isClustered(), imported.getVisibility()));

        AssociationEnd end = x.newAssociationEnd("buyer").type(item).build();
        assertEquals(List.of(true, true, AggregationKind.NONE, Multiplicity.ONE),
                List.of(end.isNavigable(), end.isChangeable(), end.getAggregation(), end.getMultiplicity().orElseThrow()));
        assertTrue(end.getContainer().isEmpty(), "build() puts it in no namespace");

        Constant max = x.newConstant("MAX").type(string).value(x.newAny().type("string").strVal("ten").build()).addTo(shop);
        assertEquals("ten", max.getValue().orElseThrow().getStrVal());

        Operation check = x.operation("check").visibility(VisibilityKind.PRIVATE_VIS).scope(ScopeKind.CLASSIFIER_LEVEL)
                .addTo(item);
        assertEquals(List.of(VisibilityKind.PRIVATE_VIS, ScopeKind.CLASSIFIER_LEVEL), List.of(check.getVisibility(), check.getScope()));

        MultiplicityType one = x.newMultiplicityType().build();
        assertEquals(List.of(1, 1, false, false), List.of(one.getLower(), one.getUpper(), one.isOrdered(), one.isUnique()));
    }

    @Test
    void typeCodesSayWhatTheyDescribe() {
        Extent x = Fixtures.freshExtent("type codes");
        PrimitiveNode longType = x.newPrimitiveNode().tkId(TCKind.TK_LONG).build();
        StringNode wide = x.newStringNode().length(20).isWide(true).build();
        SequenceNode sequence = x.newSequenceNode().type(longType).length(10).build();
        EnumNode color = x.newEnumNode().name("Color").members("red", "green").build();
        assertTrue(wide.isWide());
        assertEquals(Boolean.TRUE, wide.get("isWide"));
        assertEquals(List.of("PrimitiveNode long", "StringNode wstring<20>", "SequenceNode sequence<long, 10>",
                "EnumNode enum Color {red, green}"),
                List.of(longType, wide, sequence, color).stream()
                        .map(t -> t.toString().replaceFirst(" \\(#\\d+\\)$", "")).toList());
    }

    @Test
    void aRefusedStepLeavesNothingBehind() {
        Fixtures.assumeExtension("ModelRepository_delete");
        Extent x = Fixtures.freshExtent("refused builder");
        MofPackage p = x.newPackage("P").build();
        MofClass a = x.newClass("A").addTo(p);
        int before = x.allOf(ModelElement.class).size();
        assertThrows(RepositoryException.class, () -> x.newClass("B").supertypes(p).addTo(p), "a supertype of another kind");
        assertEquals(before, x.allOf(ModelElement.class).size());
        // an element taken into the refused builder's contents is left, out of any container
        MofClass c = x.newClass("C").addTo(p);
        assertThrows(RepositoryException.class, () -> x.newPackage("Q").contents(c).supertypes(a).build());
        assertTrue(c.exists());
        assertEquals(before + 1, x.allOf(ModelElement.class).size());
        // what the builder made itself goes with it: an exception and its parameter, refused by their owner
        MofClass gone = x.newClass("Gone").build();
        gone.delete();
        assertThrows(RepositoryException.class, () -> x.newException("E").parameter("why", a).addTo(gone));
        assertEquals(before + 1, x.allOf(ModelElement.class).size());
    }

    @Test
    void inheritedFeaturesComeSupertypesFirst() {
        Extent x = Fixtures.freshExtent("inherited");
        MofPackage p = x.newPackage("P").build();
        DataType string = x.newDataType("String").typeCode(x.newPrimitiveNode().tkId(TCKind.TK_STRING).build()).addTo(p);
        MofClass thing = x.newClass("Thing").addTo(p);
        MofClass item = x.newClass("Item").supertypes(thing).addTo(p);
        MofClass priced = x.newClass("Priced").addTo(p);
        MofClass book = x.newClass("Book").supertypes(item, priced).addTo(p);
        for (MofClass c : List.of(book, priced, item, thing)) {
            x.attribute(c.getName().toLowerCase() + "Name").type(string).addTo(c);
            x.operation(c.getName().toLowerCase() + "Check").addTo(c);
        }
        assertEquals(List.of("thingName", "itemName", "pricedName", "bookName"),
                book.allAttributes().stream().map(Attribute::getName).toList());
        assertEquals(List.of("thingCheck", "itemCheck", "pricedCheck", "bookCheck"),
                book.allOperations().stream().map(Operation::getName).toList());
        assertEquals(List.of(), book.allReferences());
        assertEquals(List.of("thingName"), thing.allAttributes().stream().map(Attribute::getName).toList());
    }

    @Test
    void aTypedResolveNeedsNoCast() {
        Extent x = Fixtures.freshExtent("typed resolve");
        MofPackage p = x.newPackage("P").build();
        MofClass book = x.newClass("Book").addTo(p);
        assertEquals(Optional.of(book), x.resolve("P::Book", MofClass.class));
        assertEquals(Optional.empty(), x.resolve("P::None", MofClass.class));
        assertThrows(IllegalArgumentException.class, () -> x.resolve("P", MofClass.class));
        assertFalse(x.resolve("P", MofPackage.class).isEmpty());
    }
}
