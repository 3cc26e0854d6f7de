/*
 * Builds the sweep editor's widgets in twips and keeps a private working copy of the sweep, which
 * every user action changes in place. ShowSweep rebuilds everything from that copy: it refills the
 * fixed-parameter list, drops all row editors except the hidden template, then places one editor
 * per planned cell, each relative to an earlier one. The add and remove handlers change the
 * working sweep, call ShowSweep, then mark the editor dirty. Field edits stay in the editors until
 * VNASweep, or a new list selection for the fixed editor, writes them back.
 */
#include "panels/ui/uctVNASweep.h"

#include <algorithm>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include "foundation/modMain.h"
#include "foundation/ui/QtFormKit.h"
#include "instrument/clsVNASweepManager.h"
#include "panels/SweepEditorPlan.h"
#include "panels/VNAParamRules.h"
#include "panels/ui/SweepIcons.h"
#include "panels/ui/frmAddParameter.h"
#include "panels/ui/uctVNAParam.h"
#include "platform/Error.h"

namespace {

constexpr const char* kSource = "uctVNASweep";
// The grid in twips: editors, the gap between them, the add boxes.
constexpr double kEditorWidth = 2820, kEditorHeight = 1380, kGap = 60, kMargin = 60;
constexpr double kAddBoxWidth = 900, kAddBoxHeight = 720;
// The fixed editor: one column of fields, or three for every field.
constexpr double kFixedWidth = 2820, kFixedWideWidth = 8100, kFixedHeight = 2100;

// Wraps the current error with a source such as "uctVNASweep.cmdAddChild_Click" and shows the
// report; the click handlers call it from their catch blocks so no error leaves a click.
void Report(const char* action) {
  const Error e = CurrentError(std::string(kSource) + "." + action);
  ShowErrorReport(e.Number, e.Description, e.Source);
}

frmAddParameter& SharedAddDialog() {
  // Created on first use and never deleted, one dialog serves every sweep editor whose AddDialog
  // is unset.
  static frmAddParameter* dialog = new frmAddParameter();
  return *dialog;
}

// Widget positions are read back in twips so that placement arithmetic stays in the unit of the
// grid constants.
double LeftTw(const QWidget* w) { return PxToTwips(w->x(), w); }
double TopTw(const QWidget* w) { return PxToTwips(w->y(), w); }

}  // namespace

uctVNASweep::uctVNASweep(QWidget* parent) : QWidget(parent) {
  BuildControls();
  SetCaption("");
  ClearParameterRows();
}

uctVNASweep::~uctVNASweep() {
  // The editors' bindings go before the sweep they show.
  for (uctVNAParam* e : uctParam) e->SetPar(nullptr);
  uctFixedParam->SetPar(nullptr);
}

void uctVNASweep::BuildControls() {
  setFont(FormFont(8));
  resize(TwipsToPx(12300, this), TwipsToPx(8400, this));
  lblCaption = new QLabel(this);
  lblCaption->setObjectName("lblCaption");
  lblCaption->setFont(FormFont(10, true));
  PlaceTwips(lblCaption, 120, 60, 9000, 330);

  fraSweep = new QGroupBox("   Sweep parameters", this);
  fraSweep->setObjectName("fraSweep");
  PlaceTwips(fraSweep, 60, 420, 12180, 5340);
  picIconSweep = new QLabel(fraSweep);
  picIconSweep->setObjectName("picIconSweep");
  picIconSweep->setPixmap(SweepIcon("Arrow"));
  scrSweep = new QScrollArea(fraSweep);
  scrSweep->setObjectName("scrSweep");
  scrSweep->setFrameShape(QFrame::NoFrame);
  PlaceTwips(scrSweep, 60, 240, 12060, 5040);
  // Parentless until setWidget hands it to the scroll area; sized to the viewport so the empty
  // area fills the view, and FitSweepArea grows it later.
  picSweepArea = new QWidget;
  picSweepArea->setObjectName("picSweepArea");
  scrSweep->setWidget(picSweepArea);
  picSweepArea->resize(scrSweep->viewport()->size());

  // The hidden template at index 0 is never bound; AddParameterRow copies its settings into each
  // row. The placeholder box and button below fill element 0 of their arrays, so real add boxes
  // start at 1.
  auto* templ = new uctVNAParam(picSweepArea);
  templ->setObjectName("uctParam0");
  templ->SetShowOption(1);
  templ->SetShowButton(true);
  PlaceTwips(templ, kMargin, kMargin, kEditorWidth, kEditorHeight);
  templ->hide();
  uctParam.push_back(templ);
  auto* box = new QWidget(picSweepArea);
  box->hide();
  picAddNext.push_back(box);
  auto* add = new QPushButton("Add", box);
  cmdAddNext.push_back(add);

  picAddChild = new QWidget(picSweepArea);
  picAddChild->setObjectName("picAddChild");
  PlaceTwips(picAddChild, kMargin, kMargin, kAddBoxWidth, 495);
  cmdAddChild = new QPushButton("Add", picAddChild);
  cmdAddChild->setObjectName("cmdAddChild");
  PlaceTwips(cmdAddChild, 60, 60, 780, 375);
  connect(cmdAddChild, &QPushButton::clicked, this, [this] { cmdAddChild_Click(); });

  fraFixed = new QGroupBox("   Fixed parameters", this);
  fraFixed->setObjectName("fraFixed");
  PlaceTwips(fraFixed, 60, 5880, 12180, 2460);
  picIconFixed = new QLabel(fraFixed);
  picIconFixed->setObjectName("picIconFixed");
  picIconFixed->setPixmap(SweepIcon("Stop"));
  lstFixedParams = new QListWidget(fraFixed);
  lstFixedParams->setObjectName("lstFixedParams");
  PlaceTwips(lstFixedParams, 120, 300, 2700, 2040);
  // Also fires when ShowSweep selects the first row, which is how the fixed editor gets bound.
  connect(lstFixedParams, &QListWidget::currentRowChanged, this, [this](int) { lstFixedParams_Click(); });
  uctFixedParam = new uctVNAParam(fraFixed);
  uctFixedParam->setObjectName("uctFixedParam");
  uctFixedParam->SetShowButton(false);
  // In diagnostic mode the fixed editor widens to three columns and shows every field (option 3);
  // otherwise it is one column with value and limits (option 1).
  const bool debug = DebugModeOn();
  uctFixedParam->SetDebugMode(debug);
  PlaceTwips(uctFixedParam, 2940, 240, debug ? kFixedWideWidth : kFixedWidth, kFixedHeight);
  uctFixedParam->SetShowOption(debug ? 3 : 1);
  PlaceCaptionIcon(fraSweep, picIconSweep);
  PlaceCaptionIcon(fraFixed, picIconFixed);
  uctFixedParam->DirtyChange.Connect([this](bool d) { ParamDirtyChange(d); });
}

std::string uctVNASweep::Caption() const { return lblCaption->text().toStdString(); }
void uctVNASweep::SetCaption(const std::string& value) { lblCaption->setText(QString::fromStdString(value)); }

SweepPtr uctVNASweep::VNASweep() {
  // Starts at 1 to skip the template; only the row editors are written back here.
  for (size_t i = 1; i < uctParam.size(); ++i) {
    uctVNAParam* e = uctParam[i];
    if (!e->Dirty()) continue;
    e->GetProperties(e->Par());
    e->SetDirty(false);
  }
  return m_sweep;
}

void uctVNASweep::SetVNASweep(const SweepPtr& sweep) {
  // The copy keeps the caller's sweep untouched by edits; a null sweep yields an empty working
  // sweep.
  auto working = std::make_shared<clsVNASweep>();
  if (sweep) working->CopyFrom(sweep.get());
  m_sweep = working;
  ShowSweep(m_sweep);
}

void uctVNASweep::SetDirty(bool value) {
  // Row marks are cleared before DirtyChange is raised, so handlers already see clean editors.
  if (value == m_dirty) return;
  m_dirty = value;
  if (!value)
    for (size_t i = 1; i < uctParam.size(); ++i) uctParam[i]->SetDirty(false);
  DirtyChange(value);
}

void uctVNASweep::ShowSweep(const SweepPtr& sweep) {
  if (!m_set || !sweep) return;
  // m_building stops any DirtyChange raised while editors load their parameters from marking the
  // sweep dirty.
  m_building = true;
  setUpdatesEnabled(false);
  // Restores both flags on every exit, also when planning throws.
  struct Done {
    uctVNASweep& s;
    ~Done() {
      s.m_building = false;
      s.setUpdatesEnabled(true);
    }
  } done{*this};
  const bool debug = DebugModeOn();
  // Unbound first, so the selection after the list refill binds the fixed editor afresh.
  uctFixedParam->SetPar(nullptr);
  lstFixedParams->clear();
  for (const SweepParameterPtr& p : SweepEditor::ListedFixedParameters(*sweep, debug)) {
    auto* item = new QListWidgetItem(QString::fromStdString(p->FriendlyName()), lstFixedParams);
    item->setData(Qt::UserRole, p->Handle);
  }
  if (lstFixedParams->count() > 0) lstFixedParams->setCurrentRow(0);
  ClearParameterRows();
  SetCaption(sweep->Name);
  std::vector<size_t> index;  // editor index of each planned cell
  for (const SweepEditor::Cell& c : SweepEditor::PlanRows(*sweep)) {
    // c.reference is a 1-based index into the earlier cells, 0 for none. Example: cells A(0), B(1,
    // right), C(1, below) give index [1, 2, 3]; B goes right of editor 1 and C below it.
    const size_t reference = c.reference ? index[static_cast<size_t>(c.reference - 1)] : 0;
    index.push_back(AddParameterRow(reference, c.placement, c.par));
  }
  FitSweepArea();
  m_building = false;
  // Resets every mark after the rebuild; the add and remove handlers set Dirty again afterwards.
  SetDirty(false);
}

size_t uctVNASweep::AddParameterRow(size_t Reference, int32_t Placement, const SweepParameterPtr& Par) {
  const uctVNAParam* templ = uctParam[0];
  auto* e = new uctVNAParam(picSweepArea);
  // i is the index the editor takes; the ButtonClick handler captures it, and rows are only
  // removed all together in ClearParameterRows.
  const size_t i = uctParam.size();
  e->setObjectName(QString("uctParam%1").arg(i));
  e->SetShowOption(templ->ShowOption());
  e->SetShowButton(templ->ShowButton());
  e->SetDebugMode(DebugModeOn());
  uctParam.push_back(e);
  e->ButtonClick.Connect([this, i](int16_t, bool) { uctParam_ButtonClick(i); });
  e->DirtyChange.Connect([this](bool d) { ParamDirtyChange(d); });
  e->GotFocus.Connect([this, e] { ParameterGotFocus(e->Par()); });
  e->LostFocus.Connect([this, e] { ParameterLostFocus(e->Par()); });
  // Bound after the connections, so any DirtyChange raised by the load reaches ParamDirtyChange,
  // where m_building drops it during a rebuild.
  e->SetPar(Par);
  e->show();
  // Twips just below a widget: top 60 plus height 1380 plus gap 60 gives 1500.
  auto below = [&](const QWidget* w) { return TopTw(w) + PxToTwips(w->height(), w) + kGap; };
  // No reference: the editor sits at the margin, with picAddChild below it and a new add box to
  // its right.
  if (Reference == 0) {
    PlaceTwips(e, kMargin, kMargin, kEditorWidth, kEditorHeight);
    e->SetFieldEnabled(VNAParam::kSteps, true);
    PlaceTwips(picAddChild, kMargin, below(e), kAddBoxWidth, 495);
    CreateAddBox(i, Par);
  } else if (Placement == SweepEditor::kRight) {
    const uctVNAParam* ref = uctParam[Reference];
    PlaceTwips(e, LeftTw(ref) + PxToTwips(ref->width(), ref) + kGap, TopTw(ref), kEditorWidth, kEditorHeight);
    e->SetFieldEnabled(VNAParam::kSteps, false);
    if (picAddNext.size() > 1)
      PlaceTwips(picAddNext.back(), LeftTw(e) + kEditorWidth + kGap, TopTw(e), kAddBoxWidth, kAddBoxHeight);
  } else {
    const uctVNAParam* ref = uctParam[Reference];
    PlaceTwips(e, LeftTw(ref), below(ref), kEditorWidth, kEditorHeight);
    e->SetFieldEnabled(VNAParam::kSteps, true);
    PlaceTwips(picAddChild, kMargin, below(e), kAddBoxWidth, 495);
    CreateAddBox(i, Par);
  }
  return i;
}

void uctVNASweep::CreateAddBox(size_t editor, const SweepParameterPtr& Par) {
  const uctVNAParam* e = uctParam[editor];
  auto* box = new QWidget(picSweepArea);
  const size_t k = picAddNext.size();
  box->setObjectName(QString("picAddNext%1").arg(k));
  PlaceTwips(box, LeftTw(e) + kEditorWidth + kGap, TopTw(e), kAddBoxWidth, kAddBoxHeight);
  auto* button = new QPushButton("Add", box);
  button->setObjectName(QString("cmdAddNext%1").arg(k));
  PlaceTwips(button, 60, 300, 780, 375);
  // The Tag carries the parameter's Name, empty for none; cmdAddNext_Click passes it to
  // AddCoParameter.
  button->setProperty("Tag", QString::fromStdString(Par ? Par->Name : std::string()));
  connect(button, &QPushButton::clicked, this, [this, k] { cmdAddNext_Click(k); });
  picAddNext.push_back(box);
  cmdAddNext.push_back(button);
  box->show();
}

void uctVNASweep::ClearParameterRows() {
  SetCaption("");
  // Removed later: a row's own button may be the one whose click rebuilds the rows.
  while (uctParam.size() > 1) {
    uctVNAParam* e = uctParam.back();
    uctParam.pop_back();
    // Handlers are dropped first so that events from an editor awaiting deletion no longer reach
    // this sweep editor.
    e->ButtonClick.Clear();
    e->DirtyChange.Clear();
    e->GotFocus.Clear();
    e->LostFocus.Clear();
    e->SetPar(nullptr);
    e->hide();
    e->deleteLater();
  }
  while (picAddNext.size() > 1) {
    QWidget* box = picAddNext.back();
    picAddNext.pop_back();
    cmdAddNext.pop_back();
    box->hide();
    box->deleteLater();
  }
  const uctVNAParam* templ = uctParam[0];
  picAddChild->move(templ->pos());
}

// Sizes the scrolled area to the union of rows, add boxes and picAddChild plus a margin, never
// below the viewport, so scroll bars appear only when the grid outgrows the view.
void uctVNASweep::FitSweepArea() {
  QRect bounds;
  for (size_t i = 1; i < uctParam.size(); ++i) bounds |= uctParam[i]->geometry();
  for (size_t i = 1; i < picAddNext.size(); ++i) bounds |= picAddNext[i]->geometry();
  bounds |= picAddChild->geometry();
  const int margin = TwipsToPx(kMargin, this);
  const QSize view = scrSweep->viewport()->size();
  picSweepArea->resize(std::max(view.width(), bounds.right() + margin), std::max(view.height(), bounds.bottom() + margin));
}

SweepParameterPtr uctVNASweep::AskParameter(const char* prompt) {
  const Collection<SweepParameterPtr>* candidates =
      SweepEditor::Candidates(*m_sweep, m_set.get(), DebugModeOn());
  if (!candidates) return nullptr;
  frmAddParameter& dialog = AddDialog ? *AddDialog : SharedAddDialog();
  return dialog.GetNewParameter(prompt, *candidates);
}

void uctVNASweep::cmdAddChild_Click() {
  if (!m_sweep) return;
  try {
    SweepParameterPtr chosen = AskParameter("New Child Parameter");
    // A cancelled dialog returns null and leaves the sweep unchanged.
    if (!chosen) return;
    SweepEditor::AddChild(*m_sweep, *chosen);
    ShowSweep(m_sweep);
    SetDirty(true);
  } catch (...) {
    Report("cmdAddChild_Click");
  }
}

void uctVNASweep::cmdAddNext_Click(size_t Index) {
  if (!m_sweep || Index >= cmdAddNext.size()) return;
  try {
    const std::string tag = cmdAddNext[Index]->property("Tag").toString().toStdString();
    SweepParameterPtr chosen = AskParameter("New Co Parameter");
    if (!chosen) return;
    SweepEditor::AddCoParameter(*m_sweep, *chosen, tag);
    ShowSweep(m_sweep);
    SetDirty(true);
  } catch (...) {
    Report("cmdAddNext_Click");
  }
}

void uctVNASweep::uctParam_ButtonClick(size_t Index) {
  if (!m_sweep || Index >= uctParam.size()) return;
  try {
    // The click comes from the row's own button, which the rebuild below schedules for deletion.
    m_sweep->RemoveParameter(uctParam[Index]->Par());
    ShowSweep(m_sweep);
    SetDirty(true);
  } catch (...) {
    Report("uctParam_ButtonClick");
  }
}

void uctVNASweep::lstFixedParams_Click() {
  try {
    // Pending edits go into the previously shown parameter before the editor is rebound.
    if (SweepParameterPtr shown = uctFixedParam->Par(); shown && uctFixedParam->Dirty()) {
      uctFixedParam->GetProperties(shown);
      uctFixedParam->SetDirty(false);
    }
    const QListWidgetItem* item = lstFixedParams->currentItem();
    if (!item || !m_sweep) uctFixedParam->SetPar(nullptr);
    else uctFixedParam->SetPar(m_sweep->FixedParameter(item->data(Qt::UserRole).toInt()));
  } catch (...) {
    Report("lstFixedParams_Click");
  }
}

void uctVNASweep::ParamDirtyChange(bool dirty) {
  // Only a new dirty mark propagates, and none while ShowSweep builds; editors turning clean never
  // clear the sweep's mark.
  if (dirty && !m_building) SetDirty(true);
}
