// Metamodel interchange with EMF: a MOF package written as an Ecore file
// (XMI 2.0 of Ecore, as EMF writes it) and Ecore files read into MOF
// packages.  What MOF says and Ecore cannot is kept in annotations of our
// own source (ecore_mapping.hpp), so that a package written and read back
// is the same package.  The codes and their reasons are those of the XMI
// interchange (xmi.hpp); docs/ecore.md gives the mapping.
#ifndef ECORE_ECORE_HPP
#define ECORE_ECORE_HPP

#include <cstddef>
#include <string>

namespace ecore {

// Writes `package` (a Package), and the outermost packages its links reach,
// as one Ecore file replacing `path` whole.  Returns the number of EPackages
// written at the top of the file, or a negative xmi::Code with `reason`.
int write(int package, const char* path, std::string& reason);
// The same for several packages, each an EPackage at the top in this order.
int write(const int* packages, std::size_t count, const char* path, std::string& reason);

// The nsURI and nsPrefix the writer gives the EPackage of `package` (a
// Package): the names EMF's XMI of a model uses for its classes
// (model_emf.hpp).  False when it is no Package.
bool packageNamespace(int package, std::string& uri, std::string& prefix);

// Reads an Ecore file into `extent`: all of it or nothing.  Returns the
// number of outermost packages made, or a negative xmi::Code with `reason`;
// `warnings` gets one line per thing read with a loss (an EDataType without
// instance class, a generic type's arguments, ...).
int read(const char* path, int extent, std::string& reason, std::string& warnings);
// The same on bytes in memory (tests, fuzzing).
int readBytes(const char* data, std::size_t size, int extent, std::string& reason, std::string& warnings);

}  // namespace ecore

#endif
