#include "caltools/ui/CalToolsGrabs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "caltools/ui/frmCalKits.h"
#include "foundation/modFileDialog.h"

namespace {

// Answers every file dialog with one prepared choice.
struct PreparedDialog : ICommonDialog {
  std::string answer;
  void ShowOpen() override { FileName = answer; }
  void ShowSave() override { FileName = answer; }
};

void ShowAndSave(frmCalKits& form, const GrabSaver& save, const QString& name) {
  form.Refresh();
  form.show();
  QApplication::processEvents();
  save(&form, name);
}

}  // namespace

void GrabCalTools(const GrabSaver& save) {
  auto set = std::make_shared<clsVNACalKitManager>();
  {
    frmCalKits form;
    form.Editor().DebugModeOverride = false;
    form.Load();
    form.Editor().BeginEdit(set, true);
    ShowAndSave(form, save, "frmCalKits");
    form.Unload();
  }
  {
    // Debug mode: the production panel after an import, a load element with its imaginary part.
    QTemporaryDir tmp;
    std::string answer = tmp.path().toStdString();
    for (const char* name : {"fo012.s1p", "FS12.s1p", "FL012.s1p"}) {
      QFile f(tmp.filePath(name));
      f.open(QIODevice::WriteOnly);
      f.write("# GHZ S RI R 50\r\n1 0.9 -0.1\r\n2 0.8 -0.2\r\n");
      f.close();
      answer += std::string(1, '\0') + name;
    }
    PreparedDialog dialog;
    dialog.answer = answer;
    frmCalKits form(nullptr, &dialog);
    form.Editor().DebugModeOverride = true;
    form.Load();
    form.Editor().BeginEdit(set, true);
    form.Editor().ImportMultipleElements();
    form.Editor().SelectElement(2);
    ShowAndSave(form, save, "frmCalKits-Debug");
    form.Unload();
  }
  {
    // An element defined by measured S-parameters, with an unsaved edit.
    auto kit = set->CalKits().Item(1);
    auto e = kit->Element(1);
    e->ElementDefinition = 1;
    e->TouchstoneFile = "FO012M";
    e->Data = std::make_shared<clsIQData>();
    frmCalKits form;
    form.Editor().DebugModeOverride = false;
    form.Load();
    form.Editor().BeginEdit(set, true);
    form.Editor().SetField(ElementField::Serial, "012");
    ShowAndSave(form, save, "frmCalKits-SParameters");
    form.Unload();
  }
}
