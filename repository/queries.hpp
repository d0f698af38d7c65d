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
#define REPO_OP_DECL_ROW_(E, J, C, kind, ...) REPO_OP_DECL_##kind(C, __VA_ARGS__)
#define REPO_OP_DECL_OP(C, R, op, ...) MD_C_RESULT_##R C##_##op(MD_LIST(MD_C_PARAM, __VA_ARGS__));
#define REPO_OP_DECL_ATTR(...)
#define REPO_OP_DECL_DERIVED(...)
#define REPO_OP_DECL_CHAR_ATTR(...)
#define REPO_OP_DECL_REF(...)
#define REPO_OP_DECL_MULTI(...)
#define REPO_OP_DECL_MULTI_LOC(...)
#define REPO_OP_DECL_MULTI_RO(...)
#define REPO_OP_DECL_STRINGS(...)
#define REPO_OP_DECL_FIND(...)
#define REPO_OP_DECL_FIND_CHAR(...)
#define REPO_OP_DECL_FIND_NAME(...)
#define REPO_OP_DECL_CONSTRUCT(...)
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
