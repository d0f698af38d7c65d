// What orvo-model asks of the repository, through its C surface only
// (model_interface.h, repository_extensions.h): the metamodel files read
// into one MOF extent, a model read into an extent that instantiates them,
// their counts, writes and checks.  A refusal is thrown as a Refused
// holding the file and the repository's reason in a user's words.
#ifndef ORVO_MODEL_SESSION_HPP
#define ORVO_MODEL_SESSION_HPP

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvo_model {

// A file the repository refused, or a step it could not take.
struct Refused {
  std::string file;    // the file at fault, "" when none
  std::string place;   // "line:column" in the file, "" when the repository gives none
  std::string reason;  // why, in the repository's words
};

// One line per count: the number and what was counted, sorted by name.
using Counts = std::vector<std::pair<std::string, long>>;

class Session {
 public:
  // Reads a file of the MOF Model (XMI 1.1 of MOF 1.3, or MOF 1.4), or an
  // Ecore file, into the metamodel extent, after those read before.
  void readMetamodel(const std::string& path);
  // Reads FILE as a model of the metamodels read so far (XMI 1.x, or EMF's
  // XMI when its root is XMI 2's): instantiates them first (once).  With skipUnknown, elements and attributes the metamodel
  // does not have are skipped (reported among the warnings).
  void readModel(const std::string& path, bool skipUnknown);
  bool hasModel() const { return model_ != 0; }

  // The warnings of the last read, one a line, without a "warning: " prefix.
  std::vector<std::string> warnings() const;

  // The instances of the metamodel extent by MOF class ("Model::Class"), or
  // of the model extent by its metamodel's classes ("Core::Class").
  Counts metamodelCounts() const;
  Counts modelCounts() const;

  // Writes the metamodel extent as XMI 1.1 of the MOF 1.3 Model (as Ecore
  // for a name ending in ".ecore"), or the model as XMI 1.2 (as EMF's XMI
  // with `emf`: what it left out is in warnings()).  Answers what is worth
  // a warning ("" when nothing).
  std::string writeMetamodel(const std::string& path) const;
  void writeModel(const std::string& path, bool emf) const;

  // The violations, one "kind: description" a line.
  std::vector<std::string> verifyMetamodel() const;
  std::vector<std::string> verifyModel() const;

 private:
  std::vector<int> outermostPackages(int extent = kMetamodelExtent) const;

  static constexpr int kMetamodelExtent = 1;
  static constexpr int kScratchExtent = 2;  // a written metamodel read back
  int model_ = 0;  // the model extent (< 0), 0 before one is read
  std::vector<std::string> metamodelFiles_;
};

}  // namespace orvo_model

#endif
