#include "geometry_chain.h"

#include <fcntl.h>
#include <sys/stat.h>


#include "file_descriptor.h"
#include "geometry_stages.h"
#include "orientation.h"

namespace kelvane {

CameraOrientation SourceOrientation(const FileFormat& format, const std::string& path) {
  if (format.id != FormatId::Jpeg && format.id != FormatId::Png && format.id != FormatId::Webp) {
    return CameraOrientation::Normal;
  }
  // No waiting on open: a FIFO is left to its reader, which refuses it.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!file.ok() || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return CameraOrientation::Normal;
  return ReadCameraOrientation(file.fd());
}

namespace {

// One step of the geometry, in the order applied: a turn or mirror, a crop or a resize.
struct Step {
  enum class Kind { Turn, Crop, Resize } kind;
  CameraOrientation turn = CameraOrientation::Normal;
  CropRectangle crop = {};
};

}  // namespace

GeometryChain::GeometryChain(CameraOrientation orientation, const GeometrySettings& geometry, TColor background,
                             RowSink& next)
    : first_(&next) {
  std::vector<Step> steps;
  const auto turn = [&steps](CameraOrientation t) {
    if (!steps.empty() && steps.back().kind == Step::Kind::Turn) {
      steps.back().turn = Followed(steps.back().turn, t);
    } else {
      steps.push_back({Step::Kind::Turn, t});
    }
  };
  turn(orientation);
  if (geometry.crop) steps.push_back({Step::Kind::Crop, CameraOrientation::Normal, *geometry.crop});
  if (geometry.rotation) turn(OrientationOf(*geometry.rotation));
  if (geometry.flip) turn(OrientationOf(*geometry.flip));
  if (geometry.resize) steps.push_back({Step::Kind::Resize});

  // Made from the last step back, each in front of the one made before it.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    std::unique_ptr<RowSink> stage;
    switch (step->kind) {
      case Step::Kind::Turn:
        if (step->turn == CameraOrientation::Normal) continue;
        if (step->turn == CameraOrientation::MirrorHorizontal) {
          stage = std::make_unique<MirrorRowsStage>(*first_);
        } else {
          stage = std::make_unique<TurnStage>(*first_, step->turn);
        }
        break;
      case Step::Kind::Crop:
        stage = std::make_unique<CropStage>(*first_, step->crop);
        break;
      case Step::Kind::Resize:
        stage = std::make_unique<ResizeStage>(*first_, *geometry.resize, geometry.fit, background);
        break;
    }
    first_ = stage.get();
    stages_.push_back(std::move(stage));
  }
}

}  // namespace kelvane
