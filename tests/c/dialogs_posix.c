/* Natively the module asks for the folder on the terminal. Standard input is
 * taken from /dev/null, so that the question is cancelled even when the
 * program runs at a terminal, instead of waiting for an answer. */
#include <stdio.h>

#include "dialogs.h"

int StartAnsweringDialogs(const char* folder) {
  (void)folder;
  if (!freopen("/dev/null", "r", stdin)) perror("c_api_test: /dev/null");
  return 0;
}

int StopAnsweringDialogs(char* text, unsigned size) {
  if (size > 0) text[0] = '\0';
  return 0;
}
