package com.orvo.tests;

import static com.orvo.tests.Recorded.bytes;
import static com.orvo.tests.Recorded.cForm;
import static com.orvo.tests.Recorded.call;
import static com.orvo.tests.Recorded.modelCalls;
import static com.orvo.tests.Recorded.releases;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.params.provider.Arguments.arguments;

import com.orvo.Model.ModelElement;
import com.orvo.Model.any;
import com.orvo.probe.Probe;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** How each Java type crosses to C and back, at the edges where a conversion could go wrong. */
class ConversionTest {
    @BeforeEach
    void forgetEarlierCalls() {
        Probe.reset();
    }

    /** Java Strings and their JNI modified UTF-8 bytes. */
    static Stream<Arguments> modifiedUtf8() {
        return Stream.of(
                arguments("", ""),
                arguments("Orvo", "4f72766f"),
                arguments("\u0000", "c080"),
                arguments("a\u0000b", "61c08062"),
                arguments("\u00e9", "c3a9"),
                arguments("\uffff", "efbfbf"),
                // U+1F600 as two surrogates of three bytes each
                arguments("\ud83d\ude00", "eda0bdedb880"));
    }

    @ParameterizedTest(name = "bytes \"{1}\"")
    @MethodSource("modifiedUtf8")
    void stringReachesCInModifiedUtf8(String string, String hex) {
        ModelElement.xModelModelElement_set_name(7, string);
        assertEquals(List.of(call("ModelModelElement_set_name", "i:7", "t:" + hex)), modelCalls());
    }

    @ParameterizedTest(name = "bytes \"{1}\"")
    @MethodSource("modifiedUtf8")
    void textResultComesBackAsStringAndIsReleasedOnce(String string, String hex) {
        Probe.scriptText(bytes(hex));
        assertEquals(string, ModelElement.xModelModelElement_get_name(7));
        assertEquals(List.of(call("ModelModelElement_get_name", "i:7")), modelCalls());
        assertEquals(List.of(Probe.textResults()[0]), releases());
    }

    @Test
    void nullStringReachesCAsNull() {
        ModelElement.xModelModelElement_set_name(7, null);
        ModelElement.xModelModelElement_find_string(1, "f", null, true);
        ModelElement.xModelModelElement_find_string(1, null, "v", true);
        assertEquals(List.of(
                call("ModelModelElement_set_name", "i:7", "t:null"),
                call("ModelModelElement_find_string", "i:1", "t:66", "t:null", "f:1"),
                call("ModelModelElement_find_string", "i:1", "t:null", "t:76", "f:1")),
                modelCalls());
    }

    @Test
    void nullTextResultIsNullStringWithNothingReleased() {
        Probe.scriptText(null);
        assertNull(ModelElement.xModelModelElement_get_name(7));
        assertEquals(List.of(), releases());
    }

    @ParameterizedTest(name = "U+{1}")
    @CsvSource({"A, 41", "\u00e9, c3a9", "\uffff, efbfbf"})
    void charReachesCAsItsUtf8Text(char c, String hex) {
        any.xModelany_set_charVal(3, c);
        any.xModelany_find_char(4, "charVal", c, true);
        assertEquals(List.of(
                call("Modelany_set_charVal_UTF8", "i:3", "t:" + hex),
                call("Modelany_find_char_UTF8", "i:4", cForm("charVal"), "t:" + hex, "f:1")),
                modelCalls());
    }

    /** Scripted text results (null for NULL) and the char Java receives. */
    static Stream<Arguments> charResults() {
        return Stream.of(
                arguments(null, '\0'),
                arguments("41", 'A'),
                arguments("6162", 'a'),
                arguments("c3a9", '\u00e9'),
                // U+1F600 in standard UTF-8: only the first surrogate fits a char
                arguments("f09f9880", '\ud83d'));
    }

    @ParameterizedTest(name = "text {0}")
    @MethodSource("charResults")
    void charResultIsTheFirstUnitOfTheText(String hex, char expected) {
        Probe.scriptText(hex == null ? null : bytes(hex));
        assertEquals(expected, any.xModelany_get_charVal(3));
        assertEquals(List.of(call("Modelany_get_charVal_UTF8", "i:3")), modelCalls());
        List<Long> handedOut = hex == null ? List.of() : List.of(Probe.textResults()[0]);
        assertEquals(handedOut, releases());
    }

    @ParameterizedTest(name = "bits {0}")
    @ValueSource(strings = {
        "8000000000000000", // -0.0
        "7ff0000000000000", // +Infinity
        "fff0000000000000", // -Infinity
        "7ff8000000000123", // a NaN with a payload
        "0000000000000001", // the smallest subnormal
    })
    void doubleCrossesBitForBit(String hexBits) {
        long bits = Long.parseUnsignedLong(hexBits, 16);
        double value = Double.longBitsToDouble(bits);
        String inC = "r:" + hexBits;
        any.xModelany_set_floatVal(3, value);
        any.xModelany_find_real(4, "f", value, false);
        assertEquals(List.of(
                call("Modelany_set_floatVal", "i:3", inC),
                call("Modelany_find_real", "i:4", "t:66", inC, "f:0")),
                modelCalls());

        Probe.scriptReal(value);
        assertEquals(bits, Double.doubleToRawLongBits(any.xModelany_get_floatVal(3)));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"true, f:1", "false, f:0"})
    void booleanReachesCAsFlag(boolean value, String inC) {
        any.xModelany_set_boolVal(3, value);
        ModelElement.xModelModelElement_find_all(5, value);
        assertEquals(List.of(
                call("Modelany_set_boolVal", "i:3", inC),
                call("ModelModelElement_find_all", "i:5", inC)),
                modelCalls());
    }

    @ParameterizedTest(name = "flag {0}")
    @CsvSource({"0, false", "1, true"})
    void flagResultComesBackAsBoolean(int flag, boolean expected) {
        Probe.scriptFlag(flag);
        assertEquals(expected, any.xModelany_get_boolVal(3));
        assertEquals(expected, ModelElement.xModelModelElement_isNull_container(3));
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(ints = {0, -1, Integer.MIN_VALUE, Integer.MAX_VALUE})
    void intCrossesUnchanged(int value) {
        Probe.scriptInt(value);
        assertEquals(value, any.xModelany_get_intVal(value));
        assertEquals(List.of(call("Modelany_get_intVal", "i:" + value)), modelCalls());
    }
}
