/*
 * Saves and restores a simulated vu3710 digitizer's configuration: sets a
 * vertical range and a trigger source, exports the configuration to a file,
 * changes both settings, imports the file and prints the restored values;
 * then does the same in memory with save and restore.
 *
 *   scope_configuration <configuration.json>
 */
#include <stdio.h>
#include <stdlib.h>

#include <vuDavuv3710.h>

#define CHANNEL "0"

static ViSession session = VI_NULL;

/* Prints the failed step and the error's text, closes the session, exits. */
static void check(ViStatus status, const char* step) {
    if (status >= 0) return;
    ViStatus code = status;
    ViChar text[1024] = "";
    if (vuDavuv3710_GetError(session, &code, (ViInt32)sizeof text, text) < 0 || text[0] == '\0')
        vuDavuv3710_GetErrorMessage(session, status, (ViInt32)sizeof text, text);
    fprintf(stderr, "%s failed (0x%08X): %s\n", step, (unsigned)status, text);
    if (session != VI_NULL) vuDavuv3710_close(session);
    exit(1);
}

static void configure(ViReal64 range, ViConstString source) {
    check(vuDavuv3710_SetAttributeViReal64(session, CHANNEL, VUSCOPE_ATTR_VERTICAL_RANGE, range),
          "Setting the vertical range");
    check(vuDavuv3710_SetAttributeViString(session, "", VUSCOPE_ATTR_TRIGGER_SOURCE, source),
          "Setting the trigger source");
}

static void show(const char* when) {
    ViReal64 range = 0.0;
    ViChar source[256] = "";
    check(vuDavuv3710_GetAttributeViReal64(session, CHANNEL, VUSCOPE_ATTR_VERTICAL_RANGE, &range),
          "Reading the vertical range");
    check(vuDavuv3710_GetAttributeViString(session, "", VUSCOPE_ATTR_TRIGGER_SOURCE,
                                           (ViInt32)sizeof source, source),
          "Reading the trigger source");
    printf("%-22s vertical range %g V, trigger source %s\n", when, range, source);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <configuration.json>\n", argv[0]);
        return 2;
    }
    check(vuDavuv3710_InitWithOptions((ViRsrc) "PXI1Slot2", VI_FALSE, VI_TRUE,
                                      "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &session),
          "Opening the simulated session");

    configure(2.0, "1");
    show("set:");
    check(vuDavuv3710_ExportAttributeConfigurationFile(session, argv[1]), "Exporting to the file");
    configure(10.0, "0");
    show("changed:");
    check(vuDavuv3710_ImportAttributeConfigurationFile(session, argv[1]), "Importing the file");
    show("imported from file:");

    configure(5.0, "1");
    check(vuDavuv3710_SaveAttributes(session), "Saving the configuration");
    show("saved:");
    configure(1.0, "0");
    show("changed:");
    check(vuDavuv3710_RestoreAttributes(session), "Restoring the configuration");
    show("restored:");

    ViStatus closed = vuDavuv3710_close(session);
    session = VI_NULL;
    check(closed, "Closing the session");
    return 0;
}
