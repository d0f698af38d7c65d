// The operations of the model (the only hand-written C functions' bodies).
// Each runs with the lock of LockOf (below) held by its caller.
#ifndef REPOSITORY_QUERIES_HPP
#define REPOSITORY_QUERIES_HPP

#include <cstdint>

#include "call.hpp"
#include "model_shapes.h"

namespace repo {

namespace ops {
// One declaration per OP row of the description: C<op>(params).
#define REPO_OP_DECL_ROW_(E, J, C, kind, ...) MODEL_ROW_SELECT(kind, (OP), REPO_OP_DECL_)(C, __VA_ARGS__)
#define REPO_OP_DECL_OP(C, R, op, ...) MD_C_RESULT_##R C##_##op(MD_LIST(MD_C_PARAM, __VA_ARGS__));
#define REPO_OP_DECL_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(REPO_OP_DECL_ROW_, ~, J, C)
MODEL_ELEMENT_TYPES(REPO_OP_DECL_CLASS_, ~)

// The lock an operation runs under: the shared lock, except for the package
// transfers, which call the library's own functions and so hold none.
struct NoCall {};
template <auto Operation>
struct LockOf {
  using type = ReadSection;
};
template <>
struct LockOf<&ModelPackage_externalize> {
  using type = NoCall;
};
template <>
struct LockOf<&ModelPackage_internalize> {
  using type = NoCall;
};
}  // namespace ops

}  // namespace repo

#endif
