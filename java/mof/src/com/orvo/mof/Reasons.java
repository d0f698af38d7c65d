package com.orvo.mof;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Puts the repository's reasons into a user's words. The repository says
 * {@code ModelGeneralizableElement_add_supertypes: e 2274 would make a
 * generalization cycle}: the function (which names the class, the change and
 * the feature), the argument at fault with its value, and why. Given the
 * handle the call was made on, this gives
 * {@code cannot add Shop::Item to the supertypes of Shop::Book: it would make
 * a generalization cycle (ModelGeneralizableElement_add_supertypes)}, the
 * elements by their qualified names.
 *
 * <p>Elements are named through the raw natives with the rejection count
 * compared by hand, never through {@link Access}: a name that cannot be read
 * must not raise in turn while a reason is being written.
 */
final class Reasons {
    private Reasons() {}

    /** {@code function: argument [value] why}. */
    private static final Pattern REASON = Pattern.compile("(\\w+): (\\w+)(?: (-?\\d+))? (.*)", Pattern.DOTALL);
    /** {@code Model<Class>_<what>}. */
    private static final Pattern FUNCTION = Pattern.compile("Model([A-Za-z]+)_(\\w+)");
    /** The changes of a feature a function name starts with, and how each reads. */
    private static final String[][] CHANGES = {
        {"add_", "add"}, {"remove_", "remove"}, {"set_", "set"}, {"flush_", "empty"},
        {"get_", "read"}, {"size_", "read"}, {"contains_", "read"}, {"isNull_", "read"},
    };

    /**
     * The repository's reason in a user's words, the function name at the end.
     *
     * @param reason the repository's reason
     * @param subject the handle (or extent number, for finds and creations) the call was made on; 0 for none
     * @return the message
     */
    static String explain(String reason, int subject) {
        Matcher m = REASON.matcher(reason);
        if (!m.matches()) {
            return reason;
        }
        String function = m.group(1);
        String argument = m.group(2);
        Integer value = m.group(3) == null ? null : Integer.valueOf(m.group(3));
        String why = m.group(4).equals("names no object") && value != null && Elements.knownCode(value) != 0
                ? "was deleted" : readable(m.group(4));
        String headline;
        Integer named;  // the handle the headline names, spoken of as "it" after it
        Matcher f = FUNCTION.matcher(function);
        if (function.startsWith("ModelRepository_")) {
            String what = function.substring("ModelRepository_".length());
            named = subject == 0 ? null : subject;
            headline = switch (what) {
                case "delete" -> "cannot delete " + describe(subject);
                case "release" -> "cannot release the collection #" + subject;
                case "dropExtent" -> "cannot drop extent " + subject;
                case "verify", "verifyExtent" -> "cannot verify " + (what.equals("verify") ? describe(subject) : "extent " + subject);
                default -> "the repository refused " + what;
            };
        } else if (f.matches()) {
            String cls = f.group(1);
            String what = f.group(2);
            String[] change = change(what);
            boolean link = value != null && (argument.equals("e") || argument.equals("element") || argument.equals("member"));
            if (change != null) {
                String feature = what.substring(change[0].length()).replaceFirst("_loc$", "");
                why = why.replace("is not of the feature's type", "is not " + featureType(cls, feature));
                String of = " the " + feature + " of " + describe(subject);
                headline = switch (change[1]) {
                    case "add" -> link ? "cannot add " + describe(value) + " to" + of : "cannot add to" + of;
                    case "remove" -> link ? "cannot remove " + describe(value) + " from" + of : "cannot remove from" + of;
                    default -> "cannot " + change[1] + of;
                };
                named = link && !change[1].equals("read") ? value : Integer.valueOf(subject);
            } else if (what.startsWith("find_")) {
                headline = "cannot find " + article(cls) + " in extent " + subject;
                named = null;
            } else if (what.equals("construct")) {
                headline = "cannot create " + article(cls);
                named = subject;
            } else if (what.equals("cast")) {
                headline = "cannot take " + describe(subject) + " as " + article(cls);
                named = subject;
            } else {
                headline = "cannot call " + what + " on " + describe(subject);
                named = subject;
            }
        } else {
            return reason;
        }
        String who = value != null && value.equals(named) ? "it" : subjectOf(argument, value, subject, named);
        return headline + ": " + who + " " + why + " (" + function + ")";
    }

    /** What a feature of a class holds, in words ("a Classifier"), from the API's own table of features. */
    private static String featureType(String cls, String feature) {
        for (ElementType t : ElementType.values()) {
            if (cls.equals(t.mofName())) {
                for (MetaFeature f : MetaClass.of(t).features()) {
                    if (f.name().equals(feature) && Element.class.isAssignableFrom(f.valueType())
                            && f.valueType() != Element.class) {
                        return article(ElementType.of(f.valueType()).mofName());
                    }
                }
            }
        }
        return "of the feature's type";
    }

    private static String[] change(String what) {
        for (String[] c : CHANGES) {
            if (what.startsWith(c[0])) {
                return c;
            }
        }
        return null;
    }

    /** The argument at fault, in words. */
    private static String subjectOf(String argument, Integer value, int subject, Integer named) {
        if (value == null) {
            return argument.equals("h") ? "it" : "the " + argument;
        }
        switch (argument) {
            case "h", "e", "element", "member":
                return value == subject && named != null && named == subject ? "it" : describe(value);
            case "location", "index":
                return "the position " + value;
            case "collection":
                return "the collection #" + value;
            case "extent":
                return "the extent " + value;
            case "type":
                return "the type code " + value;
            default:
                return "the " + argument + " " + value;
        }
    }

    /** The repository's wording, with its articles right and its words for handles put as a user would. */
    private static String readable(String why) {
        return why.replace("names no object", "names no element (deleted, or never made)")
                .replace("is a collection, not an object", "is a collection, not an element")
                .replace("is not an element", "is not among them")
                .replace("is already an element", "is among them already")
                .replaceAll("\\ba ([AEIOU])", "an $1");
    }

    static String article(String word) {
        return ("AEIOUaeiou".indexOf(word.charAt(0)) >= 0 ? "an " : "a ") + word;
    }

    /**
     * An element in words: its qualified name, or {@code the Class #12} when
     * it has none, is no model element or was deleted. Never raises.
     */
    static String describe(int h) {
        int code = Elements.knownCode(h);
        String type = code == 0 ? null : ElementType.of(code).mofName();
        try {
            Rejections.Counter c = Rejections.counter();
            int before = c.get();
            String name = com.orvo.Model.ModelElement.xModelModelElement_get_qualifiedName(h);
            if (c.get() == before && name != null && !name.isEmpty()) {
                return name;
            }
        } catch (RuntimeException unreadable) {
            // fall back on the handle
        }
        return type == null ? "#" + h : "the " + type + " #" + h;
    }

    /** Whether the handle still names an element of that type: a cast, its refusal not raised. */
    static boolean exists(int h, int code) {
        return Wrappers.CAST[code - ElementType.FIRST_CODE].get(h) != 0;
    }
}
