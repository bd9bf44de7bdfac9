/*
 * Acquires two records of two channels on a vu3710 digitizer through the
 * IVI-C driver, prints a summary of each waveform and writes the waveforms to
 * a CSV file. Without --real-device the digitizer is a simulated one; with
 * it, the real device the system configuration knows as PXI1Slot2.
 *
 *   scope_acquire [--real-device] <output.csv>
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vuDavuv3710.h>

/* Runs a multi-record acquisition through the IVI-C driver and reports the result. After
   configuring and initiating, main asks the driver how many waveforms there are and how long they
   are, and sizes one contiguous sample block and one info array from the answers. Waveform k
   starts at k * length in that block, a layout that the fetch, summarize and writeCsv all rely on.
   The session and both arrays are file-level so that check can close and free them before it exits
   from a failed step. */
#define CHANNELS "0,1"
/* Must equal the number of names in CHANNELS, since waveform indices are split into channel and
   record with it. The remainder also matches the channel's name only because the list is 0,1. */
#define CHANNEL_COUNT 2
#define RECORD_LENGTH 1000
#define RECORDS 2
#define SAMPLE_RATE 1.0e9
#define TIMEOUT_S 5.0

static ViSession session = VI_NULL;
static ViReal64* samples = NULL;
static vu3710API_WaveformInfo* info = NULL;

/* Resetting the pointers makes a second call harmless, which happens when the final close fails
   and check releases again. */
static void release(void) {
    free(samples);
    free(info);
    samples = NULL;
    info = NULL;
}

/* Prints the failed step and the error's text, closes the session, exits. */
static void check(ViStatus status, const char* step) {
    if (status >= 0) return;
    /* A separate copy goes to the driver, so the status printed below stays the one the step
       returned. */
    ViStatus code = status;
    ViChar text[1024] = "";
    /* The message lookup by code is the fallback when the session's own error cannot be read or
       has no text. */
    if (vuDavuv3710_GetError(session, &code, (ViInt32)sizeof text, text) < 0 || text[0] == '\0')
        vuDavuv3710_GetErrorMessage(session, status, (ViInt32)sizeof text, text);
    fprintf(stderr, "%s failed (0x%08X): %s\n", step, (unsigned)status, text);
    if (session != VI_NULL) vuDavuv3710_close(session);
    release();
    exit(1);
}

/* Waveform k of a fetch of "0,1" is record k / 2 of channel k % 2. */
static void summarize(ViInt32 k, const ViReal64* wave, const vu3710API_WaveformInfo* record) {
    const int n = record->sampleCount;
    double min = n > 0 ? wave[0] : 0.0, max = min, sum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (wave[i] < min) min = wave[i];
        if (wave[i] > max) max = wave[i];
        sum += wave[i];
    }
    /* For example, k = 3 is channel 1 of record 1, and k = 2 is channel 0 of the same record. */
    printf("waveform %d (channel %d, record %d): %d samples, min %.6f V, max %.6f V, mean %.6f V, "
           "first",
           (int)k, (int)(k % CHANNEL_COUNT), (int)(k / CHANNEL_COUNT), n, min, max,
           n > 0 ? sum / n : 0.0);
    for (int i = 0; i < n && i < 4; ++i) printf(" %.6f", wave[i]);
    printf("\n");
}

/* Returns 1 on success and 0 after printing the reason, leaving the session and the arrays to the
   caller. */
static int writeCsv(const char* path, ViInt32 waveforms, ViInt32 length) {
    FILE* csv = fopen(path, "w");
    if (csv == NULL) {
        perror(path);
        return 0;
    }
    fprintf(csv, "waveform,channel,record,sample,time_s,volts\n");
    for (ViInt32 k = 0; k < waveforms; ++k) {
        const vu3710API_WaveformInfo* record = &info[k];
        /* The stride is the full record length even if fewer samples were written, so waveform 3
           of 1000-sample records starts at 3000. */
        const ViReal64* wave = samples + (size_t)k * (size_t)length;
        for (int i = 0; i < record->sampleCount; ++i)
            fprintf(csv, "%d,%d,%d,%d,%.12g,%.9g\n", (int)k, (int)(k % CHANNEL_COUNT),
                    (int)(k / CHANNEL_COUNT), i,
                    record->relativeStartTime + i * record->sampleInterval, wave[i]);
    }
    /* The error flag has to be read before fclose, which ends the stream. fclose can fail too,
       when it flushes the last buffered rows. */
    const int written = !ferror(csv);
    if (fclose(csv) != 0 || !written) {
        fprintf(stderr, "%s: write failed\n", path);
        return 0;
    }
    printf("wrote %s\n", path);
    return 1;
}

int main(int argc, char** argv) {
    const int realDevice = argc == 3 && strcmp(argv[1], "--real-device") == 0;
    if (argc != 2 && !realDevice) {
        fprintf(stderr, "usage: %s [--real-device] <output.csv>\n", argv[0]);
        return 2;
    }
    const char* output = argv[argc - 1];
    if (realDevice)
        check(vuDavuv3710_InitWithOptions((ViRsrc) "PXI1Slot2", VI_FALSE, VI_TRUE, "Simulate=0",
                                          &session),
              "Opening the device");
    else
        check(vuDavuv3710_InitWithOptions((ViRsrc) "PXI1Slot2", VI_FALSE, VI_TRUE,
                                          "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe",
                                          &session),
              "Opening the simulated session");
    check(vuDavuv3710_ConfigureVertical(session, CHANNELS, 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                        1.0, VI_TRUE),
          "Configuring the vertical settings");
    check(vuDavuv3710_ConfigureHorizontalTiming(session, SAMPLE_RATE, RECORD_LENGTH, 50.0, RECORDS,
                                                VI_TRUE),
          "Configuring the horizontal timing");
    check(vuDavuv3710_ConfigureTriggerImmediate(session), "Configuring the immediate trigger");
    check(vuDavuv3710_InitiateAcquisition(session), "Initiating the acquisition");

    ViInt32 waveforms = 0;
    ViInt32 length = 0;
    /* Two channels with two records should give 4 waveforms, but the buffers follow the driver's
       figures rather than the requested constants. */
    check(vuDavuv3710_ActualNumWfms(session, CHANNELS, &waveforms), "Reading the waveform count");
    check(vuDavuv3710_ActualRecordLength(session, &length), "Reading the record length");
    /* Guards the allocation below: a negative count would turn into a huge size_t. */
    if (waveforms <= 0 || length <= 0) {
        fprintf(stderr, "nothing to fetch: %d waveforms of %d samples\n", (int)waveforms,
                (int)length);
        vuDavuv3710_close(session);
        return 1;
    }
    /* 4 waveforms of 1000 samples take 32000 bytes. The casts make the product size_t arithmetic
       instead of 32-bit. */
    samples = malloc((size_t)waveforms * (size_t)length * sizeof *samples);
    info = malloc((size_t)waveforms * sizeof *info);
    if (samples == NULL || info == NULL) {
        fprintf(stderr, "no memory for %d waveforms of %d samples\n", (int)waveforms, (int)length);
        vuDavuv3710_close(session);
        /* One of the two allocations may have succeeded, and freeing the other's NULL does
           nothing. */
        release();
        return 1;
    }
    check(vuDavuv3710_Fetch(session, CHANNELS, TIMEOUT_S, length, samples, info),
          "Fetching the waveforms");

    for (ViInt32 k = 0; k < waveforms; ++k)
        summarize(k, samples + (size_t)k * (size_t)length, &info[k]);
    /* The result is kept until the end, so a failed write still closes the session and frees the
       memory. */
    const int written = writeCsv(output, waveforms, length);

    ViStatus closed = vuDavuv3710_close(session);
    /* Clearing the handle before the check keeps a failed close from being closed again there. */
    session = VI_NULL;
    release();
    check(closed, "Closing the session");
    return written ? 0 : 1;
}
