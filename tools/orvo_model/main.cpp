// orvo-model: counts, converts and checks metamodels and models held in XMI
// files, on the repository's C surface (session.hpp).  Its manual is the
// text of --help (kManual), also in docs/orvo-model.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "progress.hpp"
#include "session.hpp"

namespace {

const char kManual[] = R"(NAME
    orvo-model - count, convert and check metamodels and models held in XMI

SYNOPSIS
    orvo-model stats   [--metamodel FILE]... [--skip-unknown] FILE
    orvo-model convert [--metamodel FILE]... [--skip-unknown] [--to xmi|emf] IN OUT
    orvo-model verify  [--metamodel FILE]... [--skip-unknown] FILE
    orvo-model --help

DESCRIPTION
    With no --metamodel, FILE (or IN) is read as a metamodel: XMI 1.1 of
    the MOF 1.3 Model, XMI of the MOF 1.4 Model, or EMF's Ecore (a name
    ending in .ecore, or a file declaring Ecore's namespace).  With
    --metamodel, each metamodel file is read first, in the order given, and
    FILE is read as a model of them: XMI 1.0, 1.1 or 1.2 as UML and CWM
    tools write it, or EMF's XMI (a root xmi:XMI of XMI 2, or one with
    xmi:version="2.0"), as EMF saves dynamic objects of the metamodel
    written as Ecore.

    stats    Prints one line per class that has instances: the count, a
             tab, and the class's qualified name in its metamodel
             (Core::Class; for a metamodel, the MOF class, Model::Class),
             sorted by name; then a line "total", a tab and the number of
             instances.
    convert  Reads IN and writes it to OUT, replacing OUT whole or not at
             all: a metamodel as XMI 1.1 of the MOF 1.3 Model, or as Ecore
             when OUT ends in .ecore; a model as XMI 1.2, or as EMF's XMI
             with --to emf.
    verify   Checks the well-formedness rules: the MOF Model's for a
             metamodel; for a model, multiplicity bounds, required values
             and one container per object.  Prints one violation a line,
             "kind: description".

OPTIONS
    --metamodel FILE, --metamodel=FILE
             Reads FILE as a metamodel before the model; repeatable.
    --to xmi|emf, --to=xmi|emf
             convert of a model: writes OUT as XMI 1.2 (xmi, the default)
             or as EMF's XMI of the metamodel's Ecore (emf); what EMF's
             form cannot hold (a link of an association no Reference
             exposes, an object of an abstract class) is left out, each
             kind a warning with its count.
    --skip-unknown
             Skips elements and attributes of the model that its metamodel
             does not have, reporting each kind as a warning with its
             count, instead of refusing the file.
    --help   Prints this text and exits.

OUTPUT
    Results go to standard output.  Warnings go to standard error, one a
    line, each starting "warning: ".  A refused file gives one line on
    standard error, "error: FILE:LINE:COLUMN: reason" (without LINE:COLUMN
    when the reason has no place in the file), and nothing on standard
    output.  While a file takes more than a second to read or write, a
    progress line shows on standard error, only when it is a terminal.

EXIT STATUS
    0   done; for verify, every rule holds
    1   a file was refused, or the command line is wrong
    2   verify found violations

EXAMPLES
    orvo-model stats uml-1.4-metamodel.xmi
    orvo-model stats --metamodel uml-1.4-metamodel.xmi model.xmi
    orvo-model convert --metamodel cwm-1.1-metamodel.xmi olap.xmi olap-1.2.xmi
    orvo-model convert cwm-1.1-metamodel.xmi cwm-1.1.ecore
    orvo-model convert --metamodel cwm-1.1-metamodel.xmi olap.xmi olap-emf.xmi --to emf
    orvo-model verify --metamodel uml-1.3-metamodel.xmi model.xmi
)";

const char kShortUsage[] =
    "usage: orvo-model stats|convert|verify [--metamodel FILE]... [--skip-unknown] [--to xmi|emf] FILE [OUT]\n"
    "       orvo-model --help\n";

struct CommandLine {
  std::string command;
  std::vector<std::string> metamodels;
  std::vector<std::string> files;
  std::string to;  // convert's format of OUT: "", "xmi" or "emf"
  bool skipUnknown = false;
  bool help = false;
};

struct UsageError {
  std::string reason;
};

CommandLine parse(int argc, char** argv) {
  CommandLine line;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (optionsDone || a.size() < 2 || a[0] != '-') {
      if (line.command.empty()) line.command = a;
      else line.files.push_back(a);
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "--help" || a == "-h") {
      line.help = true;
    } else if (a == "--skip-unknown") {
      line.skipUnknown = true;
    } else if (a == "--metamodel") {
      if (i + 1 >= argc) throw UsageError{"--metamodel needs a FILE"};
      line.metamodels.push_back(argv[++i]);
    } else if (a == "--to") {
      if (i + 1 >= argc) throw UsageError{"--to needs a format: xmi or emf"};
      line.to = argv[++i];
    } else if (a.rfind("--to=", 0) == 0) {
      line.to = a.substr(5);
    } else if (a.rfind("--metamodel=", 0) == 0) {
      line.metamodels.push_back(a.substr(12));
    } else {
      throw UsageError{"unknown option '" + a + "'"};
    }
  }
  if (line.help) return line;
  if (line.command.empty()) throw UsageError{"no command: give stats, convert or verify"};
  const size_t wanted = line.command == "convert" ? 2 : 1;
  if (line.command != "stats" && line.command != "convert" && line.command != "verify")
    throw UsageError{"unknown command '" + line.command + "': give stats, convert or verify"};
  if (!line.to.empty() && line.to != "xmi" && line.to != "emf")
    throw UsageError{"unknown format '" + line.to + "' for --to: give xmi or emf"};
  if (!line.to.empty() && (line.command != "convert" || line.metamodels.empty()))
    throw UsageError{"--to is for convert of a model (with --metamodel); a metamodel is written as Ecore for OUT ending in .ecore"};
  if (line.files.size() != wanted)
    throw UsageError{line.command + " takes " + (wanted == 2 ? "IN and OUT" : "one FILE") + ", not " +
                     std::to_string(line.files.size()) + " file" + (line.files.size() == 1 ? "" : "s")};
  return line;
}

// The error line of a refusal: the file and the place, as compilers write them.
void printRefusal(const orvo_model::Refused& r) {
  std::string where = r.file;
  if (!where.empty() && !r.place.empty()) where += ":" + r.place;
  if (where.empty()) std::fprintf(stderr, "error: %s\n", r.reason.c_str());
  else std::fprintf(stderr, "error: %s: %s\n", where.c_str(), r.reason.c_str());
}

void printWarnings(const orvo_model::Session& session, const std::string& file) {
  for (const std::string& w : session.warnings()) std::fprintf(stderr, "warning: %s: %s\n", file.c_str(), w.c_str());
}

void printCounts(const orvo_model::Counts& counts) {
  long total = 0;
  for (const auto& [name, n] : counts) {
    std::printf("%ld\t%s\n", n, name.c_str());
    total += n;
  }
  std::printf("total\t%ld\n", total);
}

int run(const CommandLine& line) {
  orvo_model::Session session;
  for (const std::string& m : line.metamodels) {
    {
      orvo_model::Progress progress("reading " + m);
      session.readMetamodel(m);
    }
    printWarnings(session, m);
  }
  const std::string& file = line.files[0];
  const bool asModel = !line.metamodels.empty();
  {
    orvo_model::Progress progress("reading " + file);
    if (asModel) session.readModel(file, line.skipUnknown);
    else session.readMetamodel(file);
  }
  printWarnings(session, file);

  if (line.command == "stats") {
    printCounts(asModel ? session.modelCounts() : session.metamodelCounts());
    return 0;
  }
  if (line.command == "convert") {
    const std::string& out = line.files[1];
    orvo_model::Progress progress("writing " + out);
    if (asModel) {
      session.writeModel(out, line.to == "emf");
      if (line.to == "emf") printWarnings(session, out);
    } else if (std::string note = session.writeMetamodel(out); !note.empty())
      std::fprintf(stderr, "warning: %s: %s\n", out.c_str(), note.c_str());
    return 0;
  }
  std::vector<std::string> found = asModel ? session.verifyModel() : session.verifyMetamodel();
  for (const std::string& v : found) std::printf("%s\n", v.c_str());
  return found.empty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  try {
    line = parse(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "error: %s\n%s", e.reason.c_str(), kShortUsage);
    return 1;
  }
  if (line.help) {
    std::fputs(kManual, stdout);
    return 0;
  }
  try {
    return run(line);
  } catch (const orvo_model::Refused& r) {
    std::fflush(stdout);
    printRefusal(r);
    return 1;
  }
}
