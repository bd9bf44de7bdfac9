/*
 * The failures a user of the driver meets, through its public header only:
 * each failing call's status, and the text vuDavuv3710_GetError gives for it,
 * which must be a real description of the code with its details (never the
 * fallback "Error description not found" nor the record of a failed load).
 * The codes of the platform libraries that the libraries pass on and no call
 * here provokes have their descriptions too (vuDavuv3710_GetErrorMessage on no
 * session); the secondary error of an argument error names the parameter's
 * position, whose code has its description; the trigger values the header
 * names pass initiate; the configuration exports read the driver's getters
 * (the auxiliary library takes the driver already loaded).
 *
 *   driver_errors        prints each case and its text; exits 1 when a text
 *                        lacks what it must say
 */
#include <stdio.h>
#include <string.h>
#include <vuDavuv3710.h>

#define SIMULATED "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe"
#define MAX_PARTS 5

/* A failure: what the user did, the code it gives and what its text must hold. */
typedef struct {
    const char* what;
    ViStatus code;
    const char* parts[MAX_PARTS];
} Case;

static int faults = 0;

/* Texts that show a missing description or a failed translation. */
static const char* const kForbidden[] = {"Error description not found",
                                         "The description for this error was not found",
                                         "\"error_constant\"", "vudynlib", NULL};

/* Reads the error of vi (VI_NULL: of no session) and checks it against c;
 * absent, when not null, is a text it must not hold (a cause not this one's). */
static void expectErrorWithout(const Case* c, ViSession vi, ViStatus status, const char* absent) {
    ViStatus code = 0;
    ViChar text[1024] = "";
    const ViStatus read = vuDavuv3710_GetError(vi, &code, (ViInt32)sizeof text, text);
    printf("== %s: status 0x%08X, error 0x%08X\n%s\n\n", c->what, (unsigned)status, (unsigned)code,
           text);
    int ok = read >= 0 && status == c->code && code == c->code;
    for (const char* const* bad = kForbidden; *bad != NULL; ++bad)
        if (strstr(text, *bad) != NULL) {
            printf("   ! the text holds \"%s\"\n", *bad);
            ok = 0;
        }
    for (int i = 0; i < MAX_PARTS && c->parts[i] != NULL; ++i)
        if (strstr(text, c->parts[i]) == NULL) {
            printf("   ! the text lacks \"%s\"\n", c->parts[i]);
            ok = 0;
        }
    /* No line names a detail without its value ("Device: " at a line's end). */
    for (const char* colon = strstr(text, ": "); colon != NULL; colon = strstr(colon + 1, ": "))
        if (colon[2] == '\n' || colon[2] == '\0') {
            printf("   ! the text holds a detail without a value\n");
            ok = 0;
            break;
        }
    if (absent != NULL && strstr(text, absent) != NULL) {
        printf("   ! the text holds \"%s\"\n", absent);
        ok = 0;
    }
    if (!ok) {
        printf("   ! FAILED (expected 0x%08X)\n", (unsigned)c->code);
        ++faults;
    }
}

static void expectError(const Case* c, ViSession vi, ViStatus status) {
    expectErrorWithout(c, vi, status, NULL);
}

static ViSession openSimulated(void) {
    ViSession vi = VI_NULL;
    const ViStatus status =
        vuDavuv3710_InitWithOptions((ViRsrc) "PXI1Slot2", VI_FALSE, VI_TRUE, SIMULATED, &vi);
    if (status < 0 || vi == VI_NULL) {
        printf("!! the simulated session does not open: 0x%08X\n", (unsigned)status);
        ++faults;
        return VI_NULL;
    }
    return vi;
}

/* Two channels, two records of 1000 samples, immediate trigger. */
static ViStatus configure(ViSession vi) {
    ViStatus status = vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0,
                                                    VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE);
    if (status >= 0) status = vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, 1000, 50.0, 2, VI_TRUE);
    if (status >= 0) status = vuDavuv3710_ConfigureTriggerImmediate(vi);
    return status;
}

static void failedOpens(void) {
    const Case cases[] = {
        {"open of an unknown resource", (ViStatus)0xBFFA0060,
         {"stands for no device"}},
        {"open of an unknown model",
         (ViStatus)0xBFFA402F,
         {"Invalid DriverSetup tag: Model", "Invalid Value: 9999", "Valid Values: 3710"}},
        {"open of the model on a bus it has not",
         (ViStatus)0xBFFA402F,
         {"Invalid DriverSetup tag: BoardType", "Invalid Value: ISA", "Valid Values: PXIe"}},
        {"open with a bad option string", (ViStatus)0xBFFA004C,
         {"option string is not valid", "Simulate=maybe"}},
        {"open with a misspelt option name", (ViStatus)0xBFFA004B,
         {"names an option that does not exist", "\"Simulate=1\""}},
        {"open with an option name without \"=\"", (ViStatus)0xBFFA004B,
         {"names an option that does not exist"}},
        {"open with an empty DriverSetup entry", (ViStatus)0xBFFA004C,
         {"option string is not valid", "DriverSetup entry without a value: BoardType"}},
        /* A simulated accessory opens as AccModel on AccBoardType (7716 on
         * PXI unless given), a model the device library does not support:
         * whatever the Accessory entry names, the text names the entries. */
        {"open with an accessory of a plausible name", (ViStatus)0xBFFA9184,
         {"AccModel and AccBoardType", "Accessory: PXI1Slot5", "AccModel: 7716 (default)",
          "AccBoardType: PXI (default)", "Device: PXI1Slot5"}},
        {"open with an accessory of a misspelt name", (ViStatus)0xBFFA9184,
         {"did not open", "Accessory: PXl1Slot5", "AccModel: 7716\n",
          "AccBoardType: PXI (default)"}},
        /* A simulated accessory's model is checked before anything opens. */
        {"open with an accessory of an unknown model", (ViStatus)0xBFFA402F,
         {"Invalid DriverSetup tag: AccModel", "Invalid Value: 9999", "Valid Values: 7716",
          "AccModel: 9999\n"}},
        {"open with an accessory of a model that is no accessory", (ViStatus)0xBFFA0007,
         {"not an accessory", "AccModel: 3710\n", "AccBoardType: PXIe"}},
        /* A session language the session does not take: the refusal is
         * kept for no session. */
        {"open with a session language of the process only", (ViStatus)0xBFFA004C,
         {"The language specified in DriverSetup is invalid.\n", "Invalid Value: ko (Korean)"}},
    };
    const char* resources[] = {"NoSuchScope", "PXI1Slot2", "PXI1Slot2", "PXI1Slot2",
                               "PXI1Slot2",   "PXI1Slot2", "PXI1Slot2", "PXI1Slot2",
                               "PXI1Slot2",   "PXI1Slot2", "PXI1Slot2", "PXI1Slot2"};
    const char* options[] = {"",
                             "Simulate=1,DriverSetup=Model:9999;BoardType:PXIe",
                             "Simulate=1,DriverSetup=Model:3710;BoardType:ISA",
                             "Simulate=maybe",
                             "Simulat=1",
                             "Simulate",
                             "Simulate=1,DriverSetup=Model:3710;BoardType:",
                             "Simulate=1,DriverSetup=Model:3710;Accessory:PXI1Slot5",
                             "Simulate=1,DriverSetup=Model:3710;Accessory:PXl1Slot5;AccModel:7716",
                             "Simulate=1,DriverSetup=Model:3710;Accessory:PXI1Slot5;AccModel:9999",
                             "Simulate=1,DriverSetup=Model:3710;Accessory:PXI1Slot5;AccModel:3710;"
                             "AccBoardType:PXIe",
                             "Simulate=1,DriverSetup=Model:3710;Language:ko"};
    for (int i = 0; i < (int)(sizeof cases / sizeof *cases); ++i) {
        ViSession vi = VI_NULL;
        const ViStatus status =
            vuDavuv3710_InitWithOptions((ViRsrc)resources[i], VI_FALSE, VI_TRUE, options[i], &vi);
        expectError(&cases[i], VI_NULL, status);
        if (vi != VI_NULL) vuDavuv3710_close(vi);
    }
}

static void sessionFailures(void) {
    ViSession vi = openSimulated();
    if (vi == VI_NULL) return;
    ViReal64 samples[2000];
    vu3710API_WaveformInfo info[4];
    ViInt32 points = 0;
    ViReal64 x0 = 0.0, dx = 0.0;

    const Case badChannel = {"a channel the session does not have", (ViStatus)0xBFFA0020,
                             {"channel name is not valid", "The channel list is not valid: 7",
                              "Valid channel names: 0,1"}};
    expectError(&badChannel, vi,
                vuDavuv3710_ConfigureVertical(vi, "7", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                              1.0, VI_TRUE));

    configure(vi);
    const Case notInitiated = {"a fetch before the acquisition is initiated",
                               (ViStatus)0xBFFA402A, {"No acquisition was initiated", "PXI1Slot2"}};
    expectError(&notInitiated, vi, vuDavuv3710_Fetch(vi, "0,1", 1.0, 1000, samples, info));

    const Case severalRecords = {"ReadWaveform on two records", (ViStatus)0xBFFA402B,
                                 {"more than one waveform"}};
    expectError(&severalRecords, vi,
                vuDavuv3710_ReadWaveform(vi, "0", 2000, 1000, samples, &points, &x0, &dx));

    const Case recordOutOfRange = {"a fetch of a record the acquisition does not have",
                                   (ViStatus)0xBFFA0010,
                                   {"value is not valid", "Property: Fetch Record Number",
                                    "Invalid Value: 5", "Maximum Value: 1"}};
    ViStatus status = vuDavuv3710_InitiateAcquisition(vi);
    if (status >= 0)
        status = vuDavuv3710_FetchMultiWaveform(vi, "0", 5, 0, 1000, samples, &points, &x0, &dx);
    expectError(&recordOutOfRange, vi, status);

    const Case rangeAtInitiate = {"a vertical range out of range, found at initiate",
                                  (ViStatus)0xBFFA9126,
                                  {"value is not valid", "Property: Vertical Range",
                                   "Channel Name: 0", "Invalid Value: -1.0"}};
    vuDavuv3710_Abort(vi);
    status = vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, -1.0);
    if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
    expectError(&rangeAtInitiate, vi, status);

    const Case autoSetup = {"the auto-setup without the generic scope library", (ViStatus)-52005,
                            {"could not be found", "Library Name: libvuscope.so",
                             "Loader Message: libvuscope.so: cannot open shared object file: No "
                             "such file or directory"}};
    expectError(&autoSetup, vi, vuDavuv3710_AutoSetup(vi));

    const Case sourceAtInitiate = {
        "a trigger source the device has not, found at initiate",
        (ViStatus)0xBFFA0010,
        {"Property: Trigger Source", "Invalid Value: 5", "Valid Values: 0, 1"}};
    vuDavuv3710_Abort(vi);
    vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 10.0);
    status = vuDavuv3710_ConfigureTriggerEdge(vi, "5", 0.0, VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE,
                                              VUSCOPE_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
    if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
    expectError(&sourceAtInitiate, vi, status);

    /* A hidden attribute: neither read nor written by a program. */
    ViInt32 id = 0;
    const Case hiddenRead = {"a read of the hidden DAQ device identifier", (ViStatus)0xBFFA000E,
                             {"cannot be read: it is write-only or hidden"}};
    expectError(&hiddenRead, vi,
                vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_DAQ_DEVICE_ID, &id));
    const Case hiddenWrite = {"a write of the hidden DAQ device identifier", (ViStatus)0xBFFA000D,
                              {"cannot be set: it is read-only or hidden"}};
    expectError(&hiddenWrite, vi,
                vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_DAQ_DEVICE_ID, 1));

    const Case secondInit = {"a second IVI initialisation of the session",
                             (ViStatus)0xBFFA4038,
                             {"already initialised", "stays as it was"}};
    expectErrorWithout(&secondInit, vi,
                       vuDavuv3710_IviInit((ViRsrc) "PXI1Slot2", VI_FALSE, VI_FALSE, vi),
                       "another session");

    vuDavuv3710_close(vi);
}

/* Refusals whose texts name what the program did: a value printed with the
 * digits that tell it from a limit, a fetch after a setting changed since the
 * initiate, a two-channel measurement whose other channel is disabled, and
 * the interleaved fetch the device does not deliver. */
static void settingTexts(void) {
    ViSession vi = openSimulated();
    if (vi == VI_NULL) return;
    static ViReal64 samples[4000];
    vu3710API_WaveformInfo info[4];

    configure(vi);
    const Case frequency = {"a maximum input frequency just below -1",
                            (ViStatus)0xBFFA9126,
                            {"Property: Max Input Frequency", "Invalid Value: -1.0000001\n"}};
    ViStatus status =
        vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, -1.0000001);
    if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
    expectError(&frequency, vi, status);
    vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, 0.0);

    const Case changed = {"a fetch after a channel was disabled since the initiate",
                          (ViStatus)0xBFFA402A,
                          {"No acquisition was initiated with the present settings",
                           "a setting holds another value in force than at the last initiate"}};
    status = vuDavuv3710_InitiateAcquisition(vi);
    if (status >= 0)
        status = vuDavuv3710_ConfigureChannel(vi, "1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                              1.0, VI_FALSE);
    if (status >= 0) status = vuDavuv3710_Fetch(vi, "0", 1.0, 1000, samples, info);
    expectError(&changed, vi, status);

    const Case otherChannel = {
        "a time delay of channel 0 while channel 1 is disabled",
        (ViStatus)0xBFFA2001,
        {"other channel of this two-channel measurement", "Other channel: 1"}};
    ViReal64 delay = 0.0;
    status = vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, 1000, 50.0, 1, VI_TRUE);
    if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
    if (status >= 0)
        status = vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_TIME_DELAY, &delay);
    expectError(&otherChannel, vi, status);

    const Case interleaved = {
        "a two-channel fetch with interleaved data set",
        (ViStatus)0xBFFA0010,
        {"Property: Fetch Interleaved Data", "Invalid Value: true", "Valid Values: false"}};
    status = vuDavuv3710_ConfigureChannel(vi, "1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                          VI_TRUE);
    if (status >= 0)
        status =
            vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA, VI_TRUE);
    if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
    if (status >= 0) status = vuDavuv3710_Fetch(vi, "0,1", 1.0, 1000, samples, info);
    expectError(&interleaved, vi, status);

    vuDavuv3710_close(vi);
}

/* The description vuDavuv3710_GetErrorMessage gives for code on no session:
 * a real one, holding part when part is not null. */
static void expectDescription(ViStatus code, const char* part) {
    ViChar text[1024] = "";
    const ViStatus status = vuDavuv3710_GetErrorMessage(VI_NULL, code, (ViInt32)sizeof text, text);
    int ok = status >= 0 && text[0] != '\0' && (part == NULL || strstr(text, part) != NULL);
    for (const char* const* bad = kForbidden; *bad != NULL; ++bad)
        if (strstr(text, *bad) != NULL) ok = 0;
    if (!ok) {
        printf("   ! FAILED: the description of 0x%08X (%d) is \"%s\" (status 0x%08X)\n",
               (unsigned)code, (int)code, text, (unsigned)status);
        ++faults;
    }
}

/* The platform codes the libraries pass on: the IVI engine's, the parameter
 * positions, the FPGA interface's (named as such) and the system
 * configuration's. */
static void platformCodes(void) {
    const ViStatus engine[] = {(ViStatus)0xBFFA004B, (ViStatus)0xBFFA000E, (ViStatus)0xBFFA0044,
                               (ViStatus)0xBFFA0078};
    for (unsigned i = 0; i < sizeof engine / sizeof *engine; ++i) expectDescription(engine[i], NULL);
    /* What the driver gives for a refusal of a library it calls (route
     * control's, for a terminal name): the library's reason follows it. */
    expectDescription((ViStatus)0xBFFA4001, "a library that the driver calls refused the request");
    for (int position = 1; position <= 8; ++position) {
        char part[32];
        snprintf(part, sizeof part, "Parameter %d", position);
        expectDescription((ViStatus)(0xBFFC0000u + (unsigned)position), part);
    }
    for (ViStatus code = -61001; code >= -61008; --code) expectDescription(code, "FPGA interface");
    const ViStatus configuration[] = {(ViStatus)0x80004001, (ViStatus)0x80070057,
                                      (ViStatus)0x80004002, (ViStatus)0x80040371,
                                      (ViStatus)0x80040375};
    for (unsigned i = 0; i < sizeof configuration / sizeof *configuration; ++i)
        expectDescription(configuration[i], "system configuration");
    printf("== platform codes: %d fault(s) so far\n\n", faults);
}

/* A null output of a read: the secondary error names its position, which
 * has its description. */
static void parameterPosition(void) {
    ViSession vi = openSimulated();
    if (vi == VI_NULL) return;
    const ViStatus status =
        vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_TRIGGER_TYPE, NULL);
    ViStatus primary = 0, secondary = 0;
    ViChar elaboration[256] = "";
    vuDavuv3710_GetErrorInfo(vi, &primary, &secondary, elaboration);
    printf("== a null value pointer: status 0x%08X, secondary 0x%08X\n\n", (unsigned)status,
           (unsigned)secondary);
    if (status != (ViStatus)0xBFFA000F || ((unsigned)secondary >> 16) != 0xBFFCu) {
        printf("   ! FAILED (expected 0xBFFA000F with a parameter position)\n");
        ++faults;
    } else {
        expectDescription(secondary, "Parameter");
    }
    vuDavuv3710_close(vi);
}

/* The trigger values the header names for the edge and digital triggers pass
 * initiate. */
static void triggerValues(void) {
    ViSession vi = openSimulated();
    if (vi == VI_NULL) return;
    const char* channels[] = {"0", "1"};
    for (int i = 0; i < 2; ++i) {
        ViStatus status = vuDavuv3710_ConfigureTriggerEdge(
            vi, channels[i], 0.0, VUSCOPE_VAL_TRIGGER_SLOPE_NEGATIVE,
            VUSCOPE_VAL_TRIGGER_COUPLING_LF_REJECT, 0.0, 0.0);
        if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
        vuDavuv3710_Abort(vi);
        printf("== edge trigger on \"%s\": 0x%08X\n", channels[i], (unsigned)status);
        if (status < 0) ++faults;
    }
    ViStatus status = vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_PFI_0",
                                                          VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE, 0.0, 0.0);
    if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
    vuDavuv3710_Abort(vi);
    printf("== digital trigger on \"VAL_PFI_0\": 0x%08X\n\n", (unsigned)status);
    if (status < 0) ++faults;
    vuDavuv3710_close(vi);
}

/* The configuration exports after a setting changed (they read the driver's
 * getters for the values asked for). */
static void configurationExports(void) {
    ViSession vi = openSimulated();
    if (vi == VI_NULL) return;
    ViStatus status = vuDavuv3710_ConfigureVertical(vi, "0,1", 5.0, 0.0,
                                                    VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE);
    static ViInt8 document[1 << 20];
    if (status >= 0)
        status = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, (ViInt32)sizeof document, document);
    printf("== export to a buffer after ConfigureVertical: 0x%08X\n", (unsigned)status);
    if (status < 0) ++faults;
    status = vuDavuv3710_ExportAttributeConfigurationFile(vi, "driver_errors_configuration.json");
    printf("== export to a file after ConfigureVertical: 0x%08X\n\n", (unsigned)status);
    if (status < 0) ++faults;
    remove("driver_errors_configuration.json");
    vuDavuv3710_close(vi);
}

/* The error handler's text fits the buffer the header sizes. */
static void errorHandlerText(void) {
    ViChar message[VUSCOPE_ERROR_HANDLER_BUFFER_SIZE];
    memset(message, 'x', sizeof message);
    const ViStatus status =
        vuDavuv3710_errorHandler(VI_NULL, (ViStatus)0xBFFA402B, "ReadWaveform", message);
    printf("== errorHandler: 0x%08X\n%s\n\n", (unsigned)status, message);
    if (memchr(message, '\0', sizeof message) == NULL ||
        strstr(message, "more than one waveform") == NULL) {
        printf("   ! FAILED\n");
        ++faults;
    }
}

int main(void) {
    failedOpens();
    sessionFailures();
    settingTexts();
    errorHandlerText();
    platformCodes();
    parameterPosition();
    triggerValues();
    configurationExports();
    printf("%d case(s) failed\n", faults);
    return faults == 0 ? 0 : 1;
}
