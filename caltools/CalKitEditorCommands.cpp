// The kit, connector and element commands of the kit editor and its file pickers.
#include "caltools/CalKitEditor.h"
#include "caltools/CalKitEditorText.h"
#include "foundation/AppHooks.h"
#include "foundation/clsFile.h"
#include "foundation/modFileDialog.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace {

// Label of a kit or element: its first three characters in upper case, so "probe" gives "PRO".
std::string LabelOf(const std::string& name) { return UCase(CalKitText::FirstChars(name, 3)); }

// Exact, case-sensitive match against the names shown in a list; an empty list gives false.
bool InList(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& s : list)
    if (s == name) return true;
  return false;
}

void Exclaim(const std::string& text) { ShowMessage(text, MsgBox::Exclamation | MsgBox::OKOnly, kAppTitle); }

// Yes is the only answer that gives true; any other result counts as No.
bool AskYesNo(const std::string& text) {
  return ShowMessage(text, MsgBox::YesNo | MsgBox::Question, kAppTitle) == MsgBox::ResultYes;
}

// The extension a save dialog adds to a typed name: the filter's own when its first entry names
// one (the platform's dialog does not follow the filter by itself), else the Touchstone default.
std::string DefaultExtensionOf(const std::string& filter) {
  // Example: "Cal Kit|*.vck" gives "*.vck", while "Touchstone|*.s1p;*.s2p" holds a ";" and falls
  // back to "*.s2p"; a filter without "|" also falls back.
  const std::vector<std::string> parts = Split(filter, "|");
  if (parts.size() >= 2 && parts[1].rfind("*.", 0) == 0 && parts[1].find(';') == std::string::npos &&
      parts[1].find('*', 1) == std::string::npos)
    return parts[1];
  return "*.s2p";
}

}  // namespace

// ---- pickers ----

std::string CalKitEditor::PickFile(const std::string& FileName, bool OpenDialog, const std::string& Filter) {
  // Single-selection form of PickFiles; an empty result from the dialog gives an empty name.
  const std::vector<std::string> files = PickFiles(FileName, OpenDialog, Filter, false);
  return files.empty() ? std::string() : files.front();
}

std::vector<std::string> CalKitEditor::PickFiles(const std::string& FileName, bool OpenDialog,
                                                 const std::string& Filter, bool MultiSelect) {
  // The dialog's choices are copied one by one into a vector; the dialog's title is always
  // "Touchstone File", whatever the filter.
  Collection<std::string> chosen = ShowFileDialog(m_dialog, AppOptions.get(), FileName, "Touchstone File", Filter, 1,
                                                  DefaultExtensionOf(Filter), MultiSelect, OpenDialog);
  std::vector<std::string> files;
  for (const std::string& f : chosen) files.push_back(f);
  return files;
}

std::string CalKitEditor::PickFolder(const std::string& InitialFolder, const std::string& Title) {
  // An empty answer is passed on as empty; otherwise a "/" is added, so "/media/usb" becomes
  // "/media/usb/" and callers can append file names directly.
  std::string folder = m_prompts.ChooseFolder(InitialFolder, Title.empty() ? "Select file path" : Title);
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder;
}

// ---- kits ----

void CalKitEditor::NewCalKit() {
  // Both open edits are offered for saving first; the && stops at the first Cancel or failed save,
  // and then nothing is created.
  try {
    if (ConfirmSaveCalElement() && ConfirmSaveCalKit()) {
      const std::string name = m_prompts.InputBox("Name of the new Cal Kit", "New Cal Kit", "");
      if (!name.empty()) {
        // A name is refused when it is shown in the list (exact match) or reported in use by
        // KitNameInUse.
        if (InList(m_kitList, name) || KitNameInUse(name, nullptr)) {
          Exclaim("Cal Kit '" + name + "' is already in use");
        } else {
          auto kit = std::make_shared<clsVNACalKit>();
          kit->SetName(name);
          kit->SetLabel(LabelOf(name));
          // The name is the kit's collection key too; the new kit goes at the end, so once
          // FillCalKitList has run it is selected as the last list entry.
          m_set->CalKits().Add(kit, name);
          FillCalKitList();
          SelectKitHandling(static_cast<int32_t>(m_kitList.size()) - 1);
        }
      }
    }
  } catch (...) {
    // Any failure is reported under the form's handler name, and the method still ends by
    // notifying the view.
    Report("frmCalKits.cmdNewCalKit_Click");
  }
  Notify();
}

void CalKitEditor::CopyCalKit() {
  try {
    if (m_kit && ConfirmSaveCalKit() && ConfirmSaveCalElement()) {
      const std::string name = m_prompts.InputBox("Name of the new Cal Kit", "New Cal Kit", "");
      if (!name.empty()) {
        if (InList(m_kitList, name) || KitNameInUse(name, nullptr)) {
          Exclaim("Cal Kit '" + name + "' is already in use");
        } else {
          // GetCopy gives a separate kit; each element of the copy is re-pointed at the new kit's
          // name and label, skipping null slots, so it no longer names the source kit.
          clsVNACalKit::Ptr copy = m_kit->GetCopy();
          copy->SetName(name);
          copy->SetLabel(LabelOf(name));
          for (const clsVNACalElement::Ptr& e : copy->Elements()) {
            if (!e) continue;
            e->CalKitName = copy->Name();
            e->CalKitLabel = copy->Label();
          }
          m_set->CalKits().Add(copy, name);
          FillCalKitList();
          SelectKitHandling(static_cast<int32_t>(m_kitList.size()) - 1);
        }
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdCopyCalKit_Click");
  }
  Notify();
}

void CalKitEditor::DeleteCalKit() {
  try {
    if (m_kit && AskYesNo("Are you sure to delete Cal Kit '" + m_kit->Name() + "'?")) {
      // The selection index is taken before the pane is cleared; it is zero-based while the
      // collection counts from 1, hence p + 1.
      const int32_t p = m_kitSel;
      ShowCalKit(nullptr);
      m_set->CalKits().Remove(p + 1);
      FillCalKitList();
    }
  } catch (...) {
    Report("frmCalKits.cmdDeleteCalKit_Click");
  }
  Notify();
}

void CalKitEditor::MoveCalKitUp() {
  try {
    // p is the kit's one-based position; a kit already first (p = 1) or no selection (p = 0) does
    // nothing.
    const int32_t p = m_calKitIndex + 1;
    if (m_kit && p >= 2) {
      auto& kits = m_set->CalKits();
      clsVNACalKit::Ptr kit = kits.Item(p);
      // Put back under its present name: refused before anything moves when that is another kit's key.
      for (int32_t i = 1; i <= kits.Count(); ++i)
        if (i != p && IEquals(kits.KeyAt(i), kit->Name()))
          throw Error::Runtime(RtErr::KeyAlreadyAssociated, "Collection.Add");
      kits.Remove(p);
      // Inserted before position p - 1: with p = 3 the kit is removed from 3 and lands at 2, which
      // the zero-based SelectKitHandling(p - 2) = 1 then selects.
      kits.Add(kit, kit->Name(), p - 1);
      FillCalKitList();
      m_calKitIndex = -1;
      SelectKitHandling(p - 2);
    }
  } catch (...) {
    Report("frmCalKits.cmdMoveCalKitUp_Click");
  }
  Notify();
}

void CalKitEditor::MoveCalKitDown() {
  try {
    const int32_t p = m_calKitIndex + 1;
    auto& kits = m_set->CalKits();
    const int32_t c = kits.Count();
    // The last kit (p = c) cannot move down, and p = 0 means nothing is selected.
    if (m_kit && p >= 1 && p <= c - 1) {
      clsVNACalKit::Ptr kit = kits.Item(p);
      for (int32_t i = 1; i <= kits.Count(); ++i)
        if (i != p && IEquals(kits.KeyAt(i), kit->Name()))
          throw Error::Runtime(RtErr::KeyAlreadyAssociated, "Collection.Add");
      kits.Remove(p);
      // Inserted after position p: with p = 2, once removed the former third kit sits at 2, so the
      // moved kit lands at 3 and SelectKitHandling(p) = 2 selects it.
      kits.Add(kit, kit->Name(), std::nullopt, p);
      FillCalKitList();
      m_calKitIndex = -1;
      SelectKitHandling(p);
    }
  } catch (...) {
    Report("frmCalKits.cmdMoveCalKitDown_Click");
  }
  Notify();
}

void CalKitEditor::ImportCalKit() {
  try {
    if (ConfirmSaveCalElement() && ConfirmSaveCalKit()) {
      // An empty name from the picker means nothing to import.
      const std::string file = PickFile("", true, kKitFilter);
      if (!file.empty()) {
        clsFile f;
        f.SetFileName(file);
        f.FOpen(GENERIC_READ, OPEN_EXISTING);
        auto kit = std::make_shared<clsVNACalKit>();
        // The file is read and closed before the name check; any throw while opening or reading
        // jumps to the report and nothing is added.
        kit->ReadFromFile(f);
        f.FClose();
        // A file whose kit has no name is dropped without a message.
        bool add = !kit->Name().empty();
        // The prompt repeats until the name is free; an empty answer abandons the import.
        while (add && KitNameInUse(kit->Name(), nullptr)) {
          const std::string name = m_prompts.InputBox("Cal Kit '" + kit->Name() + "' Already exists. Enter new name:",
                                                      "Import Cal Kit", kit->Name());
          if (name.empty()) add = false;
          else kit->SetName(name);
        }
        if (add) {
          m_set->CalKits().Add(kit, kit->Name());
          FillCalKitList();
          SelectKitHandling(static_cast<int32_t>(m_kitList.size()) - 1);
        }
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdImportCalKit_Click");
  }
  Notify();
}

void CalKitEditor::ExportCalKit() {
  try {
    if (m_kit && ConfirmSaveCalKit() && ConfirmSaveCalElement()) {
      // Refused before the dialog opens, because the kit name is the proposed file name.
      CalKitText::CheckFileNamePart(m_kit->Name(), "frmCalKits.cmdExportCalKit_Click");
      const std::string file = PickFile(m_kit->Name(), false, kKitFilter);
      if (!file.empty()) {
        clsFile f;
        f.SetFileName(file);
        // CREATE_ALWAYS replaces an existing file of the same name.
        f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
        m_kit->SaveToFile(f, m_kit->Name(), 5);
        f.FClose();
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdExportCalKit_Click");
  }
  Notify();
}

// ---- elements ----

void CalKitEditor::NewElement() {
  try {
    if (m_kit && ConfirmSaveCalElement()) {
      const std::string name = m_prompts.InputBox("Name of the new Cal Element", "New Cal Element", "");
      if (!name.empty()) {
        // Only the current kit's element names are checked, so another kit may use the same name.
        if (InList(m_elementList, name)) {
          Exclaim("Cal Element '" + name + "' is already in use");
        } else {
          // The pane lets go of the old element before the new one is added.
          ShowCalElement(nullptr);
          auto e = std::make_shared<clsVNACalElement>();
          e->Name = name;
          e->Label = LabelOf(name);
          // The name serves as both the element's Key and its key in the kit.
          e->Key = name;
          e->CalKitName = m_kit->Name();
          e->CalKitLabel = m_kit->Label();
          clsVNACalKit::Ptr kit = m_kit;
          kit->AddElement(e, name);
          // ShowCalKit redisplays the kit so its element list includes the new element, which is
          // then selected as the last entry.
          ShowCalKit(kit);
          SelectElementHandling(static_cast<int32_t>(m_elementList.size()) - 1);
        }
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdNewElement_Click");
  }
  Notify();
}

void CalKitEditor::DeleteElement() {
  try {
    if (m_element && AskYesNo("Are you sure to delete Cal Element '" + m_element->Name + "'?")) {
      // Zero-based list selection; the kit's element collection counts from 1.
      const int32_t p = m_elementSel;
      ShowCalElement(nullptr);
      clsVNACalKit::Ptr kit = m_kit;
      kit->Elements().Remove(p + 1);
      ShowCalKit(kit);
    }
  } catch (...) {
    Report("frmCalKits.cmdDeleteElement_Click");
  }
  Notify();
}

void CalKitEditor::ImportElement() {
  try {
    if (m_kit && ConfirmSaveCalElement()) {
      const std::string file = PickFile("", true, kElementFilter);
      if (!file.empty()) {
        clsFile f;
        f.SetFileName(file);
        f.FOpen(GENERIC_READ, OPEN_EXISTING);
        auto e = std::make_shared<clsVNACalElement>();
        e->ReadFromFile(f);
        f.FClose();
        bool add = !e->Name.empty();
        // A clash is any element the kit returns for the name; the prompt repeats until none is
        // found or the answer is empty.
        while (add && m_kit->Element(e->Name)) {
          const std::string name = m_prompts.InputBox("Cal Element '" + e->Name + "' Already exists. Enter new name:",
                                                      "Import Cal Element", e->Name);
          if (name.empty()) add = false;
          else e->Name = name;
        }
        if (add) {
          clsVNACalKit::Ptr kit = m_kit;
          kit->AddElement(e, e->Name);
          ShowCalKit(kit);
          SelectElementHandling(static_cast<int32_t>(m_elementList.size()) - 1);
        }
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdImportElement_Click");
  }
  Notify();
}

void CalKitEditor::ExportElement() {
  try {
    if (m_element && ConfirmSaveCalElement()) {
      // Proposed file name "<kit> - <element>": kit "Probe" and element "Open" give "Probe -
      // Open"; it passes the same file-name check as a kit name.
      const std::string proposed = (m_kit ? m_kit->Name() : std::string()) + " - " + m_element->Name;
      CalKitText::CheckFileNamePart(proposed, "frmCalKits.cmdExportElement_Click");
      const std::string file = PickFile(proposed, false, kElementFilter);
      if (!file.empty()) {
        clsFile f;
        f.SetFileName(file);
        f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
        // The element is written under its own name, not the proposed file name.
        m_element->SaveToFile(f, m_element->Name, 5);
        f.FClose();
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdExportElement_Click");
  }
  Notify();
}

// ---- connectors ----

void CalKitEditor::NewConnector() {
  try {
    const std::string name = m_prompts.InputBox("Name of the new Connector", "New Connector", "");
    if (!name.empty()) {
      if (InList(m_connectors, name)) {
        Exclaim("Connector '" + name + "' is already in use");
      } else {
        // A connector is stored as a plain name that is also its key.
        m_set->Connectors().Add(name, name);
        FillConnectorLists();
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdNewConnector_Click");
  }
  Notify();
}

void CalKitEditor::DeleteConnector() {
  try {
    // With no valid selection the delete flag is cleared and nothing else happens.
    if (m_connectorSel < 0 || m_connectorSel >= static_cast<int32_t>(m_connectors.size())) {
      m_connectorDelete = false;
    } else {
      const std::string n = m_connectors[static_cast<size_t>(m_connectorSel)];
      bool used = false;
      // Every element of every kit is scanned on both ports; one use anywhere blocks the delete.
      for (const clsVNACalKit::Ptr& k : m_set->CalKits())
        if (k)
          for (const clsVNACalElement::Ptr& e : k->Elements())
            if (e && (e->PortConnector1 == n || e->PortConnector2 == n)) used = true;
      if (used) {
        Exclaim("Connector '" + n + "' is in use");
      } else if (AskYesNo("Are you sure to delete Connector '" + n + "'?")) {
        // Zero-based selection to one-based collection position.
        m_set->Connectors().Remove(m_connectorSel + 1);
        FillConnectorLists();
      }
    }
  } catch (...) {
    Report("frmCalKits.cmdDeleteConnector_Click");
  }
  Notify();
}
