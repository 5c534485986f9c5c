#pragma once
// The command line of kelvane-convert.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "geometry_options.h"
#include "picture_formats.h"

namespace kelvane {

// How a run turns, cuts and sizes its pictures before their formats' stages, in the
// order they are applied: the camera's orientation, then each option's step.
struct GeometrySettings {
  bool auto_orient = true;              // false: --no-auto-orient
  std::optional<CropRectangle> crop;    // --crop
  std::optional<Rotation> rotation;     // --rotate
  std::optional<FlipDirection> flip;    // --flip
  std::optional<ResizeTarget> resize;   // --resize
  FitMode fit = FitMode::Contain;       // --fit

  bool AnyStep() const { return crop || rotation || flip || resize; }
};

// What a run converts its sources to, and how it reads them.
struct Conversion {
  const FileFormat* to = &FormatOf(FormatId::Ani);  // --to
  const FileFormat* from = nullptr;  // --from; nullptr: as the target's rule says
  FormatSettings settings;              // --width, --byte-order, --dither, --background
  GeometrySettings geometry;            // --crop, --rotate, --flip, --resize, --fit, --no-auto-orient
  // The window's "Save All": every picture goes through what the picture store keeps of
  // it, its top-left 255 x 255 pixels, whatever the target.
  bool store_corner = false;
};

struct Options {
  Conversion conversion;
  std::string output;      // -o: the one output's name, when given
  std::string output_dir;  // --output-dir: the folder for every output, when given
  bool quiet = false;      // -q: no line per converted file; also with -o -
  bool force = false;      // -f: an output may replace any regular file
  std::string preview;     // --preview: the PNG file of what the one output shows, when given
  std::string c_name;      // --name: the one C header's identifier, when given
  bool one_header = false;  // --to c, -o NAME.h and several inputs: one header holds every picture
  int jobs = 1;            // -j: files converted side by side; by default the CPUs it may use
  std::uint64_t memory = 0;  // --memory, in bytes: what the pictures of the files converted side by
                             // side may take at once; by default DefaultMemoryBudget()
  std::vector<std::string> inputs;
  // For build systems: --print-outputs lists the files the run would write and writes
  // nothing; --depfile names the Make rule of the outputs and their sources, written once
  // the run has succeeded.
  bool print_outputs = false;
  std::string depfile;
};

enum class Action { Convert, ShowHelp, ShowVersion, ListValues };

struct ConverterCommand {
  Action action = Action::Convert;
  Options options;
  std::string listed_option;  // --list-values: the option whose values are asked for
  const FileFormat* listed_for = nullptr;  // and the target given with it, if any
};

// A command line that cannot be run; the text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Throws UsageError.
ConverterCommand ParseConverterArguments(std::span<const char* const> args);

// The number of CPUs the process may run on, at least 1.
int UsableCpus();

// A quarter of the machine's memory, at most 1 GiB: of this machine's, or of
// machine_bytes (0: not known, then 1 GiB).
std::uint64_t DefaultMemoryBudget();
std::uint64_t DefaultMemoryBudget(std::uint64_t machine_bytes);

std::string ConverterHelpText();
std::string ConverterVersionText();

}  // namespace kelvane
