package com.orvo.mof;

import java.util.OptionalInt;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A package that could not be written or read as XMI: the code of the
 * interchange (docs/xmi.md), its name, and the reason, with the line and
 * column of the element at fault when the reader gives them.
 */
public class XmiException extends Exception {
    private static final long serialVersionUID = 1L;

    private static final String[] NAMES = {
        "XMI_E_ARGUMENT", "XMI_E_OPEN", "XMI_E_IO", "XMI_E_SYNTAX", "XMI_E_FORBIDDEN", "XMI_E_NOT_XMI",
        "XMI_E_UNKNOWN", "XMI_E_DANGLING", "XMI_E_VALUE", "XMI_E_CYCLE", "XMI_E_UNSUPPORTED",
        "XMI_E_INCOMPLETE", "XMI_E_MEMORY",
    };
    private static final Pattern POSITION = Pattern.compile(" at (\\d+):(\\d+)(?: \\(code -?\\d+\\))?$");

    /** The interchange's code. */
    private final int code;
    /** The reason text. */
    private final String reason;
    /** The line of the fault, -1 for none. */
    private final int line;
    /** The column of the fault, -1 for none. */
    private final int column;

    /**
     * An exception for a failed transfer.
     *
     * @param code the interchange's code, below 0
     * @param reason the reason text
     */
    public XmiException(int code, String reason) {
        super(reason + " [" + nameOf(code) + "]");
        this.code = code;
        this.reason = reason;
        Matcher m = POSITION.matcher(reason);
        if (m.find()) {
            line = Integer.parseInt(m.group(1));
            column = Integer.parseInt(m.group(2));
        } else {
            line = -1;
            column = -1;
        }
    }

    /**
     * The interchange's code, e.g. -2 for a file that cannot be opened.
     *
     * @return the code
     */
    public int code() {
        return code;
    }

    /**
     * The name of the code, e.g. {@code XMI_E_OPEN}.
     *
     * @return the name
     */
    public String codeName() {
        return nameOf(code);
    }

    /**
     * The reason text as the repository gave it.
     *
     * @return the reason
     */
    public String reason() {
        return reason;
    }

    /**
     * The line of the element at fault.
     *
     * @return the line, empty when the reason names none
     */
    public OptionalInt line() {
        return line < 0 ? OptionalInt.empty() : OptionalInt.of(line);
    }

    /**
     * The column of the element at fault.
     *
     * @return the column, empty when the reason names none
     */
    public OptionalInt column() {
        return column < 0 ? OptionalInt.empty() : OptionalInt.of(column);
    }

    static String nameOf(int code) {
        return code <= -1 && code >= -NAMES.length ? NAMES[-code - 1] : "code " + code;
    }
}
