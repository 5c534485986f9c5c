#include "geometry_chain.h"

#include "geometry_stages.h"
#include "orientation.h"

namespace kelvane {

CameraOrientation SourceOrientation(const FileFormat& format, const OpenFile& source) {
  if (format.id != FormatId::Jpeg && format.id != FormatId::Png && format.id != FormatId::Webp) {
    return CameraOrientation::Normal;
  }
  if (!source.regular()) return CameraOrientation::Normal;
  return ReadCameraOrientation(source.fd());
}

namespace {

// One step of the geometry, in the order applied: a turn or mirror, a crop or a resize.
struct Step {
  enum class Kind { Turn, Crop, Resize } kind;
  CameraOrientation turn = CameraOrientation::Normal;
  CropRectangle crop = {};
};

// The picture shrunk by factor from full_width x full_height, then turned: its sides,
// and which of its edges the decoder's partial last column and row come to (Oriented).
ShrunkSource TurnedShrunk(CameraOrientation turn, int factor, int full_width, int full_height) {
  using enum CameraOrientation;
  const bool swap = turn == Transpose || turn == Rotate90 || turn == Transverse || turn == Rotate270;
  ShrunkSource shrunk{factor, swap ? full_height : full_width, swap ? full_width : full_height};
  // Whether the picture's columns and rows run backwards once turned.
  const bool columns_back = turn == MirrorHorizontal || turn == Rotate180 || turn == Rotate270 || turn == Transverse;
  const bool rows_back = turn == MirrorVertical || turn == Rotate180 || turn == Rotate90 || turn == Transverse;
  shrunk.part_first_x = swap ? rows_back : columns_back;
  shrunk.part_first_y = swap ? columns_back : rows_back;
  return shrunk;
}

// In front of a chain that turns the picture at most and then resizes it: tells a reader
// that asks how far it may shrink the picture while decoding it (DecodeShrinkFactor), and
// the resize what to expect; passes the rows on as they come.
class ShrinkOffer : public RowSink {
 public:
  ShrinkOffer(RowSink& next, ResizeStage& resize, CameraOrientation turn, ResizeTarget target, FitMode fit)
      : next_(next), resize_(resize), turn_(turn), target_(target), fit_(fit) {}

  int ShrinkFactor(int width, int height) override {
    const ShrunkSource turned = TurnedShrunk(turn_, 1, width, height);
    const int factor = DecodeShrinkFactor(turned.full_width, turned.full_height, target_, fit_);
    if (factor != 1) resize_.ExpectShrunk(TurnedShrunk(turn_, factor, width, height));
    return factor;
  }
  Wanted Start(int width, int height) override { return next_.Start(width, height); }
  void Take(int y, const Row& row) override { next_.Take(y, row); }
  void Finish() override { next_.Finish(); }

 private:
  RowSink& next_;
  ResizeStage& resize_;
  CameraOrientation turn_;
  ResizeTarget target_;
  FitMode fit_;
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
  ResizeStage* resize = nullptr;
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
        resize = static_cast<ResizeStage*>(stage.get());
        break;
    }
    first_ = stage.get();
    stages_.push_back(std::move(stage));
  }
  // A decoder may shrink the picture for the resize only where nothing but turns and
  // mirrors, which keep every pixel, come before it: a crop's rectangle is in the full
  // picture's pixels. Turns and mirrors that follow one another are one step by now.
  if (resize != nullptr && !geometry.crop) {
    const CameraOrientation turn = steps.front().kind == Step::Kind::Turn ? steps.front().turn : CameraOrientation::Normal;
    stages_.push_back(std::make_unique<ShrinkOffer>(*first_, *resize, turn, *geometry.resize, geometry.fit));
    first_ = stages_.back().get();
  }
}

}  // namespace kelvane
