// status_details.h: the status in full, with the files passed over, in a small window of its own.
#pragma once

#include <string>

class FillerUi;

// Opens (or brings up again) the window "Status" over ui's window: the
// status field's whole text, then ui->passedOverText, wrapped to its width;
// "Schließen" (also Enter) or Escape closes it. It is modal: the main window waits.
void showStatusDetails(FillerUi* ui);
// Closes it where it is open: the program ends only with no window shown.
void hideStatusDetails();
// The text it shows for ui now.
std::string statusDetailsText(const FillerUi* ui);
