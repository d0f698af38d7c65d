// Model extents: a metamodel's packages instantiated, their objects made,
// valued, linked and deleted in the one store, and the metamodel's rules.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "repository_test.hpp"

using namespace testing_repo;

namespace {

// A small metamodel made through the C functions:
//   Shop::Named (abstract): name String [1]
//   Shop::Item : Named: price Integer [0..1], code String [1] (not changeable),
//     tags String [0..2], color Color [1], total Integer (derived)
//   Shop::Box : Named
//   Holds: box Box [0..1] composite <> items Item [0..*] ordered (Box's
//     Reference `contents` exposes items)
//   Nests: outer Box [0..1] composite <> inner Box [0..*]
struct Shop {
  int extent = 0;  // the MOF extent of the metamodel
  int package = 0, named = 0, item = 0, box = 0, holds = 0;

  int multiplicity(int lower, int upper, bool ordered = false) {
    int m = initModelMultiplicityType(extent);
    ModelMultiplicityType_construct(m, lower, upper, ordered, 0);
    return m;
  }
  int dataType(const char* name, int typeCode) {
    int t = initModelDataType(extent);
    ModelDataType_construct(t, name, nullptr, 0, 0, 0, 0, typeCode);
    ModelModelElement_set_container(t, package);
    return t;
  }
  int primitive(int tkId) {
    int n = initModelPrimitiveNode(extent);
    ModelPrimitiveNode_construct(n, tkId);
    return n;
  }
  int cls(const char* name, bool abstract, int super) {
    int c = initModelClass(extent);
    ModelClass_construct(c, name, nullptr, 0, 0, abstract, 0, 0);
    ModelModelElement_set_container(c, package);
    if (super) ModelGeneralizableElement_add_supertypes(c, super, -1);
    return c;
  }
  int attribute(int owner, const char* name, int type, int mult, bool changeable = true, bool derived = false,
                int scope = 0) {
    int a = initModelAttribute(extent);
    ModelAttribute_construct(a, name, nullptr, scope, 0, mult, changeable, derived);
    ModelTypedElement_set_type(a, type);
    ModelModelElement_set_container(a, owner);
    return a;
  }
  int end(int association, const char* name, int type, int aggregation, int mult) {
    int e = initModelAssociationEnd(extent);
    ModelAssociationEnd_construct(e, name, nullptr, 1, aggregation, mult, 1);
    ModelTypedElement_set_type(e, type);
    ModelModelElement_set_container(e, association);
    return e;
  }
  int association(const char* name, const char* a, int aType, int aAggregation, int aMult, const char* b, int bType,
                  int bMult, int* bEnd = nullptr) {
    int as = initModelAssociation(extent);
    ModelAssociation_construct(as, name, nullptr, 0, 0, 0, 0, 0);
    ModelModelElement_set_container(as, package);
    end(as, a, aType, aAggregation, aMult);
    int e = end(as, b, bType, 0, bMult);
    if (bEnd) *bEnd = e;
    return as;
  }

  explicit Shop(int mofExtent) : extent(mofExtent) {
    package = initModelPackage(extent);
    ModelPackage_construct(package, "Shop", nullptr, 0, 0, 0, 0);
    int string = dataType("String", primitive(18));
    int integer = dataType("Integer", primitive(3));
    int colors = initModelEnumNode(extent);
    ModelEnumNode_construct(colors, "IDL:Shop/Color:1.0", "Color");
    ModelEnumNode_add_members(colors, "red", -1);
    ModelEnumNode_add_members(colors, "green", -1);
    int color = dataType("Color", colors);
    named = cls("Named", true, 0);
    attribute(named, "name", string, multiplicity(1, 1));
    item = cls("Item", false, named);
    attribute(item, "price", integer, multiplicity(0, 1));
    attribute(item, "code", string, multiplicity(1, 1), false);
    attribute(item, "tags", string, multiplicity(0, 2, true));
    attribute(item, "color", color, multiplicity(1, 1));
    attribute(item, "total", integer, multiplicity(0, 1), true, true);
    attribute(item, "stock", integer, multiplicity(0, 1), true, false, 1);  // classifier-level
    box = cls("Box", false, named);
    int items = 0;
    holds = association("Holds", "box", box, 2, multiplicity(0, 1), "items", item, multiplicity(0, -1, true), &items);
    association("Nests", "outer", box, 2, multiplicity(0, 1), "inner", box, multiplicity(0, -1));
    int contents = initModelReference(extent);
    ModelReference_construct(contents, "contents", nullptr, 0, 0, multiplicity(0, -1, true), 1);
    ModelTypedElement_set_type(contents, item);
    ModelReference_set_referencedEnd(contents, items);
    ModelModelElement_set_container(contents, box);
  }
};

int feature(int extent, int cls, const char* name) { return ModelRepository_featureNamed(extent, cls, name); }

std::string text(int object, int f) { return take(ModelRepository_getText(object, f)); }

std::vector<int> items(int collection) {
  std::vector<int> out(size_t(std::max(0, ModelRepository_collectionItems(collection, nullptr, 0))));
  ModelRepository_collectionItems(collection, out.data(), int(out.size()));
  return out;
}

// Everything a model extent's objects hold, as one text: the same text
// before and after a refused call says that nothing changed.
std::string state(int extent, int cls, const std::vector<int>& features) {
  std::string s;
  int all = ModelRepository_allOfClass(extent, cls, 1);
  for (int o : items(all)) {
    s += std::to_string(o) + ":";
    for (int f : features) {
      int n = ModelRepository_size(o, f);
      s += " " + std::to_string(n);
      if (ModelRepository_featureKind(extent, f) == MODEL_VALUE_OBJECT)
        for (int i = 0; i < n; ++i) s += "," + std::to_string(ModelRepository_objectAt(o, f, i));
      else if (ModelRepository_featureFlags(extent, f) & MODEL_FEATURE_MULTI)
        for (int i = 0; i < n; ++i) s += "," + take(ModelRepository_textAt(o, f, i));
      else
        s += "," + text(o, f);
    }
    s += "\n";
  }
  ModelRepository_release(all);
  reason();
  return s;
}

TEST(Models, TheMetamodelsRulesRefuseWithAReasonAndChangeNothing) {
  Shop shop(301);
  const int outside = initModelClass(shop.extent + 100);
  ModelGeneralizableElement_add_supertypes(outside, shop.item, -1);
  const int x = ModelRepository_instantiate(&shop.package, 1);
  ASSERT_LT(x, 0) << ModelRepository_lastRejection();
  const int name = feature(x, shop.item, "name"), price = feature(x, shop.item, "price"),
            code = feature(x, shop.item, "code"), tags = feature(x, shop.item, "tags"),
            color = feature(x, shop.item, "color"), total = feature(x, shop.item, "total"),
            boxOf = feature(x, shop.item, "box"), contents = feature(x, shop.box, "contents"),
            inner = feature(x, shop.box, "inner");
  ASSERT_EQ(contents, feature(x, shop.box, "items"));  // the Reference names its end's feature
  const char* codes[] = {"A-1"};
  int codeFeature[] = {code};
  const int a = ModelRepository_createWith(x, shop.item, 1, codeFeature, codes);  // not changeable: set when made
  ASSERT_NE(a, 0) << ModelRepository_lastRejection();
  const int b = ModelRepository_create(x, shop.item);
  const int box1 = ModelRepository_create(x, shop.box), box2 = ModelRepository_create(x, shop.box);
  EXPECT_EQ(ModelRepository_setText(a, name, "apple"), 1);
  EXPECT_EQ(ModelRepository_setInt(a, price, 3), 1);
  EXPECT_EQ(ModelRepository_addText(a, tags, "fresh", -1), 1);
  EXPECT_EQ(ModelRepository_addText(a, tags, "red", -1), 1);
  EXPECT_EQ(ModelRepository_setText(a, color, "green"), 1);
  EXPECT_EQ(ModelRepository_addObject(box1, contents, a, -1), 1);
  EXPECT_EQ(ModelRepository_addObject(box1, inner, box2, -1), 1);
  EXPECT_EQ(text(a, code), "A-1");
  EXPECT_EQ(ModelRepository_getInt(a, price), 3);
  EXPECT_EQ(ModelRepository_getInt(a, color), 1);
  EXPECT_EQ(ModelRepository_getObject(a, boxOf), box1);
  reason();

  struct Case {
    const char* rule;
    std::function<long()> call;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"abstract class", [&] { return long(ModelRepository_create(x, shop.named)); }, "Class Shop::Named is abstract"},
      {"multiplicity upper bound", [&] { return long(ModelRepository_addText(a, tags, "ripe", -1)); },
       "Shop::Item::tags holds 2 values already, its upper bound"},
      {"non-changeable", [&] { return long(ModelRepository_setText(a, code, "A-2")); },
       "Shop::Item::code is not changeable"},
      {"composite cycle", [&] { return long(ModelRepository_addObject(box2, inner, box1, -1)); },
       "would make a containment cycle"},
      {"frozen metamodel",
       [&] {
         unsigned before = ModelRepository_rejectionCount();
         ModelModelElement_set_name(shop.item, "Thing");
         return long(ModelRepository_rejectionCount() == before);
       },
       "Class Shop::Item is frozen: model extent"},
      {"wrong value type", [&] { return long(ModelRepository_setText(a, price, "three")); },
       "'three' is not an integer for Shop::Item::price"},
      {"object of another class", [&] { return long(ModelRepository_setObject(b, boxOf, a)); },
       "is a Shop::Item, not a Shop::Box"},
      {"derived feature", [&] { return long(ModelRepository_setInt(a, total, 4)); }, "Shop::Item::total is derived"},
      {"unknown feature", [&] { return long(ModelRepository_featureNamed(x, shop.item, "weight") + 1); },
       "'weight' names no feature of Shop::Item"},
      {"object value not a handle in decimal",
       [&] {
         const std::string notDecimal = std::to_string(box1) + "x";
         const char* box[] = {notDecimal.c_str()};
         return long(ModelRepository_createWith(x, shop.item, 1, &boxOf, box));
       },
       "the value of an object feature is a handle in decimal"},
  };
  const std::vector<int> all = {name, price, code, tags, color, boxOf};
  const std::string before = state(x, shop.item, all) + state(x, shop.box, {inner, contents});
  const std::string metamodelName = take(ModelModelElement_get_name(shop.item));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(c.call(), 0);
    const std::string why = ModelRepository_lastRejection();
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(state(x, shop.item, all) + state(x, shop.box, {inner, contents}), before);
  }
  EXPECT_EQ(take(ModelModelElement_get_name(shop.item)), metamodelName);
  // A delete that would change the metamodel is refused too: of one of its
  // elements, or of an element outside linked to one (a subclass of Item
  // made before the freeze).
  EXPECT_EQ(ModelRepository_delete(shop.item), 0);
  EXPECT_NE(reason().find("Class Shop::Item is frozen"), std::string::npos);
  EXPECT_EQ(ModelRepository_delete(outside), 0);
  EXPECT_NE(reason().find("Class Shop::Item is frozen"), std::string::npos);
  EXPECT_TRUE(ModelModelElement_isFrozen(shop.item));
  EXPECT_GT(ModelRepository_dropExtent(x), 0);
  EXPECT_FALSE(ModelModelElement_isFrozen(shop.item));  // thawed with its last extent
  ModelModelElement_set_name(shop.item, "Thing");
  EXPECT_EQ(reason(), "");
}

TEST(Models, VerifyReportsBoundsAndUnsetValuesWithoutFillingThemIn) {
  Shop shop(302);
  const int x = ModelRepository_instantiate(&shop.package, 1);
  ASSERT_LT(x, 0) << ModelRepository_lastRejection();
  const int item = ModelRepository_create(x, shop.item);
  const int color = feature(x, shop.item, "color");
  const int list = ModelRepository_verifyModel(x);
  std::vector<std::string> found;
  for (int v : items(list)) {
    found.push_back(take(ModelViolationType_get_errorDescription(v)));
    ModelRepository_delete(v);
  }
  ModelRepository_release(list);
  const std::string who = "Shop::Item " + std::to_string(item) + ": ";
  EXPECT_EQ(found, (std::vector<std::string>{
                       who + "Shop::Named::name is required and holds no value",
                       who + "Shop::Item::code is required and holds no value",
                       who + "Shop::Item::color holds no literal; it is required, and no default is filled in"}));
  EXPECT_EQ(ModelRepository_isSet(item, color), 0);
  ModelRepository_dropExtent(x);
}

// Over 254 classes, the object header's class byte cannot number them all:
// the classes from 254 on hold their number in the object itself.  Over 64,
// ancestors take more than one word.
TEST(Models, AMetamodelOfMoreClassesThanAByteNumbersWorks) {
  Shop shop(306);
  int string = shop.dataType("Text", shop.primitive(18));
  int root = shop.cls("Root", true, 0);
  shop.attribute(root, "label", string, shop.multiplicity(0, 1));
  std::vector<int> classes;
  for (int i = 0; i < 300; ++i) classes.push_back(shop.cls(("C" + std::to_string(i)).c_str(), false, root));
  const int x = ModelRepository_instantiate(&shop.package, 1);
  ASSERT_LT(x, 0) << ModelRepository_lastRejection();
  const int label = feature(x, classes.back(), "label");
  std::vector<int> made;
  for (int c : {classes.front(), classes[260], classes.back()}) {
    int o = ModelRepository_create(x, c);
    ASSERT_NE(o, 0) << reason();
    EXPECT_EQ(ModelRepository_classOf(o), c);
    EXPECT_EQ(ModelRepository_setText(o, label, ("of " + std::to_string(c)).c_str()), 1) << reason();
    made.push_back(o);
  }
  EXPECT_EQ(text(made[2], label), "of " + std::to_string(classes.back()));
  const int all = ModelRepository_allOfClass(x, root, 1);
  EXPECT_EQ(items(all), made);
  ModelRepository_release(all);
  const int one = ModelRepository_allOfClass(x, classes[260], 0);
  EXPECT_EQ(items(one), std::vector<int>{made[1]});
  ModelRepository_release(one);
  EXPECT_EQ(ModelRepository_dropExtent(x), 3);
}

TEST(Models, AClassifierLevelAttributeHoldsOneValueForTheClassInAnExtent) {
  Shop shop(307);
  const int x = ModelRepository_instantiate(&shop.package, 1), y = ModelRepository_instantiate(&shop.package, 1);
  ASSERT_LT(y, x);
  const int stock = feature(x, shop.item, "stock");
  EXPECT_TRUE(ModelRepository_featureFlags(x, stock) & MODEL_FEATURE_CLASSIFIER);
  const int a = ModelRepository_create(x, shop.item), b = ModelRepository_create(x, shop.item);
  const int other = ModelRepository_create(y, shop.item);
  EXPECT_EQ(ModelRepository_setInt(a, stock, 12), 1) << reason();
  EXPECT_EQ(ModelRepository_getInt(b, stock), 12);  // every Item of the extent
  EXPECT_EQ(ModelRepository_isSet(other, stock), 0);  // not those of another extent
  EXPECT_EQ(ModelRepository_setText(b, stock, "7"), 1);
  EXPECT_EQ(text(a, stock), "7");
  ModelRepository_dropExtent(x);
  ModelRepository_dropExtent(y);
}

int outermostPackages(int extent, std::vector<int>& out) {
  int all = ModelPackage_find_all(extent, 0);
  for (int p : elements(all))
    if (ModelModelElement_get_container(p) == 0) out.push_back(p);
  ModelRepository_release(all);
  return int(out.size());
}

TEST(Models, TheUml14MetamodelInstantiatedHoldsAModel) {
  constexpr int kMetamodel = 303;
  ASSERT_GT(ModelPackage_internalize(0, MODEL_UML_METAMODEL, kMetamodel), 0) << ModelRepository_lastRejection();
  std::vector<int> packages;
  ASSERT_EQ(outermostPackages(kMetamodel, packages), 9);
  const int x = ModelRepository_instantiate(packages.data(), int(packages.size()));
  ASSERT_LT(x, 0) << ModelRepository_lastRejection();
  const int umlClass = ModelRepository_classNamed(x, "Core::Class");
  const int umlAttribute = ModelRepository_classNamed(x, "Core::Attribute");
  const int umlPackage = ModelRepository_classNamed(x, "Model_Management::Package");
  ASSERT_NE(umlClass, 0);
  ASSERT_NE(umlPackage, 0);
  EXPECT_EQ(ModelRepository_classNamed(x, "Core::Nothing"), 0);
  const int name = feature(x, umlClass, "name"), ownedElement = feature(x, umlPackage, "ownedElement"),
            ns = feature(x, umlClass, "namespace"), owned = feature(x, umlClass, "feature"),
            owner = feature(x, umlAttribute, "owner"), isAbstract = feature(x, umlClass, "isAbstract"),
            visibility = feature(x, umlClass, "visibility");
  for (int f : {name, ownedElement, ns, owned, owner, isAbstract, visibility}) ASSERT_GE(f, 0) << reason();

  const int p1 = ModelRepository_create(x, umlPackage), p2 = ModelRepository_create(x, umlPackage);
  const int car = ModelRepository_create(x, umlClass);
  const int speed = ModelRepository_create(x, umlAttribute);
  EXPECT_EQ(ModelRepository_setText(car, name, "Car"), 1);
  EXPECT_EQ(ModelRepository_setText(car, isAbstract, "true"), 1);
  EXPECT_EQ(ModelRepository_setText(car, visibility, "public"), 1) << reason();  // the literal without "vk_"
  EXPECT_EQ(text(car, visibility), "vk_public");
  EXPECT_EQ(ModelRepository_getInt(car, isAbstract), 1);
  EXPECT_EQ(ModelRepository_setObject(speed, owner, car), 1) << reason();
  EXPECT_EQ(items(ModelRepository_values(car, owned)), std::vector<int>{speed});  // the other end kept in step
  EXPECT_EQ(ModelRepository_containerOf(speed), car);

  // A Class has several supertypes (GeneralizableElement, Namespace, ...):
  // moving it to another package still leaves the first one.
  EXPECT_EQ(ModelRepository_addObject(p1, ownedElement, car, -1), 1) << reason();
  EXPECT_EQ(ModelRepository_containerOf(car), p1);
  EXPECT_EQ(ModelRepository_addObject(p2, ownedElement, car, -1), 1) << reason();
  EXPECT_EQ(ModelRepository_containerOf(car), p2);
  EXPECT_EQ(ModelRepository_size(p1, ownedElement), 0);
  EXPECT_EQ(items(ModelRepository_values(p2, ownedElement)), std::vector<int>{car});

  const int classes = ModelRepository_allOfClass(x, umlClass, 1);
  EXPECT_EQ(items(classes), std::vector<int>{car});
  ModelRepository_release(classes);
  const int found = ModelRepository_findByValue(x, umlClass, name, "Car");
  EXPECT_EQ(items(found), std::vector<int>{car});
  ModelRepository_release(found);
  EXPECT_EQ(ModelRepository_classOf(car), umlClass);
  EXPECT_EQ(ModelRepository_extentOf(car), x);

  // A class-typed attribute's value is the object's own: it goes with it.
  const int multiplicity = ModelRepository_create(x, ModelRepository_classNamed(x, "Data_Types::Multiplicity"));
  const int speedMultiplicity = feature(x, umlAttribute, "multiplicity");
  EXPECT_TRUE(ModelRepository_featureFlags(x, speedMultiplicity) & MODEL_FEATURE_COMPOSITE);
  EXPECT_EQ(ModelRepository_setObject(speed, speedMultiplicity, multiplicity), 1) << reason();
  EXPECT_EQ(ModelRepository_getObject(speed, speedMultiplicity), multiplicity);

  // Deleting the class takes its attribute (a part), the attribute's
  // multiplicity, and leaves the package's contents.
  EXPECT_EQ(ModelRepository_delete(car), 3);
  EXPECT_EQ(ModelRepository_size(p2, ownedElement), 0);
  EXPECT_EQ(ModelRepository_getText(speed, name), nullptr);
  EXPECT_NE(reason().find("names no object"), std::string::npos);

  const int metaClass = ModelRepository_classOf(p1);
  EXPECT_TRUE(ModelModelElement_isFrozen(metaClass));
  EXPECT_EQ(ModelRepository_dropExtent(x), 2);
  EXPECT_FALSE(ModelModelElement_isFrozen(metaClass));

  // One package alone brings what it imports, clusters and names as types.
  const int alone = ModelRepository_instantiate(&packages[0], 1);
  ASSERT_LT(alone, 0) << reason();
  int out[9] = {};
  EXPECT_EQ(ModelRepository_extentPackages(alone, out, 9), 1);
  EXPECT_NE(ModelRepository_classNamed(alone, "Core::Class"), 0);
  EXPECT_EQ(ModelRepository_dropExtent(alone), 0);
  ModelRepository_dropExtent(kMetamodel);
}

TEST(Models, TheCwm11MetamodelInstantiatedHoldsAModel) {
  constexpr int kMetamodel = 304;
  ASSERT_GT(ModelPackage_internalize(0, MODEL_CWM_METAMODEL, kMetamodel), 0) << ModelRepository_lastRejection();
  std::vector<int> packages;
  ASSERT_GT(outermostPackages(kMetamodel, packages), 0);
  const int x = ModelRepository_instantiate(packages.data(), int(packages.size()));
  ASSERT_LT(x, 0) << ModelRepository_lastRejection();
  const int table = ModelRepository_classNamed(x, "Relational::Table");
  const int column = ModelRepository_classNamed(x, "Relational::Column");
  const int schema = ModelRepository_classNamed(x, "Relational::Schema");
  ASSERT_NE(table, 0);
  ASSERT_NE(column, 0);
  ASSERT_NE(schema, 0);
  const int name = feature(x, table, "name"), feat = feature(x, table, "feature"), owner = feature(x, column, "owner"),
            ownedElement = feature(x, schema, "ownedElement");
  for (int f : {name, feat, owner, ownedElement}) ASSERT_GE(f, 0) << reason();
  const int s = ModelRepository_create(x, schema), t = ModelRepository_create(x, table);
  const int c1 = ModelRepository_create(x, column), c2 = ModelRepository_create(x, column);
  EXPECT_EQ(ModelRepository_setText(t, name, "orders"), 1);
  EXPECT_EQ(ModelRepository_addObject(s, ownedElement, t, -1), 1) << reason();
  EXPECT_EQ(ModelRepository_addObject(t, feat, c1, -1), 1) << reason();
  EXPECT_EQ(ModelRepository_setObject(c2, owner, t), 1) << reason();
  EXPECT_EQ(items(ModelRepository_values(t, feat)), (std::vector<int>{c1, c2}));
  EXPECT_EQ(ModelRepository_getObject(c1, owner), t);
  EXPECT_EQ(ModelRepository_removeObject(t, feat, c1), 1);
  EXPECT_EQ(ModelRepository_getObject(c1, owner), 0);
  EXPECT_EQ(ModelRepository_delete(s), 3);  // the schema, its table, the table's column
  EXPECT_EQ(ModelRepository_dropExtent(x), 1);
  ModelRepository_dropExtent(kMetamodel);
}

TEST(ModelThreads, WritersAndReadersOfModelObjectsRunTogether) {
  Shop shop(305);
  const int x = ModelRepository_instantiate(&shop.package, 1);
  ASSERT_LT(x, 0);
  const int name = feature(x, shop.item, "name"), contents = feature(x, shop.box, "contents");
  const int box = ModelRepository_create(x, shop.box);
  constexpr int kWriters = 4, kItems = 500;
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0};
  std::thread reader([&] {
    while (!done) {
      int n = ModelRepository_size(box, contents);
      for (int i = 0; i < n; i += 50) {
        int it = ModelRepository_objectAt(box, contents, i);
        if (it && take(ModelRepository_getText(it, name)).rfind("item", 0) != 0) ++wrong;
      }
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kItems; ++i) {
        std::string n = "item " + std::to_string(w) + "." + std::to_string(i);
        const char* texts[] = {n.c_str()};
        int it = ModelRepository_createWith(x, shop.item, 1, &name, texts);
        ModelRepository_addObject(box, contents, it, -1);
      }
    });
  for (std::thread& t : writers) t.join();
  done = true;
  reader.join();
  EXPECT_EQ(ModelRepository_size(box, contents), kWriters * kItems);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(ModelRepository_dropExtent(x), kWriters * kItems + 1);
}

}  // namespace
