package com.orvo.tests;

import static com.orvo.tests.Recorded.cForm;
import static com.orvo.tests.Recorded.call;
import static com.orvo.tests.Recorded.modelCalls;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.orvo.Model.ModelSet;
import com.orvo.probe.Probe;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Named;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Every native method links and reaches the C function the naming rule gives,
 * with its Java arguments one for one, in order, each in its C form.
 */
class EveryNativeMethodTest {
    /** The Java classes of the 39 element types, in the order of their codes 14 to 52. */
    static final List<String> ELEMENT_TYPES = List.of(
            "any", "ValueType", "ViolationType", "MultiplicityType", "DependencyKindSet",
            "NamedValueType", "StructMember", "TcNode", "StructNode", "StringNode",
            "PrimitiveNode", "ObjRefNode", "SequenceNode", "IntegerNode", "EnumNode",
            "AliasNode", "ModelElement", "Tag", "Constraint", "Import",
            "Feature", "BehavioralFeature", "Exception", "Operation", "StructuralFeature",
            "Reference", "Attribute", "TypedElement", "Constant", "Parameter",
            "AssociationEnd", "TypeAlias", "Namespace", "GeneralizableElement", "Package",
            "Classifier", "Association", "DataType", "Class");
    static final int FIRST_CODE = 14;

    @BeforeEach
    void forgetEarlierCalls() {
        Probe.reset();
    }

    @Test
    void theClassesAreTheElementTypesAndTheCollectionsWith588NativeMethods() throws Exception {
        Set<String> names = new HashSet<>();
        int methods = 0;
        for (Class<?> c : NativeMethods.classes()) {
            names.add(c.getSimpleName());
            methods += NativeMethods.nativeMethods(c).size();
        }
        Set<String> expected = new HashSet<>(ELEMENT_TYPES);
        expected.addAll(NativeMethods.COLLECTION_CLASSES);
        assertEquals(expected, names);
        assertEquals(588, methods);
    }

    static Stream<Named<Method>> elementClassMethods() throws Exception {
        return methods(false);
    }

    static Stream<Named<Method>> collectionMethods() throws Exception {
        return methods(true);
    }

    private static Stream<Named<Method>> methods(boolean collections) throws Exception {
        List<Named<Method>> methods = new ArrayList<>();
        for (Class<?> c : NativeMethods.classes()) {
            if (NativeMethods.isCollection(c) == collections) {
                for (Method m : NativeMethods.nativeMethods(c)) {
                    methods.add(Named.of(c.getSimpleName() + "." + m.getName(), m));
                }
            }
        }
        return methods.stream();
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("elementClassMethods")
    void elementClassMethodCallsItsCFunction(Method method) throws Throwable {
        Object[] args = NativeMethods.arguments(method, 0);
        NativeMethods.call(method, args);

        List<String> expectedArgs = new ArrayList<>();
        for (Object arg : args) {
            expectedArgs.add(cForm(arg));
        }
        assertEquals(List.of(call(cFunction(method), expectedArgs)), modelCalls());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("collectionMethods")
    void collectionMethodCallsTheFunctionOfEachElementType(Method method) throws Throwable {
        for (int code = FIRST_CODE; code < FIRST_CODE + ELEMENT_TYPES.size(); code++) {
            Probe.reset();
            Object[] args = NativeMethods.arguments(method, code);
            NativeMethods.call(method, args);

            // The code (last) is held back, and so is the unread second slot of init.
            List<String> expectedArgs = new ArrayList<>();
            for (int i = 0; i < args.length - 1; i++) {
                if (!(isInit(method) && i == 1)) {
                    expectedArgs.add(cForm(args[i]));
                }
            }
            assertEquals(List.of(call(collectionFunction(method, code), expectedArgs)), modelCalls(),
                    "code " + code);
        }
    }

    @ParameterizedTest(name = "code {0}")
    @ValueSource(ints = {13, 53, -1, 0, Integer.MIN_VALUE, Integer.MAX_VALUE})
    void codeOutsideTheElementTypesCallsNothingAndGivesZero(int code) throws Throwable {
        Probe.scriptInt(77);
        for (Method method : collectionMethods().map(Named::getPayload).toList()) {
            Object result = NativeMethods.call(method, NativeMethods.arguments(method, code));
            assertEquals(0, result, method.getName());
        }
        assertEquals(List.of(), Probe.calls());
    }

    @Test
    void collectionResultIsReturnedUnchanged() throws Throwable {
        Probe.scriptInt(-123456);
        assertEquals(-123456, ModelSet.xModelSet_getUnion(4, 5, 30));
        assertEquals(List.of(call("OrvoSet_ModelModelElement_getUnion", "i:4", "i:5")), modelCalls());
    }

    /** The naming rule: the C function of a native method of an element class. */
    static String cFunction(Method method) {
        String c = "Model" + method.getDeclaringClass().getSimpleName();
        String name = method.getName();
        if (name.equals("xinit" + c)) {
            return "init" + c;
        }
        if (name.equals("x" + c + "_cast")) {
            return "castTo" + c;
        }
        if (Set.of("xModelany_get_charVal", "xModelany_set_charVal", "xModelany_find_char").contains(name)) {
            return name.substring(1) + "_UTF8";
        }
        if (!name.startsWith("x" + c + "_")) {
            throw new AssertionError(name + " is not named after its class's C name " + c);
        }
        return name.substring(1);
    }

    /** xModelSet_init with code 30 is initOrvoSet_ModelModelElement, and so on. */
    static String collectionFunction(Method method, int code) {
        String kind = "Orvo" + method.getDeclaringClass().getSimpleName().substring("Model".length());
        String operation = method.getName().substring(("x" + method.getDeclaringClass().getSimpleName() + "_").length());
        String type = "Model" + ELEMENT_TYPES.get(code - FIRST_CODE);
        switch (operation) {
            case "init":
            case "copy":
                return operation + kind + "_" + type;
            default:
                return kind + "_" + type + "_" + operation;
        }
    }

    static boolean isInit(Method method) {
        return method.getName().endsWith("_init");
    }
}
