/* An integrator's program, built out of the source tree against an installed
 * sbrep (CMake package or pkg-config): it calls one entry point and one
 * settings function and prints what it got. */
#include <stdio.h>
#include <string.h>

#include "sbrep/sbrep.h"
#include "sbrep/settings.h"

int main(void) {
  char message[64] = "";
  char value[32] = "";
  int result = SetSBRepData("none.xml", 3, message);
  if (result != -1 || message[0] == '\0') return 1;
  if (SbrepRegistryPutString("Consumer", "v", "installed", "SbrepConsumer", NULL, 0, NULL) !=
          SBREP_OK ||
      SbrepRegistryGetString("Consumer", "v", "", "SbrepConsumer", value, sizeof value, NULL) !=
          SBREP_OK) {
    fprintf(stderr, "consumer: %s\n", SbrepGetLastSettingsError());
    return 1;
  }
  printf("consumer: %d %s\n", result, value);
  return strcmp(value, "installed") == 0 ? 0 : 1;
}
