// The writer of EMF's XMI of a model: one root object as the document's
// root, or several under xmi:XMI; each EPackage used declared once by its
// nsURI; an object's single data values and its plain links (the targets'
// xmi:ids, separated by spaces) as XML attributes, its multi-valued data
// values as repeated elements, its parts nested in elements named by the
// containment, with xsi:type where the part's class is not the
// containment's type.  Defaults and the opposite of a containment are left
// out, as EMF leaves them out.  The same bytes for the same model.
#include <map>

#include "model_emf.hpp"
#include "model_values.hpp"
#include "model_write.hpp"
#include "xmi.hpp"
#include "xmi_save.hpp"
#include "xmi_text.hpp"

namespace ecore::emf {

using xmi::models::Feature;
using xmi::models::ImageObject;
using xmi::models::Slot;
using xmi::models::ValueKind;

namespace {

class Writer {
 public:
  Writer(const Metamodel& m, const Names& names, const Image& image, std::string& out)
      : m_(m), names_(names), image_(image), out_(out) {}

  bool run(std::string& reason, std::string& warnings);

 private:
  void indent(int depth) { out_.append(size_t(depth) * 2, ' '); }
  void text(std::string_view s) { ok_ = xmi::appendEscaped(out_, s) && ok_; }
  void attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    text(value);
    out_ += '"';
  }
  std::string qualified(int cls) {
    int p = names_.classPackage[size_t(cls)];
    return names_.packages[size_t(p)].prefix + ":" + names_.className[size_t(cls)];
  }
  const Slot* values(const ImageObject& o, int f) { return o.slot(m_.canonical(o.cls, f)); }
  void layout();
  void object(int o, int depth, const std::string& tag, int declaredType, bool root);
  void namespaces();

  const Metamodel& m_;
  const Names& names_;
  const Image& image_;
  std::string& out_;
  std::vector<std::string> ids_;
  std::vector<int> parent_, parentFeature_, roots_;
  std::vector<bool> held_;
  std::map<std::string, size_t> lost_;  // what EMF's form cannot hold, counted
  bool ok_ = true;
};

// A part is nested in the first containment of its container that holds
// it; every other object is a root, in the image's order.
void Writer::layout() {
  size_t n = image_.objects.size();
  parent_.assign(n, -1);
  parentFeature_.assign(n, -1);
  for (size_t o = 0; o < n; ++o) {
    const ImageObject& obj = image_.objects[o];
    for (int f : m_.classes[size_t(obj.cls)].features) {
      if (names_.featureKind[size_t(f)] != Kind::Containment) continue;
      if (const Slot* s = values(obj, f))
        for (int t : s->targets)
          if (image_.objects[size_t(t)].container == int(o) && parent_[size_t(t)] < 0)
            parent_[size_t(t)] = int(o), parentFeature_[size_t(t)] = f;
    }
  }
  for (size_t o = 0; o < n; ++o)
    if (parent_[o] < 0 && held_[o]) roots_.push_back(int(o));
}

void Writer::namespaces() {
  std::vector<bool> used(names_.packages.size(), false);
  for (size_t o = 0; o < held_.size(); ++o)
    if (held_[o]) used[size_t(names_.classPackage[size_t(image_.objects[o].cls)])] = true;
  for (size_t p = 0; p < used.size(); ++p)
    if (used[p]) attribute("xmlns:" + names_.packages[p].prefix, names_.packages[p].uri);
}

void Writer::object(int o, int depth, const std::string& tag, int declaredType, bool root) {
  const ImageObject& obj = image_.objects[size_t(o)];
  indent(depth);
  out_ += '<';
  out_ += tag;
  if (root && roots_.size() == 1) {
    out_ += " xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\""
            " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    namespaces();
  }
  if (!root && obj.cls != declaredType) attribute("xsi:type", qualified(obj.cls));
  attribute("xmi:id", ids_[size_t(o)]);
  bool children = false;
  const std::vector<int>& features = m_.classes[size_t(obj.cls)].features;
  for (int f : features) {
    const Feature& feature = m_.features[size_t(f)];
    const Slot* s = values(obj, f);
    Kind kind = names_.featureKind[size_t(f)];
    if (!s) continue;
    if (!s->hrefs.empty() && kind != Kind::Container) lost_["a link into another document (" + feature.name + ")"] += s->hrefs.size();
    if (kind == Kind::Opaque && !s->texts.empty()) {
      lost_["a value of " + m_.classes[size_t(feature.owner)].qualified + "::" + feature.name +
            " (a data type EMF holds as java.lang.Object)"] += s->texts.size();
    } else if (kind == Kind::Attribute) {
      if (feature.multi()) children = children || !s->texts.empty();
      else if (s->texts.size() == 1 && !isDefault(m_, f, s->texts[0]))
        attribute(names_.featureName[size_t(f)], s->texts[0]);
    } else if (kind == Kind::Reference && !s->targets.empty()) {
      std::string list;
      for (int t : s->targets) {
        if (!held_[size_t(t)]) continue;
        if (!list.empty()) list += ' ';
        // EMF takes a word with ':' in a list of ids for the type of the next: "#id" is an id still.
        if (ids_[size_t(t)].find(':') != std::string::npos) list += '#';
        list += ids_[size_t(t)];
      }
      if (!list.empty()) attribute(names_.featureName[size_t(f)], list);
    } else if (kind == Kind::Containment) {
      children = children || !s->targets.empty();
    } else if (kind == Kind::None && !s->targets.empty()) {
      // Written from the other side when a Reference there exposes it.
      int other = m_.oppositeFeature(f, image_.objects[size_t(s->targets[0])].cls);
      if (feature.end == 1 && (other < 0 || names_.featureKind[size_t(other)] == Kind::None))
        lost_["a link of association " + m_.associations[size_t(feature.association)].name + " (no Reference)"] +=
            s->targets.size();
    }
  }
  if (!children) {
    out_ += "/>\n";
    return;
  }
  out_ += ">\n";
  for (int f : features) {
    const Slot* s = values(obj, f);
    if (!s) continue;
    const Feature& feature = m_.features[size_t(f)];
    const std::string& name = names_.featureName[size_t(f)];
    Kind kind = names_.featureKind[size_t(f)];
    if (kind == Kind::Attribute && feature.multi()) {
      for (const std::string& t : s->texts) {
        indent(depth + 1);
        out_ += '<' + name + '>';
        text(t);
        out_ += "</" + name + ">\n";
      }
    } else if (kind == Kind::Containment) {
      for (int t : s->targets)
        if (parent_[size_t(t)] == o && parentFeature_[size_t(t)] == f && held_[size_t(t)])
          object(t, depth + 1, name, feature.type, false);
    }
  }
  indent(depth);
  out_ += "</" + tag + ">\n";
}

bool Writer::run(std::string& reason, std::string& warnings) {
  ids_ = emfIds(image_);
  held_ = heldObjects(m_, names_, image_);
  for (size_t o = 0; o < held_.size(); ++o)
    if (!held_[o]) lost_["an object of " + m_.classes[size_t(image_.objects[o].cls)].qualified + " (abstract, or in one)"]++;
  layout();
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (roots_.size() == 1) {
    object(roots_[0], 0, qualified(image_.objects[size_t(roots_[0])].cls), -1, true);
  } else {
    out_ += "<xmi:XMI xmi:version=\"2.0\" xmlns:xmi=\"http://www.omg.org/XMI\""
            " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    namespaces();
    out_ += ">\n";
    for (int r : roots_) object(r, 1, qualified(image_.objects[size_t(r)].cls), -1, true);
    out_ += "</xmi:XMI>\n";
  }
  for (const auto& [what, count] : lost_) warnings += "left out " + std::to_string(count) + " x " + what + "\n";
  if (!ok_) reason = "a text XML cannot hold";
  return ok_;
}

}  // namespace

bool writeImage(const Metamodel& m, const Names& names, const Image& image, std::string& out, std::string& reason,
                std::string& warnings) {
  Writer w(m, names, image, out);
  return w.run(reason, warnings);
}

int saveImage(const Metamodel& m, const Names& names, const Image& image, const char* path, std::string& reason,
              std::string& warnings) {
  std::string bytes;
  if (!writeImage(m, names, image, bytes, reason, warnings)) return xmi::XMI_E_VALUE;
  xmi::Replacement file;
  if (int rc = file.begin(path, reason)) return rc;
  if (int rc = file.write(bytes.data(), bytes.size(), reason)) return rc;
  return file.commit(reason);
}

}  // namespace ecore::emf
