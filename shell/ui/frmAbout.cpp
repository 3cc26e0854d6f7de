#include "shell/ui/frmAbout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/modMain.h"

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(tr("About %1").arg(kAppTitle));
  setModal(false);
}

frmAbout::~frmAbout() { RemoveLoadedForm(this); }

void frmAbout::Load() {
  if (m_loaded) return;
  if (!lblProgress) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString("<b>%1</b> %2").arg(kAppTitle, QCoreApplication::applicationVersion()), this);
    auto* text = new QLabel(tr("Software for USB vector network analysers."), this);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    cmdOk = new QPushButton(tr("OK"), this);
    cmdOk->setObjectName("cmdOk");
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(lblProgress);
    layout->addWidget(cmdOk, 0, Qt::AlignRight);
  }
  lblProgress->clear();
  cmdOk->setVisible(true);
  m_loaded = true;
  AddLoadedForm(this);
}

void frmAbout::Unload() {
  if (!m_loaded) return;
  m_loaded = false;
  RemoveLoadedForm(this);
  close();
}

void frmAbout::Progress(const std::string& text) {
  lblProgress->setText(QString::fromStdString(text));
  cmdOk->setVisible(false);
}

void frmAbout::closeEvent(QCloseEvent* event) {
  if (m_loaded) {
    m_loaded = false;
    RemoveLoadedForm(this);
  }
  event->accept();
}
