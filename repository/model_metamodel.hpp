// The making of a model extent's metamodel from the MOF elements of its
// outermost packages (model_metamodel.cpp): classes with their supertypes
// (multiple inheritance), attributes typed by data types or classes,
// associations (each end a feature of the class at the other end),
// references (names of those features), multiplicities, changeability,
// scope, composition; nested, imported and clustered packages followed.
// Private to the store's model files.
#ifndef REPOSITORY_MODEL_METAMODEL_HPP
#define REPOSITORY_MODEL_METAMODEL_HPP

#include <memory>
#include <string>
#include <vector>

#include "store.hpp"

namespace repo {

// The metamodel of the packages, or nullptr with `why` saying what in
// them cannot be instantiated.  The caller holds the store's lock.
std::unique_ptr<Metamodel> buildMetamodel(const Store& s, const std::vector<int32_t>& packages, std::string& why);
// The key of Metamodel::featureOfElement.
uint64_t featureKey(int cls, int32_t element);

}  // namespace repo

#endif
