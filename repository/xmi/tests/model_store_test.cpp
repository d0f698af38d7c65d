// ModelRepository_readModel and ModelRepository_writeModel on model
// extents of the store: the real models read into the repository with
// their counts, written, read into another extent and written again to the
// same bytes; a refused read leaves the extent as it was; links into other
// documents resolve when those are read; the skip mode's warnings.
#include <gtest/gtest.h>

#include <map>

#include "model_support.hpp"
#include "repository_extensions.h"
#include "repository_support.h"
#include "xmi_support.hpp"

using namespace xmi_test;
using namespace xmi::models;

namespace {

int instantiate(const std::vector<int>& packages) {
  int extent = ModelRepository_instantiate(packages.data(), int(packages.size()));
  EXPECT_LT(extent, 0) << ModelRepository_lastRejection();
  return extent;
}

// Objects of the class of that qualified name, without its subclasses'.
size_t countOf(int extent, const std::string& qualified) {
  int c = ModelRepository_classNamed(extent, qualified.c_str());
  if (!c) return 0;
  int set = ModelRepository_allOfClass(extent, c, 0);
  int n = ModelRepository_collectionItems(set, nullptr, 0);
  ModelRepository_release(set);
  return size_t(n);
}

std::string written(int extent, const std::string& name) {
  std::string path = tempPath(name);
  EXPECT_EQ(ModelRepository_writeModel(extent, path.c_str()), 1) << ModelRepository_lastRejection();
  return readFile(path);
}

struct StoreModel {
  const char* file;
  const char* metamodel;
  int total;
};

void PrintTo(const StoreModel& m, std::ostream* os) { *os << m.file; }

class StoreModels : public testing::TestWithParam<StoreModel> {};

TEST_P(StoreModels, ReadIntoTheStoreWithTheirCountsWrittenAndReadAgain) {
  const StoreModel& r = GetParam();
  int extent = instantiate(metamodelPackages(r.metamodel));
  std::string path = sharedModelPath(r.file);
  ASSERT_EQ(ModelRepository_readModel(extent, path.c_str(), 0), r.total) << ModelRepository_lastRejection();
  // Every class as many objects as the file has (the file's counts are the
  // README's: model_real_test.cpp).
  const Metamodel& view = metamodelView(r.metamodel);
  Image fromFile, fromStore;
  ASSERT_TRUE(readFile(view, path.c_str(), 0, fromFile).ok);
  std::map<std::string, size_t> counts;
  for (const ImageObject& o : fromFile.objects) ++counts[view.classes[o.cls].qualified];
  for (const auto& [cls, n] : counts) EXPECT_EQ(countOf(extent, cls), n) << cls;
  // The store gives back the model the file gave.
  std::string once = written(extent, "once.xmi");
  ASSERT_TRUE(readBytes(view, once.data(), once.size(), "once.xmi", 0, fromStore).ok);
  EXPECT_EQ(fingerprint(view, fromStore), fingerprint(view, fromFile));
  // Read again into another extent, written again: the same bytes.
  int again = instantiate(metamodelPackages(r.metamodel));
  std::string copy = tempPath("copy.xmi");
  writeFile(copy, once);
  ASSERT_EQ(ModelRepository_readModel(again, copy.c_str(), 0), r.total) << ModelRepository_lastRejection();
  EXPECT_EQ(written(again, "twice.xmi"), once);
  ModelRepository_dropExtent(again);
  ModelRepository_dropExtent(extent);
}

INSTANTIATE_TEST_SUITE_P(Models, StoreModels,
                         testing::Values(StoreModel{"argouml-uml14-everything.xmi", "uml-1.4-metamodel.xmi", 219},
                                         StoreModel{"novosoft-uml13-everything.xmi", "uml-1.3-metamodel.xmi", 197},
                                         StoreModel{"cwm-olap-foodmart.xmi", "cwm-1.1-metamodel.xmi", 58}),
                         [](const testing::TestParamInfo<StoreModel>& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('-'));
                         });

// The UML 1.3 library's file makes two States, abstract in the metamodel:
// read (each read of them warns), counted, written back.
TEST(ModelStore, ObjectsOfAnAbstractClassAreReadWithAWarning) {
  int extent = instantiate(metamodelPackages("uml-1.3-metamodel.xmi"));
  std::string path = sharedModelPath("novosoft-uml13-everything.xmi");
  EXPECT_EQ(ModelRepository_readModel(extent, path.c_str(), 0), 197) << ModelRepository_lastRejection();
  EXPECT_STREQ(ModelRepository_lastWarnings(),
               "objects of the abstract class 'Behavioral_Elements::State_Machines::State' (2)\n");
  EXPECT_EQ(countOf(extent, "Behavioral_Elements::State_Machines::State"), 2u);
  ModelRepository_dropExtent(extent);
}

const char* kShopRoot = "<XMI xmi.version='1.2' xmlns:Shop='org.omg.xmi.namespace.Shop'><XMI.content>";

std::string shopDoc(const std::string& content) { return std::string(kShopRoot) + content + "</XMI.content></XMI>"; }

TEST(ModelStore, ARefusedReadLeavesTheExtentAsItWas) {
  int extent = instantiate(shopPackages());
  std::string good = tempPath("good.xmi"), bad = tempPath("bad.xmi");
  writeFile(good, shopDoc("<Shop:Store xmi.id='s' name='A'><Shop:Store.items><Shop:Item xmi.id='i'/>"
                          "</Shop:Store.items></Shop:Store>"));
  ASSERT_EQ(ModelRepository_readModel(extent, good.c_str(), 0), 2) << ModelRepository_lastRejection();
  std::string before = written(extent, "before.xmi");
  writeFile(bad, shopDoc("<Shop:Store xmi.id='t'/><Shop:Person xmi.id='p' stores='nobody'/>"));
  EXPECT_EQ(ModelRepository_readModel(extent, bad.c_str(), 0), -1);
  EXPECT_STREQ(ModelRepository_lastRejection(),
               "ModelRepository_readModel: dangling reference 'nobody' at 1:101");
  EXPECT_EQ(written(extent, "after.xmi"), before);
  ModelRepository_dropExtent(extent);
}

TEST(ModelStore, LinksIntoAnotherDocumentResolveWhenItIsRead) {
  int extent = instantiate(shopPackages());
  std::string people = tempPath("people.xmi"), shops = tempPath("shops.xmi");
  std::string shopsName = shops.substr(shops.rfind('/') + 1);
  writeFile(people, shopDoc("<Shop:Person xmi.id='p'><Shop:Person.stores><Shop:Store href='" + shopsName +
                            "#s9'/></Shop:Person.stores></Shop:Person>"));
  writeFile(shops, shopDoc("<Shop:Store xmi.id='s9' name='Nine'/>"));
  ASSERT_EQ(ModelRepository_readModel(extent, people.c_str(), 0), 1) << ModelRepository_lastRejection();
  EXPECT_NE(written(extent, "one.xmi").find("href='" + shopsName + "#s9'"), std::string::npos);
  ASSERT_EQ(ModelRepository_readModel(extent, shops.c_str(), 0), 1) << ModelRepository_lastRejection();
  std::string both = written(extent, "both.xmi");
  EXPECT_EQ(both.find("href="), std::string::npos) << both;
  EXPECT_NE(both.find("<Shop:Store xmi.idref='s9'/>"), std::string::npos) << both;
  ModelRepository_dropExtent(extent);
}

TEST(ModelStore, SkippedKindsAreTheReadsWarnings) {
  int extent = instantiate(shopPackages());
  std::string path = tempPath("skip.xmi");
  writeFile(path, shopDoc("<Shop:Store xmi.id='s' color='red'/><Shop:Shelf/><Shop:Shelf/>"));
  EXPECT_EQ(ModelRepository_readModel(extent, path.c_str(), 0), -1);
  EXPECT_STREQ(ModelRepository_lastRejection(), "ModelRepository_readModel: unknown attribute 'color' of 'Shop:Store' at 1:77");
  ASSERT_EQ(ModelRepository_readModel(extent, path.c_str(), MODEL_READ_SKIP_UNKNOWN), 1);
  EXPECT_STREQ(ModelRepository_lastWarnings(),
               "skipped unknown attribute 'color' of 'Shop:Store' (1)\nskipped unknown element 'Shop:Shelf' (2)\n");
  ModelRepository_dropExtent(extent);
}

}  // namespace

namespace {

// A model made through the C functions (a CWM relational schema), written,
// read into another extent, written again: the same bytes.
TEST(ModelStore, AModelMadeThroughTheCFunctionsIsWrittenAndReadBack) {
  const std::vector<int>& cwm = metamodelPackages("cwm-1.1-metamodel.xmi");
  int extent = instantiate(cwm);
  auto make = [&](const char* cls, const char* name) {
    int c = ModelRepository_classNamed(extent, cls);
    int o = ModelRepository_create(extent, c);
    EXPECT_NE(o, 0) << ModelRepository_lastRejection();
    EXPECT_EQ(ModelRepository_setText(o, ModelRepository_featureNamed(extent, c, "name"), name), 1)
        << ModelRepository_lastRejection();
    return o;
  };
  auto add = [&](int owner, const char* feature, int part) {
    int f = ModelRepository_featureNamed(extent, ModelRepository_classOf(owner), feature);
    EXPECT_EQ(ModelRepository_addObject(owner, f, part, -1), 1) << ModelRepository_lastRejection();
  };
  int catalog = make("Relational::Catalog", "SHOP");
  int schema = make("Relational::Schema", "SALES");
  add(catalog, "ownedElement", schema);
  int table = make("Relational::Table", "CUSTOMER");
  add(schema, "ownedElement", table);
  int column = make("Relational::Column", "ID");
  add(table, "feature", column);
  std::string once = written(extent, "cwm-once.xmi");
  int again = instantiate(cwm);
  std::string path = tempPath("cwm-copy.xmi");
  writeFile(path, once);
  ASSERT_EQ(ModelRepository_readModel(again, path.c_str(), 0), 4) << ModelRepository_lastRejection() << "\n" << once;
  EXPECT_EQ(written(again, "cwm-twice.xmi"), once);
  ModelRepository_dropExtent(again);
  ModelRepository_dropExtent(extent);
}

}  // namespace
