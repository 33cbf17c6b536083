/* Natively the module asks for the folder on the terminal: nothing to answer. */
#include "dialogs.h"

int StartAnsweringDialogs(const char* folder) {
  (void)folder;
  return 0;
}

int StopAnsweringDialogs(char* text, unsigned size) {
  if (size > 0) text[0] = '\0';
  return 0;
}
