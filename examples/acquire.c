/*
 * Acquires two channels on a vu3710 digitizer, prints a summary of each
 * channel and writes the waveforms to a CSV file. Without --real-device the
 * digitizer is the simulated one; with it, the real device on the FPGA
 * interface's resource RIO0 (device Dev1), whose bitfile is downloaded only
 * when the board's clocking is not configured yet.
 *
 *   acquire [--real-device] <output.csv>
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vu3710API.h>

/* Drives one digitizer session straight through the device API, from open to close. Settings go in
   as attributes, then commit, initiate and fetch run in that order, and the fetched volts land in
   static arrays that feed both the printout and the CSV. The calls up to the fetch pass a NULL
   status, so the library keeps their error text and check reads it back through the shared session
   handle. Only the close uses a vuStatus, whose text buffer statusAllocator manages. */
#define CHANNELS 2
#define SAMPLES 1000
#define PRODUCT_CODE 0x7820 /* a module of model kind 7 */
#define RESOURCE "RIO0"
#define DEVICE "Dev1"
/* The capacity grows by doubling from 512, so a request for 600 bytes gives 1024. A request that
   already fits returns early and keeps the block. */
#define BITFILE "umbra.lvbitx"

/* Buffer management of the status records: size 0 frees, larger sizes grow. */
static bool statusAllocator(vuStatus* status, int32_t size) {
    if (size == 0) {
        free(status->json);
        status->json = NULL;
        status->capacity = 0;
        return true;
    }
    if ((uint32_t)size <= status->capacity) return true;
    int32_t rounded = 512;
    while (rounded < size) rounded *= 2;
    char* grown = realloc(status->json, (size_t)rounded);
    /* A failed realloc leaves the old block valid, so json and capacity stay untouched and still
       match. */
    if (grown == NULL) return false;
    /* Only a first allocation needs this: the new block is uninitialised, while a grown one
       already carries the old text. */
    if (status->json == NULL) strcpy(grown, "{}");
    status->json = grown;
    status->capacity = (uint32_t)rounded;
    return true;
}

/* 0 means no open session: check then reads the global error store, where failed opens leave their
   text, and skips the close. */
static unsigned long session = 0;

/* Prints the failed step and the stored error text, closes, exits. */
static void check(int32_t code, const char* step) {
    /* Positive codes are warnings and let the program go on. */
    if (code >= 0) return;
    fprintf(stderr, "%s failed: 0x%08X\n", step, (unsigned)code);
    /* The first call only measures: it returns the length including the NUL, or 0 when nothing is
       stored. */
    unsigned long size = vu3710API_getLastErrorJSON(session, NULL, 0);
    if (size > 0) {
        char* text = malloc(size);
        if (text != NULL) {
            vu3710API_getLastErrorJSON(session, text, size);
            fprintf(stderr, "%s\n", text);
            free(text);
        }
    }
    /* The close comes after the text is read, because a session's error store disappears with the
       session. */
    if (session != 0) vu3710API_CloseSession(session, NULL);
    exit(1);
}

int main(int argc, char** argv) {
    const bool realDevice = argc == 3 && strcmp(argv[1], "--real-device") == 0;
    if (argc != 2 && !realDevice) {
        fprintf(stderr, "usage: %s [--real-device] <output.csv>\n", argv[0]);
        return 2;
    }
    /* The path is the last argument in both forms: argv[1] alone, or argv[2] after the option. */
    const char* output = argv[argc - 1];
    static const char* names[CHANNELS] = {"0", "1"};
    static double data[CHANNELS][SAMPLES];
    vu3710API_WaveformInfo info[CHANNELS];
    /* With one record, entry c of both arrays belongs to channel c, as the fetch orders entries by
       ascending channel number. */
    void* buffers[CHANNELS] = {data[0], data[1]};
    vu3710API_WaveformInfo* infos[CHANNELS] = {&info[0], &info[1]};

    if (realDevice)
        check(vu3710API_OpenSession("PXI1Slot2", RESOURCE, DEVICE, BITFILE, false, PRODUCT_CODE,
                                    &session, 1, NULL), "open");
    else
        check(vu3710API_OpenSimulatedSession("PXI1Slot2", "SimulatedDigitizer", PRODUCT_CODE,
                                             &session, 1, NULL), "open");
    for (int c = 0; c < CHANNELS; ++c) {
        check(vu3710API_SetAttributeBoolean(session, names[c], VUSCOPE_ATTR_CHANNEL_ENABLED, true,
                                            NULL), "enable channel");
        check(vu3710API_SetAttributeDouble(session, names[c], VUSCOPE_ATTR_VERTICAL_RANGE, 10.0,
                                           NULL), "vertical range");
        /* Enabling a channel does not select it for fetching. With none selected the fetch would
           succeed without writing anything, leaving info uninitialised. */
        check(vu3710API_SetAttributeBoolean(session, names[c], VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                            true, NULL),
              "select channel for fetch");
    }
    check(vu3710API_SetAttributeInt64(session, NULL, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, SAMPLES, NULL),
          "record length");
    check(vu3710API_SetAttributeInt64(session, NULL, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1, NULL),
          "number of records");
    check(vu3710API_SetAttributeString(session, NULL, VUSCOPE_ATTR_TRIGGER_SOURCE, "VAL_IMMEDIATE",
                                       NULL), "trigger source");
    check(vu3710API_Commit(session, NULL), "commit");
    check(vu3710API_Initiate(session, NULL), "initiate");
    /* The data type must be scaled because the buffers hold doubles. Fetch attributes may change
       after the initiate without ending the acquisition. */
    check(vu3710API_SetAttributeInt32(session, NULL, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                      VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED,
                                      NULL), "fetch data type");
    check(vu3710API_Fetch(session, buffers, infos, 5.0, NULL), "fetch");

    for (int c = 0; c < CHANNELS; ++c) {
        const int n = info[c].sampleCount;
        /* An empty waveform reports 0 for min, max and mean, which avoids reading data[c][0] and
           dividing by zero. */
        double min = n > 0 ? data[c][0] : 0, max = min, sum = 0;
        for (int i = 0; i < n; ++i) {
            if (data[c][i] < min) min = data[c][i];
            if (data[c][i] > max) max = data[c][i];
            sum += data[c][i];
        }
        printf("channel %s: %d samples, min %.6f V, max %.6f V, mean %.6f V, first", names[c], n,
               min, max, n > 0 ? sum / n : 0.0);
        for (int i = 0; i < n && i < 4; ++i) printf(" %.6f", data[c][i]);
        printf("\n");
    }

    FILE* csv = fopen(output, "w");
    if (csv == NULL) {
        perror(output);
        vu3710API_CloseSession(session, NULL);
        return 1;
    }
    fprintf(csv, "sample,time_s,channel0_V,channel1_V\n");
    /* Rows stop at the shorter channel, and both columns share channel 0's time axis. */
    for (int i = 0; i < info[0].sampleCount && i < info[1].sampleCount; ++i)
        fprintf(csv, "%d,%.12g,%.9g,%.9g\n", i,
                info[0].relativeStartTime + i * info[0].sampleInterval, data[0][i], data[1][i]);
    fclose(csv);
    printf("wrote %s\n", output);

    vuStatus status = {0, 0, statusAllocator, NULL};
    int32_t code = vu3710API_CloseSession(session, &status);
    /* Cleared before the check, so a failed close is not followed by a second one on the same
       handle. */
    session = 0;
    if (status.json != NULL) statusAllocator(&status, 0);
    check(code, "close");
    return 0;
}
