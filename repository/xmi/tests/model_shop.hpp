// A tiny metamodel made for the model interchange tests, as XMI of the
// MOF 1.3 Model read into the repository: two packages with namespace tags
// (Shop, EXT), an abstract class, inheritance, every value kind, an
// enumeration with its unprefix tag, an unlimited integer, a multi-valued
// text, a composite association, references at both ends, and an
// association no reference exposes (Likes).
//
//   Shop::Named (abstract) name: String
//   Shop::Store : Named    kind: KindType (sk_retail, sk_online), open: Boolean, size: Integer,
//                          limit: UnlimitedInteger, ratio: Double, labels: String [0..*] ordered,
//                          items: Item [0..*] ordered (its parts), manager: Person [0..1]
//   Shop::Outlet : Store
//   Shop::Item : Named     price: Double, store: Store (its container)
//   Shop::Person : Named   stores: Store [0..*]
//   Shop::Likes            fan: Person [0..*], liked: Item [0..*]   (no reference)
//   Extra::Note : Named    text: String, about: Item [0..1]         (prefix EXT)
#ifndef XMI_TESTS_MODEL_SHOP_HPP
#define XMI_TESTS_MODEL_SHOP_HPP

#include <string>

namespace xmi_test {

inline std::string shopMetamodel() {
  auto mult = [](int lower, int upper, bool ordered) {
    return "<Model:MultiplicityType lower='" + std::to_string(lower) + "' upper='" + std::to_string(upper) +
           "' is_ordered='" + (ordered ? "true" : "false") + "' is_unique='false'/>";
  };
  auto attr = [&](const char* id, const char* name, const char* type, int lower, int upper, bool ordered = false) {
    return std::string("<Model:Attribute xmi.id='") + id + "' name='" + name + "' type='" + type +
           "'><Model:StructuralFeature.multiplicity>" + mult(lower, upper, ordered) +
           "</Model:StructuralFeature.multiplicity></Model:Attribute>";
  };
  auto ref = [&](const char* id, const char* name, const char* type, const char* end, int lower, int upper,
                 bool ordered = false) {
    return std::string("<Model:Reference xmi.id='") + id + "' name='" + name + "' type='" + type +
           "' referencedEnd='" + end + "'><Model:StructuralFeature.multiplicity>" + mult(lower, upper, ordered) +
           "</Model:StructuralFeature.multiplicity></Model:Reference>";
  };
  auto end = [&](const char* id, const char* name, const char* type, const char* aggregation, int lower, int upper,
                 bool ordered = false) {
    return std::string("<Model:AssociationEnd xmi.id='") + id + "' name='" + name + "' type='" + type +
           "' isNavigable='true' aggregation='" + aggregation + "' isChangeable='true'>"
           "<Model:AssociationEnd.multiplicity>" + mult(lower, upper, ordered) +
           "</Model:AssociationEnd.multiplicity></Model:AssociationEnd>";
  };
  auto dataType = [](const char* id, const char* name, const std::string& code) {
    return std::string("<Model:DataType xmi.id='") + id + "' name='" + name +
           "'><Model:DataType.typeCode><XMI.CorbaTypeCode>" + code +
           "</XMI.CorbaTypeCode></Model:DataType.typeCode></Model:DataType>";
  };
  auto tag = [](const char* id, const char* tagId, const char* element, const char* value) {
    return std::string("<Model:Tag xmi.id='") + id + "' name='" + tagId + "' tagId='" + tagId + "' elements='" +
           element + "'><Model:Tag.values><XMI.any xmi.type='string'>" + value + "</XMI.any></Model:Tag.values>"
           "</Model:Tag>";
  };
  std::string shop =
      "<Model:Package xmi.id='shop' name='Shop'><Model:Namespace.contents>" +
      tag("t1", "org.omg.xmi.namespace", "shop", "Shop") +
      dataType("String", "String", "<XMI.CorbaTcString xmi.tcLength='0'/>") +
      dataType("Boolean", "Boolean", "<XMI.CorbaTcBoolean/>") + dataType("Integer", "Integer", "<XMI.CorbaTcLong/>") +
      dataType("Unlimited", "UnlimitedInteger", "<XMI.CorbaTcLong/>") +
      dataType("Double", "Double", "<XMI.CorbaTcDouble/>") +
      dataType("Kind", "KindType",
               "<XMI.CorbaTcEnum xmi.tcName='KindType'><XMI.CorbaTcEnumLabel xmi.tcName='sk_retail'/>"
               "<XMI.CorbaTcEnumLabel xmi.tcName='sk_online'/></XMI.CorbaTcEnum>") +
      tag("t2", "org.omg.xmi.enumerationUnprefix", "Kind", "sk_") +
      "<Model:Class xmi.id='Named' name='Named' isAbstract='true'><Model:Namespace.contents>" +
      attr("Named.name", "name", "String", 0, 1) + "</Model:Namespace.contents></Model:Class>" +
      "<Model:Class xmi.id='Store' name='Store' supertypes='Named'><Model:Namespace.contents>" +
      attr("Store.kind", "kind", "Kind", 0, 1) + attr("Store.open", "open", "Boolean", 0, 1) +
      attr("Store.size", "size", "Integer", 0, 1) + attr("Store.limit", "limit", "Unlimited", 0, 1) +
      attr("Store.ratio", "ratio", "Double", 0, 1) + attr("Store.labels", "labels", "String", 0, -1, true) +
      ref("Store.items", "items", "Item", "E.items", 0, -1, true) +
      ref("Store.manager", "manager", "Person", "E.manager", 0, 1) +
      "</Model:Namespace.contents></Model:Class>" +
      "<Model:Class xmi.id='Outlet' name='Outlet' supertypes='Store'/>" +
      "<Model:Class xmi.id='Item' name='Item' supertypes='Named'><Model:Namespace.contents>" +
      attr("Item.price", "price", "Double", 0, 1) + ref("Item.store", "store", "Store", "E.store", 0, 1) +
      "</Model:Namespace.contents></Model:Class>" +
      "<Model:Class xmi.id='Person' name='Person' supertypes='Named'><Model:Namespace.contents>" +
      ref("Person.stores", "stores", "Store", "E.stores", 0, -1) + "</Model:Namespace.contents></Model:Class>" +
      "<Model:Association xmi.id='A1' name='A_store_items'><Model:Namespace.contents>" +
      end("E.store", "store", "Store", "composite", 0, 1) + end("E.items", "items", "Item", "none", 0, -1, true) +
      "</Model:Namespace.contents></Model:Association>" +
      "<Model:Association xmi.id='A2' name='A_manager_stores'><Model:Namespace.contents>" +
      end("E.manager", "manager", "Person", "none", 0, 1) + end("E.stores", "stores", "Store", "none", 0, -1) +
      "</Model:Namespace.contents></Model:Association>" +
      "<Model:Association xmi.id='A3' name='Likes'><Model:Namespace.contents>" +
      end("E.fan", "fan", "Person", "none", 0, -1) + end("E.liked", "liked", "Item", "none", 0, -1) +
      "</Model:Namespace.contents></Model:Association>" + "</Model:Namespace.contents></Model:Package>";
  std::string extra =
      "<Model:Package xmi.id='extra' name='Extra'><Model:Namespace.contents>" +
      tag("t3", "org.omg.xmi.namespace", "extra", "EXT") +
      "<Model:Class xmi.id='Note' name='Note' supertypes='Named'><Model:Namespace.contents>" +
      attr("Note.text", "text", "String", 0, 1) + ref("Note.about", "about", "Item", "E.about", 0, 1) +
      "</Model:Namespace.contents></Model:Class>" +
      "<Model:Association xmi.id='A4' name='About'><Model:Namespace.contents>" +
      end("E.note", "note", "Note", "none", 0, -1) + end("E.about", "about", "Item", "none", 0, 1) +
      "</Model:Namespace.contents></Model:Association>" + "</Model:Namespace.contents></Model:Package>";
  return "<?xml version='1.0'?><XMI xmi.version='1.1' xmlns:Model='omg.org/mof.Model/1.3'><XMI.content>" + shop +
         extra + "</XMI.content></XMI>";
}

}  // namespace xmi_test

#endif
