// Verifying a metamodel: a small well-formed metamodel, then one fault of
// each rule, each found with its kind and the element at fault; deep and
// shallow checks; whole extents; the refusals.
//
// Linked with the repository's static library: the store refuses some
// faults at every door (a supertype of another kind, a repeated one, a
// cycle), and the tests make those behind its back.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "repository_test.hpp"
#include "store.hpp"

using namespace testing_repo;

namespace {

// A shop: two classes and a subclass, an attribute, an operation with a
// result, an association of two ends exposed by a reference, a data type,
// a constant and a type alias.
struct Shop {
  // Handles only, so a fault can take the shop by const reference and still change the model
  // behind it.
  int extent, package, string, item, special, order, title, orderRef, price, result, contains, orderEnd,
      itemsEnd, max, alias;
};

// Does not check its calls: a refused name or container shows up later, when buildShop or
// expectFound asks whether anything was rejected.
int named(int (*make)(int), int extent, const char* name, int container) {
  int h = make(extent);
  ModelModelElement_set_name(h, name);
  ModelModelElement_set_container(h, container);
  return h;
}

// Makes a new record at each call, so changing the bounds of one feature leaves the others alone.
// Bad bounds such as 2..1 or 0..-2 go in as they are: the faults below count on the store taking
// them and only the verify objecting.
int multiplicity(int extent, int lower, int upper) {
  int m = initModelMultiplicityType(extent);
  ModelMultiplicityType_construct(m, lower, upper, 0, 0);
  return m;
}

// A well-formed attribute of type `type`, 1..1.
int attribute(int extent, const char* name, int container, int type) {
  int a = named(initModelAttribute, extent, name, container);
  ModelTypedElement_set_type(a, type);
  ModelStructuralFeature_set_multiplicity(a, multiplicity(extent, 1, 1));
  return a;
}

// The lower bound is fixed at 0 and an upper of -1 means unbounded. `association` may be another
// kind of container: one fault puts an end straight into the package.
int end(int extent, const char* name, int association, int type, int aggregation, int upper) {
  int e = named(initModelAssociationEnd, extent, name, association);
  ModelTypedElement_set_type(e, type);
  ModelAssociationEnd_set_aggregation(e, aggregation);
  ModelAssociationEnd_set_multiplicity(e, multiplicity(extent, 0, upper));
  return e;
}

// Each fault starts from this model and must add exactly one violation, so whatever is added here
// has to be complete: named, typed where it is a typed element, and with a multiplicity where its
// kind needs one.
Shop buildShop() {
  Shop m{};
  const int x = m.extent = freshExtent();
  m.package = initModelPackage(x);
  ModelModelElement_set_name(m.package, "Shop");
  m.string = named(initModelDataType, x, "String", m.package);
  m.item = named(initModelClass, x, "Item", m.package);
  m.order = named(initModelClass, x, "Order", m.package);
  m.special = named(initModelClass, x, "SpecialItem", m.package);
  ModelGeneralizableElement_add_supertypes(m.special, m.item, -1);
  m.title = attribute(x, "title", m.item, m.string);
  m.price = named(initModelOperation, x, "price", m.item);
  m.result = named(initModelParameter, x, "result", m.price);
  ModelParameter_set_direction(m.result, 3);
  ModelTypedElement_set_type(m.result, m.string);
  ModelParameter_set_multiplicity(m.result, multiplicity(x, 1, 1));
  m.contains = named(initModelAssociation, x, "Contains", m.package);
  // The only composite end (aggregation 2). Making the items end composite as well is enough for
  // the fault of two composite ends.
  m.orderEnd = end(x, "order", m.contains, m.order, 2, 1);
  m.itemsEnd = end(x, "items", m.contains, m.item, 0, -1);
  // Has to agree with the association in three ways: its type is that of the end it references,
  // that end lies in an association, and the end it exposes is the other one of the same
  // association. Sharing the name "order" with the end is no collision, as the two lie in
  // different namespaces.
  m.orderRef = named(initModelReference, x, "order", m.item);
  ModelTypedElement_set_type(m.orderRef, m.order);
  ModelStructuralFeature_set_multiplicity(m.orderRef, multiplicity(x, 0, 1));
  ModelReference_set_referencedEnd(m.orderRef, m.orderEnd);
  ModelReference_set_exposedEnd(m.orderRef, m.itemsEnd);
  m.max = named(initModelConstant, x, "Max", m.package);
  ModelTypedElement_set_type(m.max, m.string);
  m.alias = named(initModelTypeAlias, x, "Name", m.package);
  ModelTypedElement_set_type(m.alias, m.string);
  // One look covers all the calls above, because a rejection stays noted until the next one. It
  // also sets the mark again, so a later look tells only of what the test itself did.
  EXPECT_FALSE(rejected());
  return m;
}

struct Found {
  std::string kind;
  int element;
  std::string description;
};

// The records of a verify's answer, read back through the C functions.
std::vector<Found> found(int list) {
  // A list of 0 means the verify was refused or ran out of handles, while a model without faults
  // gives a list that is empty but not 0. The reason is fetched only if the check fails, so a
  // passing call leaves the mark alone.
  EXPECT_NE(list, 0) << reason();
  std::vector<Found> out;
  for (int v : elements(list, OrvoList_ModelViolationType_lookupAt))
    out.push_back({take(ModelViolationType_get_errorKind(v)), ModelViolationType_get_elementInError(v),
                   take(ModelViolationType_get_errorDescription(v))});
  return out;
}

// Links a supertype the store would refuse, as a faulty way in might.
void forceSupertype(int sub, int super) {
  // The same store the C functions use, which is why the static library is linked. Calling link
  // directly skips the checks for kind, repeats and cycles, and notes no rejection; the lock is
  // taken here because no C function does it for us.
  repo::Store& s = repo::store();
  s.lock.lock();
  s.link(sub, repo::F_GeneralizableElement_supertypes, super, -1);
  s.lock.unlock();
}

struct Fault {
  const char* name;
  const char* kind;
  // The element at fault need not be the one changed: making the items end composite is reported
  // on the association.
  int (*make)(const Shop&);  // makes the fault; returns the element at fault
};

// Each row must cause one violation and no others, in the whole extent. The flushed types rely on
// the reference check comparing types only when both are set: a reference or an end without type
// gives missing-type alone, not reference-type too. In most lambdas the comma runs the setter,
// drops its result and returns the element.
const Fault kFaults[] = {
    // names
    {"two contents of one name", "name-collision",
     [](const Shop& m) {
       // Typed and with a multiplicity, so that only its name is wrong. SpecialItem inherits both
       // titles but contains neither, so Item alone is reported.
       attribute(m.extent, "title", m.item, m.string);
       return m.item;
     }},
    {"a content named as an inherited one", "inherited-name-collision",
     [](const Shop& m) {
       // Reported on the subclass only: Item holds the same name, but SpecialItem is not among
       // Item's supertypes.
       attribute(m.extent, "title", m.special, m.string);
       return m.special;
     }},
    {"no name", "missing-name", [](const Shop& m) { return ModelModelElement_set_name(m.title, nullptr), m.title; }},
    {"an empty name", "missing-name", [](const Shop& m) { return ModelModelElement_set_name(m.price, ""), m.price; }},
    // supertypes
    {"a supertype of another kind", "supertype-kind",
     [](const Shop& m) { return forceSupertype(m.special, m.string), m.special; }},
    {"a repeated supertype", "repeated-supertype",
     [](const Shop& m) { return forceSupertype(m.special, m.item), m.special; }},
    {"its own supertype", "supertype-cycle", [](const Shop& m) { return forceSupertype(m.item, m.item), m.item; }},
    // associations
    {"an association of three ends", "association-ends",
     [](const Shop& m) {
       // Its name differs from "order" and "items", or the association would be reported for a
       // name collision as well.
       end(m.extent, "extra", m.contains, m.item, 0, 1);
       return m.contains;
     }},
    {"an association of one end", "association-ends",
     [](const Shop& m) {
       int lone = named(initModelAssociation, m.extent, "Lone", m.package);
       end(m.extent, "only", lone, m.item, 0, 1);
       return lone;
     }},
    {"two composite ends", "two-composite-ends",
     [](const Shop& m) { return ModelAssociationEnd_set_aggregation(m.itemsEnd, 2), m.contains; }},
    // references
    {"a reference without referenced end", "reference-end-missing",
     [](const Shop& m) { return ModelReference_flush_referencedEnd(m.orderRef), m.orderRef; }},
    {"a reference typed unlike its end", "reference-type",
     [](const Shop& m) { return ModelTypedElement_set_type(m.orderRef, m.item), m.orderRef; }},
    {"a reference exposing no end", "reference-exposed-end",
     [](const Shop& m) { return ModelReference_flush_exposedEnd(m.orderRef), m.orderRef; }},
    {"a reference exposing its referenced end", "reference-exposed-end",
     [](const Shop& m) { return ModelReference_set_exposedEnd(m.orderRef, m.orderEnd), m.orderRef; }},
    {"a reference exposing an end of another association", "reference-exposed-end",
     [](const Shop& m) {
       // Gets two sound ends, so the new association has no fault of its own. The exposed end "b"
       // is then wrong only because its container is Other, while the referenced end lies in
       // Contains.
       int other = named(initModelAssociation, m.extent, "Other", m.package);
       end(m.extent, "a", other, m.item, 0, 1);
       ModelReference_set_exposedEnd(m.orderRef, end(m.extent, "b", other, m.item, 0, 1));
       return m.orderRef;
     }},
    {"a reference to an end outside any association", "reference-exposed-end",
     [](const Shop& m) {
       // Typed by Order like the reference, so no type mismatch is added. The check stops at a
       // container that is no association and never comes to the exposed end, which is why one
       // violation results and not two.
       ModelReference_set_referencedEnd(m.orderRef, end(m.extent, "stray", m.package, m.order, 0, 1));
       return m.orderRef;
     }},
    // multiplicities
    {"a negative lower bound", "negative-bound",
     [](const Shop& m) { return ModelStructuralFeature_set_multiplicity(m.title, multiplicity(m.extent, -1, 1)), m.title; }},
    {"an upper bound below -1", "negative-bound",
     [](const Shop& m) { return ModelStructuralFeature_set_multiplicity(m.title, multiplicity(m.extent, 0, -2)), m.title; }},
    {"an upper bound of 0", "upper-zero",
     [](const Shop& m) { return ModelStructuralFeature_set_multiplicity(m.title, multiplicity(m.extent, 0, 0)), m.title; }},
    {"a lower bound above the upper", "lower-above-upper",
     [](const Shop& m) { return ModelStructuralFeature_set_multiplicity(m.title, multiplicity(m.extent, 2, 1)), m.title; }},
    {"an end's lower bound above the upper", "lower-above-upper",
     [](const Shop& m) { return ModelAssociationEnd_set_multiplicity(m.orderEnd, multiplicity(m.extent, 3, 2)), m.orderEnd; }},
    {"a parameter's upper bound of 0", "upper-zero",
     [](const Shop& m) { return ModelParameter_set_multiplicity(m.result, multiplicity(m.extent, 0, 0)), m.result; }},
    {"an attribute without multiplicity", "missing-multiplicity",
     [](const Shop& m) { return ModelStructuralFeature_flush_multiplicity(m.title), m.title; }},
    {"an end without multiplicity", "missing-multiplicity",
     [](const Shop& m) { return ModelAssociationEnd_flush_multiplicity(m.itemsEnd), m.itemsEnd; }},
    // types
    {"an attribute without type", "missing-type", [](const Shop& m) { return ModelTypedElement_flush_type(m.title), m.title; }},
    {"a reference without type", "missing-type", [](const Shop& m) { return ModelTypedElement_flush_type(m.orderRef), m.orderRef; }},
    {"an end without type", "missing-type", [](const Shop& m) { return ModelTypedElement_flush_type(m.orderEnd), m.orderEnd; }},
    {"a parameter without type", "missing-type", [](const Shop& m) { return ModelTypedElement_flush_type(m.result), m.result; }},
    {"a constant without type", "missing-type", [](const Shop& m) { return ModelTypedElement_flush_type(m.max), m.max; }},
    {"a type alias without type", "missing-type", [](const Shop& m) { return ModelTypedElement_flush_type(m.alias), m.alias; }},
    {"an attribute typed by an association", "association-as-type",
     [](const Shop& m) { return ModelTypedElement_set_type(m.title, m.contains), m.title; }},
    {"an end typed by a data type", "end-type",
     [](const Shop& m) { return ModelTypedElement_set_type(m.itemsEnd, m.string), m.itemsEnd; }},
};

TEST(Verify, AWellFormedMetamodelHasNoViolation) {
  Shop m = buildShop();
  EXPECT_TRUE(found(ModelRepository_verifyExtent(m.extent)).empty());
  EXPECT_TRUE(found(ModelRepository_verify(m.package, 1)).empty());
  EXPECT_FALSE(rejected());
}

// Each fault is found by all three ways of asking: the extent, the
// package with everything it contains, and the element at fault alone.
void expectFound(const Fault& fault) {
  // Names the row in each failure message. The ASSERTs below leave only this function, so a
  // failing row does not keep the loop in the test from trying the rest.
  SCOPED_TRACE(fault.name);
  Shop m = buildShop();
  const int culprit = fault.make(m);
  // A refused setter would leave the shop well-formed, and the missing violation would then be
  // blamed on the verify.
  ASSERT_FALSE(rejected());
  // All three verifies run before the first list is read. The records made by the earlier ones lie
  // in the same extent but are not checked by the later ones, since they are no model elements.
  for (int list : {ModelRepository_verifyExtent(m.extent), ModelRepository_verify(m.package, 1),
                   ModelRepository_verify(culprit, 0)}) {
    std::vector<Found> v = found(list);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].kind, fault.kind) << v[0].description;
    EXPECT_EQ(v[0].element, culprit) << v[0].description;
    EXPECT_FALSE(v[0].description.empty());
  }
}

TEST(Verify, EachFaultIsFoundWithItsKindAndElement) {
  for (const Fault& fault : kFaults) expectFound(fault);
}

TEST(Verify, DescriptionsNameTheElements) {
  Shop m = buildShop();
  attribute(m.extent, "title", m.item, m.string);
  // Two more titles besides the shop's own give one violation that counts 3, not one for each
  // pair: the first collision starts the count at 2 and the next raises it to 3.
  attribute(m.extent, "title", m.item, m.string);
  ModelModelElement_set_name(m.max, nullptr);
  ModelStructuralFeature_set_multiplicity(m.orderRef, multiplicity(m.extent, 2, 1));
  std::vector<Found> v = found(ModelRepository_verify(m.package, 1));
  // The order follows the containment: Item, then the reference inside it, then Max, which comes
  // later in the package. The faults were made in another order.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].description, "Class Shop::Item contains 3 elements named 'title'");
  EXPECT_EQ(v[1].description,
            "Reference Shop::Item::order has the multiplicity 2..1: its lower bound is above its upper bound");
  EXPECT_EQ(v[2].description, "unnamed Constant " + std::to_string(m.max) + " in Shop has no name");
}

TEST(Verify, DeepChecksTheContentsAndTheExtentEveryElement) {
  Shop m = buildShop();
  ModelTypedElement_flush_type(m.title);
  const int loose = initModelClass(m.extent);  // in the extent, outside the package, unnamed
  // Neither shallow check sees the missing type: the package and the class are sound themselves,
  // and title is the one at fault.
  EXPECT_TRUE(found(ModelRepository_verify(m.package, 0)).empty());
  EXPECT_TRUE(found(ModelRepository_verify(m.item, 0)).empty());
  std::vector<Found> deep = found(ModelRepository_verify(m.package, 1));
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_EQ(deep[0].element, m.title);
  std::vector<Found> all = found(ModelRepository_verifyExtent(m.extent));
  // An extent is checked in ascending order of handles, so title comes first and loose, made last,
  // second.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].element, loose);
  EXPECT_EQ(all[1].kind, "missing-name");
}

TEST(Verify, TheAnswerIsANewListOfNewRecordsInTheExtent) {
  Shop m = buildShop();
  ModelTypedElement_flush_type(m.title);
  const int first = ModelRepository_verify(m.title, 0);
  const int second = ModelRepository_verify(m.title, 0);
  EXPECT_NE(first, second);
  const std::vector<int> a = elements(first, OrvoList_ModelViolationType_lookupAt);
  const std::vector<int> b = elements(second, OrvoList_ModelViolationType_lookupAt);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(a[0], b[0]);
  // The extent is fresh and buildShop verifies nothing, so these two records are all it holds. The
  // second verify added its own and left the first one's in place.
  EXPECT_EQ(elements(ModelViolationType_find_all(m.extent, 0), OrvoSet_ModelViolationType_lookupAt),
            (std::vector<int>{a[0], b[0]}));
  // The records are no model elements: verifying the extent again finds the same.
  EXPECT_EQ(found(ModelRepository_verifyExtent(m.extent)).size(), 1u);
  // An extent never used holds nothing to find fault with.
  EXPECT_TRUE(found(ModelRepository_verifyExtent(freshExtent())).empty());
}

TEST(Verify, TheRealMetamodelIsWellFormed) {
  const int extent = freshExtent();
  // Must stop the test on failure: with nothing loaded, the extent would be empty and the loop
  // below would pass without having checked a thing.
  ASSERT_GT(ModelPackage_internalize(0, MODEL_UML_METAMODEL, extent), 0) << reason();
  // Reports each violation with its text, where comparing the count with 0 would only say that
  // there were some.
  for (const Found& v : found(ModelRepository_verifyExtent(extent))) ADD_FAILURE() << v.kind << ": " << v.description;
}

struct Refusal {
  const char* name;
  int (*handle)(const Shop&);
  const char* why;
};

// 2147480000 is close to the largest int, 2147483647, so the handles drawn by the tests do not get
// there. The last two rows are live handles of the wrong sort, and the message must say what they
// are.
const Refusal kRefusals[] = {
    {"no handle", [](const Shop&) { return 0; }, "names no object"},
    {"a handle never issued", [](const Shop&) { return 2147480000; }, "names no object"},
    {"a collection", [](const Shop& m) { return ModelNamespace_get_contents(m.package); },
     "is a collection, not an object"},
    {"a value record",
     [](const Shop& m) { return ModelStructuralFeature_get_multiplicity(m.title); },
     "is a MultiplicityType, not a ModelElement"},
};

TEST(Verify, RefusesWhatIsNoModelElementAndANegativeExtent) {
  Shop m = buildShop();
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    const int h = r.handle(m);
    // The element is checked before deep and shallow part ways, so both must give the same text.
    for (int deep : {0, 1}) {
      EXPECT_EQ(ModelRepository_verify(h, deep), 0);
      EXPECT_EQ(reason(), "ModelRepository_verify: element " + std::to_string(h) + " " + r.why);
    }
  }
  // Only a negative extent is refused; an unused one such as a fresh extent gets an empty list.
  EXPECT_EQ(ModelRepository_verifyExtent(-1), 0);
  EXPECT_EQ(reason(), "ModelRepository_verifyExtent: extent -1 is negative");
}

// Verifies run while another thread adds and removes a fault: each answer
// describes one state of the model, with the fault or without it.
TEST(VerifyThreads, EachAnswerSeesOneState) {
  Shop m = buildShop();
  std::atomic<bool> done{false};
  // Each round passes through two states, title without type and title with it, and the last call
  // leaves it typed.
  std::thread editor([&] {
    for (int i = 0; i < 400; ++i) {
      ModelTypedElement_flush_type(m.title);
      ModelTypedElement_set_type(m.title, m.string);
    }
    done = true;
  });
  std::vector<std::thread> verifiers;
  std::atomic<int> odd{0};
  for (int t = 0; t < 3; ++t)
    verifiers.emplace_back([&] {
      // Runs the body before looking at done, so each verifier checks at least once even if the
      // editor has already finished.
      do {
        std::vector<Found> v = found(ModelRepository_verifyExtent(m.extent));
        // Empty and one missing-type on title are the two right answers. The size is tested first,
        // so v[0] is not touched when the list is empty.
        if (v.size() > 1 || (v.size() == 1 && (v[0].kind != "missing-type" || v[0].element != m.title))) ++odd;
      } while (!done);
    });
  // All threads are joined before odd is read and before m and done, which they use by reference,
  // go out of scope.
  editor.join();
  for (std::thread& t : verifiers) t.join();
  EXPECT_EQ(odd.load(), 0);
}

}  // namespace
