#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>

#include "foundation/AppServices.h"

class QPlainTextEdit;
class QPushButton;
class QWidget;

// A window that shows a text or the contents of a file in a scrollable fixed-pitch text area with
// a Close button. It keeps its place and size in the settings file and stays loaded until the user
// closes it.
class frmViewText : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmViewText(QWidget* parent = nullptr);
  ~frmViewText() override;

  std::string Name() const override { return "frmViewText"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Puts S (or the bytes of Data, see BytesToViewText) into the window with the caption "File: "
  // and FileName; the caller shows the window. False on any failure, and for Data without bytes,
  // in which case nothing changes.
  bool ShowText(const std::string& FileName, const std::string& S);
  bool ShowData(const std::string& FileName, const std::vector<uint8_t>& Data);

  QPlainTextEdit* txtText = nullptr;
  QWidget* picControls = nullptr;
  QPushButton* cmdClose = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void Form_Resize();
  void cmdClose_Click();

  bool m_loaded = false;
};
