// The dialect against the class description: every feature row of a Model
// class has its form in the file, and a model in which every feature the
// writer writes holds a value goes through a file and back unchanged.  Both
// walk the description, so a feature row added to it is covered as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "features.hpp"
#include "metamodel.hpp"
#include "model_interface.h"
#include "repository_extensions.h"
#include "xmi.hpp"
#include "xmi_access.hpp"
#include "xmi_model.hpp"
#include "xmi_support.hpp"

using namespace xmi_test;
using xmi::Feat;
using xmi::Kind;

namespace {

// The feature rows of the description as they are written there.
struct Row {
  // The class that declares the row; classes that inherit the feature get no row of their own, so
  // the tests look for subclasses with isA.
  const char* owner;
  int ownerCode;
  const char* feature;
  // The repository's feature number. It indexes both xmi::kFeats and the features of
  // repo::metamodel(), so one number finds a feature in either table.
  int id;
  // The row macro's kind as text, except that a MULTI_LOC row is entered as MULTI: the two take
  // the same forms in the file.
  const char* shape;
  const char* type;    // ATTR, DERIVED
  const char* target;  // REF, MULTI*
};
#define DT_ROW_(E, J, C, kind, ...) MODEL_ROW_SELECT(kind, MODEL_FEATURE_KINDS, DT_ROW_)(J, __VA_ARGS__)
#define DT_ONE_(J, f, shape, type, target) {#J, xmi::C_##J, #f, repo::F_##J##_##f, shape, type, target},
#define DT_ROW_ATTR(J, f, fj, T) DT_ONE_(J, f, "ATTR", #T, "")
#define DT_ROW_DERIVED(J, f, fj, T) DT_ONE_(J, f, "DERIVED", #T, "")
#define DT_ROW_CHAR_ATTR(J, f, fj) DT_ONE_(J, f, "CHAR_ATTR", "CHAR", "")
#define DT_ROW_REF(J, f, fj, target, opposite) DT_ONE_(J, f, "REF", "", #target)
#define DT_ROW_MULTI(J, f, fj, target, opposite) DT_ONE_(J, f, "MULTI", "", #target)
#define DT_ROW_MULTI_LOC(J, f, fj, target, opposite) DT_ONE_(J, f, "MULTI", "", #target)
#define DT_ROW_MULTI_RO(J, f, fj, target, opposite) DT_ONE_(J, f, "MULTI_RO", "", #target)
#define DT_ROW_STRINGS(J, f, fj) DT_ONE_(J, f, "STRINGS", "STRING", "")
#define DT_CLASS_(ctx, J, C, code, abs, supers) MODEL_##J(DT_ROW_, ~, J, C)
// Holds the rows of every class of the description, including those coded below xmi::kFirstCls,
// which the test passes over.
const Row kRows[] = {MODEL_ELEMENT_TYPES(DT_CLASS_, ~)};

// Makes == compare the characters; between two const char* it would compare addresses.
std::string str(const char* s) { return s; }

// The kinds a row of each shape may take in the file.
bool kindFits(const Row& r, const xmi::FeatInfo& fi) {
  // The special targets are tested before the general REF and MULTI lines. In the other order a
  // REF to `any` would reach the general line, which accepts only Ref or Ignored, and its proper
  // kind Any would be refused.
  std::string shape = r.shape, type = r.type, target = r.target;
  Kind k = fi.kind;
  if (shape == "ATTR" && type == "STRING") return k == Kind::Text;
  if (shape == "ATTR" && type == "BOOL") return k == Kind::Bool;
  if (shape == "ATTR" && type == "INT") return k == Kind::Enum;
  if (shape == "DERIVED") return k == Kind::Ignored;
  if (shape == "REF" && target == "MultiplicityType") return k == Kind::Mult;
  if (shape == "REF" && target == "any") return k == Kind::Any;
  if (shape == "REF" && target == "TcNode") return k == Kind::TypeCode;
  // A link that is written must name the same target class as the row; for an ignored one the kind
  // alone decides.
  if (shape == "REF") return (k == Kind::Ref && str(xmi::cls(fi.target).name) == target) || k == Kind::Ignored;
  if (shape == "MULTI" && target == "any") return k == Kind::Anys;
  if (shape == "MULTI")
    return (k == Kind::Refs && str(xmi::cls(fi.target).name) == target) || k == Kind::Contents || k == Kind::Ignored;
  // Reached by shapes with no form in the file, such as STRINGS and CHAR_ATTR, and by an ATTR of
  // another type. A Model class that gains such a row therefore fails the test until a form is
  // chosen for it here.
  return false;
}

// The rank of a kind in the written order: 0 for plain values, 1 for links, 2 for what is written
// as child elements (Mult, Any, Anys, TypeCode), 3 for contents.
int writtenGroup(Kind k) {
  if (k == Kind::Text || k == Kind::Bool || k == Kind::Enum) return 0;
  if (k == Kind::Ref || k == Kind::Refs) return 1;
  return k == Kind::Contents ? 3 : 2;
}

TEST(Dialect, EveryFeatureRowOfAModelClassHasItsFormInTheFile) {
  for (const Row& r : kRows) {
    if (r.ownerCode < xmi::kFirstCls) continue;
    const xmi::FeatInfo& fi = xmi::kFeats[r.id];
    SCOPED_TRACE(std::string(r.owner) + "." + r.feature);
    bool readOnlyEnd = str(r.shape) == "MULTI_RO";
    if (!readOnlyEnd) {
      EXPECT_EQ(fi.declaring, r.ownerCode);
      EXPECT_STREQ(fi.name, r.feature);
      EXPECT_TRUE(kindFits(r, fi)) << "kind " << int(fi.kind);
      if (fi.kind == Kind::Enum) {  // the literals cover the repository's codes
        // Looks at both sides of the upper end: with a maxCode of 2, code 2 must have a literal
        // and code 3 none, so a literal list that is too short or too long for the repository's
        // range fails.
        int maxCode = repo::metamodel().features[r.id].maxCode;
        EXPECT_NE(xmi::enumLiteral(fi.enumType, maxCode), nullptr);
        EXPECT_EQ(xmi::enumLiteral(fi.enumType, maxCode + 1), nullptr);
      }
    }
    // An inherited feature has to be found in each concrete class below its owner, so the row is
    // checked once per such class and not just at the class that declares it.
    for (int c = xmi::kFirstCls; c <= xmi::kLastCls; ++c) {
      if (xmi::cls(c).abstract || !xmi::isA(c, r.ownerCode)) continue;
      SCOPED_TRACE(xmi::cls(c).name);
      Feat named = xmi::featByName(xmi::Cls(c), r.feature);
      const std::vector<Feat>& written = xmi::cls(c).written;
      // Counted rather than searched for, because a feature listed twice would be written twice; a
      // count of 2 fails as 0 does.
      size_t times = size_t(std::count(written.begin(), written.end(), Feat(r.id)));
      if (readOnlyEnd) {
        EXPECT_EQ(named, xmi::F_Count) << "a read-only end is no feature of the file";
        EXPECT_EQ(times, 0u);
      } else {
        EXPECT_EQ(named, r.id);
        EXPECT_EQ(times, fi.written ? 1u : 0u);
      }
    }
  }
}

TEST(Dialect, WrittenOrderIsValuesLinksChildrenThenContentsEachInTheDescriptionsOrder) {
  const repo::Metamodel& mm = repo::metamodel();
  for (int c = xmi::kFirstCls; c <= xmi::kLastCls; ++c) {
    const std::vector<Feat>& written = xmi::cls(c).written;
    SCOPED_TRACE(xmi::cls(c).name);
    // The repository's class table starts at repo::kFirstCode, not at xmi::kFirstCls, hence the
    // subtraction.
    const std::vector<int>& order = mm.classes[c - repo::kFirstCode].features;
    auto position = [&](Feat f) { return std::find(order.begin(), order.end(), int(f)) - order.begin(); };
    for (size_t i = 1; i < written.size(); ++i) {
      int g0 = writtenGroup(xmi::kFeats[written[i - 1]].kind), g1 = writtenGroup(xmi::kFeats[written[i]].kind);
      // Comparing neighbours is enough, since the order carries over from pair to pair. Within a
      // group the position must strictly rise, so a repeated feature fails too.
      EXPECT_TRUE(g0 < g1 || (g0 == g1 && position(written[i - 1]) < position(written[i])))
          << xmi::kFeats[written[i - 1]].name << " before " << xmi::kFeats[written[i]].name;
    }
  }
}

// ---- every feature through a file ----

const char* const kFn = "dialect_test";

// Lists the elements depth first, each namespace before its contents. A root holding a and b,
// where a holds c, gives root, a, c, b. Roots and contents go onto the stack last one first, so
// that the first is popped first.
std::vector<int> walk(const std::vector<int>& roots) {
  std::vector<int> order;
  std::vector<int> stack(roots.rbegin(), roots.rend());
  const xmi::ReadLocked locked;
  while (!stack.empty()) {
    int h = stack.back();
    stack.pop_back();
    order.push_back(h);
    const repo::Object* o = xmi::objectOf(h);
    // Only a Namespace has the contents feature, so it must not be read from other elements.
    if (!xmi::isA(xmi::classOf(o), xmi::C_Namespace)) continue;
    xmi::Handles contents = xmi::items(o, xmi::F_Namespace_contents);
    for (size_t i = contents.size(); i-- > 0;) stack.push_back(contents[i]);
  }
  return order;
}

// Every feature the dialect has, of every element in file order, with
// elements by their place in that order; `kinds` gets the kinds met with
// a value other than that of a fresh element.
std::string snapshotOf(const std::vector<int>& order, std::set<Kind>* kinds = nullptr) {
  // Handles differ between the extent written and the one read back; places in the walk do not, so
  // links are printed as places to make two snapshots comparable.
  std::map<int, size_t> place;
  for (size_t i = 0; i < order.size(); ++i) place[order[i]] = i;
  auto at = [&](int h) {
    auto it = place.find(h);
    return h == 0 ? std::string("-") : it == place.end() ? std::string("outside") : "#" + std::to_string(it->second);
  };
  // An `any` is not an element of the walk and has no place, so it is printed by its values; only
  // the object it refers to is given as a place.
  auto any = [&](int a) {
    const repo::Object* o = xmi::objectOf(a);
    xmi::Text type = xmi::text(o, repo::F_any_type), s = xmi::text(o, repo::F_any_strVal);
    return "any(" + std::string(type.null ? "NULL" : type.bytes) + "," + std::string(s.null ? "NULL" : s.bytes) + "," +
           std::to_string(xmi::integer(o, repo::F_any_intVal)) + "," + at(xmi::ref(o, repo::F_any_objRefVal)) + ")";
  };
  const xmi::ReadLocked locked;
  std::ostringstream out;
  for (int h : order) {
    const repo::Object* o = xmi::objectOf(h);
    xmi::Cls c = xmi::classOf(o);
    out << at(h) << " " << xmi::cls(c).name << "\n";
    // Goes through all features of the class, not just the written ones, so a link the file leaves
    // out must still come back the same.
    for (Feat f : xmi::cls(c).features) {
      const xmi::FeatInfo& fi = xmi::kFeats[f];
      const repo::FeatureInfo& rf = repo::metamodel().features[f];
      if (rf.kind == repo::FeatureKind::Derived) continue;
      std::string value;
      bool given = false;
      // Branches on the repository's own description first, because the file's kind may be Ignored
      // and then says nothing about how the value is stored.
      if (rf.kind == repo::FeatureKind::Attr && rf.type == repo::VType::STRING) {
        xmi::Text t = xmi::text(o, f);
        // The quotes keep a null text apart from an empty one and from the text NULL.
        value = t.null ? "NULL" : "'" + std::string(t.bytes) + "'";
        given = !t.null;
      } else if (rf.kind == repo::FeatureKind::Attr) {
        int v = xmi::integer(o, f);
        value = std::to_string(v);
        given = v != 0;
      } else if (fi.kind == Kind::Mult) {
        // The multiplicity is an object of its own with a new handle after a read, so its four
        // values are compared instead.
        const repo::Object* m = xmi::objectOf(xmi::ref(o, f));
        given = m != nullptr;
        if (m)
          for (int mf : {repo::F_MultiplicityType_lower, repo::F_MultiplicityType_upper,
                         repo::F_MultiplicityType_is_ordered, repo::F_MultiplicityType_is_unique})
            value += std::to_string(xmi::integer(m, mf)) + " ";
      } else if (fi.kind == Kind::Any) {
        int a = xmi::ref(o, f);
        given = a != 0;
        value = a ? any(a) : "-";
      } else if (fi.kind == Kind::TypeCode) {
        int node = xmi::ref(o, f);
        given = node != 0;
        value = node ? "node " + std::to_string(int(xmi::nodeClassOf(xmi::objectOf(node)))) : "-";
      } else if (rf.single()) {
        int t = xmi::ref(o, f);
        given = t != 0;
        value = at(t);
      } else {
        // Members are printed in their stored order, so a list that comes back reordered counts as
        // a difference.
        xmi::Handles all = xmi::items(o, f);
        given = !all.empty();
        for (int t : all) value += (fi.kind == Kind::Anys ? any(t) : at(t)) + " ";
      }
      if (given && kinds) kinds->insert(fi.kind);
      out << "  " << fi.name << " = " << value << "\n";
    }
  }
  return out.str();
}

// Gives every text, boolean, enumeration and link the writer writes a
// value other than that of a fresh element where it has none, through the
// repository's generic operations: a link gets the first element of its
// target class that the repository accepts, one of the element's own class
// first (supertypes link alike elements), itself last.
void fillEveryFeature(const std::vector<int>& order) {
  struct Blank {
    int h;
    Feat f;
  };
  std::vector<Blank> blanks;
  std::vector<xmi::Cls> classes;
  {
    // The lock lasts only for this block: the blanks are gathered first and filled after it is
    // released, so no read lock is held while the setters change the repository.
    const xmi::ReadLocked locked;
    for (int h : order) {
      const repo::Object* o = xmi::objectOf(h);
      xmi::Cls c = xmi::classOf(o);
      // Keeps classes parallel to order: classes[i] is the class of order[i], which the search for
      // candidates below relies on.
      classes.push_back(c);
      for (Feat f : xmi::cls(c).written) {
        switch (xmi::kFeats[f].kind) {
          case Kind::Text: if (xmi::text(o, f).null) blanks.push_back({h, f}); break;
          case Kind::Bool:
          case Kind::Enum: if (xmi::integer(o, f) == 0) blanks.push_back({h, f}); break;
          case Kind::Ref: if (xmi::ref(o, f) == 0) blanks.push_back({h, f}); break;
          case Kind::Refs: if (xmi::items(o, f).empty()) blanks.push_back({h, f}); break;
          // The other kinds are not filled here; buildFullModel has to supply them, and the test
          // checks that it did.
          default: break;
        }
      }
    }
  }
  for (const Blank& b : blanks) {
    const xmi::FeatInfo& fi = xmi::kFeats[b.f];
    // The setters take the class that declares the feature, as an index from repo::kFirstCode, and
    // not the class of the element.
    int cls = fi.declaring - repo::kFirstCode;
    // The handle in the text makes it different for each element, so filled names do not collide.
    std::string text = std::string(fi.name) + " of " + std::to_string(b.h);
    switch (fi.kind) {
      case Kind::Text: repo::setAttr<repo::VType::STRING>(kFn, cls, b.f, b.h, text.c_str()); break;
      case Kind::Bool: repo::setAttr<repo::VType::BOOL>(kFn, cls, b.f, b.h, 1); break;
      case Kind::Enum: repo::setAttr<repo::VType::INT>(kFn, cls, b.f, b.h, 1); break;
      default: {
        xmi::Cls own = classes[size_t(std::find(order.begin(), order.end(), b.h) - order.begin())];
        std::vector<int> candidates;
        for (size_t i = 0; i < order.size(); ++i)
          if (order[i] != b.h && classes[i] == own && xmi::isA(own, fi.target)) candidates.push_back(order[i]);
        for (size_t i = 0; i < order.size(); ++i)
          if (order[i] != b.h && classes[i] != own && xmi::isA(classes[i], fi.target)) candidates.push_back(order[i]);
        if (xmi::isA(own, fi.target)) candidates.push_back(b.h);  // the only one of its class
        for (int t : candidates) {
          // Acceptance is read from the rejection counter: if it has not moved after the call, the
          // link was taken and the search ends. When every candidate is rejected the feature stays
          // blank.
          unsigned before = ModelRepository_rejectionCount();
          if (fi.kind == Kind::Ref) repo::setRef(kFn, cls, b.f, b.h, t);
          else repo::multiAdd(kFn, cls, b.f, b.h, t, -1);
          if (ModelRepository_rejectionCount() == before) break;
        }
      }
    }
  }
}

TEST(Dialect, EveryWrittenFeatureWithAValueReadsBackAndWritesTheSameBytes) {
  int x = freshExtent();
  int p = buildFullModel(x);
  std::vector<int> roots{p};
  // The other outermost elements follow p, because the walk must cover all of the extent and its
  // places must match those of the walk over the extent read back.
  for (int h : outermost(x))
    if (h != p) roots.push_back(h);
  std::vector<int> order = walk(roots);
  fillEveryFeature(order);

  std::set<Kind> kinds;
  std::string before = snapshotOf(order, &kinds);
  // Without this a kind that is empty throughout would pass the round trip with nothing tested.
  // Ignored is left out, as it is not written.
  for (Kind k : {Kind::Text, Kind::Bool, Kind::Enum, Kind::Ref, Kind::Refs, Kind::Contents, Kind::Mult, Kind::Any,
                 Kind::Anys, Kind::TypeCode})
    EXPECT_TRUE(kinds.count(k)) << "no value of kind " << int(k);
  {  // every written feature of every concrete class holds a value somewhere
    const xmi::ReadLocked locked;
    // Pairs of an element's own class and a feature, so an inherited feature must hold a value in
    // each concrete class, not just in one of them.
    std::set<std::pair<int, int>> seen;
    for (int h : order) {
      const repo::Object* o = xmi::objectOf(h);
      xmi::Cls c = xmi::classOf(o);
      for (Feat f : xmi::cls(c).written) {
        Kind k = xmi::kFeats[f].kind;
        // A single-valued feature (Ref, Mult, Any, TypeCode) is given when its handle is not 0, a
        // list when it has members.
        bool given = k == Kind::Text ? !xmi::text(o, f).null
                     : k == Kind::Bool || k == Kind::Enum ? xmi::integer(o, f) != 0
                     : repo::metamodel().features[f].single() ? xmi::ref(o, f) != 0
                     : !xmi::items(o, f).empty();
        if (given) seen.insert({c, f});
      }
    }
    // Which classes a namespace may contain is the repository's to say;
    // contents are met above.
    for (int c = xmi::kFirstCls; c <= xmi::kLastCls; ++c) {
      if (xmi::cls(c).abstract) continue;
      for (Feat f : xmi::cls(c).written) {
        if (xmi::kFeats[f].kind == Kind::Contents) continue;
        EXPECT_TRUE(seen.count({c, f})) << xmi::cls(c).name << "." << xmi::kFeats[f].name << " holds no value";
      }
    }
  }

  std::string reason, first = tempPath("dialect1.xmi"), second = tempPath("dialect2.xmi");
  int written = xmi::externalize(p, first.c_str(), reason);
  ASSERT_GT(written, 0) << reason;
  // Reading into an extent of its own lets outermost(y) return what came from the file and nothing
  // of the model built above.
  int y = freshExtent();
  int q = xmi::internalize(0, first.c_str(), y, reason);
  ASSERT_GT(q, 0) << reason;
  // Compares the models themselves; equal bytes alone would not show a value lost in the first
  // write, since the second file would lack it too.
  EXPECT_EQ(snapshotOf(walk(outermost(y))), before);
  EXPECT_EQ(xmi::externalize(q, second.c_str(), reason), written) << reason;
  // The two files come from different extents with different handles, so equal bytes also show
  // that nothing of either gets into the file.
  EXPECT_EQ(readFile(first), readFile(second));
  std::remove(first.c_str());
  std::remove(second.c_str());
}

}  // namespace
