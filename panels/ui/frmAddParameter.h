#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "foundation/AppServices.h"
#include "instrument/clsVNASweepParameter.h"
#include "platform/Collection.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Add Sweep Parameter": the user picks one parameter of a collection for a sweep. It loads on
// first use and stays loaded, hidden, between uses.
class frmAddParameter : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmAddParameter(QWidget* parent = nullptr);
  ~frmAddParameter() override;

  std::string Name() const override { return "frmAddParameter"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Shows the dialog modally titled Prompt over the parameters of Params; the chosen parameter
  // (Params' own object), or none after Cancel or Ok without a choice.
  SweepParameterPtr GetNewParameter(const std::string& Prompt, const Collection<SweepParameterPtr>& Params);

  QTreeWidget* lvwParams = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The parameter of a row (0-based, in the order shown).
  SweepParameterPtr RowParameter(int row) const;

 protected:
  void reject() override { cmdCancel_Click(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FillList();
  void lvwParams_ItemClick(QTreeWidgetItem* item);
  void lvwParams_DblClick();
  void cmdOk_Click();
  void cmdCancel_Click();

  const Collection<SweepParameterPtr>* m_params = nullptr;
  std::vector<SweepParameterPtr> m_rowParams;  // by the index kept in each row
  SweepParameterPtr m_selected;
  bool m_accepted = false;
  bool m_loaded = false;
};
