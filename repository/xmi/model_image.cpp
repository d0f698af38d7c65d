#include "model_image.hpp"

#include <algorithm>
#include <map>

#include "model_meta.hpp"
#include "model_write.hpp"

namespace xmi::models {

std::string census(const Metamodel& m, const Image& image) {
  std::map<std::string, size_t> counts;
  for (const ImageObject& o : image.objects) ++counts[m.classes[o.cls].qualified];
  std::string out;
  for (const auto& [name, n] : counts) out += std::to_string(n) + "\t" + name + "\n";
  return out + "total\t" + std::to_string(image.objects.size()) + "\n";
}

std::string fingerprint(const Metamodel& m, const Image& image) {
  std::vector<std::string> ids = documentIds(image), lines;
  for (size_t i = 0; i < image.objects.size(); ++i) {
    const ImageObject& o = image.objects[i];
    std::string line = ids[i] + " " + m.classes[o.cls].qualified + " uuid=" + o.uuid +
                       " in=" + (o.container < 0 ? "-" : ids[o.container]) + "\n";
    for (const Slot& s : o.slots) {
      if (s.texts.empty() && s.targets.empty() && s.hrefs.empty()) continue;
      std::vector<std::string> targets;
      for (int t : s.targets) targets.push_back(ids[t]);
      // The order of an unordered end that no written feature gives is not kept.
      if (!m.features[s.feature].ordered) std::sort(targets.begin(), targets.end());
      line += "  " + m.features[s.feature].name + ":";
      for (const std::string& t : s.texts) line += " '" + t + "'";
      for (const std::string& t : targets) line += " #" + t;
      for (const std::string& h : s.hrefs) line += " ->" + h;
      line += "\n";
    }
    if (!o.extension.empty()) line += "  extension " + o.extension + "\n";
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l;
  return out + "content extension " + image.contentExtension + "\nextensions " + image.extensions + "\n";
}

}  // namespace xmi::models
