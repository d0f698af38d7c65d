#include "model_write.hpp"

#include "model_tables.hpp"
#include "model_values.hpp"
#include "xmi.hpp"
#include "xmi_save.hpp"
#include "xmi_text.hpp"

namespace xmi::models {

namespace {

class Writer {
 public:
  Writer(const Metamodel& m, const Image& image, std::string& out) : m_(m), image_(image), out_(out) {}

  bool run(std::string& reason);

 private:
  // Whether a feature's values are written in its own element: attributes,
  // references and parts; never the container (nesting gives it).
  bool written(const Feature& f) const { return !f.container && (f.isAttribute || f.isReference || f.composite); }
  // Links of an association no written feature holds go into an
  // association element.
  bool linksAlone(const Association& a) const {
    for (int f : a.endFeature)
      if (f >= 0 && (written(m_.features[f]) || m_.features[f].container)) return false;
    return true;
  }

  void indent(int depth) { out_.append(size_t(depth) * 2, ' '); }
  const std::string& prefix(int p) { return m_.prefixes[p].name; }
  const std::string& className(int cls) { return classNames_[cls]; }
  const std::string& featureElement(int f) { return featureNames_[f]; }
  void names() {
    for (const Class& c : m_.classes) classNames_.push_back(prefix(c.prefix) + ":" + c.name);
    for (const Feature& f : m_.features) featureNames_.push_back(classNames_[f.owner] + "." + f.name);
  }
  void open(const std::string& name) {
    out_ += '<';
    out_ += name;
  }
  void tag(const std::string& name, bool end) {
    out_ += end ? "</" : "<";
    out_ += name;
    out_ += ">\n";
  }
  bool text(std::string_view s) {
    if (appendEscaped(out_, s)) return true;
    ok_ = false;
    return false;
  }
  void attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "='";
    text(value);
    out_ += '\'';
  }
  void survey(std::vector<bool>& held);
  void documentOrder(int o);
  void layout();
  void object(int o, int depth);
  void associationElements(int depth);

  const Metamodel& m_;
  const Image& image_;
  std::string& out_;
  std::vector<std::string> ids_, classNames_, featureNames_;
  std::vector<int> order_;  // the objects in the order the document holds them
  std::vector<int> roots_, parent_, parentFeature_;
  std::vector<bool> visited_;
  std::vector<bool> used_;
  std::vector<int> container_;  // of each object, as the image has it
  bool aloneLinks_ = false;     // links of associations no written feature holds
  bool ok_ = true;
};

// One walk of the objects and their values: the prefixes the document
// uses (each object's class: a link's target is an object of the image
// too), the objects an attribute refers to (`held`), whether any link goes
// into association elements, and the containers in an array of their own
// (the document order asks them of targets all over the image).
void Writer::survey(std::vector<bool>& held) {
  used_.assign(m_.prefixes.size(), false);
  held.assign(image_.objects.size(), false);
  container_.reserve(image_.objects.size());
  for (const ImageObject& o : image_.objects) {
    container_.push_back(o.container);
    used_[m_.classes[o.cls].prefix] = true;
    for (const Slot& s : o.slots) {
      const Feature& f = m_.features[s.feature];
      used_[m_.classes[f.owner].prefix] = true;
      if (f.type >= 0) used_[m_.classes[f.type].prefix] = true;
      if (f.association >= 0 && linksAlone(m_.associations[f.association])) {
        used_[m_.associations[f.association].prefix] = true;
        aloneLinks_ = aloneLinks_ || !s.targets.empty();
      }
      if (f.isAttribute)
        for (int t : s.targets) held[t] = true;
    }
  }
}

// Objects are written where their container's feature element nests them;
// an object without container where the first attribute that refers to it
// is written (else at the top).  `parent_` and `parentFeature_` say where.
void Writer::documentOrder(int o) {
  visited_[o] = true;
  order_.push_back(o);
  for (const Slot& s : image_.objects[o].slots) {
    const Feature& f = m_.features[s.feature];
    if (f.kind != ValueKind::Object || !written(f)) continue;
    for (int t : s.targets) {
      bool part = f.composite && container_[t] == o;
      bool held = f.isAttribute && container_[t] < 0 && !visited_[t];
      if (!part && !held) continue;
      if (visited_[t]) continue;
      parent_[t] = o;
      parentFeature_[t] = s.feature;
      documentOrder(t);
    }
  }
}

void Writer::layout() {
  size_t n = image_.objects.size();
  visited_.assign(n, false);
  parent_.assign(n, -1);
  parentFeature_.assign(n, -1);
  std::vector<bool> held;
  survey(held);
  for (size_t o = 0; o < n; ++o)
    if (image_.objects[o].container < 0 && !held[o]) roots_.push_back(int(o)), documentOrder(int(o));
  // Objects that only refer to each other by attributes: at the top, in order.
  for (size_t o = 0; o < n; ++o)
    if (!visited_[o]) roots_.push_back(int(o)), documentOrder(int(o));
}

void Writer::object(int o, int depth) {
  const ImageObject& obj = image_.objects[o];
  indent(depth);
  const std::string& name = className(obj.cls);
  open(name);
  attribute("xmi.id", ids_[o]);
  if (!obj.uuid.empty()) attribute("xmi.uuid", obj.uuid);
  bool children = !obj.extension.empty();
  for (const Slot& s : obj.slots) {
    const Feature& f = m_.features[s.feature];
    if (f.kind == ValueKind::Object) {
      children = children || (written(f) && (!s.targets.empty() || !s.hrefs.empty()));
    } else if (!f.multi() && s.texts.size() == 1 && m_.plainAttributeName(obj.cls, s.feature)) {
      attribute(f.name, fileValue(m_, f, s.texts[0]));
    } else {
      children = children || !s.texts.empty();
    }
  }
  if (!children) {
    out_ += "/>\n";
    return;
  }
  out_ += ">\n";
  for (const Slot& s : obj.slots) {
    const Feature& f = m_.features[s.feature];
    if (f.kind != ValueKind::Object) {
      if (!f.multi() && s.texts.size() == 1 && m_.plainAttributeName(obj.cls, s.feature)) continue;
      for (const std::string& t : s.texts) {
        indent(depth + 1);
        const std::string& element = featureElement(s.feature);
        open(element);
        out_ += '>';
        text(fileValue(m_, f, t));
        tag(element, true);
      }
      continue;
    }
    if (!written(f) || (s.targets.empty() && s.hrefs.empty())) continue;
    const std::string& element = featureElement(s.feature);
    indent(depth + 1);
    tag(element, false);
    for (int t : s.targets) {
      if (parent_[t] == o && parentFeature_[t] == s.feature) {
        object(t, depth + 2);
        continue;
      }
      indent(depth + 2);
      open(className(image_.objects[t].cls));
      attribute("xmi.idref", ids_[t]);
      out_ += "/>\n";
    }
    for (const std::string& href : s.hrefs) {
      indent(depth + 2);
      open(className(f.type >= 0 ? f.type : obj.cls));
      attribute("href", href);
      out_ += "/>\n";
    }
    indent(depth + 1);
    tag(element, true);
  }
  if (!obj.extension.empty()) {
    indent(depth + 1);
    out_ += obj.extension;
    out_ += '\n';
  }
  indent(depth);
  tag(name, true);
}

void Writer::associationElements(int depth) {
  if (!aloneLinks_) return;
  // The feature each association's elements come from (its second end's,
  // else its first's), and in one walk of the objects the slots that hold
  // them: association by association, the objects in document order.
  std::vector<int> from(m_.features.size(), -1);  // feature -> association
  for (size_t a = 0; a < m_.associations.size(); ++a) {
    const Association& as = m_.associations[a];
    if (!linksAlone(as)) continue;
    int f = as.endFeature[1] >= 0 ? as.endFeature[1] : as.endFeature[0];
    if (f >= 0) from[size_t(f)] = int(a);
  }
  std::vector<std::vector<std::pair<int, const Slot*>>> held(m_.associations.size());
  for (int o : order_)
    for (const Slot& s : image_.objects[o].slots)
      if (from[size_t(s.feature)] >= 0 && !s.targets.empty())
        held[size_t(from[size_t(s.feature)])].push_back({o, &s});
  for (size_t a = 0; a < m_.associations.size(); ++a) {
    const Association& as = m_.associations[a];
    if (held[a].empty()) continue;
    int f = as.endFeature[1] >= 0 ? as.endFeature[1] : as.endFeature[0];
    bool reversed = f == as.endFeature[0];  // the elements name end 0 first
    std::string name = prefix(as.prefix) + ":" + as.name;
    for (const auto& [o, s] : held[a]) {
      for (int t : s->targets) {
        int ends[2] = {o, t};
        if (reversed) std::swap(ends[0], ends[1]);
        indent(depth);
        out_ += '<' + name + ">\n";
        for (int e : ends) {
          indent(depth + 1);
          open(className(image_.objects[e].cls));
          attribute("xmi.idref", ids_[e]);
          out_ += "/>\n";
        }
        indent(depth);
        out_ += "</" + name + ">\n";
      }
    }
  }
}

bool Writer::run(std::string& reason) {
  ids_ = documentIds(image_);
  names();
  layout();
  out_ += "<?xml version='1.0' encoding='UTF-8'?>\n<XMI xmi.version='1.2'";
  for (size_t p = 0; p < m_.prefixes.size(); ++p)
    if (used_[p]) attribute("xmlns:" + m_.prefixes[p].name, "org.omg.xmi.namespace." + m_.prefixes[p].name);
  out_ += ">\n  <XMI.header>\n    <XMI.documentation>\n      <XMI.exporter>Model_java</XMI.exporter>\n"
          "    </XMI.documentation>\n  </XMI.header>\n  <XMI.content>\n";
  for (int o : roots_) object(o, 2);
  associationElements(2);
  if (!image_.contentExtension.empty()) out_ += "    " + image_.contentExtension + "\n";
  out_ += "  </XMI.content>\n";
  if (!image_.extensions.empty()) out_ += "  " + image_.extensions + "\n";
  out_ += "</XMI>\n";
  if (!ok_) reason = "a text XML cannot hold";
  return ok_;
}

}  // namespace

// Ids kept from the file; an object without one (or whose id another
// holds) gets a0, a1, ... by its place, past the ids kept.
std::vector<std::string> documentIds(const Image& image) {
  // The kept ids by place, their texts where the image holds them.
  IdTable kept;
  auto idOf = [&](int32_t i) { return std::string_view(image.objects[size_t(i)].id); };
  std::vector<std::string> ids(image.objects.size());
  for (size_t i = 0; i < image.objects.size(); ++i) {
    const std::string& id = image.objects[i].id;
    if (!id.empty() && kept.insert(id, int32_t(i), idOf)) ids[i] = id;
  }
  // The ids made differ from each other by their number; only a kept one
  // can be in the way.
  for (size_t i = 0; i < image.objects.size(); ++i) {
    if (!ids[i].empty()) continue;
    std::string id = "a" + std::to_string(i);
    while (kept.find(id, idOf) != IdTable::kNone) id += "_";
    ids[i] = std::move(id);
  }
  return ids;
}

bool writeImage(const Metamodel& m, const Image& image, std::string& out, std::string& reason) {
  // Room for the whole document at once (a model takes 200-250 bytes an
  // object), rather than copying it each time it doubles.
  out.reserve(out.size() + 1024 + image.objects.size() * 256);
  Writer w(m, image, out);
  return w.run(reason);
}

int saveImage(const Metamodel& m, const Image& image, const char* path, std::string& reason) {
  std::string bytes;
  if (!writeImage(m, image, bytes, reason)) return XMI_E_VALUE;
  Replacement file;
  if (int rc = file.begin(path, reason)) return rc;
  if (int rc = file.write(bytes.data(), bytes.size(), reason)) return rc;
  return file.commit(reason);
}

}  // namespace xmi::models
