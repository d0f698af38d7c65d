#include "store_view.hpp"

#include "records.hpp"

namespace repo {

const Object* StoreView::object(int32_t h) const { return store().object(h); }

int StoreView::classOf(const Object* o) const { return o->cls; }

bool StoreView::isA(int32_t h, int cls) const { return store().isA(h, cls); }

bool StoreView::collectionItems(int32_t h, HandleSpan& items) const {
  const Collection* c = store().collection(h);
  if (!c) return false;
  items = HandleSpan{c->items.data(), c->items.size()};
  return true;
}

// text, integer and real take different members (s, i, d) of the value read, so the caller must
// pick the getter that fits f.
const char* StoreView::text(const Object* o, int f) const { return store().read(o, f).s; }

int32_t StoreView::integer(const Object* o, int f) const { return store().read(o, f).i; }

double StoreView::real(const Object* o, int f) const { return store().read(o, f).d; }

int32_t StoreView::ref(const Object* o, int f) const { return store().ref(o, f); }

bool StoreView::refIsSet(const Object* o, int f) const { return store().refIsSet(o, f); }

HandleSpan StoreView::items(const Object* o, int f) const {
  const Collection* c = store().featureCollection(o, f);
  return c ? HandleSpan{c->items.data(), c->items.size()} : HandleSpan{};
}

const std::vector<std::string>* StoreView::strings(const Object* o, int f) const {
  if (const Links* l = store().links(o))
    for (const LinkEntry& e : *l)
      if (e.feature == f) return e.strings();
  return nullptr;
}

std::vector<int32_t> StoreView::linked(const Object* o, int f) const { return store().linked(o, f); }

int32_t StoreView::lookupName(int32_t ns, const char* name) const { return store().lookupName(ns, name); }

// Gathers names upward until a container ref of 0, then joins them in reverse: Item inside Shop is
// gathered as Item, Shop and gives "Shop::Item". Handle 0 gives an empty string.
std::string StoreView::qualifiedName(int32_t h) const {
  std::vector<const char*> names;
  for (int32_t up = h; up;) {
    const Object* o = store().object(up);
    names.push_back(text(o, F_ModelElement_name));
    up = ref(o, F_ModelElement_container);
  }
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) out += "::";
    if (*it) out += *it;
  }
  return out;
}

}  // namespace repo
