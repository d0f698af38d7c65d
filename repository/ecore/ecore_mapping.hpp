// What the Ecore writer and reader agree on: the namespaces and annotation
// sources, Ecore's names for the primitive type codes, how a MOF name
// becomes an Ecore name and a path segment, and the text form of a type
// code kept in our annotation.  Both sides use these, so that what one
// writes the other reads back.
#ifndef ECORE_MAPPING_HPP
#define ECORE_MAPPING_HPP

#include <string>
#include <string_view>

namespace ecore {

inline constexpr std::string_view kEcoreNs = "http://www.eclipse.org/emf/2002/Ecore";
inline constexpr std::string_view kXmiNs = "http://www.omg.org/XMI";
inline constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
// Our one annotation source: what MOF says and Ecore cannot.
inline constexpr std::string_view kOurSource = "http://orvo.com/mof/1.3";
// EMF's sources for documentation and OCL constraints.
inline constexpr std::string_view kGenModelSource = "http://www.eclipse.org/emf/2002/GenModel";
inline constexpr std::string_view kOclSource = "http://www.eclipse.org/emf/2002/Ecore/OCL";
// The nsURI of a package without a tag giving one: this prefix and the
// package's qualified name, '/' between the names.
inline constexpr std::string_view kDerivedNsUri = "http://orvo.com/mof/ecore/";
// Tags that give a package's nsURI and nsPrefix (read from an EPackage
// that has them, written as its nsURI and nsPrefix).
inline constexpr std::string_view kNsUriTag = "org.eclipse.emf.ecore.nsURI";
inline constexpr std::string_view kNsPrefixTag = "org.eclipse.emf.ecore.nsPrefix";
// The tag the CWM and UML metamodels give their packages' XMI prefix in.
inline constexpr std::string_view kXmiNamespaceTag = "org.omg.xmi.namespace";

// TCKind numbers used here.
enum Tk {
  TK_SHORT = 2, TK_LONG = 3, TK_USHORT = 4, TK_ULONG = 5, TK_FLOAT = 6, TK_DOUBLE = 7, TK_BOOLEAN = 8,
  TK_CHAR = 9, TK_OCTET = 10, TK_STRING = 18, TK_LONGLONG = 23, TK_ULONGLONG = 24, TK_LONGDOUBLE = 25,
  TK_WCHAR = 26, TK_WSTRING = 27,
};

// The Java instance class of an EDataType standing for a primitive kind,
// nullptr for a kind Ecore has no type for.
const char* instanceClassOf(int tk);
// The kind an EDataType's instance class stands for, -1 for none: what the
// reader gives a data type of that instance class.
int tkOfInstanceClass(std::string_view className);
// The kind one of Ecore's own data types (EString, EInt, ...) stands for, -1
// for the others.
int tkOfEcoreType(std::string_view name);

// A MOF name as an Ecore name: a Java identifier, each character that
// cannot be in one made '_' ("_" for no name).
std::string ecoreName(std::string_view mofName);
// A name as one segment of a path (`#//Core/Class/name`): '%', '/', ' '
// and the bytes below 0x21 percent-encoded.
std::string pathSegment(std::string_view name);
// Percent-encoding of the text form of a type code: '%' and the characters
// that delimit its parts.
void appendCodeText(std::string& out, std::string_view text);

}  // namespace ecore

#endif
