#pragma once
// The export panel: the picture on show converted to any form firmware takes, at its full
// size, with every option of kelvane-convert for the target chosen. The preview is the
// picture decoded back from exactly the bytes the export would write, made off the
// window's thread as the settings change; the panel shows the kelvane-convert command
// that writes the same bytes.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>
#include <string>
#include <vector>

#include "latest_work.h"
#include "option_choices.h"
#include "zoom_view.h"

namespace kelvane {

class ExportPanel : public QDialog {
  Q_OBJECT
 public:
  // source: the file on show, by its path; reading: how it was read, where its file does
  // not say it all (a raw file).
  ExportPanel(QWidget* parent, std::string source, SourceReading reading = {});
  ~ExportPanel() override;

  QComboBox* cmbTarget = nullptr;
  // One control per option, in the order of OptionChoices(): a QComboBox, a QCheckBox, a
  // QSpinBox or a QLineEdit.
  std::vector<QWidget*> choiceControls;
  ZoomView* preview = nullptr;
  QSpinBox* spnZoom = nullptr;
  QLabel* lblOutput = nullptr;   // "240 x 320, 153,600 bytes"
  QLabel* lblStatus = nullptr;   // what the preview is doing, a warning or the failure
  QLineEdit* edtCommand = nullptr;
  QPushButton* btnCopy = nullptr;
  QPushButton* btnExport = nullptr;
  QPushButton* btnClose = nullptr;

  // The settings as the controls hold them.
  ChoiceValues Settings() const;
  // Sets the controls to settings, as a user would one after the other.
  void SetSettings(const ChoiceValues& settings);
  // The arguments of kelvane-convert that the settings give, for the source.
  const std::vector<std::string>& Arguments() const { return outcome_.arguments; }
  // True while a preview is being made for the latest settings.
  bool PreviewPending() const { return pending_; }

  void btnCopyClick();
  void btnExportClick();

 signals:
  // A preview for the latest settings is on show (or its failure).
  void PreviewShown();

 private:
  void BuildControls();
  void Apply(const ChoiceValues& settings);
  // The settings changed: the controls, the command line and a new preview follow.
  void Update();
  void StartPreview();

  std::string source_;
  SourceReading reading_;
  ChoiceOutcome outcome_;
  std::vector<std::string> previewed_;  // the arguments of the preview asked for last
  bool updating_ = false;
  bool zoom_chosen_ = false;  // the user set the zoom: it is no longer fitted to the view
  bool pending_ = false;
  std::unique_ptr<LatestWork> work_;
};

}  // namespace kelvane
