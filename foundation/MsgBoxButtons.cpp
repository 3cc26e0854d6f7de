/*
 * Turns a message box style word into the three buttons' captions, visibility and answers, the
 * cancel button and the icon. ResultOf then maps a pressed index back to its answer.
 */
#include "foundation/MsgBoxButtons.h"

#include "foundation/AppHooks.h"

int32_t MsgBoxButtons::ResultOf(int16_t pressed) const {
  return pressed >= 0 && pressed <= 2 ? Results[static_cast<size_t>(pressed)] : 0;
}

MsgBoxButtons MsgBoxButtonsFor(int32_t buttons) {
  using namespace MsgBox;
  MsgBoxButtons b;
  // Fills all three slots at once; a null caption hides its button and leaves the default caption
  // in place.
  auto group = [&b](std::array<const char*, 3> captions, std::array<int32_t, 3> results, int16_t cancel) {
    for (size_t i = 0; i < 3; ++i) {
      b.Visible[i] = captions[i] != nullptr;
      if (captions[i]) b.Captions[i] = captions[i];
    }
    b.Results = results;
    b.CancelIndex = cancel;
  };
  // Style 36 (YesNo 4 plus Question 32) gives 36 & 0xF = 4 for the buttons and 36 & 0xF0 = 32 for
  // the icon.
  switch (buttons & 0xF) {
    case OKOnly: group({"&Ok", nullptr, nullptr}, {ResultOK, 0, 0}, 0); break;
    case OKCancel: group({"&Ok", "&Cancel", nullptr}, {ResultOK, ResultCancel, 0}, 1); break;
    case AbortRetryIgnore:
      group({"&Abort", "&Retry", "&Ignore"}, {ResultAbort, ResultRetry, ResultIgnore}, 2);
      break;
    case YesNoCancel: group({"&Yes", "&No", "&Cancel"}, {ResultYes, ResultNo, ResultCancel}, 2); break;
    case YesNo: group({"&Yes", "&No", nullptr}, {ResultYes, ResultNo, 0}, 1); break;
    case RetryCancel: group({"&Retry", "&Cancel", nullptr}, {ResultRetry, ResultCancel, 0}, 1); break;
    default: break;  // button 0 alone with its design caption, answering 0
  }
  switch (buttons & 0xF0) {
    case Critical: b.IconKey = "Critical"; break;
    case Question: b.IconKey = "Question"; break;
    case Exclamation: b.IconKey = "Exclamation"; break;
    case Information: b.IconKey = "Information"; break;
    default: break;
  }
  return b;
}
